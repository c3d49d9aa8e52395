/*
 * Checks the window's per-kind table of dialogs and hints, both by looking rows up directly and by
 * placing parts in a real main window. The data functions build part records, each test puts its
 * record on page 0 of a fresh fixture, and the fixture's scripted dialogs log what the window
 * asked for. That log has to be emptied between placing and editing, because the checks count
 * calls from that point.
 */
#include <QtTest>

#include "PartRecords.h"
#include "TestSupport.h"
#include "model/document/PartKinds.h"
#include "ui/PartKindUi.h"

// QTest columns carry their values in a QVariant, so a type that Qt does not know must be declared
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(PartRecord)

// What the window offers for each kind of part: the dialog that 変更 opens and the hint its
// control shows, for every kind a user can place and for the page's frame.

class TestPartKindUi : public QObject
{
    Q_OBJECT

private slots:
    void everyPlacedKindIsEdited()
    {
        // A kind that is not placed by the user still needs a row; just its dialog may be missing.
        for (const PartKindInfo& kind : PartKinds()) {
            const PartKindUi* row = FindPartKindUi(kind.number);
            QVERIFY2(row, kind.name.data());
            if (kind.placed) QVERIFY2(row->edit, kind.name.data());
        }
        QCOMPARE(FindPartKindUi(pkNone), nullptr);
        // The number after the last entry's must be unused, which holds while the table ends with
        // its highest number.
        QCOMPARE(FindPartKindUi(PartKinds().back().number + 1), nullptr);
    }

    void editOpensTheKindsDialog_data()
    {
        QTest::addColumn<PartRecord>("rec");
        QTest::addColumn<int>("asked"); // ScriptedModalUi::Kind
        QTest::addColumn<QString>("dialog");
        QTest::newRow("text") << TextPartRecord(QStringLiteral("春"), {.place = {10, 10, 0, 0}})
                              << int(ScriptedModalUi::Kind::Dialog) << QStringLiteral("TextDialog");
        QTest::newRow("calendar") << CalendarPartRecord(2027, 4, {.place = {10, 10, 136, 120}})
                                  << int(ScriptedModalUi::Kind::Dialog)
                                  << QStringLiteral("CalendarDialog");
        // The file does not exist, yet the file dialog must still be asked for. The empty name
        // skips the comparison of dialog names.
        QTest::newRow("photo") << ImagePartRecord(QStringLiteral("/no/such/photo.jpg"), 10, 10, 80,
                                                  60)
                               << int(ScriptedModalUi::Kind::File) << QString();
    }
    void editOpensTheKindsDialog()
    {
        QFETCH(PartRecord, rec);
        QFETCH(int, asked);
        QFETCH(QString, dialog);
        MainFixture f;
        const PartControl* part = placeRecord(*f.main, 0, rec);
        QVERIFY(part);
        // Drops whatever placing the part may have logged, so that the count of one below is the
        // edit's own call.
        f.ui.calls.clear();
        f.main->parts().editPart(0, part->slot());
        QCOMPARE(f.ui.calls.size(), size_t(1));
        QCOMPARE(int(f.ui.calls.front().kind), asked);
        if (!dialog.isEmpty()) QCOMPARE(f.ui.calls.front().text, dialog);
        // Cancelled: the part is as it was.
        QVERIFY(SameRecord(f.main->document().part(0, part->slot()), part->record()));
    }

    void theFrameHasNoDialog()
    {
        MainFixture f;
        f.ui.calls.clear();
        // Slot 0 is the page's frame.
        f.main->parts().editPart(0, 0);
        QVERIFY(f.ui.calls.empty());
    }

    void hints_data()
    {
        QTest::addColumn<PartRecord>("rec");
        QTest::addColumn<QString>("hint");
        QTest::newRow("text") << TextPartRecord(QStringLiteral("春の日"), {.place = {10, 10, 0, 0}})
                              << QStringLiteral("春の日");
        QTest::newRow("calendar") << CalendarPartRecord(2027, 4, {.place = {10, 10, 136, 120}})
                                  << QStringLiteral("2027年4月");
        // The hint is the file name without its folder, and it needs no readable file.
        QTest::newRow("photo") << ImagePartRecord(QStringLiteral("/no/such/花火.jpg"), 10, 10, 80,
                                                  60)
                               << QStringLiteral("花火.jpg");
    }
    void hints()
    {
        QFETCH(PartRecord, rec);
        QFETCH(QString, hint);
        // Checked on the record alone first, so a failure here lies in the hint's text and not in
        // the control that shows it.
        QCOMPARE(PartHint(rec), hint);
        MainFixture f;
        const PartControl* part = placeRecord(*f.main, 0, rec);
        QVERIFY(part);
        QCOMPARE(part->toolTip(), hint);
        // Milliseconds. The frame's -1 below is Qt's default, where Qt derives the time from the
        // length of the text.
        QCOMPARE(part->toolTipDuration(), 5000);
        // The page's frame says nothing, for as long as the mouse rests on it.
        const PartControl* frame = f.main->control(0, 0);
        QVERIFY(frame);
        QCOMPARE(frame->toolTip(), QString());
        QCOMPARE(frame->toolTipDuration(), -1);
    }
};

QTEST_MAIN(TestPartKindUi)
#include "tst_partkindui.moc"
