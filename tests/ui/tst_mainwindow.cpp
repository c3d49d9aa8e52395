/*
 * Drives a real main window through Qt Test: a test builds it, triggers its actions and then
 * checks widgets, document, settings file and the dialogs that were asked for. Each run of a test
 * gets a fresh temporary folder that serves as program folder and holds the settings file, so runs
 * do not affect one another. Modal questions and file dialogs go to a scripted object, which takes
 * its answers from lists the test fills beforehand and records the calls. A settings file must be
 * written before the window is built, and the window must be gone before the cleanup counts the
 * remaining top-level widgets. Some tests check the placement and path functions directly, without
 * a window.
 */
#include <QtTest>

#include <QAccessible>
#include <QDir>
#include <qplatformdefs.h>
#include <sys/stat.h>
#include <QAction>
#include <QActionGroup>
#include <QSet>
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

// Qt Test runs the private slots as tests, except that init() and cleanup() surround each test and
// each data row, and a slot ending in _data only supplies the rows of its namesake. Helpers
// therefore stay out of the slots section, or they would be run as tests.
class TestMainWindow : public QObject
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
    void everyCommandHasOneMenuPlace();
    void wheelScrollsActivePage();
    void closeAsksAndWritesSettings();
    void saveCancelledKeepsModified();

private:
    std::unique_ptr<MainWindow> makeMain();
    void writeSettings(const QMap<QString, QString>& values);
    // Usable only between init() and cleanup(), since Dir is null outside them.
    QString iniPath() const { return Dir->filePath(QStringLiteral("pelmora.ini")); }
    // The commands a document makes available, as menu items and tool bar buttons.
    static QList<QAction*> documentCommands(const WindowActions& a)
    {
        // The add menu is represented by its menuAction(), because that action carries the enabled
        // state of the whole submenu. This is a selection; noCommandWithoutDocument_data() has
        // further commands, such as SaveAs and the edit ones.
        return {a.action(Act::Save),      a.action(Act::SaveImage),   a.action(Act::PageSetup),
                a.action(Act::Print),     a.addMenu()->menuAction(),  a.action(Act::CopyPage),
                a.action(Act::ClearPage), a.button(Act::Save),        a.button(Act::SaveImage),
                a.button(Act::Print),     a.button(Act::AddCalendar), a.button(Act::AddImage),
                a.button(Act::AddText),   a.button(Act::PageFill),    a.button(Act::PageOutline),
                a.button(Act::CopyPage),  a.button(Act::ClearPage)};
    }

    // Destroying the object deletes the folder with all it contains, so a settings file never
    // survives into the next test.
    std::unique_ptr<QTemporaryDir> Dir;
    // A member rather than a local, because makeMain() hands its address to the window and it has
    // to outlive that window.
    ScriptedModalUi Ui;
};

void TestMainWindow::init()
{
    // Assigning also deletes a folder left over when a failed check made cleanup() return early.
    Dir = std::make_unique<QTemporaryDir>();
    // Repeated for each test, since the path given for the previous one no longer exists.
    SetProgramFolder(Dir->path());
    // Drops unused answers and recorded calls, so the counts in a test start at zero.
    Ui = ScriptedModalUi();
}

void TestMainWindow::cleanup()
{
    // A window or dialog that outlives its test fails here. The tests hold their window in a local
    // unique_ptr, which destroys it before this runs.
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    Dir.reset();
}

// Points the window at the settings file in the temporary folder. The settings are applied while
// the window is built: settingsRoundTrip() finds place and size set without showing it. So
// writeSettings() has to come before this call.
std::unique_ptr<MainWindow> TestMainWindow::makeMain()
{
    MainWindow::Options o;
    o.ui = &Ui;
    o.settingsPath = iniPath();
    return std::make_unique<MainWindow>(o);
}

// Writes the file as plain text instead of through QSettings, so that faulty values reach the
// window's reader exactly as given. For example, {"FormWidth", "wide"} becomes "[Main]" followed
// by "FormWidth=wide". An earlier file is replaced as a whole.
void TestMainWindow::writeSettings(const QMap<QString, QString>& values)
{
    QFile f(iniPath());
    // On failure this returns from the helper only; the test is marked as failed, but its
    // remaining lines still run.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray text = "[Main]\n";
    for (auto it = values.begin(); it != values.end(); ++it)
        text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    // The data reaches the disk at the latest when f is destroyed at the end of this function,
    // before the caller builds a window.
    f.write(text);
}

// The folder is new and no settings file is written, so the window has nothing to read.
void TestMainWindow::firstRunDefaults()
{
    auto w = makeMain();
    w->show();
    QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora"));
    // Most of the screen, centred, and never below the design size.
    const QRect first = FirstStartGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    // Compared with the function's result for the same screen, so the check holds for different
    // screen sizes.
    QCOMPARE(w->size(), first.size());
    QVERIFY(w->width() >= 339 && w->height() >= 421);
    // The user may make the window lower than the first height of at least 421, but not narrower
    // than 339.
    QCOMPARE(w->minimumSize(), QSize(339, 210));
    QCOMPARE(w->pos(), first.topLeft());
    QVERIFY(w->actions().tools()->isVisible());
    QVERIFY(w->actions().action(Act::ToolBar)->isChecked());
    QCOMPARE(w->tabs()->tabPosition(), QTabWidget::North);
    QCOMPARE(w->tabs()->count(), 12);
    // One-digit page numbers are padded with a leading space. The index counts from 0 and the
    // label from 1, so index 9 reads 10 and index 11 is the page named Sb12.
    QCOMPARE(w->tabs()->tabText(0), QStringLiteral(" 1ﾍﾟｰｼﾞ"));
    QCOMPARE(w->tabs()->tabText(9), QStringLiteral("10ﾍﾟｰｼﾞ"));
    QCOMPARE(w->tabs()->widget(11)->objectName(), QStringLiteral("Sb12"));
    QCOMPARE(w->activePage(), 0);
    QVERIFY(!w->hasDocument());
    QVERIFY(!w->controller().isModified());
    // The document object can be read before New; until then it has the default page setup.
    QCOMPARE(w->document().setup, PageSetup());
    QCOMPARE(w->statusText(0), QString());
}

void TestMainWindow::settingsRoundTrip()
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
        QVERIFY(!w->actions().action(Act::ToolBar)->isChecked());
        // isHidden() tells that the bar itself was hidden. isVisible() would prove nothing,
        // because this test does not show the window and a child of an unshown window is not
        // visible anyway.
        QVERIFY(w->actions().tools()->isHidden());
        QVERIFY(w->actions().tabStyles()->actions()[2]->isChecked());
        // Style 2 shows on the tab widget as document mode.
        QVERIFY(w->tabs()->documentMode());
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

// Each row gives one or two settings and the width, tab style and tab position the window must end
// up with. Rows with FormWidth do not count as a first start, so they expect a limit such as 339;
// rows with only tab settings expect the first-start width.
void TestMainWindow::badSettingsFallBack_data()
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
    // A width of 100 lies below the minimum and is raised to 339.
    QTest::newRow("narrow window") << "FormWidth"
                                   << "100"
                                   << ""
                                   << "" << 339 << 0 << 0;
    // Two billion still fits an int and is cut to the available width of the primary screen.
    QTest::newRow("huge window") << "FormWidth"
                                 << "2000000000"
                                 << ""
                                 << ""
                                 << QGuiApplication::primaryScreen()->availableGeometry().width()
                                 << 0 << 0;
    // The key is present, so text that is no number leads to 339 and not to the first-start width.
    QTest::newRow("not a number") << "FormWidth"
                                  << "wide"
                                  << ""
                                  << "" << 339 << 0 << 0;
    // Styles run from 0 to 2; 3 and -1 are just outside and both give 0.
    QTest::newRow("style too big") << "TabStyle"
                                   << "3"
                                   << ""
                                   << "" << firstWidth << 0 << 0;
    QTest::newRow("style negative") << "TabStyle"
                                    << "-1"
                                    << ""
                                    << "" << firstWidth << 0 << 0;
    // Positions run from 0 to 3, so 4 is the first invalid one and gives 0.
    QTest::newRow("position too big") << "TabPosition"
                                      << "4"
                                      << ""
                                      << "" << firstWidth << 0 << 0;
    QTest::newRow("left tabs") << "TabPosition"
                               << "2"
                               << ""
                               << "" << firstWidth << 0 << 2;
    // Both values are valid alone but not together: button tabs (style 1) stand only at the top,
    // so the style is kept and position 3 becomes 0. viewMenuTabRule() checks the same rule in the
    // menus.
    QTest::newRow("buttons off the top") << "TabStyle"
                                         << "1"
                                         << "TabPosition"
                                         << "3" << firstWidth << 1 << 0;
}

void TestMainWindow::badSettingsFallBack()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, otherKey);
    QFETCH(QString, otherValue);
    QFETCH(int, width);
    QFETCH(int, style);
    QFETCH(int, position);
    QMap<QString, QString> values{{key, value}};
    // The second key is written only when the row names one.
    if (!otherKey.isEmpty()) values.insert(otherKey, otherValue);
    writeSettings(values);
    auto w = makeMain();
    QCOMPARE(w->width(), width);
    const WindowSettings now = w->currentSettings();
    QCOMPARE(now.TabStyle, style);
    QCOMPARE(now.TabPosition, position);
    // The stored number is the index here: 0 top, 1 bottom, 2 left, 3 right. So the row with
    // position 2 expects West.
    static const QTabWidget::TabPosition sides[] = {QTabWidget::North, QTabWidget::South,
                                                    QTabWidget::West, QTabWidget::East};
    QCOMPARE(w->tabs()->tabPosition(), sides[position]);
}

void TestMainWindow::settingsThatAreNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("folder") << "folder";
}

// Puts something other than a regular file at the settings path. Opening a FIFO that has no writer
// waits without end, and reading /dev/zero never reaches an end, so a window that tried either
// would hang the test.
void TestMainWindow::settingsThatAreNoFile()
{
    QFETCH(QString, kind);
    // mkfifo() and lstat() need the path as bytes in the file system's encoding.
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
        QVERIFY(w->documents().recentFiles().isEmpty());
        // A new document is not modified, so the close below asks no question and goes through.
        w->documents().newDocument();
        w->close();
    }
    // Uses lstat, not stat, so that the link itself is examined and not /dev/zero behind it. The
    // close must not have replaced the FIFO, link or folder with a regular file.
    QT_STATBUF st;
    QCOMPARE(QT_LSTAT(ini.constData(), &st), 0);
    QVERIFY(kind == "fifo"   ? S_ISFIFO(st.st_mode)
            : kind == "zero" ? S_ISLNK(st.st_mode)
                             : S_ISDIR(st.st_mode));
}

// The rows show that a size is cut to a screen's size, while the place changes only when too
// little of the window could be seen or its top would be above the screen.
void TestMainWindow::windowFitsScreens_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("shown");
    // Two screens side by side: 1920 × 1080 and 1280 × 1024 to its right.
    QTest::newRow("on the screen") << QPoint(40, 30) << QSize(500, 600) << QRect(40, 30, 500, 600);
    QTest::newRow("largest size") << QPoint(0, 0) << QSize(2147483647, 2147483647)
                                  << QRect(0, 0, 1920, 1080);
    // Left plus width is 2147480000 + 16384 = 2147496384, more than an int holds, so the sum must
    // not be formed in 32 bits. The window lands on the first screen at full size.
    QTest::newRow("huge and far off")
        << QPoint(2147480000, 2147480000) << QSize(16384, 16384) << QRect(0, 0, 1920, 1080);
    // The size is cut to 1280 × 1024 but the place stays, although the right edge at 2000 + 1280 =
    // 3280 passes the screen's edge at 3200.
    QTest::newRow("second screen")
        << QPoint(2000, 100) << QSize(3000, 3000) << QRect(2000, 100, 1280, 1024);
    // Only the top moves, from -500 to 0; left and size are kept.
    QTest::newRow("above the top")
        << QPoint(100, -500) << QSize(400, 600) << QRect(100, 0, 400, 600);
    // From -800 a width of 1000 leaves 200 pixels on the screen, which is enough to keep the
    // place.
    QTest::newRow("mostly off the left")
        << QPoint(-800, 10) << QSize(1000, 300) << QRect(-800, 10, 1000, 300);
    // The right edge would be at -5000 + 1000 = -4000, so nothing would show; left becomes 0 and
    // the top stays 10.
    QTest::newRow("all off the left")
        << QPoint(-5000, 10) << QSize(1000, 300) << QRect(0, 10, 1000, 300);
    // At 1075 only 5 of the 1080 rows would show. The top moves to 980, which leaves 100 rows in
    // sight.
    QTest::newRow("below the bottom")
        << QPoint(10, 1075) << QSize(400, 300) << QRect(10, 980, 400, 300);
}

void TestMainWindow::windowFitsScreens()
{
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    QFETCH(QRect, shown);
    // The screens are passed in, so the result does not depend on the machine running the test.
    QCOMPARE(FitToScreens(at, size, {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}), shown);
}

void TestMainWindow::designStateEnabling()
{
    auto w = makeMain();
    const WindowActions& a = w->actions();
    for (QAction* on :
         {a.action(Act::NewDocument), a.action(Act::Open), a.action(Act::Exit),
          a.action(Act::ToolBar), a.tabStyleMenu()->menuAction(), a.tabPositionMenu()->menuAction(),
          a.action(Act::Help), a.action(Act::About), a.button(Act::NewDocument),
          a.button(Act::Open), a.button(Act::Help)})
        QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
    for (QAction* off : documentCommands(a))
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    // A disabled command cannot be chosen: triggering it does nothing.
    w->actions().action(Act::Save)->trigger();
    QCOMPARE(Ui.count(ScriptedModalUi::Kind::File), 0);
    // Help and about respond without a document.
    // The help page shows in a window of the program (or a missing page is named), never
    // through the desktop's browser.
    w->actions().action(Act::Help)->trigger();
    QCOMPARE(Ui.count(ScriptedModalUi::Kind::Url), 0);
    auto* help = w->findChild<HelpWindow*>();
    // Either outcome passes, since the help page need not be installed where the test runs; the
    // warning must then name it.
    QVERIFY(help ? help->isVisible()
                 : Ui.last(ScriptedModalUi::Kind::Warning)->text.contains(u"ヘルプ.htm"));
    if (help) help->close();
    w->actions().action(Act::About)->trigger();
    QCOMPARE(Ui.last(ScriptedModalUi::Kind::Dialog)->text, QStringLiteral("AboutDialog"));
}

void TestMainWindow::newDocumentEnablesCommands()
{
    auto w = makeMain();
    w->show();
    // Leaves the first page beforehand, so that the check for page 0 below shows that New goes
    // back to it.
    w->setActivePage(4);
    w->actions().button(Act::NewDocument)->trigger();
    QVERIFY(w->hasDocument());
    for (QAction* on : documentCommands(w->actions()))
        QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
    QCOMPARE(w->activePage(), 0);
    QCOMPARE(w->statusText(0), QStringLiteral("新規ｶﾚﾝﾀﾞｰ"));
    // A new document is not empty: each page starts with one part, a frame at the origin with a
    // white picture. Index 1 is past the last part, and control() answers null for it.
    for (int p = 0; p < kPageCount; ++p) {
        QCOMPARE(w->document().count(p), 1);
        PartControl* frame = w->control(p, 0);
        QVERIFY(frame);
        QCOMPARE(frame->kind(), int32_t(pkFrame));
        QCOMPARE(frame->size(), QSize(793, 1122));
        QCOMPARE(frame->pos(), QPoint(0, 0));
        QCOMPARE(frame->picture().image.pixel(400, 500), qRgb(255, 255, 255));
        QVERIFY(!w->control(p, 1));
    }
    // closeAsksAndWritesSettings() and saveCancelledKeepsModified() depend on this: they have to
    // mark the new document as unsaved themselves to get a question.
    QVERIFY(!w->controller().isModified());
}

void TestMainWindow::noCommandWithoutDocument_data()
{
    QTest::addColumn<Act>("command");
    QTest::addColumn<bool>("button"); // its tool bar button, else its menu item
    const std::pair<const char*, Act> items[] = {
        {"保存", Act::Save},
        {"名前を付けて保存", Act::SaveAs},
        {"画像で保存", Act::SaveImage},
        {"PDFで保存", Act::SavePdf},
        {"全ﾍﾟｰｼﾞを画像で保存", Act::SaveAllImages},
        {"ﾍﾟｰｼﾞ設定", Act::PageSetup},
        {"印刷", Act::Print},
        {"印刷ﾌﾟﾚﾋﾞｭｰ", Act::PrintPreview},
        {"追加 ｶﾚﾝﾀﾞｰ", Act::AddCalendar},
        {"追加 画像", Act::AddImage},
        {"追加 文字", Act::AddText},
        {"背景色", Act::PageFill},
        {"輪郭色", Act::PageOutline},
        {"ﾍﾟｰｼﾞｺﾋﾟｰ", Act::CopyPage},
        {"ﾍﾟｰｼﾞｸﾘｱ", Act::ClearPage},
        {"12か月作成", Act::MakeYear},
        {"編集 ｺﾋﾟｰ", Act::Copy},
        {"編集 貼り付け", Act::Paste},
        {"編集 複製", Act::Duplicate},
        {"編集 削除", Act::Remove},
        {"pop-up 変更", Act::EditPart},
        {"pop-up 最前面", Act::BringToFront},
        {"pop-up 最背面", Act::SendToBack},
        {"pop-up 削除", Act::DeletePart},
        {"pop-up ｺﾋﾟｰ", Act::CopyPart},
        {"pop-up 貼り付け", Act::PastePart},
    };
    for (const auto& [name, command] : items)
        QTest::newRow(name) << command << false;
    const std::pair<const char*, Act> buttons[] = {
        {"保存", Act::Save},           {"画像で保存", Act::SaveImage},
        {"印刷", Act::Print},          {"ｶﾚﾝﾀﾞｰを追加", Act::AddCalendar},
        {"画像を追加", Act::AddImage}, {"文字を追加", Act::AddText},
        {"背景色", Act::PageFill},     {"輪郭色", Act::PageOutline},
        {"ﾍﾟｰｼﾞｺﾋﾟｰ", Act::CopyPage},  {"ﾍﾟｰｼﾞｸﾘｱ", Act::ClearPage},
    };
    // The added word keeps the row names distinct, since several commands appear both as menu item
    // and as button.
    for (const auto& [name, command] : buttons)
        QTest::addRow("%s button", name) << command << true;
}

// Presses an action as a screen reader does: through the accessible item of each menu and
// tool bar that shows it.
static void pressAccessibly(QAction* action)
{
    for (QObject* shown : action->associatedObjects()) {
        QAccessibleInterface* item = nullptr;
        if (auto* menu = qobject_cast<QMenu*>(shown)) {
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
            // The accessible children are searched by their object, because their index need not
            // be relied on to match the menu's action order.
            for (int i = 0; list && i < list->childCount(); ++i)
                if (list->child(i)->object() == action) item = list->child(i);
        } else if (auto* bar = qobject_cast<QToolBar*>(shown)) {
            // A tool bar shows an action through a widget of its own, and the accessible item
            // belongs to that widget.
            item = QAccessible::queryAccessibleInterface(bar->widgetForAction(action));
        }
        // An item without an action interface cannot be pressed and is passed over.
        if (item && item->actionInterface())
            item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
}

// Tries the command in two stages, first disabled and then forcibly enabled, and only afterwards
// creates a document. The recorded calls, page contents and title are checked after both stages,
// so an effect of either one is caught.
void TestMainWindow::noCommandWithoutDocument()
{
    QFETCH(Act, command);
    QFETCH(bool, button);
    auto w = makeMain();
    w->show();
    QAction* action = button ? w->actions().button(command) : w->actions().action(command);
    QVERIFY(action);
    QVERIFY(!action->isEnabled());
    // A copy, not a reference, so that later changes to the window's document would show in the
    // comparison.
    const Document before = w->document();
    // Pressed every way there is, before a document exists it does nothing at all.
    pressAccessibly(action);
    action->trigger();
    // Even enabled by some other way, the command refuses to work without a document.
    action->setEnabled(true);
    action->trigger();
    // An empty list means that no question, warning or dialog came up. Otherwise the text of the
    // first call is put in the failure message.
    QVERIFY2(Ui.calls.empty(), qPrintable(Ui.calls.empty() ? QString() : Ui.calls.front().text));
    QVERIFY(!w->hasDocument());
    for (int p = 0; p < kPageCount; ++p)
        QCOMPARE(w->document().count(p), before.count(p));
    QCOMPARE(w->windowTitle(), QStringLiteral("Pelmora"));
    w->actions().action(Act::NewDocument)->trigger();
    QVERIFY(action->isEnabled());
}

// Tab style and tab position lock each other: with button tabs the position menu is disabled, and
// with tabs away from the top the style menu is. The menus thus cannot lead to button tabs at
// another side; one setting has to go back to 0 before the other can change.
void TestMainWindow::viewMenuTabRule()
{
    auto w = makeMain();
    QAction* buttons = w->actions().tabStyles()->actions()[1];
    buttons->trigger();
    QVERIFY(buttons->isChecked());
    QVERIFY(!w->actions().tabStyles()->actions()[0]->isChecked());
    // Emitting the signal by hand runs its handlers without a popup, which would need closing
    // again.
    w->actions().viewMenu()->aboutToShow(); // opening the View menu
    QVERIFY(!w->actions().tabPositionMenu()->menuAction()->isEnabled());
    QVERIFY(w->actions().tabStyleMenu()->menuAction()->isEnabled());
    w->actions().tabStyles()->actions()[0]->trigger();
    w->actions().viewMenu()->aboutToShow();
    QVERIFY(w->actions().tabPositionMenu()->menuAction()->isEnabled());
    // Position 1 is the bottom, so from here on the lock works the other way round.
    w->actions().tabPositions()->actions()[1]->trigger();
    QCOMPARE(w->tabs()->tabPosition(), QTabWidget::South);
    w->actions().viewMenu()->aboutToShow();
    QVERIFY(!w->actions().tabStyleMenu()->menuAction()->isEnabled());
    QVERIFY(w->actions().tabPositionMenu()->menuAction()->isEnabled());
}

// A command of the actions' table is offered in exactly one menu (the bar's or the parts'
// pop-up), and its tool button, if any, stands for it and is enabled with it.
void TestMainWindow::everyCommandHasOneMenuPlace()
{
    auto w = makeMain();
    const WindowActions& a = w->actions();
    QSet<QAction*> seen;
    for (int i = 0; i < kActCount; ++i) {
        QAction* command = a.action(Act(i));
        QVERIFY(command);
        // Fails when two numbers of the table lead to the same action.
        QVERIFY2(!seen.contains(command), qPrintable(command->text()));
        seen.insert(command);
        int menus = 0;
        for (QObject* shown : command->associatedObjects())
            menus += qobject_cast<QMenu*>(shown) != nullptr;
        QVERIFY2(menus == 1, qPrintable(command->objectName()));
        // Commands without a tool button yield null and skip these checks.
        if (QAction* button = a.button(Act(i))) {
            QCOMPARE(button->property("tag"), command->property("tag"));
            QCOMPARE(button->isEnabled(), command->isEnabled());
            QVERIFY(a.tools()->actions().contains(button));
        }
    }
}

void TestMainWindow::toolBarToggle()
{
    auto w = makeMain();
    // Needed because isVisible() stays false for the bar as long as its window is not shown.
    w->show();
    QAction* item = w->actions().action(Act::ToolBar);
    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!w->actions().tools()->isVisible());
    item->trigger();
    QVERIFY(item->isChecked());
    QVERIFY(w->actions().tools()->isVisible());
}

void TestMainWindow::wheelScrollsActivePage()
{
    auto w = makeMain();
    w->show();
    w->actions().action(Act::NewDocument)->trigger();
    w->setActivePage(2);
    QScrollArea* area = w->pageView(2);
    // The range must exceed the largest position used below, 60, or the expected values would be
    // cut off.
    QVERIFY(area->verticalScrollBar()->maximum() > 100);
    // Sends the event straight to the page's viewport and returns after it is handled, so the
    // scroll bar can be read at once. A delta of 120 is one notch of a usual wheel, and negative
    // values scroll down.
    const auto wheel = [&](int delta) {
        QWidget* target = area->viewport();
        const QPointF at(10, 10);
        QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    wheel(-120);
    // One notch moves 20 pixels, so the steps give 0 + 20 = 20, 20 + 40 = 60 and 60 - 20 = 40. Ten
    // notches up would give 40 - 200 = -160, which is held at 0.
    QCOMPARE(area->verticalScrollBar()->value(), 20);
    wheel(-240);
    QCOMPARE(area->verticalScrollBar()->value(), 60);
    wheel(120);
    QCOMPARE(area->verticalScrollBar()->value(), 40);
    wheel(1200);
    QCOMPARE(area->verticalScrollBar()->value(), 0); // kept within range
    QCOMPARE(w->pageView(0)->verticalScrollBar()->value(), 0);
}

void TestMainWindow::closeAsksAndWritesSettings()
{
    auto w = makeMain();
    w->show();
    w->actions().action(Act::NewDocument)->trigger();
    // Without this the new document would count as unmodified and Exit would not ask.
    w->controller().markUnsaved(w->controller().path());
    // Answers No: the window closes and no file dialog follows.
    Ui.yesNo = {false};
    w->actions().action(Act::Exit)->trigger(); // Exit
    QCOMPARE(Ui.count(ScriptedModalUi::Kind::Question), 1);
    QCOMPARE(Ui.last(ScriptedModalUi::Kind::Question)->text,
             QStringLiteral("内容が変更されてます、保存しますか？"));
    QCOMPARE(Ui.count(ScriptedModalUi::Kind::File), 0);
    // The closed window still belongs to w, so it must not delete itself on closing.
    QVERIFY(!w->isVisible());
    QSettings s(iniPath(), QSettings::IniFormat);
    QCOMPARE(s.childGroups(), (QStringList{"Main", "View"}));
    QCOMPARE(s.value("View/Zoom").toInt(), 100); // the pages' zoom, beside the window's keys
    s.beginGroup("Main");
    // The seven keys that settingsRoundTrip() writes: four for place and size, then ToolBar,
    // TabStyle and TabPosition. Keys in the View group are not counted here.
    QCOMPARE(s.childKeys().size(), 7);
}

void TestMainWindow::saveCancelledKeepsModified()
{
    auto w = makeMain();
    w->actions().action(Act::NewDocument)->trigger();
    w->controller().markUnsaved(w->controller().path());
    // Yes to the question, then the save dialog is cancelled: New stops, nothing is lost.
    Ui.yesNo = {true};
    // An empty optional stands for a cancelled file dialog.
    Ui.files = {std::nullopt};
    w->actions().action(Act::NewDocument)->trigger();
    QCOMPARE(Ui.count(ScriptedModalUi::Kind::File), 1);
    QCOMPARE(Ui.last(ScriptedModalUi::Kind::File)->file.title, QStringLiteral("Pelmoraﾌｧｲﾙを保存"));
    // The window is destroyed after this without close(), so no second question needs an answer.
    QVERIFY(w->controller().isModified());
}

// A portable folder keeps the settings beside the program; an installed program (no folder
// of its own) keeps them in the user's configuration folder, whoever runs it.
void TestMainWindow::settingsFileLocation_data()
{
    QTest::addColumn<bool>("portable");
    QTest::newRow("portable folder") << true;
    QTest::newRow("installed package") << false;
}

void TestMainWindow::settingsFileLocation()
{
    QFETCH(bool, portable);
    // The installed case expects a path outside the temporary folder; no window is built here, so
    // this test itself writes no settings there.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString expected = portable ? iniPath() : config + QStringLiteral("/pelmora.ini");
    // The program path is the same in both rows; the first argument alone decides between them.
    QCOMPARE(
        WindowSettingsPath(portable ? Dir->path() : QString(), QStringLiteral("/usr/bin/pelmora")),
        expected);
    // Checked after the call: the folder that is to hold the file must exist by then.
    QVERIFY(QFileInfo(QFileInfo(expected).absolutePath()).isDir());
}

// Supplies main() with the application object the widgets need. The .moc file has to be included
// after it because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
