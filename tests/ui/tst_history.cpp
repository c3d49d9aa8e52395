/*
 * Drives a main window through its actions, shortcuts and mouse events to check undo, redo, the
 * modified mark, saving, the recent list, the recovery copy and how far a part can be dragged.
 * Dialog results are queued on the ScriptedModalUi before a command is triggered, because the
 * command takes them while it runs. The editing tests start from fillDocument, act, and then look
 * at the document, the controls and the history. Slot 0 of a page is the page itself, so the
 * fixture's parts begin at slot 1.
 */
#include <QtTest>

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

#include "PartRecords.h"
#include "model/document/DocumentFile.h"
#include "TestSupport.h"
#include "ui/RecoveryCopy.h"
#include "ui/CommandNumbers.h"
#include "ui/CalendarDialog.h"
#include "ui/PageCopyDialog.h"
#include "ui/PageSetupDialog.h"
#include "ui/TextDialog.h"

using Kind = ScriptedModalUi::Kind;
using Answer = ModalUi::Answer;

namespace
{

// Saves a solid 100 x 80 picture in the fixture's folder. BMP keeps the colour exactly, so one
// pixel is enough to tell two such pictures apart.
QString writePicture(const MainFixture& f, const QString& name, QColor colour)
{
    QImage img(100, 80, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = f.path(name);
    img.save(path, "BMP");
    return path;
}

// Page 0 holds an image, a calendar and a text part, in that slot order; page 3 a text.
void fillDocument(MainFixture& f)
{
    // The record has the picture's own size. Later tests reckon from its place at (10, 20): a drag
    // 30 to the right must give Left 40.
    placeRecord(
        *f.main, 0,
        ImagePartRecord(writePicture(f, QStringLiteral("red.bmp"), Qt::red), 10, 20, 100, 80));
    // The empty script leaves the calendar dialog as it opens. Passing -1 for the slot in the call
    // below adds a part instead of editing one.
    f.ui.dialogs.push_back(dialogScript<CalendarDialog>([](CalendarDialog&) {}));
    f.main->parts().editCalendar(0, -1);
    f.ui.dialogs.push_back(dialogScript<TextDialog>(
        [](TextDialog& d) { d.textEdit()->setText(QStringLiteral("令和九年")); }));
    f.main->parts().editText(0, -1);
    f.ui.dialogs.push_back(dialogScript<TextDialog>(
        [](TextDialog& d) { d.textEdit()->setText(QStringLiteral("三ﾍﾟｰｼﾞ")); }));
    f.main->parts().editText(3, -1);
    // Fixture parts are no steps of their own: the history starts here, as if opened. The
    // parts stand apart, so the mouse reaches each.
    f.main->controller().markSaved(f.main->controller().path());
    // With a default Step this edit leaves nothing to undo: Undo is still disabled when
    // fillDocument returns. A named step here would shift the step counts the tests expect.
    f.main->edit(
        [](Document& d) {
            // Only the position changes; each part's width and height are read back and passed in
            // again.
            d.setGeometry(0, 2, {300, 40, d.part(0, 2).Width, d.part(0, 2).Height});
            return d.setGeometry(0, 3, {40, 400, d.part(0, 3).Width, d.part(0, 3).Height});
        },
        DocumentController::Step());
}

// A drag by the mouse through `path`, given in the part's coordinates at the press.
void drag(PartControl* part, QPoint from, const QList<QPoint>& path)
{
    // A click elsewhere first, so that the press cannot make a double click with the
    // last press of an earlier drag.
    QTest::mouseClick(static_cast<QMainWindow*>(part->window())->statusBar(), Qt::LeftButton);
    // The hover that sets the zone: a move to where the mouse already is would be dropped.
    QTest::mouseMove(part, from + QPoint(1, 1));
    QTest::mouseMove(part, from);
    QTest::mousePress(part, Qt::LeftButton, {}, from);
    // The path's points refer to this origin, while the part moves under the mouse. Once the part
    // has moved by (10, 5), the point (80, 90) has to be sent as (70, 85). Using the part's real
    // position keeps this right even when it stops at a limit and no longer follows.
    const QPoint start = part->pos();
    // Each event is in the part's coordinates as they are then: they follow its origin.
    const auto local = [&](QPoint p) { return p - (part->pos() - start); };
    for (QPoint p : path)
        QTest::mouseMove(part, local(p));
    // The part may have moved with the last point, so that point is mapped afresh for the release.
    // An empty path releases where it pressed.
    QTest::mouseRelease(part, Qt::LeftButton, {}, local(path.isEmpty() ? from : path.last()));
}

// One user command for everyStepUndoesAndRedoes. It has to change the document and leave exactly
// one history step, or the test fails.
struct StepCase {
    const char* name;
    // The step's label in UTF-8, as it must appear after the colon in the Undo and Redo texts.
    const char* step;
    // Queues the answers its command will ask for, then runs the command on a document prepared by
    // fillDocument.
    std::function<void(MainFixture&)> act;
};

// The static table is built once, so the index stored in a test row still names the same case when
// the row runs.
const std::vector<StepCase>& stepCases()
{
    static const std::vector<StepCase> cases = {
        {"add calendar", "ｶﾚﾝﾀﾞｰ追加",
         [](MainFixture& f) {
             f.ui.dialogs.push_back(dialogScript<CalendarDialog>([](CalendarDialog&) {}));
             f.main->actions().button(Act::AddCalendar)->trigger();
         }},
        {"add image", "画像追加",
         [](MainFixture& f) {
             f.ui.files.push_back(writePicture(f, QStringLiteral("blue.bmp"), Qt::blue));
             f.main->actions().button(Act::AddImage)->trigger();
         }},
        {"add text", "文字追加",
         [](MainFixture& f) {
             f.ui.dialogs.push_back(dialogScript<TextDialog>(
                 [](TextDialog& d) { d.textEdit()->setText(QStringLiteral("新")); }));
             f.main->actions().button(Act::AddText)->trigger();
         }},
        {"edit text", "変更",
         [](MainFixture& f) {
             // The text has to differ from the fixture's 令和九年, since a dialog confirmed unchanged
             // makes no step.
             f.ui.dialogs.push_back(dialogScript<TextDialog>([](TextDialog& d) {
                 d.textEdit()->setText(QStringLiteral("令和九年 カレンダー"));
             }));
             f.main->tool().open(f.main->control(0, 3));
         }},
        {"replace image", "変更",
         [](MainFixture& f) {
             f.ui.files.push_back(writePicture(f, QStringLiteral("green.bmp"), Qt::green));
             f.main->tool().open(f.main->control(0, 1));
         }},
        {"delete", "削除",
         [](MainFixture& f) {
             selectControl(*f.main, f.main->control(0, 2));
             f.ui.yesNo.push_back(true);
             f.main->actions().action(Act::DeletePart)->trigger();
         }},
        {"bring to front", "最前面",
         [](MainFixture& f) {
             // The image is in the lowest part slot, so there are parts for it to pass. The next
             // case sends the text back from slot 3, the highest, for the same reason: an order
             // left as it was would fail the check that the document changed.
             selectControl(*f.main, f.main->control(0, 1));
             f.main->actions().action(Act::BringToFront)->trigger();
         }},
        {"send to back", "最背面",
         [](MainFixture& f) {
             selectControl(*f.main, f.main->control(0, 3));
             f.main->actions().action(Act::SendToBack)->trigger();
         }},
        {"move", "移動",
         [](MainFixture& f) {
             // Pressed well inside the 100 x 80 image, so the whole part moves: from (50, 40) to
             // (80, 90) is 30 right and 50 down.
             drag(f.main->control(0, 1), QPoint(50, 40), {QPoint(60, 45), QPoint(80, 90)});
         }},
        {"resize", "ｻｲｽﾞ変更",
         [](MainFixture& f) {
             // x = 98 is two pixels short of the image's width of 100, so the press takes the
             // right edge and not the whole part. Ending at 160 pulls that edge out by 62.
             drag(f.main->control(0, 1), QPoint(98, 40), {QPoint(120, 40), QPoint(160, 40)});
         }},
        {"clear page", "ﾍﾟｰｼﾞｸﾘｱ",
         [](MainFixture& f) {
             f.ui.yesNo.push_back(true);
             f.main->actions().button(Act::ClearPage)->trigger();
         }},
        {"copy page", "ﾍﾟｰｼﾞｺﾋﾟｰ",
         [](MainFixture& f) {
             // The target comes from the dialog and the consent from a separate yes/no question,
             // so both queues need an entry.
             f.ui.dialogs.push_back(dialogScript<PageCopyDialog>(
                 [](PageCopyDialog& d) { d.targetList()->setCurrentIndex(3); }));
             f.ui.yesNo.push_back(true);
             f.main->actions().button(Act::CopyPage)->trigger();
         }},
        {"background", "背景色",
         [](MainFixture& f) {
             f.ui.colours.push_back(QColor(0, 128, 255));
             f.main->actions().button(Act::PageFill)->trigger();
         }},
        {"outline", "輪郭色",
         [](MainFixture& f) {
             f.ui.colours.push_back(QColor(255, 0, 0));
             f.main->actions().button(Act::PageOutline)->trigger();
         }},
        {"page setup", "ﾍﾟｰｼﾞ設定",
         [](MainFixture& f) {
             // A new paper size touches every page, yet it must arrive as a single step like the
             // other cases.
             f.ui.dialogs.push_back(dialogScript<PageSetupDialog>([](PageSetupDialog& d) {
                 d.paperList()->setCurrentIndex(2); // A5
                 d.confirm();
             }));
             f.main->actions().action(Act::PageSetup)->trigger();
         }},
    };
    return cases;
}

// What the page controls show: per page, each control's kind, Tag and size.
QList<QList<QVariant>> controls(const MainWindow& w)
{
    // Each slot adds four values to one flat list in slot order, so a missing, extra or reordered
    // control makes the page's list differ.
    QList<QList<QVariant>> out;
    for (int p = 0; p < kPageCount; ++p) {
        QList<QVariant> page;
        for (int s = 0; s < w.document().count(p); ++s) {
            const PartControl* part = w.control(p, s);
            const QImage& image = part->picture().image;
            // The centre pixel represents the content: a picture swapped for one of the same size
            // would otherwise go unnoticed. A control without an image gives 0.
            page << part->kind() << part->slot() << part->geometry()
                 << (image.isNull() ? 0u : image.pixel(image.width() / 2, image.height() / 2));
        }
        out << page;
    }
    return out;
}

// QMenu::actions() also returns hidden entries, so the length of that list would not tell how many
// the user sees.
int visibleCount(const QMenu* menu)
{
    int n = 0;
    for (const QAction* a : menu->actions())
        n += a->isVisible();
    return n;
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each test function and each data row. By then the test's local
    // windows are destroyed, so a top-level widget still alive here has been leaked.
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }
    void everyStepUndoesAndRedoes_data();
    void everyStepUndoesAndRedoes();
    void dragIsOneStep();
    void undoShowsChangedPage();
    void modifiedFollowsHistory();
    void cancelledSaveKeepsDocument_data();
    void cancelledSaveKeepsDocument();
    void saveWritesToOwnFile();
    void titleNamesDocument();
    void recentDocuments();
    void recoveryCopy();
    void partsStayReachable_data();
    void partsStayReachable();
    void storedFarAwayCanComeBack();
};

void TestHistory::everyStepUndoesAndRedoes_data()
{
    // A row carries just the index, because an int can be fetched without registering StepCase as
    // a metatype.
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(stepCases().size()); ++i)
        QTest::newRow(stepCases()[i].name) << i;
}

// Takes one command through do, undo, redo, undo and redo. Both the encoded document and the
// controls are compared each time but the last, since a restored document could still leave stale
// controls on screen.
void TestHistory::everyStepUndoesAndRedoes()
{
    QFETCH(int, index);
    const StepCase& c = stepCases()[index];
    MainFixture f;
    fillDocument(f);
    QAction* undo = f.main->actions().action(Act::Undo);
    QAction* redo = f.main->actions().action(Act::Redo);
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->text(), QStringLiteral("元に戻す"));

    const QByteArray before = EncodeDocument(f.main->document());
    const auto shownBefore = controls(*f.main);
    c.act(f);
    const QByteArray after = EncodeDocument(f.main->document());
    const auto shownAfter = controls(*f.main);
    QVERIFY(after != before);
    QVERIFY(f.main->controller().isModified());
    // One command counts as one step, however many parts or pages it changes.
    QCOMPARE(f.main->controller().history().stepCount(), 1);
    QCOMPARE(undo->text(), QStringLiteral("元に戻す: %1").arg(QString::fromUtf8(c.step)));
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    // Window shortcuts fire only in the active window, so the key clicks below would be lost
    // without this wait.
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
    QTest::keyClick(f.main.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(EncodeDocument(f.main->document()), before);
    QCOMPARE(controls(*f.main), shownBefore);
    QVERIFY(!f.main->controller().isModified());
    QCOMPARE(redo->text(), QStringLiteral("やり直し: %1").arg(QString::fromUtf8(c.step)));

    QTest::keyClick(f.main.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(EncodeDocument(f.main->document()), after);
    QCOMPARE(controls(*f.main), shownAfter);
    QVERIFY(f.main->controller().isModified());
    // Ctrl+Shift+Z redoes as well.
    f.main->actions().action(Act::Undo)->trigger();
    QTest::keyClick(f.main.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(EncodeDocument(f.main->document()), after);
    // With nothing left to redo, the text falls back to the bare word without a step label.
    QCOMPARE(redo->text(), QStringLiteral("やり直し"));
}

// Checks where the history draws the line between steps: one per drag with a net change, however
// many mouse moves it took.
void TestHistory::dragIsOneStep()
{
    MainFixture f;
    fillDocument(f);
    PartControl* part = f.main->control(0, 1);
    const QByteArray before = EncodeDocument(f.main->document());
    QList<QPoint> path;
    for (int i = 1; i <= 30; ++i)
        path << QPoint(20 + i, 20 + 2 * i);
    drag(part, QPoint(20, 20), path);
    // The 30 moves run from (21, 22) to (50, 80), which is 30 right of the press, so Left goes
    // from 10 to 40.
    QCOMPARE(f.main->document().part(0, 1).Left, 40);
    QCOMPARE(f.main->controller().history().stepCount(), 1);
    // A second drag is a step of its own.
    drag(part, QPoint(20, 20), {QPoint(25, 20)});
    // The two drags are not merged although they move the same part in succession.
    QCOMPARE(f.main->controller().history().stepCount(), 2);
    f.main->actions().action(Act::Undo)->trigger();
    f.main->actions().action(Act::Undo)->trigger();
    QCOMPARE(EncodeDocument(f.main->document()), before);
    QVERIFY(!f.main->controller().isModified());

    // A drag that ends where it began, or a dialog confirmed unchanged, makes no step.
    drag(part, QPoint(20, 20), {QPoint(60, 60), QPoint(20, 20)});
    // The empty script changes nothing, so the text part is confirmed with the text it had. A step
    // recorded here would also have thrown away the two waiting for redo.
    f.ui.dialogs.push_back(dialogScript<TextDialog>([](TextDialog&) {}));
    f.main->tool().open(f.main->control(0, 3));
    QCOMPARE(f.main->controller().history().stepCount(), 2); // the two undone steps wait for redo
    QVERIFY(f.main->controller().history().canRedo());
    QVERIFY(!f.main->controller().isModified());
}

// Undo brings up the page that its step changed. The steps are made on page indexes 3 and 0 and
// the first undo starts from index 5, so staying put would be noticed.
void TestHistory::undoShowsChangedPage()
{
    MainFixture f;
    fillDocument(f);
    f.main->setActivePage(3);
    f.ui.colours.push_back(QColor(Qt::yellow));
    f.main->actions().button(Act::PageFill)->trigger(); // page 4's background
    f.main->setActivePage(0);
    drag(f.main->control(0, 1), QPoint(20, 20), {QPoint(50, 50)});
    f.main->setActivePage(5);
    f.main->actions().action(Act::Undo)->trigger(); // the move was on page 1
    QCOMPARE(f.main->activePage(), 0);
    f.main->actions().action(Act::Undo)->trigger(); // the colour on page 4
    QCOMPARE(f.main->activePage(), 3);
    // Page setup changes every page: the page shown stays.
    f.main->setActivePage(7);
    f.ui.dialogs.push_back(dialogScript<PageSetupDialog>([](PageSetupDialog& d) {
        d.paperList()->setCurrentIndex(2);
        d.confirm();
    }));
    f.main->actions().action(Act::PageSetup)->trigger();
    QCOMPARE(f.main->control(7, 0)->size(), QSize(561, 793));
    f.main->actions().action(Act::Undo)->trigger();
    QCOMPARE(f.main->activePage(), 7);
    // Each page is checked, not just the one shown, because the setup and its undo apply to the
    // whole document.
    for (int p = 0; p < kPageCount; ++p)
        QCOMPARE(f.main->control(p, 0)->size(), QSize(793, 1122)); // A4 again
}

// The modified mark depends on where the history stands relative to the last save, not on whether
// something was edited. Undoing to the saved state clears it, and undoing past that state sets it
// again.
void TestHistory::modifiedFollowsHistory()
{
    MainFixture f;
    fillDocument(f);
    const QString file = f.path(QStringLiteral("doc.pmr"));
    f.ui.files.push_back(file);
    f.main->actions().button(Act::Save)->trigger(); // 保存
    drag(f.main->control(0, 1), QPoint(20, 20), {QPoint(50, 50)});
    QVERIFY(f.main->controller().isModified());
    f.main->actions().action(Act::Undo)->trigger();
    QVERIFY(!f.main->controller().isModified()); // back at the saved state
    f.main->actions().action(Act::Redo)->trigger();
    QVERIFY(f.main->controller().isModified());
    // Saved after the move, the state before it is a change again.
    f.main->actions().button(Act::Save)->trigger();
    QCOMPARE(f.ui.count(Kind::File), 1); // written to its file without asking
    f.main->actions().action(Act::Undo)->trigger();
    QVERIFY(f.main->controller().isModified());
    f.main->actions().action(Act::Redo)->trigger();
    QVERIFY(!f.main->controller().isModified());
    // Page setup marks the document: the file holds it.
    f.ui.dialogs.push_back(dialogScript<PageSetupDialog>([](PageSetupDialog& d) {
        d.paperList()->setCurrentIndex(2);
        d.confirm();
    }));
    f.main->actions().action(Act::PageSetup)->trigger();
    QVERIFY(f.main->controller().isModified());
    // Opening starts an empty history.
    f.ui.yesNo.push_back(false);
    f.ui.files.push_back(file);
    f.main->actions().action(Act::Open)->trigger();
    QVERIFY(!f.main->controller().history().canUndo());
    QVERIFY(!f.main->controller().history().canRedo());
    QVERIFY(!f.main->controller().isModified());
}

// Builds nine rows: three commands that would discard the document, each with three ways for the
// save question to end without a save.
void TestHistory::cancelledSaveKeepsDocument_data()
{
    QTest::addColumn<Act>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("dialogCancelled"); // else the save fails
    const std::pair<const char*, Act> commands[] = {
        {"新規作成", Act::NewDocument}, {"開く", Act::Open}, {"終了", Act::Exit}};
    for (const auto& [name, c] : commands) {
        // The file dialog is not reached after this answer; the true only makes the test expect no
        // error message.
        QTest::addRow("%s キャンセル", name) << c << int(Answer::Cancel) << true;
        QTest::addRow("%s はい, dialog cancelled", name) << c << int(Answer::Yes) << true;
        QTest::addRow("%s はい, save fails", name) << c << int(Answer::Yes) << false;
    }
}

// When the save does not happen, the command that asked for it must stop, with the document, its
// unsaved mark and its undo history as they were.
void TestHistory::cancelledSaveKeepsDocument()
{
    QFETCH(Act, command);
    QFETCH(int, answer);
    QFETCH(bool, dialogCancelled);
    MainFixture f;
    fillDocument(f);
    drag(f.main->control(0, 1), QPoint(20, 20), {QPoint(50, 50)});
    const QByteArray before = EncodeDocument(f.main->document());
    f.ui.yesNoCancel.push_back(Answer(answer));
    // nullopt stands for a cancelled file dialog. The other path lies in a folder that does not
    // exist, so the dialog is answered but writing fails.
    if (dialogCancelled)
        f.ui.files.push_back(std::nullopt);
    else
        f.ui.files.push_back(f.path(QStringLiteral("no such folder/doc.pmr")));
    f.ui.files.push_back(f.path(QStringLiteral("never opened.pmr"))); // for 開く
    f.main->actions().action(command)->trigger();
    QCOMPARE(f.ui.count(Kind::Question), 1);
    // One file dialog at most, the one for saving. If 開く went on after a failed save, it would
    // take the second queued path and the count would be 2.
    QCOMPARE(f.ui.count(Kind::File), answer == int(Answer::Yes) ? 1 : 0);
    QCOMPARE(f.ui.count(Kind::Error), dialogCancelled ? 0 : 1);
    // This matters for 終了: the window must still be open after the stopped exit.
    QVERIFY(f.main->isVisible());
    QVERIFY(f.main->controller().isModified());
    QCOMPARE(EncodeDocument(f.main->document()), before);
    QVERIFY(f.main->controller().history().canUndo());
}

// The number of file dialogs shows which commands ask for a name: the first save and each 名前を付けて保存
// do, a later save does not.
void TestHistory::saveWritesToOwnFile()
{
    MainFixture f;
    fillDocument(f);
    QAction* save = f.main->actions().action(Act::Save);
    QAction* saveAs = f.main->actions().action(Act::SaveAs);
    QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(saveAs->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    const QString first = f.path(QStringLiteral("first.pmr"));
    f.ui.files.push_back(first);
    save->trigger(); // a new document asks for its name
    QCOMPARE(f.ui.count(Kind::File), 1);
    drag(f.main->control(0, 1), QPoint(20, 20), {QPoint(50, 50)});
    save->trigger(); // then it is written there
    QCOMPARE(f.ui.count(Kind::File), 1);
    QVERIFY(!f.main->controller().isModified());
    // Read from the file itself: the image started at Left 10 and was dragged 30 to the right
    // after the first save, so 40 proves the second save reached the disk.
    QCOMPARE(ReadDocumentFile(first).doc->part(0, 1).Left, 40);
    // 名前を付けて保存 always asks, and the document's file becomes the new one.
    const QString second = f.path(QStringLiteral("second.pmr"));
    f.ui.files.push_back(second);
    saveAs->trigger();
    QCOMPARE(f.ui.count(Kind::File), 2);
    QVERIFY(QFileInfo::exists(second));
    QCOMPARE(f.main->controller().path(), second);
    // Cancelling the dialog must leave the document tied to the file it already had.
    f.ui.files.push_back(std::nullopt);
    saveAs->trigger();
    QCOMPARE(f.ui.count(Kind::File), 3);
    QCOMPARE(f.main->controller().path(), second);
}

void TestHistory::titleNamesDocument()
{
    // ui and dir are declared before the window so that they outlive it: locals are destroyed in
    // reverse order, and the window is given a pointer to ui.
    ScriptedModalUi ui;
    QTemporaryDir dir;
    MainWindow::Options o;
    o.ui = &ui;
    o.settingsPath = dir.filePath(QStringLiteral("pelmora.ini"));
    MainWindow w(o);
    // No document exists yet, so the title is the program's name alone.
    QCOMPARE(w.windowTitle(), QStringLiteral("Pelmora"));
    w.actions().action(Act::NewDocument)->trigger();
    QCOMPARE(w.windowTitle(), QStringLiteral("新規ｶﾚﾝﾀﾞｰ — Pelmora"));
    ui.colours.push_back(QColor(Qt::yellow));
    w.actions().button(Act::PageFill)->trigger();
    QCOMPARE(w.windowTitle(), QStringLiteral("新規ｶﾚﾝﾀﾞｰ* — Pelmora"));
    ui.files.push_back(dir.filePath(QStringLiteral("年賀.pmr")));
    w.actions().action(Act::Save)->trigger();
    QCOMPARE(w.windowTitle(), QStringLiteral("年賀.pmr — Pelmora"));
    // The save came after the colour change, so undoing that change departs from the file and the
    // star returns.
    w.actions().action(Act::Undo)->trigger();
    QCOMPARE(w.windowTitle(), QStringLiteral("年賀.pmr* — Pelmora"));
}

// Nine documents are saved under new names into a list that shows eight. The newest comes first,
// so entry k holds doc(9 - k) until one is opened from the list.
void TestHistory::recentDocuments()
{
    MainFixture f;
    QStringList paths;
    for (int i = 1; i <= 9; ++i) {
        paths << f.path(QStringLiteral("doc%1.pmr").arg(i));
        f.ui.files.push_back(paths.last());
        // Passing true asks for a file name every time, so each turn uses up the path queued just
        // before.
        f.main->documents().save(true);
    }
    QMenu* recent = f.main->actions().recentMenu();
    const QList<QAction*> items = recent->actions();
    QCOMPARE(visibleCount(recent), 8);
    QCOMPARE(items[0]->text(), QStringLiteral("1 doc9.pmr"));
    QCOMPARE(items[7]->text(), QStringLiteral("8 doc2.pmr"));
    {
        // QSettings objects on the same file within one process share their data, so this sees the
        // window's entries at once. The keys count from 1: File1 is doc9, which is paths[8].
        QSettings s(f.path(QStringLiteral("pelmora.ini")), QSettings::IniFormat);
        QCOMPARE(s.value(QStringLiteral("Recent/File1")).toString(), paths[8]);
        QVERIFY(!s.contains(QStringLiteral("Recent/File9")));
    }
    // The File menu lists them right after 開く.
    QMenu* file = f.main->actions().fileMenu();
    const auto fileItems = file->actions();
    QCOMPARE(fileItems.indexOf(recent->menuAction()),
             fileItems.indexOf(f.main->actions().action(Act::Open)) + 1);

    // Choosing one asks the save question as 開く does, then opens it.
    f.ui.colours.push_back(QColor(Qt::yellow));
    f.main->actions().button(Act::PageFill)->trigger();
    // No discards the yellow background and lets the opening go on.
    f.ui.yesNoCancel.push_back(Answer::No);
    // Entry 3 is doc(9 - 3) = doc6, held in paths[5]. Opening it moves it to the top.
    items[3]->trigger(); // doc6
    QCOMPARE(f.ui.count(Kind::Question), 1);
    QCOMPARE(f.main->controller().path(), paths[5]);
    QCOMPARE(recent->actions()[0]->text(), QStringLiteral("1 doc6.pmr"));

    // A file that has gone is said so and leaves the list.
    QFile::remove(paths[2]);
    // The order is now 6, 9, 8, 7, 5, 4, 3, 2, so index 6 is doc3, the file just removed. The
    // failed opening must leave doc6 as the current document.
    recent->actions()[6]->trigger(); // doc3, behind doc6 now at the top
    QCOMPARE(f.ui.last(Kind::Error)->text,
             QStringLiteral("ﾌｧｲﾙが見つかりません。\n%1").arg(paths[2]));
    QCOMPARE(visibleCount(recent), 7);
    QCOMPARE(f.main->controller().path(), paths[5]);
}

// Three windows in turn share one settings file and one recovery folder, as successive runs of the
// program would. The first leaves a copy behind, the second restores it, and the third declines
// one.
void TestHistory::recoveryCopy()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("pelmora.ini"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    ScriptedModalUi ui;
    MainWindow::Options o;
    o.ui = &ui;
    o.settingsPath = ini;
    o.recoveryFolder = cache;
    QByteArray unsaved;
    {
        MainWindow w(o);
        QVERIFY(!w.documents().offerRecovery()); // nothing to offer
        QCOMPARE(ui.count(Kind::Question), 0);
        w.actions().action(Act::NewDocument)->trigger();
        w.controller().writeRecoveryCopy(); // no unsaved changes: nothing written
        QVERIFY(!QFileInfo::exists(w.controller().recovery().path()));
        ui.colours.push_back(QColor(Qt::yellow));
        w.actions().button(Act::PageFill)->trigger();
        w.controller().writeRecoveryCopy();
        QVERIFY(QFileInfo::exists(w.controller().recovery().path()));
        QVERIFY(w.controller().recovery().path().startsWith(cache));
        // The yellow page, kept to recognise the restored document in the second window.
        unsaved = EncodeDocument(w.document());
        // A save removes the copy; a change after it writes one again.
        ui.files.push_back(dir.filePath(QStringLiteral("saved.pmr")));
        w.documents().save(false);
        QVERIFY(!QFileInfo::exists(w.controller().recovery().path()));
        // Stepping back behind the save makes the document modified, so a copy is written again,
        // now belonging to saved.pmr. Its content is then overwritten with the yellow page. Those
        // bytes were encoded before the save, so the name that comes back later cannot come from
        // them.
        w.actions().action(Act::Undo)->trigger();
        w.controller().writeRecoveryCopy();
        QVERIFY(QFileInfo::exists(w.controller().recovery().path()));
        // The window is destroyed without closing, as a crash would leave it.
        WriteDocumentFile(w.controller().recovery().path(), unsaved);
    }
    {
        MainWindow w(o);
        ui.yesNo.push_back(true);
        QVERIFY(w.documents().offerRecovery());
        QVERIFY(
            ui.last(Kind::Question)
                ->text.startsWith(QStringLiteral("前回の編集内容が残っています。復元しますか？")));
        QCOMPARE(EncodeDocument(w.document()), unsaved);
        QVERIFY(w.controller().isModified());
        // The copy was last written after the document had been saved: it comes back as that
        // document with unsaved changes.
        QCOMPARE(w.controller().path(), dir.filePath(QStringLiteral("saved.pmr")));
        QCOMPARE(w.windowTitle(), QStringLiteral("saved.pmr* — Pelmora"));
        // Restoring starts an empty history: the document counts as modified although there is no
        // step to undo.
        QVERIFY(!w.controller().history().canUndo());
        // A normal close removes it.
        ui.yesNoCancel.push_back(Answer::No);
        w.show();
        QVERIFY(w.close());
        QVERIFY(!QFileInfo::exists(w.controller().recovery().path()));
    }
    {
        MainWindow w(o);
        // The normal close above removed the copy, so one is put in place by hand for this window
        // to find.
        WriteDocumentFile(w.controller().recovery().path(), unsaved);
        ui.yesNo.push_back(false); // declined: removed
        // The result is false both when there is nothing to offer and when the user declines; it
        // is true once a copy has been restored.
        QVERIFY(!w.documents().offerRecovery());
        QVERIFY(!QFileInfo::exists(w.controller().recovery().path()));
        QVERIFY(!w.hasDocument());
    }
}

// Rows for KeepReachable: the zone being dragged, the rectangle now, the one the mouse asks for,
// and the one allowed.
void TestHistory::partsStayReachable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRect>("current");
    QTest::addColumn<QRect>("proposed");
    QTest::addColumn<QRect>("kept");
    const QRect r(10, 20, 100, 80);
    // 16 pixels must stay on the page in each direction, so Left stops at 16 - 100 = -84 and Top
    // at 16 - 80 = -64.
    QTest::newRow("move far up-left")
        << int(dzMove) << r << QRect(-1500, -1158, 100, 80) << QRect(-84, -64, 100, 80);
    QTest::newRow("move within reach")
        << int(dzMove) << r << QRect(-84, 500, 100, 80) << QRect(-84, 500, 100, 80);
    // A part of 10 x 8 is smaller than the 16 pixels, so all of it has to stay and the limit is 0
    // on both axes.
    QTest::newRow("small part keeps whole")
        << int(dzMove) << QRect(10, 20, 10, 8) << QRect(-50, -50, 10, 8) << QRect(0, 0, 10, 8);
    // The right edge stays at 10, so just 10 pixels could ever show. That is less than 16, and the
    // left edge may therefore not pass 0.
    QTest::newRow("left edge past 0 of a part near the edge")
        << int(dzLeft) << QRect(0, 20, 10, 80) << QRect(-40, 20, 50, 80) << QRect(0, 20, 10, 80);
    // Here the left edge is fixed at -50. The right edge has to stay at 16 or beyond, which gives
    // a width of 66 instead of 20.
    QTest::newRow("right edge pulled in beyond the left")
        << int(dzRight) << QRect(-50, 20, 100, 80) << QRect(-50, 20, 20, 80)
        << QRect(-50, 20, 66, 80);
    // Accepted as asked: the bottom edge stays at -900 + 1000 = 100, so far more than 16 pixels
    // remain on the page.
    QTest::newRow("top-left corner far up")
        << int(dzTopLeft) << r << QRect(10, -900, 100, 1000) << QRect(10, -900, 100, 1000);
    // Still out of reach, but nearer than before. Forcing it to the limit would make the part jump
    // during the drag.
    QTest::newRow("stored far away, moved closer")
        << int(dzMove) << QRect(-1500, -1158, 100, 80) << QRect(-1400, -1000, 100, 80)
        << QRect(-1400, -1000, 100, 80);
    // The axes are judged separately: Left may not go further out than its current -1500, while
    // Top comes closer and is accepted.
    QTest::newRow("stored far away, moved further")
        << int(dzMove) << QRect(-1500, -1158, 100, 80) << QRect(-1600, -1000, 100, 80)
        << QRect(-1500, -1000, 100, 80);
}

void TestHistory::partsStayReachable()
{
    QFETCH(int, mode);
    QFETCH(QRect, current);
    QFETCH(QRect, proposed);
    QFETCH(QRect, kept);
    QCOMPARE(KeepReachable(DragZone(mode), current, proposed), kept);
}

void TestHistory::storedFarAwayCanComeBack()
{
    MainFixture f;
    fillDocument(f);
    PartControl* part = f.main->control(0, 1);
    // Dragged far past the top-left corner, 16 pixels stay on the page.
    drag(part, QPoint(50, 40), {QPoint(-500, -400), QPoint(-1600, -1200)});
    // The mouse asks for a shift of (-1650, -1240) from (10, 20); the limits hold the part at
    // (-84, -64) instead.
    QCOMPARE(f.main->document().part(0, 1).Left, -84);
    QCOMPARE(f.main->document().part(0, 1).Top, -64);
    // QRect counts its last pixel as inside, so the corner is -84 + 100 - 1 = 15 and -64 + 80 - 1
    // = 15.
    QCOMPARE(part->geometry().bottomRight(), QPoint(15, 15));
    // A part a document holds beyond reach stays there until it is dragged.
    PartRecord far = f.main->document().part(0, 2);
    far.Left = -1500;
    far.Top = -1158;
    // Placing a record must not pull it into reach, or a document would change merely by being
    // loaded; the next check confirms that Left is kept.
    PartControl* lost = placeRecord(*f.main, 0, far);
    QCOMPARE(f.main->document().part(0, lost->slot()).Left, -1500);
    // ... and can be dragged back.
    drag(lost, QPoint(20, 20), {QPoint(120, 20), QPoint(1520, 1178)});
    // The first move shifts the part by 100 to Left -1400, still out of reach, and must be
    // accepted. The last point is (1500, 1158) from the press, which brings (-1500, -1158) exactly
    // to (0, 0).
    QCOMPARE(f.main->document().part(0, lost->slot()).Left, 0);
    QCOMPARE(f.main->document().part(0, lost->slot()).Top, 0);
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
