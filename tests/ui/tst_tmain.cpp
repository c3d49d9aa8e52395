/*
 * Tests the main window as a whole: its settings file, where it is placed on the screens, which
 * commands are enabled, and what New, Exit and the view commands do. Every test starts with a
 * fresh temporary folder and a fresh ScriptedModalUi, and builds its window with makeMain, which
 * points the window at both. Commands are looked up by object name with findAction and triggered,
 * and the tests then look at the window and at the calls the scripted UI recorded. Settings are
 * read when a window is built and written when it closes, so a settings file must exist before
 * makeMain and is examined only after the close.
 */
#include <QtTest>

#include <QAccessible>
#include <QDir>
#include <qplatformdefs.h>
#include <sys/stat.h>
#include <QAction>
#include <QToolButton>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "ScriptedModalUi.h"
#include "ui/RenderPart.h"
#include "ui/PartControl.h"
#include "ui/DocumentCommands.h"
#include "ui/OutputCommands.h"
#include "ui/PageView.h"
#include "ui/PartCommands.h"
#include "ui/PartSelection.h"
#include "ui/PartTool.h"
#include "ui/PhotoLoader.h"
#include "ui/MainWindow.h"
#include "ui/WindowActions.h"
#include "ui/HelpWindow.h"
#include "ui/WindowSettings.h"

class TestTMain : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstRunDefaults();
    void settingsRoundTrip();
    void badSettingsFallBack_data();
    void badSettingsFallBack();
    void settingsFileLocation_data();
    void settingsFileLocation();
    void settingsThatAreNoFile_data();
    void settingsThatAreNoFile();
    void windowFitsScreens_data();
    void windowFitsScreens();
    void designStateEnabling();
    void newDocumentEnablesCommands();
    void noCommandWithoutDocument_data();
    void noCommandWithoutDocument();
    void viewMenuTabRule();
    void toolBarToggle();
    void wheelScrollsActivePage();
    void closeAsksAndWritesSettings();
    void saveCancelledKeepsModified();

private:
    std::unique_ptr<MainWindow> makeMain();
    void writeSettings(const QMap<QString, QString>& values);
    // Needs Dir, so it is valid only between init and the end of cleanup.
    QString iniPath() const { return Dir->filePath(QStringLiteral("pelmora.ini")); }
    bool enabled(MainWindow& w, const char* name) const
    {
        // The result of findAction is used unchecked: a name that doesn't exist crashes here
        // instead of failing the test.
        return findAction(&w, QString::fromLatin1(name))->isEnabled();
    }

    // Held by pointer so that init can give each test an empty folder of its own.
    std::unique_ptr<QTemporaryDir> Dir;
    // Windows keep a pointer to this object, so they must be gone before init replaces its
    // contents.
    ScriptedModalUi Ui;
};

void TestTMain::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    SetProgramFolder(Dir->path());
    // Drops the calls recorded and the answers left over by the previous test; counts such as "no
    // file dialog" rely on it.
    Ui = ScriptedModalUi();
}

void TestTMain::cleanup()
{
    // Stricter than checking for visible windows: hidden ones count too. The tests hold their
    // window in a local unique_ptr, so it has been destroyed by the time this runs.
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    Dir.reset();
}

std::unique_ptr<MainWindow> TestTMain::makeMain()
{
    // Without these two options the window would not use the scripted answers and the test's own
    // settings file.
    MainWindow::Options o;
    o.ui = &Ui;
    o.settingsPath = iniPath();
    return std::make_unique<MainWindow>(o);
}

void TestTMain::writeSettings(const QMap<QString, QString>& values)
{
    // Written as plain text, so that values a settings writer would never produce, such as a width
    // of "wide", can be put in. The file is closed on return, before any window reads it.
    QFile f(iniPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray text = "[Main]\n";
    for (auto it = values.begin(); it != values.end(); ++it)
        text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    f.write(text);
}

void TestTMain::firstRunDefaults()
{
    auto w = makeMain();
    w->show();
    QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora"));
    // Most of the screen, centred, and never below the design size.
    const QRect first = FirstStartGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    QCOMPARE(w->size(), first.size());
    QVERIFY(w->width() >= 339 && w->height() >= 421);
    // The minimum height is only half the first-start bound of 421: the user may make the window
    // lower than it ever opens.
    QCOMPARE(w->minimumSize(), QSize(339, 210));
    QCOMPARE(w->pos(), first.topLeft());
    QVERIFY(w->actions().tools->isVisible());
    QVERIFY(findAction(w.get(), "Mm3_1")->isChecked());
    QCOMPARE(w->tabs()->tabPosition(), QTabWidget::North);
    QCOMPARE(w->tabs()->count(), 12);
    // Page numbers are padded with a space to two characters, so 1 becomes " 1" while 10 stays as
    // it is.
    QCOMPARE(w->tabs()->tabText(0), QStringLiteral(" 1ﾍﾟｰｼﾞ"));
    QCOMPARE(w->tabs()->tabText(9), QStringLiteral("10ﾍﾟｰｼﾞ"));
    // Tab indexes start at 0 and the names at 1: index 11 is "Sb12".
    QCOMPARE(w->tabs()->widget(11)->objectName(), QStringLiteral("Sb12"));
    QCOMPARE(w->activePage(), 0);
    QVERIFY(!w->hasDocument());
    QVERIFY(!w->controller().isModified());
    QCOMPARE(w->document().setup, PageSetup());
    QCOMPARE(w->statusText(0), QString());
}

void TestTMain::settingsRoundTrip()
{
    writeSettings({{"FormLeft", "40"},
                   {"FormTop", "30"},
                   {"FormWidth", "500"},
                   {"FormHeight", "600"},
                   {"ToolBar", "0"},
                   {"TabStyle", "2"},
                   {"TabPosition", "0"}});
    {
        auto w = makeMain();
        QCOMPARE(w->pos(), QPoint(40, 30));
        QCOMPARE(w->size(), QSize(500, 600));
        QVERIFY(!findAction(w.get(), "Mm3_1")->isChecked());
        // The window has not been shown, so isVisible() would be false in any case; isHidden()
        // tells that the bar itself was switched off.
        QVERIFY(w->actions().tools->isHidden());
        // TabStyle counts from 0 and the menu items from 1, so style 2 is the third item. It shows
        // as the tab widget's document mode.
        QVERIFY(findAction(w.get(), "Mm3_3_3")->isChecked());
        QVERIFY(w->tabs()->documentMode());
        // Closing writes the settings, and the end of the block destroys the window, so the file
        // read below is the finished one.
        w->close();
    }
    QSettings s(iniPath(), QSettings::IniFormat);
    s.beginGroup("Main");
    QCOMPARE(s.value("FormLeft").toInt(), 40);
    QCOMPARE(s.value("FormTop").toInt(), 30);
    QCOMPARE(s.value("FormWidth").toInt(), 500);
    QCOMPARE(s.value("FormHeight").toInt(), 600);
    QCOMPARE(s.value("ToolBar").toInt(), 0);
    QCOMPARE(s.value("TabStyle").toInt(), 2);
    QCOMPARE(s.value("TabPosition").toInt(), 0);
}

void TestTMain::badSettingsFallBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("otherKey");
    QTest::addColumn<QString>("otherValue");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("position");
    // A file without the window's place and size is a first start.
    const int firstWidth =
        FirstStartGeometry(QGuiApplication::primaryScreen()->availableGeometry()).width();
    QTest::newRow("narrow window") << "FormWidth"
                                   << "100"
                                   << ""
                                   << "" << 339 << 0 << 0;
    // A width far beyond the screen is cut to the available width instead of being dropped.
    QTest::newRow("huge window") << "FormWidth"
                                 << "2000000000"
                                 << ""
                                 << ""
                                 << QGuiApplication::primaryScreen()->availableGeometry().width()
                                 << 0 << 0;
    // A value that can't be read as a number ends at the minimum width, the same as one that is
    // too small.
    QTest::newRow("not a number") << "FormWidth"
                                  << "wide"
                                  << ""
                                  << "" << 339 << 0 << 0;
    QTest::newRow("style too big") << "TabStyle"
                                   << "3"
                                   << ""
                                   << "" << firstWidth << 0 << 0;
    QTest::newRow("style negative") << "TabStyle"
                                    << "-1"
                                    << ""
                                    << "" << firstWidth << 0 << 0;
    QTest::newRow("position too big") << "TabPosition"
                                      << "4"
                                      << ""
                                      << "" << firstWidth << 0 << 0;
    // A valid side is kept: this row shows that the fallback to 0 in the row before is due to the
    // range.
    QTest::newRow("left tabs") << "TabPosition"
                               << "2"
                               << ""
                               << "" << firstWidth << 0 << 2;
    // Each value is valid alone, but the button style goes only with tabs at the top: the style is
    // kept and position 3 becomes 0.
    QTest::newRow("buttons off the top") << "TabStyle"
                                         << "1"
                                         << "TabPosition"
                                         << "3" << firstWidth << 1 << 0;
}

void TestTMain::badSettingsFallBack()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, otherKey);
    QFETCH(QString, otherValue);
    QFETCH(int, width);
    QFETCH(int, style);
    QFETCH(int, position);
    QMap<QString, QString> values{{key, value}};
    // An empty key means the row sets one value only; writing it would add a line with no name to
    // the file.
    if (!otherKey.isEmpty()) values.insert(otherKey, otherValue);
    writeSettings(values);
    auto w = makeMain();
    QCOMPARE(w->width(), width);
    const WindowSettings now = w->currentSettings();
    QCOMPARE(now.TabStyle, style);
    QCOMPARE(now.TabPosition, position);
    // Indexed by the stored number, so position 2 is West. Checking the widget as well as
    // currentSettings() shows that the corrected value was really applied.
    static const QTabWidget::TabPosition sides[] = {QTabWidget::North, QTabWidget::South,
                                                    QTabWidget::West, QTabWidget::East};
    QCOMPARE(w->tabs()->tabPosition(), sides[position]);
}

void TestTMain::settingsThatAreNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("folder") << "folder";
}

void TestTMain::settingsThatAreNoFile()
{
    QFETCH(QString, kind);
    // The C calls below need the path in the file system's encoding, not as a QString.
    const QByteArray ini = QFile::encodeName(iniPath());
    if (kind == "fifo")
        QCOMPARE(::mkfifo(ini.constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), iniPath()));
    else
        QVERIFY(QDir().mkdir(iniPath()));
    {
        // Neither the start nor the close blocks on it; the window takes its defaults.
        auto w = makeMain();
        w->show();
        QCOMPARE(w->size(),
                 FirstStartGeometry(QGuiApplication::primaryScreen()->availableGeometry()).size());
        // A recent file list read from such a path would be garbage or never finish; it must be
        // empty.
        QVERIFY(w->documents().recentFiles().isEmpty());
        // Lets the close run with a document open. A new document is unmodified, so no question
        // comes up.
        w->documents().newDocument();
        w->close();
    }
    QT_STATBUF st;
    // lstat looks at the link itself; stat would follow it to the device. The type must be
    // unchanged, which shows that closing didn't replace the object with a regular settings file.
    QCOMPARE(QT_LSTAT(ini.constData(), &st), 0);
    QVERIFY(kind == "fifo"   ? S_ISFIFO(st.st_mode)
            : kind == "zero" ? S_ISLNK(st.st_mode)
                             : S_ISDIR(st.st_mode));
}

void TestTMain::windowFitsScreens_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("shown");
    // Two screens side by side: 1920 × 1080 and 1280 × 1024 to its right.
    QTest::newRow("on the screen") << QPoint(40, 30) << QSize(500, 600) << QRect(40, 30, 500, 600);
    // The size is cut to the screen that holds the position: 1920 × 1080 remains of the largest
    // int values, and adding to them must not overflow.
    QTest::newRow("largest size") << QPoint(0, 0) << QSize(2147483647, 2147483647)
                                  << QRect(0, 0, 1920, 1080);
    // No screen holds this point, so the first one is used, and a window as large as that screen
    // can only go to its corner.
    QTest::newRow("huge and far off")
        << QPoint(2147480000, 2147480000) << QSize(16384, 16384) << QRect(0, 0, 1920, 1080);
    // x = 2000 lies on the second screen, which covers 1920 to 3199. The size is cut to 1280 ×
    // 1024 but the position stays, so the window may reach past the edge.
    QTest::newRow("second screen")
        << QPoint(2000, 100) << QSize(3000, 3000) << QRect(2000, 100, 1280, 1024);
    // The top is always brought back to 0, since a title bar above the screen couldn't be grabbed.
    QTest::newRow("above the top")
        << QPoint(100, -500) << QSize(400, 600) << QRect(100, 0, 400, 600);
    // From -800 with a width of 1000, 200 pixels remain on the screen, which is enough to leave
    // the window where it is.
    QTest::newRow("mostly off the left")
        << QPoint(-800, 10) << QSize(1000, 300) << QRect(-800, 10, 1000, 300);
    // The right edge is at -4000, so nothing would show; x becomes 0 and y is left alone.
    QTest::newRow("all off the left")
        << QPoint(-5000, 10) << QSize(1000, 300) << QRect(0, 10, 1000, 300);
    // y becomes 1080 - 100 = 980: the window is moved up just until 100 pixels show, not until all
    // of it fits.
    QTest::newRow("below the bottom")
        << QPoint(10, 1075) << QSize(400, 300) << QRect(10, 980, 400, 300);
}

void TestTMain::windowFitsScreens()
{
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    QFETCH(QRect, shown);
    // The screens are passed in, so two of them can be tested on a machine that has one or none.
    QCOMPARE(FitToScreens(at, size, {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}), shown);
}

void TestTMain::designStateEnabling()
{
    auto w = makeMain();
    // These work without a document. The name is passed as the failure message, since the line
    // alone wouldn't tell which command failed.
    for (const char* on : {"Mm1_1", "Mm1_2", "Mm1_5", "Mm3_1", "Mm3_3", "Mm3_4", "Mm4_1", "Mm4_2",
                           "ToolButton1", "ToolButton2", "ToolButton13"})
        QVERIFY2(enabled(*w, on), on);
    // The same names are expected to be enabled in newDocumentEnablesCommands; a command added to
    // one list belongs in the other.
    for (const char* off :
         {"Mm1_3", "Mm1_7", "Mm1_6", "Mm1_4", "Mm2", "Mm3_2", "Mm3_5", "ToolButton3",
          "ToolButton16", "ToolButton4", "ToolButton6", "ToolButton7", "ToolButton8", "ToolButton9",
          "ToolButton17", "ToolButton11", "ToolButton15"})
        QVERIFY2(!enabled(*w, off), off);
    // A disabled command cannot be chosen: triggering it does nothing.
    findAction(w.get(), "Mm1_3")->trigger();
    QCOMPARE(Ui.count(ScriptedModalUi::Kind::File), 0);
    // Help and about respond without a document.
    // The help page shows in a window of the program (or a missing page is named), never
    // through the desktop's browser.
    findAction(w.get(), "Mm4_1")->trigger();
    QCOMPARE(Ui.count(ScriptedModalUi::Kind::Url), 0);
    auto* help = w->findChild<HelpWindow*>();
    // Both outcomes are accepted, because it depends on the folder whether the page is found: a
    // visible help window, or a warning that names the missing file.
    QVERIFY(help ? help->isVisible()
                 : Ui.last(ScriptedModalUi::Kind::Warning)->text.contains(u"ヘルプ.htm"));
    if (help) help->close();
    findAction(w.get(), "Mm4_2")->trigger();
    QCOMPARE(Ui.last(ScriptedModalUi::Kind::Dialog)->text, QStringLiteral("AboutDialog"));
}

void TestTMain::newDocumentEnablesCommands()
{
    auto w = makeMain();
    w->show();
    // Moves away from the first page, so that the check for page 0 below proves New went back to
    // it.
    w->setActivePage(4);
    findAction(w.get(), "ToolButton1")->trigger();
    QVERIFY(w->hasDocument());
    for (const char* on :
         {"Mm1_3", "Mm1_7", "Mm1_6", "Mm1_4", "Mm2", "Mm3_2", "Mm3_5", "ToolButton3",
          "ToolButton16", "ToolButton4", "ToolButton6", "ToolButton7", "ToolButton8", "ToolButton9",
          "ToolButton17", "ToolButton11", "ToolButton15"})
        QVERIFY2(enabled(*w, on), on);
    QCOMPARE(w->activePage(), 0);
    QCOMPARE(w->statusText(0), QStringLiteral("新規ｶﾚﾝﾀﾞｰ"));
    // Each page of a new document holds exactly one part, a frame at the origin, and the window
    // has a control for it. The pixel is taken from well inside the frame, which must be drawn
    // white.
    for (int p = 0; p < kPageCount; ++p) {
        QCOMPARE(w->document().count(p), 1);
        PartControl* frame = w->control(p, 0);
        QVERIFY(frame);
        QCOMPARE(frame->kind, int32_t(pkFrame));
        QCOMPARE(frame->size(), QSize(793, 1122));
        QCOMPARE(frame->pos(), QPoint(0, 0));
        QCOMPARE(frame->picture().image.pixel(400, 500), qRgb(255, 255, 255));
        // Asking for a control past the last part gives null.
        QVERIFY(!w->control(p, 1));
    }
    // Filling the pages with frames must not count as a change, or leaving an untouched new
    // document would ask to save it.
    QVERIFY(!w->controller().isModified());
}

void TestTMain::noCommandWithoutDocument_data()
{
    QTest::addColumn<QString>("name");
    // Unlike the shorter list in designStateEnabling, this one also names entries inside menus and
    // the items Pm1 to Pm6; each name is a row of its own, so one failure doesn't hide the others.
    for (const char* name : {"Mm1_3",
                             "SaveAsItem",
                             "Mm1_7",
                             "Mm1_8",
                             "SaveAllImagesItem",
                             "Mm1_6",
                             "Mm1_4",
                             "Mm1_9",
                             "Mm2_1",
                             "Mm2_2",
                             "Mm2_3",
                             "Mm2_4",
                             "Mm2_5",
                             "Mm3_2",
                             "Mm3_5",
                             "Mm3_7",
                             "EditCopyItem",
                             "EditPasteItem",
                             "EditDuplicateItem",
                             "EditDeleteItem",
                             "ToolButton3",
                             "ToolButton16",
                             "ToolButton4",
                             "ToolButton6",
                             "ToolButton7",
                             "ToolButton8",
                             "ToolButton9",
                             "ToolButton17",
                             "ToolButton11",
                             "ToolButton15",
                             "Pm1",
                             "Pm2",
                             "Pm3",
                             "Pm4",
                             "Pm5",
                             "Pm6"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Presses an action as a screen reader does: through the accessible item of each menu and
// tool bar that shows it.
static void pressAccessibly(QAction* action)
{
    // An action can be shown in several menus and tool bars at once, and each of them has its own
    // accessible item to press.
    for (QObject* shown : action->associatedObjects()) {
        // Stays null for an object that is neither a menu nor a tool bar, and for a menu without a
        // matching entry; nothing is pressed then.
        QAccessibleInterface* item = nullptr;
        if (auto* menu = qobject_cast<QMenu*>(shown)) {
            // Menu entries are not widgets, so the entry is found by comparing the object behind
            // each accessible child with the action. The list may be null, which the loop
            // condition covers.
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
            for (int i = 0; list && i < list->childCount(); ++i)
                if (list->child(i)->object() == action) item = list->child(i);
        } else if (auto* bar = qobject_cast<QToolBar*>(shown)) {
            // A tool bar makes a button for each action, and that button carries the accessible
            // item.
            item = QAccessible::queryAccessibleInterface(bar->widgetForAction(action));
        }
        // An item without an action interface can't be pressed and is passed over.
        if (item && item->actionInterface())
            item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
}

void TestTMain::noCommandWithoutDocument()
{
    QFETCH(QString, name);
    auto w = makeMain();
    w->show();
    QAction* action = findAction(w.get(), name);
    QVERIFY(action);
    QVERIFY(!action->isEnabled());
    const Document before = w->document();
    // Pressed every way there is, before a document exists it does nothing at all.
    pressAccessibly(action);
    action->trigger();
    // Even enabled by some other way, the command refuses to work without a document.
    action->setEnabled(true);
    action->trigger();
    // The message may be built even when the check passes, so front() is used only if there was a
    // call.
    QVERIFY2(Ui.calls.empty(), qPrintable(Ui.calls.empty() ? QString() : Ui.calls.front().text));
    QVERIFY(!w->hasDocument());
    for (int p = 0; p < kPageCount; ++p)
        QCOMPARE(w->document().count(p), before.count(p));
    QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora"));
    // New is the way out: once it has made a document, the command must be enabled.
    findAction(w.get(), "Mm1_1")->trigger();
    QVERIFY(action->isEnabled());
}

void TestTMain::viewMenuTabRule()
{
    auto w = makeMain();
    QAction* buttons = findAction(w.get(), "Mm3_3_2");
    // The two style items exclude each other, so choosing this one must uncheck the first.
    buttons->trigger();
    QVERIFY(buttons->isChecked());
    QVERIFY(!findAction(w.get(), "Mm3_3_1")->isChecked());
    // The signal is emitted by hand in place of opening the menu; the enabled states of the two
    // submenus are checked only after it.
    w->actions().viewMenu->aboutToShow(); // opening the View menu
    // With buttons as the style, the position submenu is locked, but the style submenu stays open
    // so that the user can get back.
    QVERIFY(!enabled(*w, "Mm3_4"));
    QVERIFY(enabled(*w, "Mm3_3"));
    findAction(w.get(), "Mm3_3_1")->trigger();
    w->actions().viewMenu->aboutToShow();
    QVERIFY(enabled(*w, "Mm3_4"));
    // The same rule from the other side: tabs at the bottom lock the style submenu and leave the
    // position submenu free. Both are never locked together, so neither choice is a dead end.
    findAction(w.get(), "Mm3_4_2")->trigger();
    QCOMPARE(w->tabs()->tabPosition(), QTabWidget::South);
    w->actions().viewMenu->aboutToShow();
    QVERIFY(!enabled(*w, "Mm3_3"));
    QVERIFY(enabled(*w, "Mm3_4"));
}

void TestTMain::toolBarToggle()
{
    auto w = makeMain();
    // Needed here because isVisible() is false for a tool bar in a window that isn't shown.
    w->show();
    QAction* item = findAction(w.get(), "Mm3_1");
    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!w->actions().tools->isVisible());
    item->trigger();
    QVERIFY(item->isChecked());
    QVERIFY(w->actions().tools->isVisible());
}

void TestTMain::wheelScrollsActivePage()
{
    auto w = makeMain();
    w->show();
    findAction(w.get(), "Mm1_1")->trigger();
    w->setActivePage(2);
    QScrollArea* area = w->pageView(2);
    // The steps below reach 60, so a shorter range would clip them and give misleading failures.
    QVERIFY(area->verticalScrollBar()->maximum() > 100);
    const auto wheel = [&](int delta) {
        // Wheel events arrive at the viewport and not at the scroll area, so the test sends them
        // there, with only the angle filled in and no pixel distance.
        QWidget* target = area->viewport();
        const QPointF at(10, 10);
        QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    // One notch is 120 and moves 20 pixels, downwards for negative values: -120 gives 20, -240
    // adds 40 and gives 60, and 120 takes it back to 40.
    wheel(-120);
    QCOMPARE(area->verticalScrollBar()->value(), 20);
    wheel(-240);
    QCOMPARE(area->verticalScrollBar()->value(), 60);
    wheel(120);
    QCOMPARE(area->verticalScrollBar()->value(), 40);
    // Ten notches would be 200 pixels up from 40, which is -160.
    wheel(1200);
    QCOMPARE(area->verticalScrollBar()->value(), 0); // kept within range
    // Another page must not scroll along with the active one.
    QCOMPARE(w->pageView(0)->verticalScrollBar()->value(), 0);
}

void TestTMain::closeAsksAndWritesSettings()
{
    auto w = makeMain();
    w->show();
    findAction(w.get(), "Mm1_1")->trigger();
    // Makes the document count as modified without an edit; passing its own path leaves that as it
    // was.
    w->controller().markUnsaved(w->controller().path());
    // One queued answer, No: the window closes without saving and without asking for a file name.
    Ui.yesNo = {false};
    findAction(w.get(), "Mm1_5")->trigger(); // Exit
    QCOMPARE(Ui.count(ScriptedModalUi::Kind::Question), 1);
    QCOMPARE(Ui.last(ScriptedModalUi::Kind::Question)->text,
             QStringLiteral("内容が変更されてます、保存しますか？"));
    QCOMPARE(Ui.count(ScriptedModalUi::Kind::File), 0);
    QVERIFY(!w->isVisible());
    QSettings s(iniPath(), QSettings::IniFormat);
    QCOMPARE(s.childGroups(), (QStringList{"Main", "View"}));
    QCOMPARE(s.value("View/Zoom").toInt(), 100); // the pages' zoom, beside the window's keys
    s.beginGroup("Main");
    // The seven are the four Form keys, ToolBar, TabStyle and TabPosition; a new key in this group
    // means changing this number.
    QCOMPARE(s.childKeys().size(), 7);
}

void TestTMain::saveCancelledKeepsModified()
{
    auto w = makeMain();
    // The first New only makes a document; the second one, below, finds it modified and has to
    // ask.
    findAction(w.get(), "Mm1_1")->trigger();
    w->controller().markUnsaved(w->controller().path());
    // Yes to the question, then the save dialog is cancelled: New stops, nothing is lost.
    Ui.yesNo = {true};
    // An empty optional is a cancelled file dialog.
    Ui.files = {std::nullopt};
    findAction(w.get(), "Mm1_1")->trigger();
    QCOMPARE(Ui.count(ScriptedModalUi::Kind::File), 1);
    QCOMPARE(Ui.last(ScriptedModalUi::Kind::File)->file.title, QStringLiteral("Pelmoraﾌｧｲﾙを保存"));
    // Still modified, so the next New or Exit asks again. The window is then destroyed, not
    // closed, so no further question comes in this test.
    QVERIFY(w->controller().isModified());
}

// A portable folder keeps the settings beside the program; an installed program (no folder
// of its own) keeps them in the user's configuration folder, whoever runs it.
void TestTMain::settingsFileLocation_data()
{
    QTest::addColumn<bool>("portable");
    QTest::newRow("portable folder") << true;
    QTest::newRow("installed package") << false;
}

void TestTMain::settingsFileLocation()
{
    QFETCH(bool, portable);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // The file name is the same in both cases; only the folder differs.
    const QString expected = portable ? iniPath() : config + QStringLiteral("/pelmora.ini");
    QCOMPARE(
        WindowSettingsPath(portable ? Dir->path() : QString(), QStringLiteral("/usr/bin/pelmora")),
        expected);
    // The folder must exist once the path has been asked for, since a settings file couldn't be
    // created in a missing one.
    QVERIFY(QFileInfo(QFileInfo(expected).absolutePath()).isDir());
}

// Makes the QApplication and runs the slots. The .moc below is needed because a Q_OBJECT class
// declared in a .cpp has its meta-object code included there.
QTEST_MAIN(TestTMain)
#include "tst_tmain.moc"
