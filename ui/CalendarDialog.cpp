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

QAction* addItem(QMenu* menu, const QString& caption, bool checkable, bool checked)
{
    QAction* action = menu->addAction(caption);
    action->setCheckable(checkable);
    action->setChecked(checked);
    return action;
}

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
    DayFont = DefaultPartFont();
    WeekdayFont = DefaultPartFont();

    DatePanel = new QFrame(this);
    YearList = new QComboBox(DatePanel);
    YearList->setGeometry(4, 4, 49, 20);
    YearList->setEditable(true);
    YearList->setInsertPolicy(QComboBox::NoInsert);
    YearList->setCompleter(nullptr); // inline completion would change the year while typing
    YearList->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}")), YearList));
    for (int year = kFirstYear; year <= lastListedYear(); ++year)
        YearList->addItem(QString::number(year));
    YearList->setCurrentIndex(-1);
    YearLabel = new QLabel(QStringLiteral("年"), DatePanel);
    YearLabel->move(56, 8);
    MonthList = new QComboBox(DatePanel);
    MonthList->setGeometry(72, 4, 37, 20);
    for (int month = 1; month <= 12; ++month)
        MonthList->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    MonthList->setMaxVisibleItems(12);
    MonthList->setCurrentIndex(0);
    MonthLabel = new QLabel(QStringLiteral("月"), DatePanel);
    MonthLabel->move(112, 8);
    // The lists are as narrow as the classic ones; a slimmer drop button leaves room for
    // four digits.
    const QString slim = QStringLiteral("QComboBox { padding-left: 2px; padding-right: 0px; }"
                                        "QComboBox::drop-down { width: 13px; }");
    YearList->setStyleSheet(slim);
    MonthList->setStyleSheet(slim);
    widenPopup(YearList);
    widenPopup(MonthList);

    PreviewFrame = new QFrame(this);
    PreviewFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PreviewFrame->setLineWidth(kBevel);
    PreviewFrame->setAutoFillBackground(true);
    QPalette white = PreviewFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    PreviewFrame->setPalette(white);

    Preview = new PartControl(PreviewFrame);
    Preview->setContextMenuPolicy(Qt::CustomContextMenu);

    Foot = MakeDialogFoot(this);
    Foot.sparePanel->setMinimumWidth(50);
    // A long hint is cut at the dialog's edge, the whole of it in the tooltip.
    Foot.sparePanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Foot.statusLine->addWidget(Foot.sparePanel, 1);

    buildMenu();
    SettingsPanel = new ActionPanel(this);
    SettingsPanel->addHeading(QStringLiteral("日付"));
    SettingsPanel->addAction(FontAction);
    SettingsPanel->addMenu(WeekdayMenu);
    SettingsPanel->addSpacing(6);
    SettingsPanel->addAction(GridAction);
    // The cell options in sight as well: one button beside the preview opens them.
    auto* cellMenu = new QMenu(this);
    cellMenu->setObjectName(QStringLiteral("cellOptionsMenu"));
    for (QAction* action : CellOptions->optionActions())
        cellMenu->addAction(action);
    cellMenu->addSeparator();
    cellMenu->addAction(CellOptions->smallFontAction());
    cellMenu->addAction(OwnDaysListAction);
    cellMenu->addSeparator();
    cellMenu->addAction(ApplyToAllAction);
    SettingsPanel->addSpacing(6);
    SettingsPanel->addMenuButton(QStringLiteral("暦の表示…"), cellMenu);
    // The caption is wider than the column: its button takes two lines.
    SettingsPanel->addAction(ApplyToAllAction, QStringLiteral("すべての\nｶﾚﾝﾀﾞｰに適用"));
    if (auto* button = SettingsPanel->findChild<QWidget*>(QStringLiteral("applyToAllActionButton")))
        button->setFixedHeight(2 * ActionPanel::kButtonHeight);

    connect(YearList, &QComboBox::editTextChanged, this, [this] { dateChanged(); });
    connect(MonthList, &QComboBox::currentIndexChanged, this, [this] { dateChanged(); });
    connect(Preview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PreviewMenu->popup(Preview->mapToGlobal(pos)); });

    // The buttons stand beside the preview, which keeps the part's size; in a very small
    // dialog the last of them are cut off and the pop-up menu still has them all.
    setMinimumSize(kMinClientWidth + ActionPanel::kWidth, kMinClientHeight);
    resize(kClientWidth + ActionPanel::kWidth, kClientHeight);
    arrangeControls();

    previewKeys();
}

void CalendarDialog::buildMenu()
{
    PreviewMenu = new QMenu(this);
    FontAction = addItem(PreviewMenu, QStringLiteral("ﾌｫﾝﾄ"), false, false);
    WeekdayMenu = PreviewMenu->addMenu(QStringLiteral("曜日"));
    JapaneseAction = addItem(WeekdayMenu, QStringLiteral("日本語"), true, true);
    EnglishAction = addItem(WeekdayMenu, QStringLiteral("英語"), true, false);
    WeekdayGroup = new QActionGroup(this);
    WeekdayGroup->addAction(JapaneseAction);
    WeekdayGroup->addAction(EnglishAction);
    WeekdayMenu->addSeparator();
    HolidaysRedAction = addItem(WeekdayMenu, QStringLiteral("休日は赤"), true, true);
    SaturdaysBlueAction = addItem(WeekdayMenu, QStringLiteral("土曜は青"), true, true);
    WeekdayMenu->addSeparator();
    WeekdayFontAction = addItem(WeekdayMenu, QStringLiteral("ﾌｫﾝﾄ"), false, false);
    PreviewMenu->addSeparator();
    GridAction = addItem(PreviewMenu, QStringLiteral("ｸﾞﾘｯﾄﾞ"), true, false);

    // The cell options, one item per row of the model's table, then the small lines' font
    // and the own days' list, as in the 暦の表示… button's menu.
    CellOptions = new CalendarOptionActions(PreviewMenu, this);
    OwnDaysListAction = PreviewMenu->addAction(QStringLiteral("予定と記念日…"));

    ApplyToAllAction = new QAction(QStringLiteral("すべてのｶﾚﾝﾀﾞｰに適用"), this);
    ApplyToAllAction->setObjectName(QStringLiteral("applyToAllAction"));
    ApplyToAllAction->setToolTip(QStringLiteral("暦の表示をこの文書のすべてのｶﾚﾝﾀﾞｰに適用"));
    ApplyToAllAction->setEnabled(false); // until the window says how

    // Checks and the weekday radio items have already changed when triggered: redraw.
    for (QAction* action :
         {JapaneseAction, EnglishAction, HolidaysRedAction, SaturdaysBlueAction, GridAction})
        connect(action, &QAction::triggered, this, &CalendarDialog::redrawPreview);
    connect(CellOptions, &CalendarOptionActions::changed, this, &CalendarDialog::redrawPreview);
    connect(FontAction, &QAction::triggered, this, [this] { chooseFont(DayFont); });
    connect(WeekdayFontAction, &QAction::triggered, this, [this] { chooseFont(WeekdayFont); });
    connect(CellOptions->smallFontAction(), &QAction::triggered, this,
            &CalendarDialog::chooseSmallFont);
    connect(OwnDaysListAction, &QAction::triggered, this, &CalendarDialog::editOwnDaysList);
    connect(ApplyToAllAction, &QAction::triggered, this, [this] {
        if (ApplyToAllCalendars) ApplyToAllCalendars(shownCellOptions());
    });
}

void CalendarDialog::arrangeControls()
{
    const int w = width() - ActionPanel::kWidth;
    const int h = height();
    // The status line runs under the buttons too, so that a size hint has room to be read.
    SettingsPanel->setGeometry(w, 0, ActionPanel::kWidth, h - kStatusHeight);
    DatePanel->setGeometry(0, 0, w, kPanel1Height);
    Foot.statusLine->setGeometry(0, h - kStatusHeight, width(), kStatusHeight);
    Foot.buttonPanel->setGeometry(0, h - kStatusHeight - kPanel3Height, w, kPanel3Height);
    PreviewFrame->setGeometry(0, kPanel1Height, w,
                              std::max(0, h - kPanel1Height - kPanel3Height - kStatusHeight));
    // A hidden panel gets its resize event only when shown; keep the preview in step now.
    Preview->setGeometry(PreviewFrame->contentsRect());
}

void CalendarDialog::loadFromRecord(const PartRecord& record)
{
    Loading = true;
    Preview->clearPicture();
    resize(record.Width + 2 * kBevel + ActionPanel::kWidth,
           kPanel1Height + record.Height + kPanel3Height + kStatusHeight + 2 * kBevel);
    arrangeControls();
    CopyPartFont(record.Font1, DayFont);
    CopyPartFont(record.Font2, WeekdayFont);
    const int month = CalendarMonth(record);
    MonthList->setCurrentIndex(month >= 1 && month <= 12 ? month - 1 : -1);
    selectYear(CalendarYear(record));
    GridAction->setChecked(CalendarGrid(record));
    (CalendarEnglish(record) ? EnglishAction : JapaneseAction)->setChecked(true);
    HolidaysRedAction->setChecked(CalendarRed(record));
    SaturdaysBlueAction->setChecked(CalendarBlue(record));
    CellOptions->show(CalendarOptionsOf(record));
    LoadedExtras = record.Extras;
    Loading = false;
    // Keep the preview's record current even before the dialog is shown.
    redrawPreview();
}

void CalendarDialog::selectYear(int year)
{
    const int last = LastListedYear(QDate::currentDate(), year);
    for (int y = kFirstYear + YearList->count(); y <= last; ++y)
        YearList->addItem(QString::number(y));
    if (year >= kFirstYear && year < kFirstYear + YearList->count()) {
        YearList->setCurrentIndex(year - kFirstYear);
    } else {
        // A year outside the list is still shown, and kept, as its number.
        YearList->setCurrentIndex(-1);
        YearList->setEditText(QString::number(year));
    }
}

void CalendarDialog::saveToRecord(PartRecord& record) const
{
    record = PartRecord{};
    record.Width = Preview->width();
    record.Height = Preview->height();
    CopyPartFont(DayFont, record.Font1);
    CopyPartFont(WeekdayFont, record.Font2);
    SetCalendarMonth(record, MonthList->currentIndex() + 1);
    SetCalendarGrid(record, GridAction->isChecked());
    SetCalendarEnglish(record, !JapaneseAction->isChecked());
    SetCalendarRed(record, HolidaysRedAction->isChecked());
    SetCalendarBlue(record, SaturdaysBlueAction->isChecked());
    SetCalendarYear(record, yearFromText(YearList->currentText()));
    record.Kind = pkCalendar;
    // The part's other extras stay with it; the options are the menu's.
    record.Extras = LoadedExtras;
    SetCalendarOptions(record, CellOptions->options());
}

void CalendarDialog::showCellOptions(const CalendarOptions& options)
{
    CellOptions->show(options);
    if (!Loading) redrawPreview();
}

CalendarOptions CalendarDialog::shownCellOptions() const
{
    return CellOptions->options();
}

void CalendarDialog::redrawPreview()
{
    Preview->setGeometry(PreviewFrame->contentsRect());
    saveToRecord(PreviewRecord);
    SetPartRecord(*Preview, PreviewRecord);
    RenderContext ctx = ScreenRenderContext();
    ctx.days = Days;
    if (const auto error = RenderPart(*Preview, ctx)) {
        // The grid drawn so far stays; the status keeps its previous text.
        reportRenderError(*error);
        return;
    }
    Foot.sizePanel->setText(QString::asprintf("W:%d  H:%d", Preview->width(), Preview->height()));
    showCellsFit(ctx);
}

void CalendarDialog::showCellsFit(const RenderContext& ctx)
{
    const CalendarCellsFit fit = FitCalendarCells(PreviewRecord, ctx);
    if (fit.hiddenLines == 0) {
        Foot.sparePanel->clear();
        Foot.sparePanel->setToolTip(QString());
        return;
    }
    const QString hidden = QStringLiteral("小さすぎて %1 日の %2 行が表示されません。")
                               .arg(fit.crowdedDays)
                               .arg(fit.hiddenLines);
    if (fit.fitsAt.isEmpty()) {
        Foot.sparePanel->setText(QStringLiteral("入りきらない行があります"));
        Foot.sparePanel->setToolTip(hidden);
        return;
    }
    Foot.sparePanel->setText(
        QStringLiteral("%1×%2 で全部表示").arg(fit.fitsAt.width()).arg(fit.fitsAt.height()));
    Foot.sparePanel->setToolTip(hidden + QStringLiteral("W:%1  H:%2 以上にすると全部表示されます。")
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

void CalendarDialog::chooseFont(PartFont& target)
{
    if (const std::optional<PartFont> chosen = Ui.chooseFont(this, target)) {
        CopyPartFont(*chosen, target);
        redrawPreview();
    }
}

void CalendarDialog::chooseSmallFont()
{
    if (const std::optional<PartFont> chosen =
            Ui.chooseFont(this, CellOptions->smallFontOr(DayFont))) {
        CellOptions->setSmallFont(*chosen);
        redrawPreview();
    }
}

void CalendarDialog::editOwnDaysList()
{
    if (EditOwnDays) Days = EditOwnDays();
    redrawPreview();
}

QAction* CalendarDialog::cellOption(bool CalendarOptions::*option) const
{
    return CellOptions->action(option);
}

QAction* CalendarDialog::smallFontAction() const
{
    return CellOptions->smallFontAction();
}

void CalendarDialog::setDocumentDays(std::shared_ptr<const DocumentDays> days)
{
    Days = std::move(days);
}

void CalendarDialog::setOwnDaysEditor(std::function<std::shared_ptr<const DocumentDays>()> edit)
{
    EditOwnDays = std::move(edit);
}

void CalendarDialog::setApplyToAllCalendars(std::function<void(const CalendarOptions&)> apply)
{
    ApplyToAllCalendars = std::move(apply);
}

void CalendarDialog::prepareToShow()
{
    ApplyToAllAction->setEnabled(bool(ApplyToAllCalendars));
    dateChanged();
}

QString CalendarDialog::statusText() const
{
    return Foot.sizePanel->text();
}

QString CalendarDialog::fitText() const
{
    return Foot.sparePanel->text();
}

QString CalendarDialog::fitToolTip() const
{
    return Foot.sparePanel->toolTip();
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
    if (watched == PreviewFrame && event->type() == QEvent::Resize) redrawPreview();
    return KeyPreviewDialog::eventFilter(watched, event);
}

bool ShowCalendarDialog(CalendarDialog& dialog, PartRecord& record)
{
    if (record.Kind == pkCalendar) {
        dialog.loadFromRecord(record);
    } else {
        const YearMonth offered = OfferedCalendarMonth(QDate::currentDate(), LastMonth);
        dialog.selectYear(offered.year);
        dialog.monthList()->setCurrentIndex(offered.month - 1);
        dialog.showCellOptions(CalendarOptionActions::lastConfirmed()); // redraws
    }
    if (dialog.modalUi().runDialog(dialog) != QDialog::Accepted) return false;
    GetPartRecord(*dialog.preview(), record);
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
