#include "ui/TCale.h"
#include "model/PartFields.h"

#include <algorithm>

#include <QActionGroup>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include "render/PartFonts.h"
#include "ui/ActionPanel.h"
#include "ui/DialogParts.h"
#include "ui/ModalUi.h"
#include "ui/RenderPart.h"
#include "ui/TImageEx.h"

namespace
{
// The designed client area; the preview inside it is 136 x 120.
constexpr int kClientWidth = 140;
constexpr int kClientHeight = 198;
// The smallest outer window is 113 x 165; less a sizeable frame of 4 pixels a side and a
// 19-pixel caption that leaves this client area.
constexpr int kMinClientWidth = 105;
constexpr int kMinClientHeight = 138;

// A year text that is empty, not a number or outside 1..9999 gives 2000.
int yearFromText(const QString& text)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    return ok && year >= 1 && year <= 9999 ? year : TCale::kFirstYear;
}

std::optional<YearMonth> LastMonth; // of the last calendar made or edited

// The boxes keep their narrow design size; their pop-up lists are made wide enough to
// read every item (its text, the item's margins, the scroll bar and the frame).
void widenPopup(QComboBox* box)
{
    QAbstractItemView* view = box->view();
    const QFontMetrics metrics(view->font());
    int text = 0;
    for (int i = 0; i < box->count(); ++i)
        text = std::max(text, metrics.horizontalAdvance(box->itemText(i)));
    const int scrollBar = box->count() > box->maxVisibleItems()
                              ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                              : 0;
    const int frame = 2 * view->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    view->setMinimumWidth(text + 24 + scrollBar + frame);
}

} // namespace

int TCale::lastListedYear()
{
    return QDate::currentDate().year() + 10;
}

TCale::TCale(QWidget* owner, ModalUi& ui)
    : KeyPreviewDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Ui(ui)
{
    setWindowTitle(QStringLiteral("ｶﾚﾝﾀﾞｰ"));
    QFont font(QString::fromUtf8(kDefaultFaceName));
    font.setPixelSize(12);
    setFont(font);
    Fd1 = DefaultPartFont();
    Fd2 = DefaultPartFont();

    Panel1 = new QFrame(this);
    Yea = new QComboBox(Panel1);
    Yea->setGeometry(4, 4, 49, 20);
    Yea->setEditable(true);
    Yea->setInsertPolicy(QComboBox::NoInsert);
    Yea->setCompleter(nullptr); // inline completion would change the year while typing
    Yea->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), Yea));
    for (int year = kFirstYear; year <= lastListedYear(); ++year)
        Yea->addItem(QString::number(year));
    Yea->setCurrentIndex(-1);
    Label2 = new QLabel(QStringLiteral("年"), Panel1);
    Label2->move(56, 8);
    Mon = new QComboBox(Panel1);
    Mon->setGeometry(72, 4, 37, 20);
    for (int month = 1; month <= 12; ++month)
        Mon->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    Mon->setMaxVisibleItems(12);
    Mon->setCurrentIndex(0);
    Label1 = new QLabel(QStringLiteral("月"), Panel1);
    Label1->move(112, 8);
    // The lists are as narrow as the classic ones; a slimmer drop button leaves room for
    // four digits.
    const QString slim = QStringLiteral("QComboBox { padding-left: 2px; padding-right: 0px; }"
                                        "QComboBox::drop-down { width: 13px; }");
    Yea->setStyleSheet(slim);
    Mon->setStyleSheet(slim);
    widenPopup(Yea);
    widenPopup(Mon);

    Panel2 = new QFrame(this);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setLineWidth(kBevel);
    Panel2->setAutoFillBackground(true);
    QPalette white = Panel2->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel2->setPalette(white);

    Preview = new TImageEx(Panel2);
    Preview->setContextMenuPolicy(Qt::CustomContextMenu);

    Panel3 = new QFrame(this);
    BitBtn1 = MakeDialogButton(Panel3, QStringLiteral("決定"), 0, 4);
    BitBtn2 = MakeDialogButton(Panel3, QStringLiteral("中止"), 1, 56);

    Sb = new QStatusBar(this);
    SbPanel0 = new QLabel(Sb);
    SbPanel0->setFixedWidth(84);
    SbPanel1 = new QLabel(Sb);
    SbPanel1->setFixedWidth(50);
    Sb->addWidget(SbPanel0);
    Sb->addWidget(SbPanel1);

    buildMenu();
    Settings = new ActionPanel(this);
    Settings->addHeading(QStringLiteral("日付"));
    Settings->addAction(Pm1);
    Settings->addMenu(Pm2);
    Settings->addSpacing(6);
    Settings->addAction(Pm3);

    connect(Yea, &QComboBox::editTextChanged, this, [this] { ComboBoxChange(); });
    connect(Mon, &QComboBox::currentIndexChanged, this, [this] { ComboBoxChange(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtnClick(BitBtn1); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtnClick(BitBtn2); });
    connect(Preview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Pm->popup(Preview->mapToGlobal(pos)); });

    // The buttons stand beside the preview, which keeps the part's size; in a very small
    // dialog the last of them are cut off and the pop-up menu still has them all.
    setMinimumSize(kMinClientWidth + ActionPanel::kWidth, kMinClientHeight);
    resize(kClientWidth + ActionPanel::kWidth, kClientHeight);
    arrangeControls();

    previewKeys();
}

void TCale::buildMenu()
{
    Pm = new QMenu(this);
    Pm1 = AddTaggedItem(Pm, QStringLiteral("ﾌｫﾝﾄ"), 1, false, false);
    Pm2 = Pm->addMenu(QStringLiteral("曜日"));
    Pm2->menuAction()->setData(2);
    Pm2_1 = AddTaggedItem(Pm2, QStringLiteral("日本語"), 21, true, true);
    Pm2_2 = AddTaggedItem(Pm2, QStringLiteral("英語"), 22, true, false);
    WeekdayGroup = new QActionGroup(this);
    WeekdayGroup->addAction(Pm2_1);
    WeekdayGroup->addAction(Pm2_2);
    Pm2->addSeparator();
    Pm2_3 = AddTaggedItem(Pm2, QStringLiteral("休日は赤"), 23, true, true);
    Pm2_4 = AddTaggedItem(Pm2, QStringLiteral("土曜は青"), 24, true, true);
    Pm2->addSeparator();
    Pm2_5 = AddTaggedItem(Pm2, QStringLiteral("ﾌｫﾝﾄ"), 25, false, false);
    Pm->addSeparator();
    Pm3 = AddTaggedItem(Pm, QStringLiteral("ｸﾞﾘｯﾄﾞ"), 3, true, false);

    for (QAction* action : {Pm1, Pm2_1, Pm2_2, Pm2_3, Pm2_4, Pm2_5, Pm3})
        connect(action, &QAction::triggered, this, [this, action] { MenuItemClick(action); });
    connect(Pm, &QMenu::aboutToShow, this, [this] { MenuItemClick(nullptr); });
}

void TCale::arrangeControls()
{
    const int w = width() - ActionPanel::kWidth;
    const int h = height();
    Settings->setGeometry(w, 0, ActionPanel::kWidth, h);
    Panel1->setGeometry(0, 0, w, kPanel1Height);
    Sb->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    Panel3->setGeometry(0, h - kStatusHeight - kPanel3Height, w, kPanel3Height);
    Panel2->setGeometry(0, kPanel1Height, w,
                        std::max(0, h - kPanel1Height - kPanel3Height - kStatusHeight));
    // A hidden panel gets its resize event only when shown; keep the preview in step now.
    Preview->setGeometry(Panel2->contentsRect());
}

void TCale::LoadFromRecord(const TPartRecord& record)
{
    Loading = true;
    Preview->clearPicture();
    resize(record.Width + 2 * kBevel + ActionPanel::kWidth,
           kPanel1Height + record.Height + kPanel3Height + kStatusHeight + 2 * kBevel);
    arrangeControls();
    CopyPartFont(record.Font1, Fd1);
    CopyPartFont(record.Font2, Fd2);
    const int month = CalendarMonth(record);
    Mon->setCurrentIndex(month >= 1 && month <= 12 ? month - 1 : -1);
    selectYear(CalendarYear(record));
    Pm3->setChecked(CalendarGrid(record));
    (CalendarEnglish(record) ? Pm2_2 : Pm2_1)->setChecked(true);
    Pm2_3->setChecked(CalendarRed(record));
    Pm2_4->setChecked(CalendarBlue(record));
    Loading = false;
    // Keep the preview's record current even before the dialog is shown.
    PanelResize();
}

void TCale::selectYear(int year)
{
    const int last = LastListedYear(QDate::currentDate(), year);
    for (int y = kFirstYear + Yea->count(); y <= last; ++y)
        Yea->addItem(QString::number(y));
    if (year >= kFirstYear && year < kFirstYear + Yea->count()) {
        Yea->setCurrentIndex(year - kFirstYear);
    } else {
        // A year outside the list is still shown, and kept, as its number.
        Yea->setCurrentIndex(-1);
        Yea->setEditText(QString::number(year));
    }
}

void TCale::SaveToRecord(TPartRecord& record) const
{
    record = TPartRecord{};
    record.Width = Preview->width();
    record.Height = Preview->height();
    CopyPartFont(Fd1, record.Font1);
    CopyPartFont(Fd2, record.Font2);
    SetCalendarMonth(record, Mon->currentIndex() + 1);
    SetCalendarGrid(record, Pm3->isChecked());
    SetCalendarEnglish(record, !Pm2_1->isChecked());
    SetCalendarRed(record, Pm2_3->isChecked());
    SetCalendarBlue(record, Pm2_4->isChecked());
    SetCalendarYear(record, yearFromText(Yea->currentText()));
    record.Kind = pkCalendar;
}

void TCale::PanelResize()
{
    Preview->setGeometry(Panel2->contentsRect());
    SaveToRecord(PreviewRecord);
    SetPartRecord(*Preview, PreviewRecord);
    if (const auto error = RenderPart(*Preview)) {
        // The grid drawn so far stays; the status keeps its previous text.
        reportRenderError(*error);
        return;
    }
    SbPanel0->setText(QString::asprintf("W:%d  H:%d", Preview->width(), Preview->height()));
}

void TCale::reportRenderError(const QString& text)
{
    // A resize drag redraws many times: say each fault once, and only after the event
    // that drew it has finished.
    if (ShownErrors.contains(text)) return;
    ShownErrors.insert(text);
    QTimer::singleShot(0, this, [this, text] { Ui.showError(this, text); });
}

void TCale::ComboBoxChange()
{
    if (!Loading) PanelResize();
}

void TCale::MenuItemClick(QAction* sender)
{
    const int tag = sender ? sender->data().toInt() : 0;
    switch (tag) {
    case 1:
    case 25: {
        TPartFont& target = tag == 1 ? Fd1 : Fd2;
        if (const std::optional<TPartFont> chosen = Ui.chooseFont(this, target)) {
            CopyPartFont(*chosen, target);
            PanelResize();
        }
        break;
    }
    case 3:
    case 21:
    case 22:
    case 23:
    case 24:
        // The action has already toggled its check (or taken the radio check).
        PanelResize();
        break;
    default: // 0: the menu opening; 2: the submenu opening
        break;
    }
}

void TCale::BitBtnClick(QPushButton* sender)
{
    if (sender->property("Tag").toInt() == 0)
        accept();
    else
        reject();
}

void TCale::FormShow()
{
    ComboBoxChange();
}

QString TCale::statusText() const
{
    return SbPanel0->text();
}

void TCale::showEvent(QShowEvent* event)
{
    KeyPreviewDialog::showEvent(event);
    FormShow();
}

void TCale::resizeEvent(QResizeEvent* event)
{
    KeyPreviewDialog::resizeEvent(event);
    arrangeControls();
}

bool TCale::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel2 && event->type() == QEvent::Resize) PanelResize();
    return KeyPreviewDialog::eventFilter(watched, event);
}

bool ShowCalendarDialog(TCale& dialog, TPartRecord& record)
{
    if (record.Kind == pkCalendar) {
        dialog.LoadFromRecord(record);
    } else {
        const YearMonth offered = OfferedCalendarMonth(QDate::currentDate(), LastMonth);
        dialog.selectYear(offered.year);
        dialog.Mon->setCurrentIndex(offered.month - 1);
        dialog.ComboBoxChange();
    }
    if (dialog.modalUi().runDialog(dialog) != QDialog::Accepted) return false;
    GetPartRecord(*dialog.Preview, record);
    LastMonth = YearMonth{CalendarYear(record), CalendarMonth(record)};
    return true;
}

std::optional<YearMonth> LastCalendarMonth()
{
    return LastMonth;
}

void SetLastCalendarMonth(std::optional<YearMonth> month)
{
    LastMonth = month;
}
