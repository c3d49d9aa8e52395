#include "ui/CalendarDialog.h"
#include "model/document/PartFields.h"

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

#include "render/CalendarLayout.h"
#include "render/PartFonts.h"
#include "model/yearpages/CalendarOptions.h"
#include "ui/CalendarOptionActions.h"
#include "ui/ActionPanel.h"
#include "ui/DialogParts.h"
#include "ui/ModalUi.h"
#include "ui/RenderPart.h"
#include "ui/PartControl.h"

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
    return ok && year >= 1 && year <= 9999 ? year : CalendarDialog::kFirstYear;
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

int CalendarDialog::lastListedYear()
{
    return QDate::currentDate().year() + 10;
}

CalendarDialog::CalendarDialog(QWidget* owner, ModalUi& ui)
    : KeyPreviewDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Ui(ui)
{
    setWindowTitle(QStringLiteral("ｶﾚﾝﾀﾞｰ"));
    QFont font(QString::fromUtf8(kDefaultFaceName));
    font.setPixelSize(12);
    setFont(font);
    dayFont = DefaultPartFont();
    weekdayFont = DefaultPartFont();

    datePanel = new QFrame(this);
    yearList = new QComboBox(datePanel);
    yearList->setGeometry(4, 4, 49, 20);
    yearList->setEditable(true);
    yearList->setInsertPolicy(QComboBox::NoInsert);
    yearList->setCompleter(nullptr); // inline completion would change the year while typing
    yearList->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}")), yearList));
    for (int year = kFirstYear; year <= lastListedYear(); ++year)
        yearList->addItem(QString::number(year));
    yearList->setCurrentIndex(-1);
    yearLabel = new QLabel(QStringLiteral("年"), datePanel);
    yearLabel->move(56, 8);
    monthList = new QComboBox(datePanel);
    monthList->setGeometry(72, 4, 37, 20);
    for (int month = 1; month <= 12; ++month)
        monthList->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    monthList->setMaxVisibleItems(12);
    monthList->setCurrentIndex(0);
    monthLabel = new QLabel(QStringLiteral("月"), datePanel);
    monthLabel->move(112, 8);
    // The lists are as narrow as the classic ones; a slimmer drop button leaves room for
    // four digits.
    const QString slim = QStringLiteral("QComboBox { padding-left: 2px; padding-right: 0px; }"
                                        "QComboBox::drop-down { width: 13px; }");
    yearList->setStyleSheet(slim);
    monthList->setStyleSheet(slim);
    widenPopup(yearList);
    widenPopup(monthList);

    previewFrame = new QFrame(this);
    previewFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    previewFrame->setLineWidth(kBevel);
    previewFrame->setAutoFillBackground(true);
    QPalette white = previewFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    previewFrame->setPalette(white);

    preview = new PartControl(previewFrame);
    preview->setContextMenuPolicy(Qt::CustomContextMenu);

    buttonPanel = new QFrame(this);
    okButton = MakeDialogButton(buttonPanel, QStringLiteral("決定"), 0, 4);
    cancelButton = MakeDialogButton(buttonPanel, QStringLiteral("中止"), 1, 56);

    statusLine = new QStatusBar(this);
    sizePanel = new QLabel(statusLine);
    sizePanel->setFixedWidth(84);
    sparePanel = new QLabel(statusLine);
    sparePanel->setMinimumWidth(50);
    // A long hint is cut at the dialog's edge, the whole of it in the tooltip.
    sparePanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLine->addWidget(sizePanel);
    statusLine->addWidget(sparePanel, 1);

    buildMenu();
    settingsPanel = new ActionPanel(this);
    settingsPanel->addHeading(QStringLiteral("日付"));
    settingsPanel->addAction(fontAction);
    settingsPanel->addMenu(weekdayMenu);
    settingsPanel->addSpacing(6);
    settingsPanel->addAction(gridAction);
    // The cell options in sight as well: one button beside the preview opens them.
    auto* cellMenu = new QMenu(this);
    cellMenu->setObjectName(QStringLiteral("cellOptionsMenu"));
    for (QAction* action :
         {cellOptions->holidayNamesAction, cellOptions->rokuyoAction, cellOptions->lunarDateAction,
          cellOptions->solarTermsAction, cellOptions->moonPhasesAction,
          cellOptions->mondayFirstAction, cellOptions->neighbourDaysAction})
        cellMenu->addAction(action);
    cellMenu->addAction(ownDaysAction);
    cellMenu->addSeparator();
    cellMenu->addAction(cellOptions->smallFontAction);
    cellMenu->addAction(ownDaysListAction);
    cellMenu->addSeparator();
    cellMenu->addAction(applyToAllAction);
    settingsPanel->addSpacing(6);
    settingsPanel->addMenuButton(QStringLiteral("暦の表示…"), cellMenu);
    // The caption is wider than the column: its button takes two lines.
    settingsPanel->addAction(applyToAllAction, QStringLiteral("すべての\nｶﾚﾝﾀﾞｰに適用"));
    if (auto* button = settingsPanel->findChild<QWidget*>(QStringLiteral("applyToAllActionButton")))
        button->setFixedHeight(2 * ActionPanel::kButtonHeight);

    connect(yearList, &QComboBox::editTextChanged, this, [this] { dateChanged(); });
    connect(monthList, &QComboBox::currentIndexChanged, this, [this] { dateChanged(); });
    connect(okButton, &QPushButton::clicked, this, [this] { buttonClicked(okButton); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { buttonClicked(cancelButton); });
    connect(preview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { previewMenu->popup(preview->mapToGlobal(pos)); });

    // The buttons stand beside the preview, which keeps the part's size; in a very small
    // dialog the last of them are cut off and the pop-up menu still has them all.
    setMinimumSize(kMinClientWidth + ActionPanel::kWidth, kMinClientHeight);
    resize(kClientWidth + ActionPanel::kWidth, kClientHeight);
    arrangeControls();

    previewKeys();
}

void CalendarDialog::buildMenu()
{
    previewMenu = new QMenu(this);
    fontAction = AddTaggedItem(previewMenu, QStringLiteral("ﾌｫﾝﾄ"), 1, false, false);
    weekdayMenu = previewMenu->addMenu(QStringLiteral("曜日"));
    weekdayMenu->menuAction()->setData(2);
    japaneseAction = AddTaggedItem(weekdayMenu, QStringLiteral("日本語"), 21, true, true);
    englishAction = AddTaggedItem(weekdayMenu, QStringLiteral("英語"), 22, true, false);
    WeekdayGroup = new QActionGroup(this);
    WeekdayGroup->addAction(japaneseAction);
    WeekdayGroup->addAction(englishAction);
    weekdayMenu->addSeparator();
    holidaysRedAction = AddTaggedItem(weekdayMenu, QStringLiteral("休日は赤"), 23, true, true);
    saturdaysBlueAction = AddTaggedItem(weekdayMenu, QStringLiteral("土曜は青"), 24, true, true);
    weekdayMenu->addSeparator();
    weekdayFontAction = AddTaggedItem(weekdayMenu, QStringLiteral("ﾌｫﾝﾄ"), 25, false, false);
    previewMenu->addSeparator();
    gridAction = AddTaggedItem(previewMenu, QStringLiteral("ｸﾞﾘｯﾄﾞ"), 3, true, false);
    previewMenu->addSeparator();
    ownDaysAction = AddTaggedItem(previewMenu, QStringLiteral("予定"), 4, true, false);
    ownDaysListAction =
        AddTaggedItem(previewMenu, QStringLiteral("予定と記念日…"), 5, false, false);

    cellOptions = new CalendarOptionActions(previewMenu, this);
    connect(cellOptions, &CalendarOptionActions::changed, this, [this] { redrawPreview(); });
    connect(cellOptions->smallFontAction, &QAction::triggered, this,
            [this] { menuAction(cellOptions->smallFontAction); });

    applyToAllAction = new QAction(QStringLiteral("すべてのｶﾚﾝﾀﾞｰに適用"), this);
    applyToAllAction->setObjectName(QStringLiteral("applyToAllAction"));
    applyToAllAction->setToolTip(QStringLiteral("暦の表示をこの文書のすべてのｶﾚﾝﾀﾞｰに適用"));
    applyToAllAction->setEnabled(false); // until the window says how
    connect(applyToAllAction, &QAction::triggered, this, [this] {
        if (applyToAllCalendars) applyToAllCalendars(shownCellOptions());
    });

    for (QAction* action :
         {fontAction, japaneseAction, englishAction, holidaysRedAction, saturdaysBlueAction,
          weekdayFontAction, gridAction, ownDaysAction, ownDaysListAction})
        connect(action, &QAction::triggered, this, [this, action] { menuAction(action); });
    connect(previewMenu, &QMenu::aboutToShow, this, [this] { menuAction(nullptr); });
}

void CalendarDialog::arrangeControls()
{
    const int w = width() - ActionPanel::kWidth;
    const int h = height();
    // The status line runs under the buttons too, so that a size hint has room to be read.
    settingsPanel->setGeometry(w, 0, ActionPanel::kWidth, h - kStatusHeight);
    datePanel->setGeometry(0, 0, w, kPanel1Height);
    statusLine->setGeometry(0, h - kStatusHeight, width(), kStatusHeight);
    buttonPanel->setGeometry(0, h - kStatusHeight - kPanel3Height, w, kPanel3Height);
    previewFrame->setGeometry(0, kPanel1Height, w,
                              std::max(0, h - kPanel1Height - kPanel3Height - kStatusHeight));
    // A hidden panel gets its resize event only when shown; keep the preview in step now.
    preview->setGeometry(previewFrame->contentsRect());
}

void CalendarDialog::loadFromRecord(const PartRecord& record)
{
    Loading = true;
    preview->clearPicture();
    resize(record.Width + 2 * kBevel + ActionPanel::kWidth,
           kPanel1Height + record.Height + kPanel3Height + kStatusHeight + 2 * kBevel);
    arrangeControls();
    CopyPartFont(record.Font1, dayFont);
    CopyPartFont(record.Font2, weekdayFont);
    const int month = CalendarMonth(record);
    monthList->setCurrentIndex(month >= 1 && month <= 12 ? month - 1 : -1);
    selectYear(CalendarYear(record));
    gridAction->setChecked(CalendarGrid(record));
    (CalendarEnglish(record) ? englishAction : japaneseAction)->setChecked(true);
    holidaysRedAction->setChecked(CalendarRed(record));
    saturdaysBlueAction->setChecked(CalendarBlue(record));
    cellOptions->show(CalendarOptionsOf(record));
    loadedExtras = record.Extras;
    ownDaysAction->setChecked(ShowsDays(record));
    Loading = false;
    // Keep the preview's record current even before the dialog is shown.
    redrawPreview();
}

void CalendarDialog::selectYear(int year)
{
    const int last = LastListedYear(QDate::currentDate(), year);
    for (int y = kFirstYear + yearList->count(); y <= last; ++y)
        yearList->addItem(QString::number(y));
    if (year >= kFirstYear && year < kFirstYear + yearList->count()) {
        yearList->setCurrentIndex(year - kFirstYear);
    } else {
        // A year outside the list is still shown, and kept, as its number.
        yearList->setCurrentIndex(-1);
        yearList->setEditText(QString::number(year));
    }
}

void CalendarDialog::saveToRecord(PartRecord& record) const
{
    record = PartRecord{};
    record.Width = preview->width();
    record.Height = preview->height();
    CopyPartFont(dayFont, record.Font1);
    CopyPartFont(weekdayFont, record.Font2);
    SetCalendarMonth(record, monthList->currentIndex() + 1);
    SetCalendarGrid(record, gridAction->isChecked());
    SetCalendarEnglish(record, !japaneseAction->isChecked());
    SetCalendarRed(record, holidaysRedAction->isChecked());
    SetCalendarBlue(record, saturdaysBlueAction->isChecked());
    SetCalendarYear(record, yearFromText(yearList->currentText()));
    record.Kind = pkCalendar;
    // The part's other extras stay with it; the options are the menu's.
    record.Extras = loadedExtras;
    SetCalendarOptions(record, cellOptions->options());
    SetShowsDays(record, ownDaysAction->isChecked());
}

CalendarOptions CalendarDialog::shownCellOptions() const
{
    CalendarOptions options = cellOptions->options();
    options.ownDays = ownDaysAction->isChecked();
    return options;
}

void CalendarDialog::redrawPreview()
{
    preview->setGeometry(previewFrame->contentsRect());
    saveToRecord(previewRecord);
    SetPartRecord(*preview, previewRecord);
    RenderContext ctx = ScreenRenderContext();
    ctx.days = documentDays;
    if (const auto error = RenderPart(*preview, ctx)) {
        // The grid drawn so far stays; the status keeps its previous text.
        reportRenderError(*error);
        return;
    }
    sizePanel->setText(QString::asprintf("W:%d  H:%d", preview->width(), preview->height()));
    showCellsFit(ctx);
}

void CalendarDialog::showCellsFit(const RenderContext& ctx)
{
    const CalendarCellsFit fit = FitCalendarCells(previewRecord, ctx);
    if (fit.hiddenLines == 0) {
        sparePanel->clear();
        sparePanel->setToolTip(QString());
        return;
    }
    const QString hidden = QStringLiteral("小さすぎて %1 日の %2 行が表示されません。")
                               .arg(fit.crowdedDays)
                               .arg(fit.hiddenLines);
    if (fit.fitsAt.isEmpty()) {
        sparePanel->setText(QStringLiteral("入りきらない行があります"));
        sparePanel->setToolTip(hidden);
        return;
    }
    sparePanel->setText(
        QStringLiteral("%1×%2 で全部表示").arg(fit.fitsAt.width()).arg(fit.fitsAt.height()));
    sparePanel->setToolTip(hidden + QStringLiteral("W:%1  H:%2 以上にすると全部表示されます。")
                                        .arg(fit.fitsAt.width())
                                        .arg(fit.fitsAt.height()));
}

void CalendarDialog::reportRenderError(const QString& text)
{
    // A resize drag redraws many times: say each fault once, and only after the event
    // that drew it has finished.
    if (ShownErrors.contains(text)) return;
    ShownErrors.insert(text);
    QTimer::singleShot(0, this, [this, text] { Ui.showError(this, text); });
}

void CalendarDialog::dateChanged()
{
    if (!Loading) redrawPreview();
}

void CalendarDialog::menuAction(QAction* sender)
{
    const int tag = sender ? sender->data().toInt() : 0;
    switch (tag) {
    case 1:
    case 25: {
        PartFont& target = tag == 1 ? dayFont : weekdayFont;
        if (const std::optional<PartFont> chosen = Ui.chooseFont(this, target)) {
            CopyPartFont(*chosen, target);
            redrawPreview();
        }
        break;
    }
    case 11:
        if (const std::optional<PartFont> chosen =
                Ui.chooseFont(this, cellOptions->smallFontOr(dayFont))) {
            cellOptions->setSmallFont(*chosen);
            redrawPreview();
        }
        break;
    case 5:
        if (editOwnDays) documentDays = editOwnDays();
        redrawPreview();
        break;
    case 3:
    case 4:
    case 21:
    case 22:
    case 23:
    case 24:
        // The action has already toggled its check (or taken the radio check).
        redrawPreview();
        break;
    default: // 0: the menu opening; 2: the submenu opening
        break;
    }
}

void CalendarDialog::buttonClicked(QPushButton* sender)
{
    if (sender->property("Tag").toInt() == 0)
        accept();
    else
        reject();
}

void CalendarDialog::prepareToShow()
{
    applyToAllAction->setEnabled(bool(applyToAllCalendars));
    dateChanged();
}

QString CalendarDialog::statusText() const
{
    return sizePanel->text();
}

QString CalendarDialog::fitText() const
{
    return sparePanel->text();
}

void CalendarDialog::showEvent(QShowEvent* event)
{
    KeyPreviewDialog::showEvent(event);
    prepareToShow();
}

void CalendarDialog::resizeEvent(QResizeEvent* event)
{
    KeyPreviewDialog::resizeEvent(event);
    arrangeControls();
}

bool CalendarDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == previewFrame && event->type() == QEvent::Resize) redrawPreview();
    return KeyPreviewDialog::eventFilter(watched, event);
}

bool ShowCalendarDialog(CalendarDialog& dialog, PartRecord& record)
{
    if (record.Kind == pkCalendar) {
        dialog.loadFromRecord(record);
    } else {
        const YearMonth offered = OfferedCalendarMonth(QDate::currentDate(), LastMonth);
        dialog.selectYear(offered.year);
        dialog.monthList->setCurrentIndex(offered.month - 1);
        dialog.cellOptions->show(CalendarOptionActions::lastConfirmed());
        dialog.dateChanged();
    }
    if (dialog.modalUi().runDialog(dialog) != QDialog::Accepted) return false;
    GetPartRecord(*dialog.preview, record);
    CalendarOptionActions::confirm(CalendarOptionsOf(record));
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
