#include <QtTest>

#include <climits>

#include "PartRecords.h"
#include "model/document/Document.h"
#include "model/document/PartClipboard.h"
#include "model/document/PartKinds.h"

Q_DECLARE_METATYPE(PartRecord)

// The table of part kinds: every kind found by its number and its name, a number no kind has
// handled as nothing at all, and the document and the clipboard doing what each row says.

namespace
{

// A part of each kind, as a user would have it on a page.
PartRecord sampleOf(int32_t kind)
{
    switch (kind) {
    case pkText:
        return TextPartRecord(QStringLiteral("春"), {.place = {10, 20, 40, 16}});
    case pkImage:
        return ImagePartRecord(QStringLiteral("photo.jpg"), 10, 20, 120, 90);
    case pkCalendar:
        return CalendarPartRecord(2027, 4, {.place = {10, 20, 200, 150}});
    case pkFrame:
        return FramePartRecord(QSize(60, 40), 0x00FF0000u, 0);
    default:
        return PlacedPartRecord(kind, PageRect(10, 20, 50, 50));
    }
}

} // namespace

class TestPartKinds : public QObject
{
    Q_OBJECT

private slots:
    void namesRoundTrip()
    {
        QSet<QString> names;
        QSet<int32_t> numbers;
        for (const PartKindInfo& row : PartKinds()) {
            QVERIFY2(!row.name.isEmpty(), qPrintable(QString::number(row.number)));
            QCOMPARE(FindPartKind(row.number), &row);
            QCOMPARE(FindPartKind(QString(row.name)), &row);
            QCOMPARE(PartKindName(row.number), QString(row.name));
            QVERIFY2(!names.contains(QString(row.name)), row.name.data());
            QVERIFY(!numbers.contains(row.number));
            names.insert(QString(row.name));
            numbers.insert(row.number);
            // Whatever a user adds has a step to undo by its own name.
            if (row.placed) QVERIFY(!row.addStep.isEmpty());
        }
        QCOMPARE(FindPartKind(QStringLiteral("unknown")), nullptr);
        QCOMPARE(FindPartKind(QStringLiteral("Text")), nullptr);
    }

    void unknownNumbers_data()
    {
        QTest::addColumn<int32_t>("number");
        QTest::newRow("none") << int32_t(pkNone);
        QTest::newRow("negative") << int32_t(-1);
        QTest::newRow("one past the last kind") << int32_t(PartKinds().back().number + 1);
        QTest::newRow("large") << int32_t(1000);
        QTest::newRow("lowest") << int32_t(INT_MIN);
        QTest::newRow("highest") << int32_t(INT_MAX);
    }
    void unknownNumbers()
    {
        QFETCH(int32_t, number);
        QCOMPARE(FindPartKind(number), nullptr);
        QCOMPARE(PartKindName(number), QStringLiteral("unknown"));
        QVERIFY(!PlaceableKind(number));
        QVERIFY(!CopiedKind(number));
        QVERIFY(!PhotoKind(number));
        const PartRecord rec = sampleOf(number);
        QVERIFY(!KeyedPicture(rec));
        QCOMPARE(PartDescription(rec), QStringLiteral("(10, 20) 50×50"));
        // Neither added nor pasted: a damaged or newer file's part stays where the file has it.
        Document doc = BlankDocument();
        QVERIFY(!doc.add(0, rec).ok());
        QCOMPARE(doc.count(0), 1);
        QVERIFY(!PartFromClipboardBytes(PartClipboardBytes(rec)));
    }

    // Adding, replacing and the clipboard follow each row, for every kind there is.
    void abilitiesFollowTheRows()
    {
        for (const PartKindInfo& row : PartKinds()) {
            const PartRecord rec = sampleOf(row.number);
            const QByteArray name = row.name.data();
            Document doc = BlankDocument();
            const EditResult added = doc.add(0, rec);
            QVERIFY2(added.ok() == row.placed, name.constData());
            QVERIFY2(doc.count(0) == (row.placed ? 2 : 1), name.constData());
            doc.add(0, sampleOf(pkText));
            const int slot = doc.count(0) - 1;
            QVERIFY2(doc.replace(0, slot, rec).ok() == row.placed, name.constData());
            const std::optional<PartRecord> pasted =
                PartFromClipboardBytes(PartClipboardBytes(rec));
            QVERIFY2(pasted.has_value() == row.copied, name.constData());
            if (pasted) QVERIFY(SameRecord(*pasted, rec));
            // A part's description starts with its kind's word when it has one.
            const QString description = PartDescription(rec);
            if (!row.noun.isEmpty())
                QVERIFY2(description.startsWith(row.noun + QLatin1Char(' ')),
                         qPrintable(description));
        }
    }

    void descriptions_data()
    {
        QTest::addColumn<PartRecord>("rec");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << sampleOf(pkText) << QStringLiteral("文字 「春」 (10, 20) 40×16");
        QTest::newRow("empty text") << TextPartRecord(QString(), {.place = {1, 2, 3, 4}})
                                    << QStringLiteral("文字 「」 (1, 2) 3×4");
        QTest::newRow("photo") << sampleOf(pkImage)
                               << QStringLiteral("画像 photo.jpg (10, 20) 120×90");
        QTest::newRow("photo without a path")
            << ImagePartRecord(QString(), 1, 2, 3, 4) << QStringLiteral("画像  (1, 2) 3×4");
        QTest::newRow("calendar") << sampleOf(pkCalendar)
                                  << QStringLiteral("ｶﾚﾝﾀﾞｰ 2027年4月 (10, 20) 200×150");
        QTest::newRow("frame") << sampleOf(pkFrame) << QStringLiteral("(0, 0) 60×40");
        // A text holding what looks like a place holder is shown as it is.
        QTest::newRow("percent text")
            << TextPartRecord(QStringLiteral("%1%2"), {.place = {1, 2, 3, 4}})
            << QStringLiteral("文字 「%1%2」 (1, 2) 3×4");
    }
    void descriptions()
    {
        QFETCH(PartRecord, rec);
        QFETCH(QString, expected);
        QCOMPARE(PartDescription(rec), expected);
    }

    void keyedPictures_data()
    {
        QTest::addColumn<PartRecord>("rec");
        QTest::addColumn<bool>("keyed");
        QTest::newRow("opaque text") << sampleOf(pkText) << false;
        QTest::newRow("transparent text")
            << TextPartRecord(QStringLiteral("春"), {.transparent = true}) << true;
        QTest::newRow("calendar") << sampleOf(pkCalendar) << true;
        QTest::newRow("frame") << sampleOf(pkFrame) << false;
        QTest::newRow("photo") << sampleOf(pkImage) << false;
    }
    void keyedPictures()
    {
        QFETCH(PartRecord, rec);
        QFETCH(bool, keyed);
        QCOMPARE(KeyedPicture(rec), keyed);
    }
};

QTEST_GUILESS_MAIN(TestPartKinds)
#include "tst_partkinds.moc"
