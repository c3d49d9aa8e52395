/*
 * Builds the main window: menus, tool bar, tabbed pages and status bar, then applies the stored
 * settings. Each command is an action carrying a number in its tag property, and triggering it
 * leads to MenuItemClick; opening a menu takes the same route. Object names link the pieces: pages
 * and menu items are found again by names composed from their numbers. An event filter on the
 * application handles the wheel for the whole window, and closing first asks about unsaved work,
 * then stores the settings.
 */
#include "ui/TMain.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QProxyStyle>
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

#include "model/ProgramData.h"
#include "render/PartFonts.h"
#include "ui/CommandNumbers.h"
#include "ui/RecoveryCopy.h"
#include "ui/RenderPart.h"
#include "ui/PartControl.h"

namespace
{

// makeAction and the menu titles store the command number under this property;
// setDocumentCommandsEnabled reads it back.
const char* const kTagProperty = "tag";

// Hints show almost at once (10 ms) and stay five seconds; the tool bar packs its buttons
// without spacing, so all of them fit the default window width.
class HintStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        // The cast gives null for any other widget, and for no widget, so only the tool bar's own
        // queries lose their spacing.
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

// The size is in pixels, so the text keeps its height whatever the screen's DPI setting.
QFont uiFont(const char* face)
{
    QFont f(QString::fromUtf8(face));
    f.setPixelSize(12);
    return f;
}

} // namespace

// Looks for an action of this name anywhere below `root`, then for a menu, whose title action it
// answers. The title actions built here carry the suffix \"Title\", so \"Mm2\" is found through
// the second lookup. Callers must allow for null when nothing has the name.
QAction* findAction(const QObject* root, const QString& name)
{
    if (auto* a = root->findChild<QAction*>(name)) return a;
    if (auto* m = root->findChild<QMenu*>(name)) return m->menuAction();
    return nullptr;
}

TMain::TMain() : TMain(Options()) {}

TMain::TMain(const Options& options)
{
    Q_INIT_RESOURCE(pelmora); // the icons live in a static library

    if (options.ui) {
        // A dialog interface passed in is only pointed to and has to outlive the window's use of
        // it; otherwise OwnedUi holds one that lives as long as the window.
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
    // Must exist before the status bar is built, as the tool tip there names its folder.
    Recovery = std::make_unique<RecoveryCopy>(
        options.recoveryFolder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                  QStringLiteral("/Pelmora")
            : options.recoveryFolder);

    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Pelmora"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/pelmora.png")));
    setFont(uiFont("ＭＳ Ｐゴシック"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kDesignWidth, kDesignHeight);

    buildMenus();
    buildToolBar();
    // buildMenus has to come first: it names the file menu that is looked up here and sets Pm.
    addCalendarWizardItems(findChild<QMenu*>(QStringLiteral("Mm1")), Pm);
    buildPages();

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("Sb"));
    bar->setSizeGripEnabled(true);
    const int widths[2] = {120, 50};
    for (int i = 0; i < 2; ++i) {
        SbPanel[i] = new QLabel(bar);
        SbPanel[i]->setObjectName(QStringLiteral("SbPanel%1").arg(i));
        SbPanel[i]->setFixedWidth(widths[i]);
        SbPanel[i]->setFrameShape(QFrame::Panel);
        SbPanel[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(SbPanel[i]);
    }
    // Said once, and kept while it holds: the work of this window is not being kept for
    // after a crash (the cache folder is no folder, or its disk is full).
    RecoveryState = new QLabel(QStringLiteral("復元ｺﾋﾟｰ停止"), bar);
    RecoveryState->setObjectName(QStringLiteral("RecoveryState"));
    RecoveryState->setToolTip(
        QStringLiteral("復元用のｺﾋﾟｰを書き込めません。\n%1\nを確認して下さい。")
            .arg(QDir::toNativeSeparators(Recovery->folder())));
    RecoveryState->setStyleSheet(QStringLiteral("color: red"));
    // A permanent widget is not covered by the status bar's temporary messages.
    bar->addPermanentWidget(RecoveryState);
    RecoveryState->hide();
    setStatusBar(bar);

    Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    RecoveryTimer = new QTimer(this);
    RecoveryTimer->setInterval(std::chrono::minutes(2));
    connect(RecoveryTimer, &QTimer::timeout, this, &TMain::WriteRecoveryCopy);
    RecoveryTimer->start();
    // Filtering the whole application shows this window the wheel events of all its child widgets
    // without a filter on each.
    qApp->installEventFilter(this);
    // Goes through the actions that exist now, so it follows the building of the menus and the
    // tool bar.
    setDocumentCommandsEnabled(false);
    // Comes last because the settings are applied through the actions, tabs, tool bar and status
    // panels made above.
    FormCreate();
}

TMain::~TMain()
{
    QueuedPhotos.clear();
    // clear() drops the tasks that have not started and waitForDone() blocks until the running
    // ones end, so no task is still at work when the window's members are destroyed.
    PhotoPool.clear();
    PhotoPool.waitForDone();
    // The filter uses members that go away right after this body, long before QObject's destructor
    // would remove it.
    qApp->removeEventFilter(this);
    CloseHelpWindow();
}

// Creates an action owned by the window and routes its trigger to MenuItemClick. For a checkable
// item outside a group, a click on a checked item arrives unchecked and is set back to checked, so
// the command sees the old state. Items in a group keep the mark Qt gave them. A direct call of
// MenuItemClick, as in LoadSettings, skips this step, so the caller must prepare the check mark
// itself.
QAction* TMain::makeAction(const QString& name, int tag, const QString& caption)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setProperty(kTagProperty, tag);
    connect(a, &QAction::triggered, this, [this, a] {
        // Commands set check marks themselves (the tool bar item inverts its own), so
        // undo the toggle Qt made before the signal.
        if (a->isCheckable() && !a->actionGroup()) a->setChecked(!a->isChecked());
        MenuItemClick(a);
    });
    return a;
}

void TMain::buildMenus()
{
    QMenuBar* mb = menuBar();
    mb->setObjectName(QStringLiteral("Mm"));
    // Makes a menu whose title action carries the command number, so that opening it reaches
    // MenuItemClick like a chosen item. The menu is only created here; placing it in a bar or
    // another menu is left to the caller.
    const auto menu = [&](QWidget* parentMenu, const QString& name, int tag,
                          const QString& caption) {
        auto* m = new QMenu(caption, parentMenu);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name + QStringLiteral("Title"));
        m->menuAction()->setProperty(kTagProperty, tag);
        connect(m, &QMenu::aboutToShow, this, [this, m] { MenuItemClick(m->menuAction()); });
        return m;
    };

    QMenu* mm1 = menu(mb, QStringLiteral("Mm1"), cmdFileMenu, QStringLiteral(" ﾌｧｲﾙ "));
    QAction* mm1_1 = makeAction(QStringLiteral("Mm1_1"), cmdNew, QStringLiteral("新規作成"));
    mm1_1->setShortcut(QKeySequence::New);
    QAction* mm1_2 = makeAction(QStringLiteral("Mm1_2"), cmdOpen, QStringLiteral("開く"));
    mm1_2->setShortcut(QKeySequence::Open);
    QAction* mm1_3 = makeAction(QStringLiteral("Mm1_3"), cmdSave, QStringLiteral("保存"));
    mm1_3->setShortcut(QKeySequence::Save);
    QAction* mm1_7 =
        makeAction(QStringLiteral("Mm1_7"), cmdSaveImage, QStringLiteral("画像で保存"));
    QAction* mm1_6 = makeAction(QStringLiteral("Mm1_6"), cmdPageSetup, QStringLiteral("ﾍﾟｰｼﾞ設定"));
    QAction* mm1_4 = makeAction(QStringLiteral("Mm1_4"), cmdPrint, QStringLiteral("印刷"));
    mm1_4->setShortcut(QKeySequence::Print);
    QAction* mm1_5 = makeAction(QStringLiteral("Mm1_5"), cmdExit, QStringLiteral("終了"));
    mm1_5->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mm1->addAction(mm1_1);
    mm1->addSeparator();
    mm1->addActions({mm1_2, mm1_3, mm1_7});
    mm1->addSeparator();
    mm1->addActions({mm1_6, mm1_4});
    mm1->addSeparator();
    mm1->addAction(mm1_5);
    for (QAction* a : {mm1_3, mm1_7, mm1_6, mm1_4})
        a->setEnabled(false);
    addPdfAndPreviewItems(mm1);
    mb->addMenu(mm1);

    QMenu* mm2 = menu(mb, QStringLiteral("Mm2"), cmdAddMenu, QStringLiteral(" 追加 "));
    mm2->addAction(makeAction(QStringLiteral("Mm2_1"), cmdAddCalendar, QStringLiteral("ｶﾚﾝﾀﾞｰ")));
    mm2->addAction(makeAction(QStringLiteral("Mm2_2"), cmdAddImage, QStringLiteral("画像")));
    mm2->addAction(makeAction(QStringLiteral("Mm2_3"), cmdAddText, QStringLiteral("文字")));
    mm2->addAction(makeAction(QStringLiteral("Mm2_4"), cmdPageFill, QStringLiteral("背景色")));
    mm2->addAction(makeAction(QStringLiteral("Mm2_5"), cmdPageOutline, QStringLiteral("輪郭色")));
    mm2->menuAction()->setEnabled(false);
    mb->addMenu(mm2);
    buildDocumentMenus(mm1, mm2->menuAction());

    Mm3 = menu(mb, QStringLiteral("Mm3"), cmdViewMenu, QStringLiteral(" 表示 "));
    QAction* mm3_1 = makeAction(QStringLiteral("Mm3_1"), cmdToolBar, QStringLiteral("ﾂｰﾙﾊﾞｰ"));
    mm3_1->setCheckable(true);
    QAction* mm3_2 = makeAction(QStringLiteral("Mm3_2"), cmdCopyPage, QStringLiteral("ﾍﾟｰｼﾞｺﾋﾟｰ"));
    QAction* mm3_7 = makeAction(QStringLiteral("Mm3_7"), cmdMakeYear, QStringLiteral("12か月作成"));
    QAction* mm3_5 = makeAction(QStringLiteral("Mm3_5"), cmdClearPage, QStringLiteral("ﾍﾟｰｼﾞｸﾘｱ"));
    for (QAction* a : {mm3_2, mm3_7, mm3_5})
        a->setEnabled(false);
    QAction* zoomIn = makeAction(QStringLiteral("Mm3_8"), cmdZoomIn, QStringLiteral("拡大"));
    // On layouts where plus is a shifted equals key, the second shortcut zooms in without Shift.
    zoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* zoomOut = makeAction(QStringLiteral("Mm3_9"), cmdZoomOut, QStringLiteral("縮小"));
    zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QAction* zoom100 = makeAction(QStringLiteral("Mm3_10"), cmdZoom100, QStringLiteral("100%"));
    zoom100->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    QAction* zoomFit =
        makeAction(QStringLiteral("Mm3_11"), cmdZoomFit, QStringLiteral("ﾍﾟｰｼﾞ全体"));
    Mm3->addAction(mm3_1);
    Mm3->addSeparator();
    Mm3->addActions({mm3_2, mm3_7, mm3_5});
    Mm3->addSeparator();
    Mm3->addActions({zoomIn, zoomOut, zoom100, zoomFit});
    Mm3->addSeparator();
    QMenu* mm3_3 = menu(Mm3, QStringLiteral("Mm3_3"), cmdTabStyleMenu, QStringLiteral("ﾀﾌﾞｽﾀｲﾙ"));
    // An action group is exclusive by default, so choosing one style clears the others without any
    // code here.
    auto* styles = new QActionGroup(this);
    const QString styleCaptions[3] = {QStringLiteral("ﾀﾌﾞ"), QStringLiteral("ﾎﾞﾀﾝ"),
                                      QStringLiteral("ﾌﾗｯﾄﾎﾞﾀﾝ")};
    // Item i gets the number cmdTabStyleFirst + i and a name ending in i + 1, so style 1 is
    // Mm3_3_2. LoadSettings and currentSettings rely on these names, and the order must match the
    // style sheets in applyTabStyle.
    for (int i = 0; i < 3; ++i) {
        QAction* a = makeAction(QStringLiteral("Mm3_3_%1").arg(i + 1), cmdTabStyleFirst + i,
                                styleCaptions[i]);
        a->setCheckable(true);
        a->setChecked(i == 0);
        styles->addAction(a);
        mm3_3->addAction(a);
    }
    QMenu* mm3_4 =
        menu(Mm3, QStringLiteral("Mm3_4"), cmdTabPositionMenu, QStringLiteral("ﾀﾌﾞ位置"));
    auto* positions = new QActionGroup(this);
    const QString positionCaptions[4] = {QStringLiteral("上"), QStringLiteral("下"),
                                         QStringLiteral("左"), QStringLiteral("右")};
    // The captions stand in the order of the table in applyTabPosition: top, bottom, left, right.
    // Changing one order alone would also change the meaning of stored settings.
    for (int i = 0; i < 4; ++i) {
        QAction* a = makeAction(QStringLiteral("Mm3_4_%1").arg(i + 1), cmdTabPositionFirst + i,
                                positionCaptions[i]);
        a->setCheckable(true);
        a->setChecked(i == 0);
        positions->addAction(a);
        mm3_4->addAction(a);
    }
    Mm3->addMenu(mm3_3);
    Mm3->addMenu(mm3_4);
    Mm3->addSeparator();
    Mm3->addAction(
        makeAction(QStringLiteral("Mm3_6"), cmdEditHolidays, QStringLiteral("祭日設定を編集")));
    mb->addMenu(Mm3);

    QMenu* mm4 = menu(mb, QStringLiteral("Mm4"), cmdHelpMenu, QStringLiteral(" ﾍﾙﾌﾟ "));
    mm4->addAction(makeAction(QStringLiteral("Mm4_1"), cmdHelp, QStringLiteral("ﾍﾙﾌﾟ")));
    mm4->addSeparator();
    mm4->addAction(makeAction(QStringLiteral("Mm4_2"), cmdAbout, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報")));
    mb->addMenu(mm4);

    // The parts' pop-up menu.
    Pm = menu(this, QStringLiteral("Pm"), cmdPartMenu, QString());
    Pm->addAction(makeAction(QStringLiteral("Pm1"), cmdEditPart, QStringLiteral("変更")));
    QAction* pmCopy = makeAction(QStringLiteral("Pm5"), cmdCopyPart, QStringLiteral("ｺﾋﾟｰ"));
    QAction* pmPaste = makeAction(QStringLiteral("Pm6"), cmdPastePart, QStringLiteral("貼り付け"));
    Pm->addActions({pmCopy, pmPaste});
    // The menu also opens over a dialog's preview, where the page must not change.
    connect(Pm, &QMenu::aboutToShow, this, [this, pmCopy, pmPaste] {
        const bool onPage = QApplication::activeModalWidget() == nullptr;
        pmCopy->setEnabled(onPage && currentSlot() >= 0);
        pmPaste->setEnabled(onPage && clipboardPart().has_value());
    });
    Pm->addSeparator();
    Pm->addAction(makeAction(QStringLiteral("Pm2"), cmdBringToFront, QStringLiteral("最前面")));
    Pm->addAction(makeAction(QStringLiteral("Pm3"), cmdSendToBack, QStringLiteral("最背面")));
    Pm->addSeparator();
    Pm->addAction(makeAction(QStringLiteral("Pm4"), cmdDeletePart, QStringLiteral("削除")));
}

void TMain::buildToolBar()
{
    Tb = new QToolBar(this);
    Tb->setObjectName(QStringLiteral("Tb"));
    Tb->setMovable(false);
    Tb->setFloatable(false);
    Tb->setIconSize(QSize(16, 16));
    Tb->setFixedHeight(27);
    // Qt's own show/hide action, and the window's context menu that would offer it, would change
    // the bar without the check mark of Mm3_1, which is what currentSettings saves.
    Tb->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // `number` only forms the object name, `tag` is the command, and a null `hint` makes the row a
    // separator. `enabled` is the state before the first call of setDocumentCommandsEnabled.
    struct Button {
        int number;
        int tag;
        const char* hint;
        const char* icon;
        bool enabled;
    };
    const Button buttons[] = {
        {1, cmdNew, "新規作成", "new", true},
        {2, cmdOpen, "開く", "open", true},
        {3, cmdSave, "保存", "save", false},
        {16, cmdSaveImage, "画像で保存", "save-image", false},
        {4, cmdPrint, "印刷", "print", false},
        {0, 0, nullptr, nullptr, false},
        {6, cmdAddCalendar, "ｶﾚﾝﾀﾞｰを追加", "add-calendar", false},
        {7, cmdAddImage, "画像を追加", "add-image", false},
        {8, cmdAddText, "文字を追加", "add-text", false},
        {9, cmdPageFill, "背景色", "background", false},
        {17, cmdPageOutline, "輪郭色", "outline", false},
        {0, 0, nullptr, nullptr, false},
        {11, cmdCopyPage, "ﾍﾟｰｼﾞｺﾋﾟｰ", "page-copy", false},
        {15, cmdClearPage, "ﾍﾟｰｼﾞｸﾘｱ", "page-clear", false},
        {0, 0, nullptr, nullptr, false},
        {13, cmdHelp, "ﾍﾙﾌﾟ", "help", true},
        {0, 0, nullptr, nullptr, false},
    };
    for (const Button& b : buttons) {
        if (!b.hint) {
            Tb->addSeparator();
            continue;
        }
        const QString hint = QString::fromUtf8(b.hint);
        // The button is an action of its own but shares its command number with the menu item, so
        // both run the same command and are enabled together.
        QAction* a = makeAction(QStringLiteral("ToolButton%1").arg(b.number), b.tag, hint);
        a->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(b.icon))));
        a->setToolTip(hint);
        a->setEnabled(b.enabled);
        Tb->addAction(a);
        // The bar has a widget for the action only after addAction, so the size cannot be set
        // earlier.
        Tb->widgetForAction(a)->setFixedSize(23, 22);
    }
    addToolBar(Qt::TopToolBarArea, Tb);
}

void TMain::buildPages()
{
    Pc = new QTabWidget(this);
    Pc->setObjectName(QStringLiteral("Pc"));
    Pc->tabBar()->setFont(uiFont("ＭＳ ゴシック"));
    Pc->tabBar()->setExpanding(false);
    Pc->setUsesScrollButtons(true);
    for (int p = 0; p < kPageCount; ++p) {
        auto* area = new QScrollArea(Pc);
        // Page index 0 is named Sb01 and index 9 Sb10; pageArea composes the same name to find the
        // area again.
        area->setObjectName(QStringLiteral("Sb%1").arg(p + 1, 2, 10, QLatin1Char('0')));
        area->setBackgroundRole(QPalette::Button);
        // The content keeps the size it is given instead of filling the area, and the scroll bars
        // appear when it is larger.
        area->setWidgetResizable(false);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto* content = new QWidget(area);
        content->setObjectName(area->objectName() + QStringLiteral("Content"));
        content->resize(0, 0);
        area->setWidget(content);
        area->viewport()->setAcceptDrops(true); // photos from the file manager
        // The number is padded with a blank, \" 1\" beside \"10\", so in the tab bar's fixed-pitch
        // font the captions come out equally wide.
        const QString caption = QStringLiteral("%1ﾍﾟｰｼﾞ").arg(p + 1, 2, 10, QLatin1Char(' '));
        Pc->addTab(area, caption);
    }
    setCentralWidget(Pc);
    // Connected after the loop, since adding the first tab already emits currentChanged and there
    // is no selection to clear yet.
    connect(Pc, &QTabWidget::currentChanged, this, [this] { clearSelection(); });
}

// Applies the stored settings first, then brings the window into its state without a document: no
// parts in the slots, an empty Doc, no drag and nothing modified.
void TMain::FormCreate()
{
    LoadSettings();
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipBase, QColor(0, 255, 0));
    tip.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tip);
    // The style belongs to the application, so a second window finds it in place and does not
    // install another.
    if (!dynamic_cast<HintStyle*>(QApplication::style()))
        QApplication::setStyle(new HintStyle); // the application takes it over
    setStatusText(0, QString());
    setStatusText(1, QString());
    // LoadSettings has set the zoom already, but clearing the panels just above wiped its text, so
    // it is set once more.
    setZoom(Zoom); // the second panel shows a zoom other than 100 %
    PartSlots.fill(nullptr);
    Doc = Document();
    DragMode = dzNone;
    Modified = false;
}

void TMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window can get several show events, for instance after being hidden; only the first one
    // selects the first page.
    if (!Shown) {
        Shown = true;
        FormShow();
    }
}

void TMain::FormShow()
{
    Pc->setCurrentIndex(0);
}

// Closing stays true once FormClose has agreed, so a further close event is accepted without
// asking again. After a refusal it is reset, or the next attempt would skip the question.
void TMain::closeEvent(QCloseEvent* event)
{
    if (!Closing) {
        Closing = true;
        if (!FormClose()) {
            // キャンセル, or a save that did not happen: the window stays with its document.
            Closing = false;
            event->ignore();
            return;
        }
    }
    event->accept();
}

// The question comes first: when it is refused, neither the settings file nor the recovery copy
// has been touched.
bool TMain::FormClose()
{
    if (!ConfirmSave()) return false;
    SaveSettings();
    RemoveRecoveryCopy(); // a normal end: nothing to recover
    return true;
}

int TMain::activePage() const
{
    return Pc->currentIndex();
}
void TMain::setActivePage(int page)
{
    Pc->setCurrentIndex(page);
}

// Finds the page's scroll area by its composed name. `page` counts from 0 and must be an existing
// page: for another number the search gives null, which pageContent and scrollOffset use without a
// test.
QScrollArea* TMain::pageArea(int page) const
{
    return findChild<QScrollArea*>(QStringLiteral("Sb%1").arg(page + 1, 2, 10, QLatin1Char('0')));
}

QWidget* TMain::pageContent(int page) const
{
    return pageArea(page)->widget();
}

// The scroll bars count in pixels of the zoomed view; toPage brings their values to page
// coordinates.
QPoint TMain::scrollOffset(int page) const
{
    const QScrollArea* a = pageArea(page);
    return toPage(QPoint(a->horizontalScrollBar()->value(), a->verticalScrollBar()->value()));
}

QPoint TMain::pagePosition(const PartControl* part) const
{
    // The content widget moves as the area scrolls, so a part's position within it is
    // its on-screen position plus the scroll offsets; its record has it in page
    // coordinates at every zoom.
    const int page = pageOf(part);
    // The record is used only if the part is really the one held in that slot of its page. The
    // tests run from left to right, so the page is known to be valid before the document is asked.
    // A frame always answers the page's origin; any other widget falls through to its position on
    // screen.
    if (page >= 0 && Doc.isPart(page, part->Tag) && slot(page, part->Tag) == part)
        return part->Kind == pkFrame
                   ? QPoint(0, 0)
                   : QPoint(Doc.part(page, part->Tag).Left, Doc.part(page, part->Tag).Top);
    return toPage(part->pos());
}

// `panel` is 0 or 1, the two labels made in the constructor; it indexes the array unchecked.
QString TMain::statusText(int panel) const
{
    return SbPanel[panel]->text();
}
void TMain::setStatusText(int panel, const QString& text)
{
    SbPanel[panel]->setText(text);
}

// Switches all actions whose command needs a document, in menus and tool bar alike. An action
// without the property reads as number 0. It also records DocumentExists, which updateStartHint
// reads, but does not refresh the hint itself.
void TMain::setDocumentCommandsEnabled(bool enabled)
{
    for (QAction* a : findChildren<QAction*>())
        if (NeedsDocument(a->property(kTagProperty).toInt())) a->setEnabled(enabled);
    DocumentExists = enabled;
}

// ---- settings ----

void TMain::LoadSettings()
{
    // Stands in when there is no primary screen to ask.
    QSize screen(1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->size();
    const WindowSettings w = LoadWindowSettings(SettingsPath, screen);
    // A stored size or place beyond the screens (another monitor, an edited file) would
    // open the window where it cannot be seen or reached.
    QList<QRect> screens;
    // The available geometry leaves out task bars and the like, so the window is not fitted
    // beneath them.
    for (const QScreen* s : QGuiApplication::screens())
        screens << s->availableGeometry();
    const QRect shown =
        FitToScreens(QPoint(w.FormLeft, w.FormTop), QSize(w.FormWidth, w.FormHeight), screens);
    move(shown.topLeft());
    resize(shown.size());
    QAction* toolBarItem = findAction(this, QStringLiteral("Mm3_1"));
    // The tool bar command inverts the check mark, so the opposite is set first: a stored true is
    // unchecked here and the command turns it on.
    toolBarItem->setChecked(!w.ToolBar);
    MenuItemClick(toolBarItem);
    QAction* style = findAction(this, QStringLiteral("Mm3_3_%1").arg(w.TabStyle + 1));
    // setChecked does not emit triggered, so the mark is set and the command then run by hand.
    // TabStyle must be 0..2, as only Mm3_3_1 to Mm3_3_3 exist; the position below needs 0..3 in
    // the same way.
    style->setChecked(true);
    MenuItemClick(style);
    QAction* position = findAction(this, QStringLiteral("Mm3_4_%1").arg(w.TabPosition + 1));
    position->setChecked(true);
    MenuItemClick(position);
    setZoom(w.Zoom);
}

WindowSettings TMain::currentSettings() const
{
    WindowSettings w;
    // pos() counts the window frame while width() and height() do not, just as move() and resize()
    // in LoadSettings, so the window does not creep from one run to the next.
    w.FormLeft = pos().x();
    w.FormTop = pos().y();
    w.FormWidth = width();
    w.FormHeight = height();
    w.ToolBar = findAction(this, QStringLiteral("Mm3_1"))->isChecked();
    // The check marks are the only record of style and position. The last choice is not tested: it
    // is what remains when the others are unchecked.
    w.TabStyle = findAction(this, QStringLiteral("Mm3_3_1"))->isChecked()   ? 0
                 : findAction(this, QStringLiteral("Mm3_3_2"))->isChecked() ? 1
                                                                            : 2;
    w.TabPosition = findAction(this, QStringLiteral("Mm3_4_1"))->isChecked()   ? 0
                    : findAction(this, QStringLiteral("Mm3_4_2"))->isChecked() ? 1
                    : findAction(this, QStringLiteral("Mm3_4_3"))->isChecked() ? 2
                                                                               : 3;
    w.Zoom = Zoom;
    return w;
}

void TMain::SaveSettings()
{
    SaveWindowSettings(SettingsPath, currentSettings());
}

// `style` is 0..2 and indexes the table directly. Document mode, on for the two button styles,
// drops the frame around the pages.
void TMain::applyTabStyle(int style)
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
    Pc->setDocumentMode(style != 0);
    Pc->tabBar()->setStyleSheet(QString::fromLatin1(sheets[style]));
}

// `position` is 0..3 in the order of the menu items and is not checked here.
void TMain::applyTabPosition(int position)
{
    static const QTabWidget::TabPosition positions[4] = {QTabWidget::North, QTabWidget::South,
                                                         QTabWidget::West, QTabWidget::East};
    Pc->setTabPosition(positions[position]);
}

// ---- mouse wheel ----

bool TMain::eventFilter(QObject* watched, QEvent* event)
{
    // Page events get the first look at everything; what they consume goes no further, wheel
    // events included.
    if (pageEvent(watched, event)) return true;
    if (event->type() == QEvent::Wheel) {
        // The application also filters events of objects that are no widgets, which the cast turns
        // into null. The test of window() below leaves the wheel in dialogs and other windows
        // alone.
        auto* w = qobject_cast<QWidget*>(watched);
        // Anywhere in the window (page, tabs, tool bar, status bar) the wheel scrolls the
        // active page; with Ctrl held it zooms, a step a notch, about the mouse when it
        // is over the page.
        if (w && w->window() == this) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // Fine wheels send a notch of 120 in pieces: three turns of 50 give 0, 0 and 1 step
            // and leave 30 for the next. Division rounds toward zero, so turning back works the
            // same with negative values.
            WheelRemainder += wheel->angleDelta().y();
            const int steps = WheelRemainder / 120;
            WheelRemainder -= steps * 120;
            if (wheel->modifiers() & Qt::ControlModifier) {
                // The mouse position is taken relative to the visible part of the page. Over the
                // tabs or the tool bar it lies outside, and the zoom gets no anchor.
                const QWidget* viewport = pageArea(activePage())->viewport();
                const QPoint at = viewport->mapFromGlobal(wheel->globalPosition().toPoint());
                const std::optional<QPoint> anchor =
                    viewport->rect().contains(at) ? std::optional<QPoint>(at) : std::nullopt;
                // Turning the wheel away from the user gives positive steps and zooms in; with
                // less than a full notch the loop does not run.
                for (int i = 0; i < std::abs(steps); ++i)
                    steps > 0 ? zoomIn(anchor) : zoomOut(anchor);
            } else if (steps != 0) {
                // The sign turns because FormMouseWheel counts downward: one notch up is 1 step,
                // passed as -1, and lowers the scroll value by 20.
                FormMouseWheel(-steps);
            }
            // Consumed even when no full step was reached, or the widget under the mouse would
            // scroll as well.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMain::FormMouseWheel(int steps)
{
    // Positive steps are the wheel turned down: the content moves up by 20 pixels each.
    QScrollBar* bar = pageArea(activePage())->verticalScrollBar();
    // setValue keeps the value within the bar's range, so the ends of the page need no test.
    bar->setValue(bar->value() + 20 * steps);
}
