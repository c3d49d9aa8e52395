#include <QtTest>

#include <QTemporaryDir>

#include "PartRecords.h"
#include "ScriptedModalUi.h"
#include "ui/CommandContext.h"
#include "ui/DocumentController.h"
#include "ui/PartCommands.h"
#include "ui/PartSelection.h"
#include "ui/PartTool.h"
#include "ui/PhotoLoader.h"

// The part commands and the part tool on their own pieces, with no window: a document
// controller, a selection, the modal seam and pages that have no views.

using Kind = ScriptedModalUi::Kind;

namespace
{

// Pages without views: an edit goes straight to the controller.
class PlainPageViews final : public PageViews
{
public:
    explicit PlainPageViews(DocumentController& controller) : Controller(controller) {}

    int active = 0;

    int activePage() const override { return active; }
    void setActivePage(int page) override { active = page; }
    PageView* pageView(int) const override { return nullptr; }
    int zoom() const override { return 100; }
    EditOutcome edit(const std::function<EditResult(Document&)>& operation,
                     const DocumentController::Step& step) override
    {
        return {Controller.apply(operation, step), QString()};
    }
    void setPhotosInBackground(bool) override {}
    void dropControls() override {}

private:
    DocumentController& Controller;
};

// A new document with its pieces and the commands made from them.
struct Pieces {
    QTemporaryDir recovery;
    ScriptedModalUi ui;
    DocumentController controller{recovery.path()};
    PartSelection selection;
    PlainPageViews pages{controller};
    PhotoLoader photos;
    PartCommands parts{CommandContext{controller, selection, pages, ui}, photos};
    PartTool tool{controller, selection, pages, parts};

    Pieces() { controller.newDocument(QSize(600, 800)); }

    // Adds a text part at (left, top) on `page`, as a loaded document holds it.
    int place(int page, int left, int top, const QString& text = QStringLiteral("予定"))
    {
        const PartRecord rec = TextPartRecord(
            text, {.place = {left, top, 0, 0},
                   .font = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 12, 0x000000)});
        return controller.apply([&](Document& doc) { return doc.add(page, rec); }, {}).slot;
    }
    QPoint placeOf(int page, int slot) const
    {
        const PartRecord& rec = controller.document().part(page, slot);
        return QPoint(rec.Left, rec.Top);
    }
};

} // namespace

class TestPartCommands : public QObject
{
    Q_OBJECT

private slots:
    // A copied part pastes onto the active page at its own place, or 10 pixels further
    // right and down for each copy of it already there; the pasted part is selected and
    // the paste is one step.
    void pasteWithoutWindow_data()
    {
        QTest::addColumn<int>("pastedOn");
        QTest::addColumn<int>("times");
        QTest::addColumn<QPoint>("lastAt");
        QTest::newRow("another page") << 3 << 1 << QPoint(40, 50);
        QTest::newRow("the same page") << 0 << 1 << QPoint(50, 60);
        QTest::newRow("the same page twice") << 0 << 2 << QPoint(60, 70);
    }

    void pasteWithoutWindow()
    {
        QFETCH(int, pastedOn);
        QFETCH(int, times);
        QFETCH(QPoint, lastAt);
        Pieces p;
        const int source = p.place(0, 40, 50, QStringLiteral("写す部品"));
        p.parts.copy(source);
        QVERIFY(p.parts.clipboardPart().has_value());
        p.pages.active = pastedOn;
        int slot = -1;
        for (int i = 0; i < times; ++i)
            slot = p.parts.paste();
        QCOMPARE(slot, p.controller.document().count(pastedOn) - 1);
        QCOMPARE(p.placeOf(pastedOn, slot), lastAt);
        QCOMPARE(PartText(p.controller.document().part(pastedOn, slot)),
                 QStringLiteral("写す部品"));
        QCOMPARE(p.selection.page(), pastedOn);
        QCOMPARE(p.selection.slot(), slot);
        QCOMPARE(p.controller.history().undoName(), QStringLiteral("貼り付け"));
        p.controller.undo();
        QCOMPARE(p.controller.document().count(pastedOn), slot);
    }

    // A duplicate stands 10 pixels further right and down and is selected; a full page
    // takes no copy and says why, and the clipboard's part goes nowhere either.
    void copiesOnAFullPage_data()
    {
        QTest::addColumn<int>("partsBefore"); // besides the one copied
        QTest::addColumn<bool>("added");
        QTest::newRow("room") << 0 << true;
        QTest::newRow("one slot left") << kSlotsPerPage - 3 << true;
        QTest::newRow("full") << kSlotsPerPage - 2 << false;
    }

    void copiesOnAFullPage()
    {
        QFETCH(int, partsBefore);
        QFETCH(bool, added);
        Pieces p;
        const int source = p.place(0, 100, 100);
        for (int i = 0; i < partsBefore; ++i)
            p.place(0, 200 + i, 300);
        const int count = p.controller.document().count(0);
        const int copy = p.parts.duplicate(source);
        QCOMPARE(copy >= 0, added);
        QCOMPARE(p.ui.count(Kind::Warning), added ? 0 : 1);
        if (added) {
            QCOMPARE(p.placeOf(0, copy), QPoint(110, 110));
            QCOMPARE(p.selection.slot(), copy);
            QCOMPARE(p.controller.history().undoName(), QStringLiteral("複製"));
            return;
        }
        QCOMPARE(p.controller.document().count(0), count);
        p.parts.copy(source);
        QCOMPARE(p.parts.paste(), -1);
        QCOMPARE(p.ui.count(Kind::Warning), 2);
        QCOMPARE(p.controller.document().count(0), count);
    }

    // Delete asks first; only はい takes the selected part away.
    void deleteAsks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("はい") << true;
        QTest::newRow("いいえ") << false;
    }

    void deleteAsks()
    {
        QFETCH(bool, answer);
        Pieces p;
        const int slot = p.place(0, 10, 10);
        p.selection.select(0, slot);
        p.ui.yesNo.push_back(answer);
        p.parts.deleteSelected();
        QCOMPARE(p.ui.count(Kind::Question), 1);
        QCOMPARE(p.controller.document().count(0), answer ? 1 : 2);
    }

    // A row of arrow presses moves the selected part and is one step, taken back at once;
    // Esc lets the part go and the arrows then move nothing.
    void arrowKeysWithoutWindow_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QPoint>("movedBy");
        QTest::newRow("right twice")
            << QList<int>{Qt::Key_Right, Qt::Key_Right} << false << QPoint(2, 0);
        QTest::newRow("up and left, shifted")
            << QList<int>{Qt::Key_Up, Qt::Key_Left} << true << QPoint(-10, -10);
        QTest::newRow("down, then let go")
            << QList<int>{Qt::Key_Down, Qt::Key_Escape, Qt::Key_Down} << false << QPoint(0, 1);
    }

    void arrowKeysWithoutWindow()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, shift);
        QFETCH(QPoint, movedBy);
        Pieces p;
        const QPoint start(200, 200);
        const int slot = p.place(0, start.x(), start.y());
        p.selection.select(0, slot);
        for (int key : keys)
            p.tool.key(key, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(p.placeOf(0, slot), start + movedBy);
        QCOMPARE(p.controller.history().stepCount(), 1);
        p.controller.undo();
        QCOMPARE(p.placeOf(0, slot), start);
    }
};

QTEST_MAIN(TestPartCommands)
#include "tst_partcommands.moc"
