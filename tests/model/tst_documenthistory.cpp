#include <QtTest>

#include "PartRecords.h"
#include "model/document/Document.h"
#include "model/document/DocumentFile.h"
#include "model/document/DocumentHistory.h"

// The undo history on its own: how steps join, what a step costs, and where the saved
// state goes when steps are dropped.

namespace
{

PartRecord part(int left)
{
    return PlacedPartRecord(pkCalendar, {left, 0, 136, 120});
}

// Applies `edit` to `doc`, recording it in `history`.
template <typename Edit>
void step(DocumentHistory& history, Document& doc, const QString& name, int mergeId, Edit edit)
{
    const Document before = doc;
    const EditResult r = edit(doc);
    history.record(before, doc, r.changed, name, mergeId);
}

} // namespace

class TestDocumentHistory : public QObject
{
    Q_OBJECT
private slots:
    void joinedStepsAndCancellingOut();
    void boundedAndSavedStateDropped();
    void pageSetupAndCounts();
};

void TestDocumentHistory::joinedStepsAndCancellingOut()
{
    Document doc = BlankDocument();
    doc.add(0, part(5));
    DocumentHistory h;
    const QByteArray start = EncodeDocument(doc);
    for (int x = 6; x <= 20; ++x)
        step(h, doc, "移動", 7, [&](Document& d) { return d.setGeometry(0, 1, {x, 0, 136, 120}); });
    QCOMPARE(h.stepCount(), 1);
    QCOMPARE(h.undoName(), QStringLiteral("移動"));
    // A different merge id, or none, starts a step of its own.
    step(h, doc, "移動", 8, [&](Document& d) { return d.setGeometry(0, 1, {30, 0, 136, 120}); });
    step(h, doc, "最前面", 0, [&](Document& d) { return d.bringToFront(0, 1); });
    QCOMPARE(h.stepCount(), 2); // a part already on top: nothing changed, no step
    // A joined step that comes back to where it began is no step.
    step(h, doc, "移動", 9, [&](Document& d) { return d.setGeometry(0, 1, {99, 0, 136, 120}); });
    step(h, doc, "移動", 9, [&](Document& d) { return d.setGeometry(0, 1, {30, 0, 136, 120}); });
    QCOMPARE(h.stepCount(), 2);
    QCOMPARE(h.undo(doc), PageSet().set(0));
    QCOMPARE(h.undo(doc), PageSet().set(0));
    QCOMPARE(EncodeDocument(doc), start);
    QVERIFY(h.atSavedState());
    QCOMPARE(h.undo(doc), PageSet()); // nothing left
    // A step after an undo drops the steps that could have been redone.
    h.redo(doc);
    step(h, doc, "削除", 0, [&](Document& d) { return d.remove(0, 1); });
    QVERIFY(!h.canRedo());
    QCOMPARE(h.stepCount(), 2);
}

void TestDocumentHistory::boundedAndSavedStateDropped()
{
    Document doc = BlankDocument();
    for (int i = 0; i < 39; ++i)
        doc.add(0, part(i));
    DocumentHistory h;
    // Far more steps than the history keeps: the oldest go.
    for (int i = 0; i < 250; ++i) {
        const int target = 1 + i % 2;
        step(h, doc, "ﾍﾟｰｼﾞｺﾋﾟｰ", 0, [&](Document& d) {
            d.setGeometry(0, 1, {i, 0, 136, 120});
            return d.copyPage(0, target);
        });
        if (i == 100) h.markSaved();
    }
    QCOMPARE(h.stepCount(), DocumentHistory::kDefaultLimit);
    QVERIFY(h.bytes() < 100 * 40 * 2 * sizeof(PartRecord) + 100 * 1024);
    // The saved state went out with the oldest steps: no undo reaches it.
    while (h.canUndo()) {
        h.undo(doc);
        QVERIFY(!h.atSavedState());
    }
}

void TestDocumentHistory::pageSetupAndCounts()
{
    Document doc = BlankDocument();
    doc.add(4, part(1));
    const Document start = doc;
    DocumentHistory h;
    PageSetup a5;
    a5.PaperIndex = 2;
    a5.Width = 148.5;
    a5.Height = 210;
    step(h, doc, "ﾍﾟｰｼﾞ設定", 0, [&](Document& d) { return d.applyPageSetup(a5, {561, 793}); });
    step(h, doc, "ﾍﾟｰｼﾞｸﾘｱ", 0, [&](Document& d) { return d.clearPage(4); });
    QCOMPARE(h.undo(doc), PageSet().set(4));
    QCOMPARE(doc.count(4), 2);
    QCOMPARE(h.undo(doc), PageSet().set());
    QVERIFY(doc == start);
    QCOMPARE(doc.frame(9).Width, 793);
    QCOMPARE(h.redo(doc), PageSet().set());
    QVERIFY(doc.setup == a5);
    QCOMPARE(doc.frame(9).Height, 793);
}

QTEST_MAIN(TestDocumentHistory)
#include "tst_documenthistory.moc"
