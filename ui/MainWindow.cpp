/*
 * Builds the main window and carries signals and events between the document, the page views and
 * the commands. An edit goes through the document controller, whose signals come back here:
 * pagesChanged refreshes the affected views and then their selection marks, stateChanged updates
 * the Edit menu, the hints and the title. Mouse signals from the page views go to the part tool,
 * while one application-wide event filter takes the wheel, keys, presses and drops. Construction
 * order matters, since pieces are handed references to those built before them. The tab widget
 * holds each page view at its page number, and pageView relies on that.
 */
#include "ui/MainWindow.h"

#include <QAction>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QWheelEvent>

#include "model/document/PartKinds.h"
#include "model/document/PageGeometry.h"
#include "model/files/ProgramData.h"
#include "render/PartFonts.h"
#include "ui/CalendarDialog.h"
#include "ui/DocumentCommands.h"
#include "ui/ModalUi.h"
#include "ui/OutputCommands.h"
#include "ui/PageView.h"
#include "ui/PageZoom.h"
#include "ui/PartCommands.h"
#include "ui/PartControl.h"
#include "ui/PartSelection.h"
#include "ui/PartTool.h"
#include "ui/PhotoLoader.h"
#include "ui/RecoveryCopy.h"
#include "ui/RenderPart.h"
#include "ui/StartHint.h"
#include "ui/WindowActions.h"

namespace
{

// Hints show almost at once (10 ms) and stay five seconds; the tool bar packs its buttons
// without spacing, so all of them fit the default window width.
class HintStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        // Only a widget that is itself a tool bar gets the zero metrics; for others, or with no
        // widget given, the base style answers.
        if (qobject_cast<const QToolBar*>(widget) &&
            (metric == PM_ToolBarItemSpacing || metric == PM_ToolBarItemMargin ||
             metric == PM_ToolBarFrameWidth))
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay) return 10;
        if (hint == SH_ToolTip_FallAsleepDelay) return 5000;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// The size is in pixels, not points, so the text does not grow with the screen's logical DPI and
// still fits fixed widths such as those of the status panels.
QFont uiFont(const char* face)
{
    QFont f(QString::fromUtf8(face));
    f.setPixelSize(12);
    return f;
}

} // namespace

MainWindow::MainWindow() : MainWindow(Options()) {}

MainWindow::MainWindow(const Options& options)
{
    // Must run before the first ":/icons" path is read, which here is the window icon further
    // down.
    Q_INIT_RESOURCE(pelmora); // the icons live in a static library

    // A given ModalUi stays the caller's and must outlive the window; only the one made here is
    // held in OwnedUi. Ui is settled first because the command context below takes a reference to
    // it.
    if (options.ui) {
        Ui = options.ui;
    } else {
        OwnedUi = std::make_unique<QtModalUi>();
        Ui = OwnedUi.get();
    }
    SettingsPath =
        options.settingsPath.isEmpty()
            // An installed program's folders are not the user's: its settings go to theirs.
            ? WindowSettingsPath(ProgramDataBesideExecutable() ? ProgramFolder() : QString(),
                                 QCoreApplication::applicationFilePath())
            : options.settingsPath;
    Controller = new DocumentController(
        options.recoveryFolder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                  QStringLiteral("/Pelmora")
            : options.recoveryFolder,
        this);
    Photos = new PhotoLoader(this);
    Selection = new PartSelection(this);
    Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Needs Controller, whose recovery folder goes into a tool tip, and must come before Output,
    // which is handed statusBar(): with no bar set yet, QMainWindow would make one of its own
    // there.
    buildStatusBar();
    // The commands get the pieces they work on; the window only as their pages and status.
    const CommandContext context{*Controller, *Selection, *this, *Ui, this};
    Parts = std::make_unique<PartCommands>(context, *Photos);
    Tool = std::make_unique<PartTool>(*Controller, *Selection, *this, *Parts);
    // The callback uses Documents and Actions, so it may run only once both are set. That is why
    // the first list of recent files is passed on by hand after Actions is made.
    Documents = std::make_unique<DocumentCommands>(context, *Photos, *Tool, *this, SettingsPath,
                                                   [this] { recentFilesChanged(); });
    Output = std::make_unique<OutputCommands>(context, *Photos, *Documents, *Printer, *statusBar());

    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Pelmora"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/pelmora.png")));
    setFont(uiFont("ＭＳ Ｐゴシック"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kDesignWidth, kDesignHeight);
    setContextMenuPolicy(Qt::NoContextMenu);

    // The context dereferences the command groups, so all of them have to exist by now.
    Actions = new WindowActions(
        *this, WindowActions::Context{*this, *Controller, *Selection, *Documents, *Parts, *Output});
    Actions->setRecentFiles(Documents->recentFiles());
    buildPages();
    // The slots reach into Tabs and Actions, so these connections are made only after both have
    // been built.
    connect(Controller, &DocumentController::pagesChanged, this, &MainWindow::pagesChanged);
    connect(Controller, &DocumentController::stateChanged, this, &MainWindow::stateChanged);
    connect(Controller, &DocumentController::recoveryWritable, this,
            [this](bool writable) { RecoveryState->setVisible(!writable); });
    connect(Selection, &PartSelection::changed, this, &MainWindow::selectionChanged);

    // A filter on the application sees the events of every object in the program, dialogs
    // included. So pageEvent and the wheel code first check that the receiver is a widget of this
    // window.
    qApp->installEventFilter(this);
    if (Actions->setDocumentExists(false)) updateStartHint();

    loadSettings();
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipBase, QColor(0, 255, 0));
    tip.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tip);
    // The style belongs to the whole application, so a second window in the same process finds it
    // already there and does not wrap it again.
    if (!dynamic_cast<HintStyle*>(QApplication::style()))
        QApplication::setStyle(new HintStyle); // the application takes it over
    setStatusText(0, QString());
    // This wipes the zoom text that loadSettings may just have put there. The setZoom call below
    // writes it again and then returns early, since the percentage has not changed.
    setStatusText(1, QString());
    setZoom(Zoom); // the second panel shows a zoom other than 100 %
}

// Members are destroyed before the QObject base deletes the child objects. Without the steps here,
// a late event or signal from a child would run a method that uses command groups already gone.
MainWindow::~MainWindow()
{
    // Comes first, because eventFilter uses Tool, Parts and the page views.
    qApp->removeEventFilter(this);
    // The pieces go with the window's children, after the members they report to: nothing
    // they signal on the way may reach the window any more.
    for (QObject* piece : {static_cast<QObject*>(Tabs), static_cast<QObject*>(Selection),
                           static_cast<QObject*>(Controller), static_cast<QObject*>(Actions)})
        piece->disconnect(this);
    // The photo threads finish before the page views and the cache go.
    delete Photos;
    // The delete also takes the loader off the window's child list, so it is not deleted a second
    // time with the other children.
    Photos = nullptr;
}

// Creates the page views in page order, so that tab index and page number are the same. Tool and
// Actions are looked up when a signal arrives, not when it is connected.
void MainWindow::buildPages()
{
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Pc"));
    Tabs->tabBar()->setFont(uiFont("ＭＳ ゴシック"));
    Tabs->tabBar()->setExpanding(false);
    Tabs->setUsesScrollButtons(true);
    for (int p = 0; p < kPageCount; ++p) {
        auto* view = new PageView(p, *Controller, *Photos, Tabs);
        connect(view, &PageView::partPressed, this, [this](PartControl* part, QMouseEvent* e) {
            Tool->press(part, e->button(), e->position().toPoint());
        });
        connect(view, &PageView::partMoved, this, [this](PartControl* part, QMouseEvent* e) {
            Tool->move(part, e->position().toPoint(), e->modifiers());
        });
        connect(view, &PageView::partReleased, this,
                [this](PartControl* part, QMouseEvent* e) { Tool->release(part, e->button()); });
        connect(view, &PageView::partDoubleClicked, this,
                [this](PartControl* part) { Tool->open(part); });
        // popup returns at once, so the handler ends while the menu is still open.
        connect(view, &PageView::partMenuRequested, this,
                [this](PartControl*, QPoint at) { Actions->partMenu()->popup(at); });
        connect(view, &PageView::pagePressed, Selection, &PartSelection::clear);
        // The number is padded to two places to keep the captions equally wide in the fixed-pitch
        // tab font: p = 8 gives " 9ﾍﾟｰｼﾞ" and p = 9 gives "10ﾍﾟｰｼﾞ".
        const QString caption = QStringLiteral("%1ﾍﾟｰｼﾞ").arg(p + 1, 2, 10, QLatin1Char(' '));
        Tabs->addTab(view, caption);
    }
    setCentralWidget(Tabs);
    // Turning to another page drops the selection. The connection is made after the loop because
    // adding the first tab already changes the current index.
    connect(Tabs, &QTabWidget::currentChanged, Selection, &PartSelection::clear);
}

void MainWindow::buildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("Sb"));
    bar->setSizeGripEnabled(true);
    const int widths[2] = {120, 50};
    for (int i = 0; i < 2; ++i) {
        StatusPanels[i] = new QLabel(bar);
        StatusPanels[i]->setObjectName(QStringLiteral("SbPanel%1").arg(i));
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(StatusPanels[i]);
    }
    // Said once, and kept while it holds: the work of this window is not being kept for
    // after a crash (the cache folder is no folder, or its disk is full).
    RecoveryState = new QLabel(QStringLiteral("復元ｺﾋﾟｰ停止"), bar);
    RecoveryState->setObjectName(QStringLiteral("RecoveryState"));
    RecoveryState->setToolTip(
        QStringLiteral("復元用のｺﾋﾟｰを書き込めません。\n%1\nを確認して下さい。")
            .arg(QDir::toNativeSeparators(Controller->recovery().folder())));
    RecoveryState->setStyleSheet(QStringLiteral("color: red"));
    // A permanent widget sits at the right end and is not covered by temporary status messages. It
    // stays hidden until recoveryWritable reports false.
    bar->addPermanentWidget(RecoveryState);
    RecoveryState->hide();
    setStatusBar(bar);
}

// DrawingError is the side channel between this method and pagesChanged: it is emptied here,
// pagesChanged hands it to each view it refreshes, and what it holds when apply returns goes out
// with the result. That works only while pagesChanged runs inside apply, as a direct connection
// does.
MainWindow::EditOutcome MainWindow::edit(const std::function<EditResult(Document&)>& operation,
                                         const DocumentController::Step& step)
{
    DrawingError.clear();
    EditOutcome out;
    out.result = Controller->apply(operation, step);
    out.drawingError = DrawingError;
    return out;
}

void MainWindow::pagesChanged(PageSet pages)
{
    for (int p = 0; p < kPageCount; ++p)
        if (pages.test(p)) {
            // refresh returns what follow needs to keep the selection on its part. follow has to
            // run before showSelection, which marks the slot the selection then reports for this
            // page.
            Selection->follow(
                p, pageView(p)->refresh(DrawingError, Tool->dragging(), PhotosInBackground));
            pageView(p)->showSelection(Selection->slotOn(p));
        }
}

void MainWindow::stepThroughHistory(bool back)
{
    // A step cannot be taken back while the mouse still holds a part.
    if (Tool->dragging()) return;
    // The controller's signals redraw the pages; the returned set is needed only to choose the
    // page to show. If pages 2 and 5 changed, active page 5 stays in front, while active page 0
    // gives way to page 2.
    const PageSet pages = back ? Controller->undo() : Controller->redo();
    // The active page moves to the lowest page the step changed unless it is among them.
    if (pages.any() && !pages.test(activePage())) {
        // The search needs no upper bound, because any() has established that some bit is set.
        int lowest = 0;
        while (!pages.test(lowest))
            ++lowest;
        setActivePage(lowest);
    }
}

// Brings everything that depends on the document's existence, history, path or modified flag up to
// date. It reads the controller's present state and not a difference, so running it once too often
// does no harm.
void MainWindow::stateChanged()
{
    const DocumentHistory& history = Controller->history();
    // The start hint reads the recent documents: only when a document comes or goes.
    if (Actions->setDocumentExists(Controller->exists())) updateStartHint();
    updateCalendarHint();
    // With a step name the entry reads "base: name"; without one it is the base text alone.
    const auto caption = [](const QString& base, const QString& step) {
        return step.isEmpty() ? base : QStringLiteral("%1: %2").arg(base, step);
    };
    Actions->action(Act::Undo)->setEnabled(history.canUndo());
    Actions->action(Act::Undo)->setText(caption(QStringLiteral("元に戻す"), history.undoName()));
    Actions->action(Act::Redo)->setEnabled(history.canRedo());
    Actions->action(Act::Redo)->setText(caption(QStringLiteral("やり直し"), history.redoName()));
    // The return comes after the menu updates, so Undo and Redo are refreshed even when no
    // document is left.
    if (!Controller->exists()) {
        setWindowTitle(QStringLiteral("Pelmora"));
        return;
    }
    const QString path = Controller->path();
    const QString name = path.isEmpty() ? QStringLiteral("新規ｶﾚﾝﾀﾞｰ") : QFileInfo(path).fileName();
    setWindowTitle(QStringLiteral("%1%2 — Pelmora")
                       .arg(name, Controller->isModified() ? QStringLiteral("*") : QString()));
}

void MainWindow::updateCalendarHint()
{
    // A new document's first page offers the calendar maker until any page holds a part.
    bool empty = hasDocument();
    // A page whose count is 1 still passes as empty; the hint goes once some page reaches 2. The
    // loop stops at the first such page.
    for (int p = 0; empty && p < kPageCount; ++p)
        empty = document().count(p) <= 1;
    if (!empty) {
        if (CalendarHint) CalendarHint->hide();
        return;
    }
    // The button is made on first need and then kept, so its click is connected only once.
    if (!CalendarHint) {
        CalendarHint = new QPushButton(
            QStringLiteral("ｸﾘｯｸして ｶﾚﾝﾀﾞｰを作る（年・ﾚｲｱｳﾄ・写真を選ぶだけ）"),
            pageView(0)->viewport()); // over the page, not among its parts' controls
        CalendarHint->setObjectName(QStringLiteral("CalendarHint"));
        CalendarHint->setFlat(true);
        CalendarHint->setCursor(Qt::PointingHandCursor);
        CalendarHint->setStyleSheet(QStringLiteral(
            "QPushButton { color: #1a5fb4; text-decoration: underline; padding: 8px; }"));
        connect(CalendarHint, &QPushButton::clicked, Actions->action(Act::MakeCalendar),
                &QAction::trigger);
    }
    CalendarHint->adjustSize();
    // The button is a child of the viewport, so the page's corner has to be mapped into viewport
    // coordinates. pageEvent repeats this with the same offset of 24 pixels whenever the page
    // moves.
    CalendarHint->move(pageView(0)->widget()->mapTo(pageView(0)->viewport(), QPoint(24, 24)));
    CalendarHint->show();
    // Controls made later than the button would otherwise lie over it.
    CalendarHint->raise();
}

void MainWindow::recentFilesChanged()
{
    Actions->setRecentFiles(Documents->recentFiles());
    updateStartHint();
}

void MainWindow::updateStartHint()
{
    // The window keeps no pointer to the hint; it is found again by type among the direct children
    // of Tabs. It is created only while there is no document, so if none is found and a document
    // is open there is nothing to hide.
    auto* hint = Tabs->findChild<StartHint*>(QString(), Qt::FindDirectChildrenOnly);
    if (!hint) {
        if (hasDocument()) return;
        StartHint::Commands commands;
        commands.makeCalendar = [this] { Actions->action(Act::MakeCalendar)->trigger(); };
        commands.newDocument = [this] { Actions->action(Act::NewDocument)->trigger(); };
        commands.open = [this] { Actions->action(Act::Open)->trigger(); };
        // Recent files go straight to Documents with their place in the list, which must be the
        // order passed to setRecentFiles below.
        commands.openRecent = [this](int index) { Documents->openRecent(index); };
        hint = new StartHint(Tabs, commands);
    }
    hint->setRecentFiles(Documents->recentFiles());
    hint->setVisible(!hasDocument());
    if (!hasDocument()) hint->raise();
}

// Both arguments are page numbers, negative for no page. The page that was left loses its marks
// only when the selection went to another page or away; on the same page the second call replaces
// them.
void MainWindow::selectionChanged(int before, int after)
{
    Controller->commitRun(); // the next arrow-key move is a step of its own
    if (before >= 0 && before != after) pageView(before)->showSelection(-1);
    if (after >= 0) pageView(after)->showSelection(Selection->slot());
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first showing turns to page 0; a window hidden and shown again keeps its page.
    if (!Shown) {
        Shown = true;
        Tabs->setCurrentIndex(0);
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // While Closing is set, a further close event asks and saves nothing and is simply accepted.
    // The flag is taken back when the user cancels, so the next attempt asks again.
    if (!Closing) {
        Closing = true;
        // キャンセル, or a save that did not happen: the window stays with its document.
        if (!Documents->confirmSave()) {
            Closing = false;
            event->ignore();
            return;
        }
        // Settings are saved and the recovery copy removed only after confirmSave has agreed, so a
        // cancelled close keeps the copy.
        saveSettings();
        Controller->removeRecoveryCopy(); // a normal end: nothing to recover
    }
    Output->closeHelp(); // it belongs to this window and goes with it
    event->accept();
}

int MainWindow::activePage() const
{
    return Tabs->currentIndex();
}

void MainWindow::setActivePage(int page)
{
    Tabs->setCurrentIndex(page);
}

PageView* MainWindow::pageView(int page) const
{
    // The cast holds because buildPages adds nothing but PageView objects as tabs. A page outside
    // the range gives null, which is why control checks the range before it uses the result.
    return static_cast<PageView*>(Tabs->widget(page));
}

PartControl* MainWindow::control(int page, int slot) const
{
    return page >= 0 && page < kPageCount ? pageView(page)->control(slot) : nullptr;
}

void MainWindow::dropControls()
{
    for (int p = 0; p < kPageCount; ++p)
        pageView(p)->dropControls();
}

QString MainWindow::statusText(int panel) const
{
    // The panel must be 0 or 1; the index is not checked.
    return StatusPanels[panel]->text();
}

void MainWindow::setStatusText(int panel, const QString& text)
{
    StatusPanels[panel]->setText(text);
}

// ---- zoom ----

void MainWindow::setZoom(int percent, std::optional<QPoint> anchor)
{
    // Works in three passes: note the page point under each view's anchor at the old zoom, change
    // Zoom, then scroll each view so that the point is back in place. With the page's corner at
    // the view's corner, going from 100 to 200 % about (400, 300) gives 800 - 400 and 600 - 300,
    // so the bars go to 400 and 300.
    percent = std::clamp(percent, kMinZoom, kMaxZoom);
    // Stands before the early return so that a call with the current zoom still refreshes the
    // panel; the constructor relies on this.
    setStatusText(1, percent == 100 ? QString() : QStringLiteral("%1%").arg(percent));
    if (percent == Zoom) return;
    // The page point under the anchor stays where it is on every page.
    std::array<QPointF, kPageCount> held{};
    std::array<QPoint, kPageCount> at{};
    for (int p = 0; p < kPageCount; ++p) {
        const PageView* view = pageView(p);
        // The anchor belongs to the active page alone; the other views keep their centre in place.
        at[p] = anchor && p == activePage() ? *anchor : view->viewport()->rect().center();
        // Through the content widget: a page narrower than the view stands centred in it.
        held[p] = QPointF(view->widget()->mapFrom(view->viewport(), at[p])) * 100.0 / Zoom;
    }
    Zoom = percent;
    for (int p = 0; p < kPageCount; ++p) {
        PageView* view = pageView(p);
        // Comes before the scrolling, because a scroll bar clips a value to the range it has at
        // that moment. The same clipping means that near a page edge the held point can shift.
        view->setZoom(Zoom);
        view->showSelection(Selection->slotOn(p));
        const QPointF scroll = held[p] * Zoom / 100.0 - QPointF(at[p]);
        view->horizontalScrollBar()->setValue(int(std::lround(scroll.x())));
        view->verticalScrollBar()->setValue(int(std::lround(scroll.y())));
    }
}

void MainWindow::zoomIn(std::optional<QPoint> anchor)
{
    // No limit is tested here, as setZoom clamps whatever ZoomIn returns; zoomOut relies on the
    // same.
    setZoom(ZoomIn(Zoom), anchor);
}

void MainWindow::zoomOut(std::optional<QPoint> anchor)
{
    setZoom(ZoomOut(Zoom), anchor);
}

void MainWindow::zoomToFit()
{
    const int page = activePage();
    const Document& doc = document();
    const RenderContext ctx = ScreenRenderContext();
    // With a document, the frame of the page gives its size; otherwise the page setup is converted
    // to pixels at the screen's resolution.
    const QSize size = hasDocument() && doc.count(page) > 0
                           ? QSize(doc.frame(page).Width, doc.frame(page).Height)
                           : PageSizePixels(doc.setup, ctx.dpiX, ctx.dpiY);
    PageView* view = pageView(page);
    // maximumViewportSize is the area as if no scroll bars were needed, so bars showing at the
    // present zoom do not make the fit smaller.
    setZoom(FitZoom(size, view->maximumViewportSize()));
    // setZoom keeps the centre in place, or does nothing if the zoom is unchanged, so the page is
    // moved to its start explicitly.
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);
}

// ---- settings ----

void MainWindow::loadSettings()
{
    // Used only when there is no primary screen to ask.
    QRect screen(0, 0, 1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->availableGeometry();
    const WindowSettings w = LoadWindowSettings(SettingsPath, screen);
    // A stored size or place beyond the screens (another monitor, an edited file) would
    // open the window where it cannot be seen or reached.
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens << s->availableGeometry();
    const QRect shown =
        FitToScreens(QPoint(w.FormLeft, w.FormTop), QSize(w.FormWidth, w.FormHeight), screens);
    move(shown.topLeft());
    resize(shown.size());
    // setChecked does not emit triggered, and emits nothing at all if the state is the same, so
    // each setting is also applied by a direct call.
    Actions->action(Act::ToolBar)->setChecked(w.ToolBar);
    Actions->tools()->setVisible(w.ToolBar);
    // The stored number is used as a place in the action list, while currentSettings reads it back
    // from the action's data. Each action's data must therefore equal its place in the list, for
    // the tab positions too.
    Actions->tabStyles()->actions().at(w.TabStyle)->setChecked(true);
    applyTabStyle(w.TabStyle);
    Actions->tabPositions()->actions().at(w.TabPosition)->setChecked(true);
    applyTabPosition(w.TabPosition);
    setZoom(w.Zoom);
    // Month 0 stands for no calendar made yet.
    SetLastCalendarMonth(w.CalendarMonth == 0
                             ? std::nullopt
                             : std::optional<YearMonth>({w.CalendarYear, w.CalendarMonth}));
}

WindowSettings MainWindow::currentSettings() const
{
    WindowSettings w;
    // pos() includes the window frame and width() leaves it out, which matches the move and resize
    // calls in loadSettings. A saved window therefore comes back without drifting by the frame's
    // size.
    w.FormLeft = pos().x();
    w.FormTop = pos().y();
    w.FormWidth = width();
    w.FormHeight = height();
    w.ToolBar = Actions->action(Act::ToolBar)->isChecked();
    w.TabStyle = Actions->tabStyles()->checkedAction()->data().toInt();
    w.TabPosition = Actions->tabPositions()->checkedAction()->data().toInt();
    w.Zoom = Zoom;
    // With no last month both fields keep their defaults.
    if (const std::optional<YearMonth> last = LastCalendarMonth()) {
        w.CalendarYear = last->year;
        w.CalendarMonth = last->month;
    }
    return w;
}

void MainWindow::saveSettings()
{
    SaveWindowSettings(SettingsPath, currentSettings());
}

void MainWindow::applyTabStyle(int style)
{
    static const char* const sheets[3] = {
        "",
        "QTabBar::tab { border: 2px outset palette(mid); background: palette(button);"
        " padding: 2px 6px; margin: 1px; }"
        "QTabBar::tab:selected { border-style: inset; background: palette(midlight); }",
        "QTabBar::tab { border: none; background: transparent; padding: 3px 7px; margin: 1px; }"
        "QTabBar::tab:hover { border: 1px solid palette(mid); }"
        "QTabBar::tab:selected { border: 1px solid palette(dark); background: palette(midlight); "
        "}"};
    // Document mode goes with styles 1 and 2 and is switched off again for 0. The style indexes
    // the table unchecked, so it must be 0 to 2.
    Tabs->setDocumentMode(style != 0);
    Tabs->tabBar()->setStyleSheet(QString::fromLatin1(sheets[style]));
}

void MainWindow::applyTabPosition(int position)
{
    static const QTabWidget::TabPosition positions[4] = {QTabWidget::North, QTabWidget::South,
                                                         QTabWidget::West, QTabWidget::East};
    // Unchecked as well: the position must be 0 to 3.
    Tabs->setTabPosition(positions[position]);
}

// ---- the mouse wheel, keys, presses and drops ----

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // pageEvent goes first; true means it has used the event up and the receiver must not see it.
    if (pageEvent(watched, event)) return true;
    if (event->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Anywhere in the window (page, tabs, tool bar, status bar) the wheel scrolls the
        // active page; with Ctrl held it zooms, a step a notch, about the mouse when it
        // is over the page.
        if (w && w->window() == this) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // Qt reports 120 for one notch, and fine wheels send less. The rest is carried over:
            // three events of 50 add up to 50, 100 and 150, so the third gives one step and leaves
            // 30. Division truncates towards zero, so -150 gives -1 step and leaves -30.
            WheelRemainder += wheel->angleDelta().y();
            const int steps = WheelRemainder / 120;
            WheelRemainder -= steps * 120;
            if (wheel->modifiers() & Qt::ControlModifier) {
                const QWidget* viewport = pageView(activePage())->viewport();
                const QPoint at = viewport->mapFromGlobal(wheel->globalPosition().toPoint());
                // With the mouse outside the visible page there is no anchor, and setZoom holds
                // the centre instead.
                const std::optional<QPoint> anchor =
                    viewport->rect().contains(at) ? std::optional<QPoint>(at) : std::nullopt;
                for (int i = 0; i < std::abs(steps); ++i)
                    steps > 0 ? zoomIn(anchor) : zoomOut(anchor);
            } else if (steps != 0) {
                // A positive delta is the wheel turned up, while scrollPage counts downwards,
                // hence the sign.
                scrollPage(-steps);
            }
            // Taken even when no full step came together, so that the widget under the mouse does
            // not react to the wheel as well.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::scrollPage(int steps)
{
    // Positive steps are the wheel turned down: the content moves up by 20 pixels each.
    QScrollBar* bar = pageView(activePage())->verticalScrollBar();
    // The scroll bar clips the value, so scrolling past either end stops there.
    bar->setValue(bar->value() + 20 * steps);
}

// Returns true only for events used up here. The false for other windows leaves dialogs and menus
// to handle their own keys and presses.
bool MainWindow::pageEvent(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this) return false;
    switch (event->type()) {
    case QEvent::Move:
        // The link on an empty first page keeps to the page's corner when the page is
        // centred again or scrolled.
        if (CalendarHint && w == pageView(0)->widget())
            CalendarHint->move(w->mapTo(pageView(0)->viewport(), QPoint(24, 24)));
        return false;
    case QEvent::KeyPress: {
        // An open dialog or menu has the first claim on keys, even if the event is addressed to a
        // widget of this window.
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return Tool->key(key->key(), key->modifiers());
    }
    case QEvent::MouseButtonPress: {
        // A press on the page around the parts lets the selection go.
        PageView* view = pageView(activePage());
        // Only the page's background widgets count. A press on a part goes to its own control and
        // reaches the tool through partPressed, so it does not clear the selection here.
        if (w == view->widget() || w == view->viewport()) Selection->clear();
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        PageView* view = pageView(activePage());
        if (w != view->viewport()) return false;
        // Drag enter and drag move events derive from QDropEvent, so the one cast serves all three
        // cases.
        auto* drop = static_cast<QDropEvent*>(event);
        if (!hasDocument() || !drop->mimeData()->hasUrls()) return false;
        // Needed on enter and move too: without it Qt would not deliver the drop.
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            QStringList paths;
            // Links that are not local files are skipped.
            for (const QUrl& url : drop->mimeData()->urls())
                if (url.isLocalFile()) paths.append(url.toLocalFile());
            // The drop point goes from the viewport to the page widget, which allows for scrolling
            // and centring, and then through toPage to page coordinates.
            const QPoint at =
                view->toPage(view->widget()->mapFrom(view->viewport(), drop->position().toPoint()));
            // A calendar file adds its days; everything else is taken for photos.
            QStringList photos;
            for (const QString& path : paths)
                if (path.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive))
                    Parts->showOwnDays(path);
                else
                    photos << path;
            // The photos are passed on together in one call: dropping one .ics file and two
            // pictures makes one showOwnDays call and one dropPhotos call with two paths.
            if (!photos.isEmpty()) Parts->dropPhotos(activePage(), at, photos);
        }
        return true;
    }
    default:
        return false;
    }
}
