/*
 * Drives a complete main window through opening, saving, copying, clearing and year-making, and
 * checks the outcome in the document, in the part controls and in the bytes on disk. Each test
 * builds its own MainFixture, which holds the window, a scripted user interface and a folder for
 * files. Answers to questions, file choosers and dialogs are queued in the script before the
 * action that asks for them, and the requests it recorded are examined afterwards. Page and slot
 * numbers count from 0, and slot 0 of a page is its frame, so a page with two placed parts has a
 * count of 3.
 */
#include <csignal>

#include <sys/resource.h>

#include <QtTest>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "PartRecords.h"
#include "model/files/Cp932.h"
#include "model/document/DocumentFile.h"
#include "model/document/LittleEndian.h"
#include "model/document/PartStrings.h"
#include "TestSupport.h"
#include "ui/CalendarDialog.h"
#include "ui/PageCopyDialog.h"
#include "ui/PartControl.h"
#include "ui/TextDialog.h"

using Kind = ScriptedModalUi::Kind;

namespace
{

// A file that cannot be opened gives the same empty array as an empty file, so callers check that
// the save succeeded before comparing contents.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

PartControl* addPart(MainWindow& w, int page, const PartRecord& rec)
{
    return placeRecord(w, page, rec);
}

// Colours keep red in the lowest byte, so the background 0x00FFFF is yellow.
PartRecord textRecord(const QString& text, int left, int top)
{
    return TextPartRecord(
        text, {.place = {left, top, 0, 0}, .font = DefaultFontAt(12), .background = 0x00FFFF});
}

// Always May 2027 at 300 x 200. The tests look for these values again after a save: the year is in
// Param6, the month in Param1.
PartRecord calendarRecord(int left, int top)
{
    return CalendarPartRecord(2027, 5,
                              {.place = {left, top, 300, 200},
                               .dayFont = DefaultPartFont(),
                               .weekdayFont = DefaultPartFont(),
                               .grid = true,
                               .red = true,
                               .blue = true});
}

} // namespace

class TestDocuments : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }
    void saveOpenSaveIsByteIdentical();
    void saveAsProposesBareName();
    void scrolledPageSavesPageCoordinates();
    void frameOnlyPageAndMissingImage();
    void photosArriveAfterOpening();
    void failedSaveKeepsOldFile();
    void refusedOpenChangesNothing();
    void damagedKindsAndFaultyTable();
    void clearPage();
    void copyDialogDefaults_data();
    void copyDialogDefaults();
    void copyPageOntoScrolledPage();
    void copyFullPage();
    void makeYear();
    void newKeepsPageSetup();
    void openFromCommandLine();
    void unicodeTextsAndPhotoPaths();
};

void TestDocuments::saveOpenSaveIsByteIdentical()
{
    MainFixture f;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QVERIFY(img.save(f.path("pic.bmp"), "BMP"));
    addPart(*f.main, 0, calendarRecord(20, 30));
    addPart(*f.main, 0, textRecord(QStringLiteral("令和九年"), 5, 6));
    addPart(*f.main, 3, ImagePartRecord(f.path("pic.bmp"), 7, 8, 120, 90));
    f.main->parts().setFrameColours(3, 0x00CCFF, 0x000000);
    changePageSetup(*f.main, [](PageSetup& s) { s.TopMargin = 12.5; });
    const QString first = f.path("2027.pmr");
    QVERIFY(f.main->documents().saveTo(first));
    QCOMPARE(f.main->statusText(0), QStringLiteral("2027"));
    const QByteArray bytes = readAll(first);
    QCOMPARE(bytes.size(), kDocumentSize);
    // Spot checks at absolute offsets: page 3's PartCount and the top margin.
    QCOMPARE(bytes.at(3 * 15532 + 15528), char(2));
    // The frame counts as a part: frame, calendar and text give 3. The count lies behind the
    // page's 40 records of 388 bytes, which take 15520 bytes.
    QCOMPARE(bytes.at(0 * 15532 + 15528), char(3));

    // Sets the modified flag first, so that finding it clear after openFile() shows that opening
    // resets it.
    f.main->controller().markUnsaved(f.main->controller().path());
    QVERIFY(f.main->documents().openFile(first));
    QVERIFY(!f.main->controller().isModified());
    QCOMPARE(f.main->document().count(0), 3);
    QCOMPARE(f.main->control(0, 1)->kind(), int32_t(pkCalendar));
    QCOMPARE(f.main->control(0, 1)->size(), QSize(300, 200));
    QCOMPARE(pagePosition(*f.main, f.main->control(0, 2)), QPoint(5, 6));
    QCOMPARE(f.main->control(3, 1)->size(), QSize(120, 90));
    QCOMPARE(uint32_t(f.main->control(3, 0)->record().Param1), 0x00CCFFu);
    QCOMPARE(f.main->document().setup.TopMargin, 12.5);
    const QString second = f.path("again.pmr");
    QVERIFY(f.main->documents().saveTo(second));
    // The two files have different names, so equal bytes also show that the file name is not
    // stored in the document.
    QCOMPARE(readAll(second), bytes);
}

void TestDocuments::saveAsProposesBareName()
{
    MainFixture f;
    const QString path = f.path("2002.pmr");
    QVERIFY(f.main->documents().saveTo(path));
    // The next file chooser takes its answer from this list, so it is filled before the action is
    // triggered; std::nullopt stands for Cancel.
    f.ui.files = {path};
    f.main->actions().action(Act::Open)->trigger(); // Open
    // Makes the document modified, so that the later check shows Save As clearing the flag.
    f.main->controller().markUnsaved(f.main->controller().path());
    f.ui.files = {f.path("saved.pmr")};
    f.main->actions().action(Act::SaveAs)->trigger(); // 名前を付けて保存 proposes the opened name
    const auto* request = f.ui.last(Kind::File);
    QCOMPARE(request->file.fileName, QStringLiteral("2002"));
    QCOMPARE(request->file.defaultSuffix, QStringLiteral("pmr"));
    QVERIFY(request->file.confirmOverwrite);
    QVERIFY(!f.main->controller().isModified());
    QVERIFY(QFile::exists(f.path("saved.pmr")));
    // Even a cancelled chooser is recorded, so the name it proposed can be read without writing
    // another file.
    f.ui.files = {std::nullopt};
    f.main->actions().action(Act::SaveAs)->trigger(); // later the last saved name
    QCOMPARE(f.ui.last(Kind::File)->file.fileName, QStringLiteral("saved"));
}

void TestDocuments::scrolledPageSavesPageCoordinates()
{
    MainFixture f;
    QScrollArea* area = f.main->pageView(0);
    // Scrolled before the part is placed: if the scroll offset were wrongly subtracted, the file
    // would hold (80, 220) instead of (200, 300).
    area->horizontalScrollBar()->setValue(120);
    area->verticalScrollBar()->setValue(80);
    addPart(*f.main, 0, textRecord(QStringLiteral("x"), 200, 300));
    QVERIFY(f.main->documents().saveTo(f.path("s.pmr")));
    const QByteArray bytes = readAll(f.path("s.pmr"));
    // The first page starts at offset 0 and its frame takes the first 388 bytes, so the text in
    // slot 1 begins at 388.
    const PartRecord rec = DecodeRecord(bytes.constData() + 388);
    QCOMPARE(QPoint(rec.Left, rec.Top), QPoint(200, 300));
    QVERIFY(f.main->documents().openFile(f.path("s.pmr")));
    // Opening returns the view to its origin, which is why the control's pos() can be compared
    // directly with page coordinates on the next line.
    QCOMPARE(f.main->pageView(0)->scrollOffset(), QPoint(0, 0));
    QCOMPARE(f.main->control(0, 1)->pos(), QPoint(200, 300));
}

void TestDocuments::frameOnlyPageAndMissingImage()
{
    MainFixture f;
    // Changes the frame without adding a part, so this page's count stays 1 after reopening.
    f.main->parts().setFrameColours(1, 0x0000FF, 0x00FF00);
    addPart(*f.main, 2, ImagePartRecord(f.path("gone.jpg"), 10, 10, 150, 60));
    QVERIFY(f.main->documents().saveTo(f.path("d.pmr")));
    QVERIFY(f.main->documents().openFile(f.path("d.pmr")));
    QCOMPARE(f.main->document().count(1), 1);
    // The fill 0x0000FF comes out as pure red because red is the low byte. The point is well
    // inside the page, clear of the outline.
    QCOMPARE(f.main->control(1, 0)->picture().image.pixel(50, 50), qRgb(255, 0, 0));
    PartControl* image = f.main->control(2, 1);
    QCOMPARE(image->size(), QSize(150, 60)); // the placeholder at the stored size
    // The attempt to load the photo ends after openFile() has returned. Without this wait the 32 x
    // 32 picture for a missing file might not be there yet.
    f.main->photos().waitForAll();
    QCOMPARE(image->picture().image.size(), QSize(32, 32));
    QCOMPARE(image->toolTip(), QStringLiteral("gone.jpg"));
    QVERIFY(f.main->documents().saveTo(f.path("e.pmr")));
    // The failed load must leave no trace in the record: the path and the 150 x 60 size are
    // written back unchanged.
    QCOMPARE(readAll(f.path("e.pmr")), readAll(f.path("d.pmr")));
}

void TestDocuments::failedSaveKeepsOldFile()
{
    MainFixture f;
    const QString path = f.path("doc.pmr");
    QVERIFY(f.main->documents().saveTo(path));
    const QByteArray before = readAll(path);
    addPart(*f.main, 0, textRecord(QStringLiteral("new"), 0, 0));
    // The failed save has to leave this flag set, or the user could close the window and lose the
    // new text without being asked.
    f.main->controller().markUnsaved(f.main->controller().path());
    // A file size limit below a document's size makes the write fail part-way, as a full
    // disk would, whatever the user's rights.
    struct rlimit old;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Twelve pages of 15532 bytes already need 186384 bytes, so the write stops about half-way.
    // Lowering just the soft limit lets the process raise it again without special rights.
    small.rlim_cur = 100000;
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write call returns an error that the program can handle.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    f.ui.files = {path};
    f.main->actions().action(Act::Save)->trigger();
    // The limit and the handler are restored before the results are checked, because a failing
    // QCOMPARE returns at once and would leave later tests running under the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    QCOMPARE(f.ui.count(Kind::Error), 1);
    QCOMPARE(f.ui.last(Kind::Error)->text,
             QStringLiteral("ﾌｧｲﾙに書込みが出来ません。\n書込み先ﾃﾞｨｽｸを確認して下さい。"));
    QVERIFY(f.main->controller().isModified());
    QCOMPARE(readAll(path), before);
    // Lists every file with "doc" in its name, so a temporary file left beside the document by the
    // failed save would show up.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files).filter(QStringLiteral("doc")),
             QStringList{QStringLiteral("doc.pmr")});
}

void TestDocuments::refusedOpenChangesNothing()
{
    MainFixture f;
    addPart(*f.main, 0, textRecord(QStringLiteral("keep"), 0, 0));
    f.main->controller().markUnsaved(f.main->controller().path());
    QFile shortFile(f.path("short.pmr"));
    QVERIFY(shortFile.open(QIODevice::WriteOnly));
    // One byte short of a document is enough to be refused, whatever the bytes contain.
    shortFile.write(QByteArray(kDocumentSize - 1, '\0'));
    shortFile.close();
    for (const QString& name : {QStringLiteral("short.pmr"), QStringLiteral("none.pmr")}) {
        QVERIFY(!f.main->documents().openFile(f.path(name)));
        QCOMPARE(f.ui.last(Kind::Error)->text,
                 QStringLiteral("ﾌｧｲﾙの読み込みが出来ません。\n"
                                "ﾌｨﾙが壊れているか、Pelmoraﾌｧｲﾙではありません。"));
    }
    // The frame and the "keep" text are still there, and the document still counts as modified: a
    // refused file is rejected before anything is replaced.
    QCOMPARE(f.main->document().count(0), 2);
    QVERIFY(f.main->controller().isModified());
    // A cancelled open dialog changes nothing either; one byte too many is fine.
    f.ui.yesNo = {false};
    f.ui.files = {std::nullopt};
    f.main->actions().action(Act::Open)->trigger();
    QCOMPARE(f.main->document().count(0), 2);
    QVERIFY(f.main->documents().saveTo(f.path("ok.pmr")));
    QFile longer(f.path("ok.pmr"));
    QVERIFY(longer.open(QIODevice::Append));
    longer.write("x");
    longer.close();
    QVERIFY(f.main->documents().openFile(f.path("ok.pmr")));
    QCOMPARE(f.main->document().count(0), 2);
}

void TestDocuments::damagedKindsAndFaultyTable()
{
    MainFixture f;
    auto doc = std::make_unique<Document>(
        BlankDocument({.frame = QSize(0, 0), .fill = 0x000000, .outline = 0x000000}));
    // A record of an unknown kind. It must get a control like the others and be written back with
    // kind 77, not dropped or changed.
    PutPart(*doc, 0, PlacedPartRecord(77, {0, 0, 10, 10}));
    PutPart(*doc, 0, calendarRecord(0, 0));
    PutPart(*doc, 0, textRecord(QStringLiteral("after"), 0, 0));
    QFile file(f.path("damaged.pmr"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Encoded and written directly rather than through a window, so the odd record reaches the
    // disk exactly as built.
    file.write(EncodeDocument(*doc));
    file.close();
    // The table goes into the fixture's folder before the document is opened, because the calendar
    // needs it as soon as it is drawn.
    QFile table(f.path(QStringLiteral("祭日設定.tbl")));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write("1\r\n"); // a row with one field
    table.close();

    QVERIFY(f.main->documents().openFile(f.path("damaged.pmr")));
    QCOMPARE(f.ui.count(Kind::Error), 1); // one message for the calendar that failed
    QCOMPARE(f.main->document().count(0), 4);
    for (int s = 0; s < 4; ++s)
        QVERIFY(f.main->control(0, s));
    QVERIFY(!f.main->controller().isModified());
    QVERIFY(f.main->documents().saveTo(f.path("resaved.pmr")));
    const QByteArray bytes = readAll(f.path("resaved.pmr"));
    QCOMPARE(DecodeRecord(bytes.constData() + 388).Kind, 77);
    // Slot 2 is the calendar that could not be drawn. Its year is still saved, so the drawing
    // error costs no data.
    QCOMPARE(DecodeRecord(bytes.constData() + 2 * 388).Param6, 2027);
}

void TestDocuments::clearPage()
{
    MainFixture f;
    f.main->setActivePage(2);
    // Two colours that differ from white and from each other, so the white values checked at the
    // end can come only from clearing.
    f.main->parts().setFrameColours(2, 0x112233, 0x445566);
    addPart(*f.main, 2, textRecord(QStringLiteral("a"), 0, 0));
    // Used up in order: the first click is answered No, the second Yes.
    f.ui.yesNo = {false, true};
    f.main->actions().button(Act::ClearPage)->trigger();
    QCOMPARE(f.ui.last(Kind::Question)->text, QStringLiteral("3ﾍﾟｰｼﾞをｸﾘｱします、宜しいですか？"));
    // After No the frame and the text remain, and the flag is still clear because nothing was
    // changed.
    QCOMPARE(f.main->document().count(2), 2);
    QVERIFY(!f.main->controller().isModified());
    f.main->actions().button(Act::ClearPage)->trigger();
    QCOMPARE(f.main->document().count(2), 1);
    QVERIFY(!f.main->control(2, 1));
    // Clearing keeps slot 0 but resets its fill and its outline to white, along with removing the
    // parts.
    QCOMPARE(uint32_t(f.main->control(2, 0)->record().Param1), kWhite);
    QCOMPARE(uint32_t(f.main->control(2, 0)->record().Param2), kWhite);
    QVERIFY(f.main->controller().isModified());
}

void TestDocuments::copyDialogDefaults_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    // The target defaults to the page after the source and wraps round: index 4 shows "05" and
    // "06", index 11 shows "12" and "01".
    QTest::newRow("page 5") << 4 << "05"
                            << "06";
    QTest::newRow("page 12") << 11 << "12"
                             << "01";
}

void TestDocuments::copyDialogDefaults()
{
    QFETCH(int, page);
    QFETCH(QString, source);
    QFETCH(QString, target);
    MainFixture f;
    f.main->setActivePage(page);
    QString shownSource, shownTarget;
    // The script runs while the modal dialog is open, inside trigger() below, so it may capture
    // locals by reference. A QVERIFY failing in the lambda leaves just the lambda, yet still marks
    // the test as failed.
    f.ui.dialogs.push_back(dialogScript<PageCopyDialog>(
        [&](PageCopyDialog& d) {
            shownSource = d.sourceList()->currentText();
            shownTarget = d.targetList()->currentText();
            d.targetList()->setCurrentIndex(d.sourceList()->currentIndex());
            d.confirm(); // equal pages: the dialog stays open
            QVERIFY(d.isVisible());
        },
        QDialog::Rejected));
    f.main->actions().button(Act::CopyPage)->trigger();
    QCOMPARE(shownSource, source);
    QCOMPARE(shownTarget, target);
}

void TestDocuments::copyPageOntoScrolledPage()
{
    MainFixture f;
    f.main->parts().setFrameColours(0, 0x0000FF, 0x000000);
    addPart(*f.main, 0, textRecord(QStringLiteral("one"), 50, 60));
    addPart(*f.main, 0, calendarRecord(300, 400));
    addPart(*f.main, 1, textRecord(QStringLiteral("old"), 0, 0));
    QScrollArea* target = f.main->pageView(1);
    target->horizontalScrollBar()->setValue(100);
    target->verticalScrollBar()->setValue(200);
    // Clears the flag after the set-up, so that the two checks below show No leaving it clear and
    // Yes setting it.
    f.main->controller().markSaved(f.main->controller().path());
    // The target holds parts: No keeps both pages, Yes copies.
    f.ui.dialogs.push_back(dialogScript<PageCopyDialog>([](PageCopyDialog&) {}));
    // The empty script accepts the dialog's defaults, page 1 to page 2, so the question about the
    // existing parts follows.
    f.ui.yesNo = {false};
    f.main->actions().action(Act::CopyPage)->trigger();
    QCOMPARE(f.ui.last(Kind::Question)->text,
             QStringLiteral("2ﾍﾟｰｼﾞには既に部品が存在します。\n"
                            "ﾍﾟｰｼﾞｺﾋﾟｰを行うと現在の部品は消えてしまいます。\n"
                            "ﾍﾟｰｼﾞｺﾋﾟｰを実行してもいいですか？"));
    QCOMPARE(f.main->document().count(1), 2);
    QVERIFY(!f.main->controller().isModified());
    f.ui.dialogs.push_back(dialogScript<PageCopyDialog>([](PageCopyDialog&) {}));
    f.ui.yesNo = {true};
    f.main->actions().action(Act::CopyPage)->trigger();
    // The frame, the text and the calendar: "old" was replaced, not added to.
    QCOMPARE(f.main->document().count(1), 3);
    // The target is still scrolled by (100, 200), so positions are compared in page coordinates. A
    // copy that ignored the offset would be out by that amount.
    QCOMPARE(pagePosition(*f.main, f.main->control(1, 1)), QPoint(50, 60));
    QCOMPARE(pagePosition(*f.main, f.main->control(1, 2)), QPoint(300, 400));
    QCOMPARE(f.main->control(1, 2)->kind(), int32_t(pkCalendar));
    QCOMPARE(uint32_t(f.main->control(1, 0)->record().Param1), 0x0000FFu);
    QVERIFY(f.main->controller().isModified());
    QImage a, b;
    // Rendering both pages compares everything visible at once, including frame colours and any
    // remains of the old part.
    QVERIFY(f.main->output().renderPage(0, a));
    QVERIFY(f.main->output().renderPage(1, b));
    QCOMPARE(a, b);
}

void TestDocuments::copyFullPage()
{
    MainFixture f;
    // 39 texts and the frame fill all 40 slots of the page.
    for (int i = 1; i < 40; ++i)
        addPart(*f.main, 0, textRecord(QString::number(i), i * 3, i * 5));
    f.ui.dialogs.push_back(dialogScript<PageCopyDialog>(
        [](PageCopyDialog& d) { d.targetList()->setCurrentIndex(6); }));
    f.main->parts().copyPage();
    QCOMPARE(f.main->document().count(6), 40);
    // Every copied control must know its own slot, including the last one, 39.
    for (int s = 0; s < 40; ++s)
        QCOMPARE(f.main->control(6, s)->slot(), s);
    // Adding a text acts on the active page, so the full copy is activated first; the warning then
    // shows that a 41st part is refused.
    f.main->setActivePage(6);
    f.main->actions().action(Act::AddText)->trigger();
    QCOMPARE(f.ui.count(Kind::Warning), 1);
}

// 12か月作成 from page 11: it asks before replacing the pages that hold parts, and the
// pages it makes show their months in their controls.
void TestDocuments::makeYear()
{
    MainFixture f;
    PartRecord november = calendarRecord(10, 200);
    SetCalendarMonth(november, 11);
    addPart(*f.main, 10, november);
    addPart(*f.main, 10, textRecord(QStringLiteral("2027年11月"), 10, 10));
    // Parts on indexes 2 and 4 make the question name pages "3, 5". The source page is not listed
    // although it holds parts.
    addPart(*f.main, 2, textRecord(QStringLiteral("a"), 0, 0));
    addPart(*f.main, 4, textRecord(QStringLiteral("b"), 0, 0));
    f.main->setActivePage(10);
    f.ui.yesNo = {false, true};
    f.main->actions().action(Act::MakeYear)->trigger();
    QCOMPARE(f.ui.last(Kind::Question)->text, QStringLiteral("3, 5ﾍﾟｰｼﾞの部品を置き換えますか？"));
    QCOMPARE(f.main->document().count(11), 1);
    QVERIFY(!f.main->controller().isModified());

    // Taken after the refused run and before the accepted one, as the reference for undo.
    const QByteArray before = EncodeDocument(f.main->document());
    f.main->actions().action(Act::MakeYear)->trigger();
    QVERIFY(f.main->controller().isModified());
    QCOMPARE(f.main->activePage(), 10);
    QCOMPARE(f.main->actions().action(Act::Undo)->text(), QStringLiteral("元に戻す: 12か月作成"));
    // Month follows page: index 11 is December and index 0 is January. All stay in 2027, so pages
    // before the source do not move to the next year. Index 4 held a part, so a count of 3 there
    // proves replacement.
    const struct {
        int page;
        int year, month;
        const char* title;
    } expected[] = {
        {11, 2027, 12, "2027年12月"}, {0, 2027, 1, "2027年1月"}, {4, 2027, 5, "2027年5月"}};
    for (const auto& e : expected) {
        QCOMPARE(f.main->document().count(e.page), 3);
        QCOMPARE(f.main->control(e.page, 1)->record().Param6, e.year);
        QCOMPARE(f.main->control(e.page, 1)->record().Param1, e.month);
        // The title part is rewritten as well: "2027年11月" on the source becomes the month of the
        // page it lands on, without a leading zero.
        QCOMPARE(ReadCp932Field(f.main->control(e.page, 2)->record().Text, kTextSize),
                 QString::fromUtf8(e.title));
    }
    // One undo takes back all eleven pages, byte for byte.
    f.main->actions().action(Act::Undo)->trigger();
    QCOMPARE(EncodeDocument(f.main->document()), before);
    QCOMPARE(f.main->document().count(11), 1);
}

void TestDocuments::newKeepsPageSetup()
{
    MainFixture f;
    changePageSetup(*f.main, [](PageSetup& s) {
        s.Width = 148.5;
        s.Height = 210.0;
    });
    // Makes the New action ask about the changes; No goes on without saving them.
    f.main->controller().markUnsaved(f.main->controller().path());
    f.ui.yesNo = {false};
    f.main->actions().action(Act::NewDocument)->trigger();
    QCOMPARE(f.ui.count(Kind::Question), 1);
    // At 96 pixels per inch, 148.5 mm is 561.26 pixels and 210 mm is 793.70, so fractions are cut
    // off rather than rounded. The new document has kept the changed page size.
    QCOMPARE(f.main->control(5, 0)->size(), QSize(561, 793));
    QVERIFY(!f.main->controller().isModified());
}

void TestDocuments::openFromCommandLine()
{
    MainFixture f;
    addPart(*f.main, 0, textRecord(QStringLiteral("x"), 1, 2));
    QVERIFY(f.main->documents().saveTo(f.path("start.pmr")));
    // A second window that starts blank, so the two parts found in it must come from the file.
    MainFixture g;
    QDir::setCurrent(f.dir.path());
    g.main->documents().openAtStart(QStringLiteral("start.pmr")); // relative to the working folder
    QCOMPARE(g.main->document().count(0), 2);
    QCOMPARE(g.main->statusText(0), QStringLiteral("start"));
    // The relative name is stored as a full path, so later saves do not depend on the working
    // folder.
    QCOMPARE(g.main->documents().openFileName(), f.path("start.pmr"));
    // A missing file reports one error and leaves the document opened before in place.
    g.main->documents().openAtStart(f.path("missing.pmr"));
    QCOMPARE(g.ui.count(Kind::Error), 1);
    QCOMPARE(g.main->document().count(0), 2);
}

void TestDocuments::photosArriveAfterOpening()
{
    // A 1600 x 1200 photo on pages 1 and 4; page 1 also holds a text.
    MainFixture f;
    const QString photo = f.path("photo.jpg");
    QImage img(1600, 1200, QImage::Format_RGB32);
    img.fill(qRgb(200, 40, 40));
    QVERIFY(img.save(photo, "JPEG"));
    addPart(*f.main, 0, textRecord(QStringLiteral("令和九年"), 5, 6));
    addPart(*f.main, 0, ImagePartRecord(photo, 10, 50, 200, 150));
    addPart(*f.main, 3, ImagePartRecord(photo, 10, 50, 400, 300));
    QVERIFY(f.main->documents().saveTo(f.path("p.pmr")));
    QVERIFY(f.main->documents().openFile(f.path("p.pmr")));

    // The page shows at once: the text drawn, the photos as light placeholders.
    QVERIFY(!f.main->control(0, 1)->picture().image.isNull());
    PartControl* part = f.main->control(0, 2);
    QVERIFY(f.main->photos().loading());
    QVERIFY(part->photoPending());
    // The middle of the 200 x 150 part shows the grey placeholder, since the photo has not been
    // delivered yet.
    QCOMPARE(part->grab().toImage().pixel(100, 75), qRgb(236, 236, 236));

    // Then the photos, each decoded at the size it is shown: 1/8 and 1/4.
    QTRY_VERIFY(!f.main->photos().loading());
    QCOMPARE(part->picture().image.size(), QSize(200, 150));
    // JPEG is lossy, so the red of 200 is checked against a lower bound instead of an exact value.
    QVERIFY(qRed(part->grab().toImage().pixel(100, 75)) > 180);
    QCOMPARE(f.main->control(3, 1)->picture().image.size(), QSize(400, 300));

    // Widened by a drag, the part shows the small picture stretched until the drag ends,
    // then gets one decoded for its new size.
    QTest::mouseMove(part, QPoint(198, 75));
    // x = 198 is two pixels from the right edge of the 200 wide part. The move must come before
    // the press, because hovering picks the edge that the drag will pull.
    QCOMPARE(f.main->tool().hoverZone(), dzRight);
    QTest::mousePress(part, Qt::LeftButton, {}, QPoint(198, 75));
    QTest::mouseMove(part, QPoint(398, 75));
    // The pointer moved 200 pixels to the right, so the width grows from 200 to 400 and the height
    // stays 150.
    QCOMPARE(part->size(), QSize(400, 150));
    QCOMPARE(part->picture().image.size(), QSize(200, 150));
    QTest::mouseRelease(part, Qt::LeftButton, {}, QPoint(398, 75));
    // The new picture keeps the photo's 4:3 shape, 400 x 300, although the part is 400 x 150; it
    // is chosen to cover the new width. Loading takes time, hence the retry.
    QTRY_COMPARE(part->picture().image.size(), QSize(400, 300));
    QVERIFY(!part->photoPending());
}

// Texts and photo paths outside cp932 are taken, kept exactly and survive a save; a damaged
// extension block costs only them, said once, and the next save is clean.
void TestDocuments::unicodeTextsAndPhotoPaths()
{
    MainFixture f;
    const QString folder = f.path(QStringLiteral("Café 写真 ☕"));
    QVERIFY(QDir().mkpath(folder));
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QString chosen = folder + QStringLiteral("/김 ♥.bmp");
    // Longer than the fixed record's 252 bytes: a folder name of 240 bytes alone.
    const QString deep = folder + QStringLiteral("/") + QString(80, u'写');
    QVERIFY(QDir().mkpath(deep));
    const QString dropped = deep + QStringLiteral("/a.bmp");
    QVERIFY(img.save(chosen, "BMP"));
    QVERIFY(img.save(dropped, "BMP"));

    // Three ways in are covered: a chosen photo, a dropped photo and a text. Slot -1 adds a new
    // part, so with the frame the page ends up with four.
    f.ui.files.push_back(chosen);
    f.main->parts().editImage(0, -1);
    f.main->parts().dropPhotos(0, QPoint(50, 60), {dropped});
    PartRecord text = textRecord(QString(), 5, 6);
    SetPartText(text, QStringLiteral("café 𠮷田 ☕"));
    placeRecord(*f.main, 0, text);
    QCOMPARE(f.ui.count(Kind::Warning), 0);
    QCOMPARE(f.main->document().count(0), 4);
    QCOMPARE(ImagePath(f.main->document().part(0, 1)), chosen);
    QCOMPARE(ImagePath(f.main->document().part(0, 2)), dropped);
    QCOMPARE(f.main->control(0, 1)->toolTip(), QStringLiteral("김 ♥.bmp"));
    QCOMPARE(f.main->control(0, 3)->toolTip(), QStringLiteral("café 𠮷田 ☕"));

    const QString first = f.path(QStringLiteral("2027.pmr"));
    QVERIFY(f.main->documents().saveTo(first));
    const QByteArray bytes = readAll(first);
    // What cp932 or the fixed fields cannot hold is stored behind the fixed part, so this file is
    // longer than kDocumentSize.
    QVERIFY(bytes.size() > kDocumentSize);
    QVERIFY(f.main->documents().openFile(first));
    QCOMPARE(f.ui.count(Kind::Warning), 0);
    f.main->photos().waitForAll();
    for (int s : {1, 2})
        QCOMPARE(f.main->control(0, s)->picture().image.size(), QSize(40, 30));
    QCOMPARE(PartText(f.main->document().part(0, 3)), QStringLiteral("café 𠮷田 ☕"));
    QVERIFY(f.main->documents().saveTo(f.path(QStringLiteral("again.pmr"))));
    QCOMPARE(readAll(f.path(QStringLiteral("again.pmr"))), bytes);

    // A wrong checksum: the fixed part opens, the loss is said once.
    QByteArray damaged = bytes;
    // Flips one bit of the checksum in the extension block and leaves all the other bytes as they
    // were.
    PutU32(damaged.data() + kDocumentSize + 16,
           GetU32(damaged.constData() + kDocumentSize + 16) ^ 1);
    const QString broken = f.path(QStringLiteral("broken.pmr"));
    QVERIFY(WriteDocumentFile(broken, damaged));
    QVERIFY(f.main->documents().openFile(broken));
    QCOMPARE(f.ui.count(Kind::Warning), 1);
    QVERIFY(f.ui.last(Kind::Warning)->text.contains(QStringLiteral("ﾁｪｯｸｻﾑ")));
    QCOMPARE(f.main->document().count(0), 4);
    // Without the extension, the fixed record's cp932 text is used. Each character it could not
    // hold became one "?", including 𠮷, which takes two UTF-16 units.
    QCOMPARE(PartText(f.main->document().part(0, 3)), QStringLiteral("caf? ?田 ?"));
    QVERIFY(f.main->documents().saveTo(broken));
    // The texts and paths that remain fit the fixed part, so no extension is written and the file
    // is back to its plain size. Opening it again therefore adds no second warning.
    QCOMPARE(readAll(broken).size(), kDocumentSize);
    QVERIFY(f.main->documents().openFile(broken));
    QCOMPARE(f.ui.count(Kind::Warning), 1);
}

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
