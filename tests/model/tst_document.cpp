/*
 * Drives the editing operations of Document and checks three things after each: the EditResult,
 * the slots of the page worked on and the data that had to stay as it was. Most cases build a
 * document with withParts, keep a copy as the state before, run one operation and compare. Pages
 * are indexed from 0, and slot 0 of each page holds its frame, so parts start at slot 1 and the
 * count includes the frame. The last case sends an edited document through EncodeDocument and
 * DecodeDocument to show that edits survive the file format.
 */
#include <QtTest>

#include "PartRecords.h"
#include "model/document/Document.h"
#include "model/document/DocumentFile.h"
#include "model/document/PartFields.h"

// The document's operations on their own, without a window: slot order after each
// reordering, the refusals that leave the document untouched, and which pages each
// operation reports as changed.

namespace
{

// The frame size in pixels that the tests expect on a blank document; clearPage has to leave a
// frame of this size too.
const QSize kA4(793, 1122);

// A text part whose Left records the slot it was first placed in, so the order of the
// slots can be read back after a reordering.
PartRecord marked(int mark)
{
    // For mark 3 the part gets left 3, top 30, width 30 and height 12. The caption also carries
    // the mark, so a record whose text and place were mixed up with another's would not compare
    // equal.
    return TextPartRecord(QStringLiteral("部品%1").arg(mark), {.place = {mark, 10 * mark, 30, 12}});
}

// A blank document whose `page` holds `parts` marked parts in slots 1..parts.
Document withParts(int page, int parts)
{
    // The frame already takes slot 0, so the part marked i lands in slot i. Callers rely on that
    // when they use a mark as the part's original slot.
    Document doc = BlankDocument();
    for (int i = 1; i <= parts; ++i)
        doc.add(page, marked(i));
    return doc;
}

// Lists the marks from slot 1 up to the last used slot, leaving out the frame. An untouched page
// of six parts gives 1, 2, 3, 4, 5, 6.
QList<int> marks(const Document& doc, int page)
{
    QList<int> out;
    for (int s = 1; s < doc.count(page); ++s)
        out.append(doc.part(page, s).Left);
    return out;
}

// The set with this one page in it, to compare with the changed pages of an EditResult; an
// operation that reports one page too many fails as surely as one that reports none.
PageSet only(int page)
{
    PageSet set;
    set.set(page);
    return set;
}

} // namespace

class TestDocument : public QObject
{
    Q_OBJECT
private slots:
    void blankDocumentHoldsWhiteFrames();
    void reorderingKeepsSlotsDense_data();
    void reorderingKeepsSlotsDense();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void fortyRecordsFillAPage();
    void clearPageLeavesAWhiteFrame();
    void copyPageCopiesFrameAndParts();
    void pageSetupResizesEveryFrame();
    void geometryAndColoursChangeOnePage();
    void encodeDecodeRoundTripIsByteIdentical();
};

void TestDocument::blankDocumentHoldsWhiteFrames()
{
    const Document doc = Document::Blank(PageSetup(), kA4);
    for (int p = 0; p < kPageCount; ++p) {
        QCOMPARE(doc.count(p), 1);
        QCOMPARE(doc.frame(p).Kind, int32_t(pkFrame));
        QCOMPARE(QSize(doc.frame(p).Width, doc.frame(p).Height), kA4);
        QCOMPARE(FrameFill(doc.frame(p)), kWhite);
        QCOMPARE(FrameOutline(doc.frame(p)), kWhite);
    }
}

void TestDocument::reorderingKeepsSlotsDense_data()
{
    // The order column lists marks by slot, starting at slot 1, and resultSlot is where the part
    // ends up, or -1 after a delete. Bringing slot 5 to the front moves the part of slot 6 down to
    // 5 and puts the part itself in 6, so the marks read 1, 2, 3, 4, 6, 5.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("resultSlot");
    // Seven records: the frame and six parts; the part in slot 5 is worked on.
    QTest::newRow("front 5 of 7") << "front" << 5 << QList<int>{1, 2, 3, 4, 6, 5} << 6;
    QTest::newRow("back 5 of 7") << "back" << 5 << QList<int>{5, 1, 2, 3, 4, 6} << 1;
    QTest::newRow("delete 5 of 7") << "delete" << 5 << QList<int>{1, 2, 3, 4, 6} << -1;
    // A part that is already at the end it is sent to still counts as a success and reports its
    // page as changed, as the checks shared by the rows demand.
    QTest::newRow("front of the top part") << "front" << 6 << QList<int>{1, 2, 3, 4, 5, 6} << 6;
    QTest::newRow("back of the bottom part") << "back" << 1 << QList<int>{1, 2, 3, 4, 5, 6} << 1;
    QTest::newRow("front of the bottom part") << "front" << 1 << QList<int>{2, 3, 4, 5, 6, 1} << 6;
    QTest::newRow("back of the top part") << "back" << 6 << QList<int>{6, 1, 2, 3, 4, 5} << 1;
    QTest::newRow("delete the top part") << "delete" << 6 << QList<int>{1, 2, 3, 4, 5} << -1;
    QTest::newRow("delete the bottom part") << "delete" << 1 << QList<int>{2, 3, 4, 5, 6} << -1;
}

void TestDocument::reorderingKeepsSlotsDense()
{
    QFETCH(QString, operation);
    QFETCH(int, slot);
    QFETCH(QList<int>, order);
    QFETCH(int, resultSlot);
    const int page = 3;
    Document doc = withParts(page, 6);
    // A full copy taken before the edit; the mark in each moved record later serves as the slot to
    // look it up by in this copy.
    const Document before = doc;
    const EditResult r = operation == "front"  ? doc.bringToFront(page, slot)
                         : operation == "back" ? doc.sendToBack(page, slot)
                                               : doc.remove(page, slot);
    QVERIFY(r.ok());
    QCOMPARE(r.changed, only(page));
    QCOMPARE(r.slot, resultSlot);
    QCOMPARE(marks(doc, page), order);
    QCOMPARE(doc.count(page), int(order.size()) + 1);
    // Records travel whole, and a freed slot is left empty.
    for (int s = 1; s < doc.count(page); ++s)
        QVERIFY(SameRecord(doc.part(page, s), before.part(page, doc.part(page, s).Left)));
    // A delete leaves six records in slots 0 to 5, so slot 6, the last one used before, has to be
    // empty in the array itself and not merely lie above the count.
    if (operation == "delete") QCOMPARE(doc.records[page][6].Kind, int32_t(pkNone));
    // Reordering works on the parts above slot 0; the frame has to stay at the bottom.
    QVERIFY(SameRecord(doc.frame(page), before.frame(page)));
}

void TestDocument::refusalsChangeNothing_data()
{
    // The slot column changes its meaning with the operation: for \"copy\" it is the target page,
    // and for the adds, \"colours\" and \"clear\" it is not read.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("error");
    const int badSlot = int(EditError::BadSlot);
    const int badPage = int(EditError::BadPage);
    for (const char* op : {"front", "back", "delete", "replace", "geometry"}) {
        const QByteArray name(op);
        QTest::newRow(name + " of the frame") << QString(op) << 2 << 0 << badSlot;
        // Page 2 holds the frame and six parts, so its count is 7 and the highest valid slot is 6;
        // slot 7 is the first one beyond it.
        QTest::newRow(name + " above the count") << QString(op) << 2 << 7 << badSlot;
        QTest::newRow(name + " of a negative slot") << QString(op) << 2 << -1 << badSlot;
        // Pages run from 0 to 11, so index 12 stands for the thirteenth page. Slot 1 would be
        // valid on a real page.
        QTest::newRow(name + " on page 13") << QString(op) << 12 << 1 << badPage;
        QTest::newRow(name + " on page 0") << QString(op) << -1 << 1 << badPage;
    }
    QTest::newRow("negative size") << "shrink" << 2 << 3 << int(EditError::BadSize);
    QTest::newRow("add a frame") << "add frame" << 2 << -1 << int(EditError::BadKind);
    QTest::newRow("replace by a frame") << "replace frame" << 2 << 3 << int(EditError::BadKind);
    QTest::newRow("add an empty record") << "add none" << 2 << -1 << int(EditError::BadKind);
    QTest::newRow("copy onto itself") << "copy" << 2 << 2 << int(EditError::SamePage);
    QTest::newRow("copy to page 13") << "copy" << 2 << 12 << badPage;
    QTest::newRow("colours of page 13") << "colours" << 12 << 0 << badPage;
    QTest::newRow("clear page 13") << "clear" << 12 << 0 << badPage;
}

void TestDocument::refusalsChangeNothing()
{
    QFETCH(QString, operation);
    QFETCH(int, page);
    QFETCH(int, slot);
    QFETCH(int, error);
    // Page 2 is the one the rows refer to, so the rows with a wrong slot, size or kind fail for
    // that reason and not for an empty page.
    Document doc = withParts(2, 6);
    const Document before = doc;
    const PartRecord frame = FramePartRecord(QSize(0, 0), 0, 0);
    EditResult r;
    if (operation == "front")
        r = doc.bringToFront(page, slot);
    else if (operation == "back")
        r = doc.sendToBack(page, slot);
    else if (operation == "delete")
        r = doc.remove(page, slot);
    else if (operation == "replace")
        r = doc.replace(page, slot, marked(9));
    else if (operation == "geometry")
        r = doc.setGeometry(page, slot, QRect(1, 2, 3, 4));
    else if (operation == "shrink")
        r = doc.setGeometry(page, slot, QRect(5, 5, -1, 4));
    else if (operation == "add frame")
        r = doc.add(page, frame);
    else if (operation == "add none")
        r = doc.add(page, PartRecord());
    else if (operation == "replace frame")
        r = doc.replace(page, slot, frame);
    else if (operation == "copy")
        r = doc.copyPage(page, slot);
    else if (operation == "colours")
        r = doc.setPageColours(page, 0, 0);
    else if (operation == "clear")
        r = doc.clearPage(page);
    // Compared as int because the data table stores the expected error in an int column.
    QCOMPARE(int(r.error), error);
    QVERIFY(r.changed.none());
    // Compares the whole document, so an operation that changes something first and refuses
    // afterwards is caught.
    QVERIFY(doc == before);
}

void TestDocument::fortyRecordsFillAPage()
{
    // The frame and 39 parts fill the forty slots; the 40th part is refused.
    Document doc = withParts(7, 39);
    QCOMPARE(doc.count(7), kSlotsPerPage);
    // The last part accepted sits in the last slot, index 39, since the frame occupies index 0.
    QCOMPARE(doc.part(7, 39).Left, 39);
    const Document full = doc;
    const EditResult r = doc.add(7, marked(40));
    QCOMPARE(r.error, EditError::PageFull);
    QVERIFY(r.changed.none());
    QVERIFY(doc == full);
    // Another page still takes parts, and a freed slot takes one again.
    QVERIFY(doc.add(8, marked(1)).ok());
    QVERIFY(doc.remove(7, 20).ok());
    const EditResult again = doc.add(7, marked(40));
    QVERIFY(again.ok());
    // Removing slot 20 closes the gap and leaves 39 records in slots 0 to 38. The new part
    // therefore goes on top, into 39, and not into the place that was freed.
    QCOMPARE(again.slot, 39);
}

void TestDocument::clearPageLeavesAWhiteFrame()
{
    Document doc = withParts(4, 5);
    // A part on the neighbouring page, to show at the end that clearing page 4 does not reach it.
    doc.add(5, marked(1));
    // Colours other than white are set first; otherwise the checks for white below would pass even
    // if clearPage left the frame alone.
    QVERIFY(doc.setPageColours(4, 0x123456, 0x654321).ok());
    const Document before = doc;
    const EditResult r = doc.clearPage(4);
    QVERIFY(r.ok());
    QCOMPARE(r.changed, only(4));
    QCOMPARE(doc.count(4), 1);
    QCOMPARE(FrameFill(doc.frame(4)), kWhite);
    QCOMPARE(FrameOutline(doc.frame(4)), kWhite);
    QCOMPARE(QSize(doc.frame(4).Width, doc.frame(4).Height), kA4);
    // Walks through all the slots and not just the used ones, so left-over records above the count
    // of 1 are found as well.
    for (int s = 1; s < kSlotsPerPage; ++s)
        QCOMPARE(doc.records[4][s].Kind, int32_t(pkNone));
    QCOMPARE(doc.count(5), 2);
    QVERIFY(SameRecord(doc.part(5, 1), before.part(5, 1)));
}

void TestDocument::copyPageCopiesFrameAndParts()
{
    Document doc = withParts(0, 4);
    doc.setPageColours(0, 0x00FF00, 0x0000FF);
    // Seven parts on the target against four on the source, so that a copy which overwrites only
    // the source's slots would leave slots 5 to 7 behind.
    for (int i = 1; i <= 7; ++i)
        doc.add(9, marked(100 + i)); // the target's own parts go
    const Document before = doc;
    const EditResult r = doc.copyPage(0, 9);
    QVERIFY(r.ok());
    QCOMPARE(r.changed, only(9));
    QCOMPARE(doc.count(9), 5);
    // The empty slots are compared too, which is what proves the target's surplus parts are gone.
    for (int s = 0; s < kSlotsPerPage; ++s)
        QVERIFY(SameRecord(doc.records[9][s], before.records[0][s]));
    // The source stays as it was, and the copy is independent of it.
    QVERIFY(SameRecord(doc.part(0, 2), before.part(0, 2)));
    // Editing the copy must not show on page 0, whose count stays at the frame and four parts.
    doc.remove(9, 1);
    QCOMPARE(doc.count(0), 5);
}

void TestDocument::pageSetupResizesEveryFrame()
{
    Document doc = withParts(1, 3);
    // Gives one frame its own colours, so the loop below can tell a resized frame from one that
    // was made anew in white.
    doc.setPageColours(6, 0x101010, 0x202020);
    const Document before = doc;
    PageSetup letter;
    letter.PaperIndex = 3;
    letter.Width = 215.9;
    letter.Height = 279.4;
    letter.LeftMargin = 10;
    // The pixel size is passed beside the setup and not derived from it by the call. It matches
    // the paper at 96 dots per inch: 215.9 / 25.4 * 96 = 816 and 279.4 / 25.4 * 96 = 1056.
    const EditResult r = doc.applyPageSetup(letter, QSize(816, 1056));
    QVERIFY(r.ok());
    QCOMPARE(r.changed, PageSet().set());
    QCOMPARE(doc.setup, letter);
    for (int p = 0; p < kPageCount; ++p) {
        QCOMPARE(QSize(doc.frame(p).Width, doc.frame(p).Height), QSize(816, 1056));
        QCOMPARE(FrameFill(doc.frame(p)), FrameFill(before.frame(p)));
        QCOMPARE(doc.count(p), before.count(p));
    }
    // New paper does not move or scale the parts; their records stay the same to the last field.
    for (int s = 1; s < doc.count(1); ++s)
        QVERIFY(SameRecord(doc.part(1, s), before.part(1, s)));
    QCOMPARE(doc.applyPageSetup(letter, QSize(-1, 5)).error, EditError::BadSize);
}

void TestDocument::geometryAndColoursChangeOnePage()
{
    Document doc = withParts(11, 2);
    // A negative position and a width of zero are both accepted. Only a negative width or height
    // is a bad size, as the \"negative size\" row above shows with -1.
    const EditResult moved = doc.setGeometry(11, 2, QRect(-40, 7, 0, 90));
    QVERIFY(moved.ok());
    QCOMPARE(moved.changed, only(11));
    const PartRecord& rec = doc.part(11, 2);
    QCOMPARE(QRect(rec.Left, rec.Top, rec.Width, rec.Height), QRect(-40, 7, 0, 90));
    // The outline has its top bit set and must come back unchanged, so colours have to be kept as
    // full 32-bit values.
    const EditResult coloured = doc.setPageColours(11, 0xABCDEF, 0x80000008u);
    QCOMPARE(coloured.changed, only(11));
    QCOMPARE(FrameFill(doc.frame(11)), 0xABCDEFu);
    QCOMPARE(FrameOutline(doc.frame(11)), 0x80000008u);
    // A text part gives way to a calendar in the same slot: replace may change the kind of a part
    // but not its place in the order.
    const EditResult replaced = doc.replace(11, 1, CalendarPartRecord(2031, 2));
    QCOMPARE(replaced.slot, 1);
    QCOMPARE(doc.part(11, 1).Kind, int32_t(pkCalendar));
    QCOMPARE(CalendarYear(doc.part(11, 1)), 2031);
}

void TestDocument::encodeDecodeRoundTripIsByteIdentical()
{
    Document doc = withParts(0, 39);
    doc.copyPage(0, 11);
    // Makes the order on page 11 differ from page 0, from which it was copied, so pages swapped or
    // repeated by the codec would be noticed.
    doc.sendToBack(11, 30);
    doc.setPageColours(5, 0x00336699, kWindowTextColor);
    // Each field of the setup has its own value, so two fields exchanged on the way would not
    // compare equal.
    doc.applyPageSetup(PageSetup{2, 182.0, 257.0, 1.5, 2.5, 3.5, 4.5}, QSize(688, 971));
    doc.add(5, ImagePartRecord(QStringLiteral("/tmp/写真.jpg")));
    const QByteArray bytes = EncodeDocument(doc);
    QCOMPARE(bytes.size(), kDocumentSize);
    const DecodedDocument decoded = DecodeDocument(bytes);
    QVERIFY2(decoded.doc, qPrintable(decoded.error));
    QVERIFY(*decoded.doc == doc);
    // Encoding the decoded document again must give the same bytes, so nothing the encoder writes
    // is lost by the decoder.
    QCOMPARE(EncodeDocument(*decoded.doc), bytes);
}

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
