/*
 * Builds CBOR by hand, byte for byte, sets the values this version knows through the option, part
 * and day setters, and compares what is written back with the bytes that went in. The small
 * builders at the top make the input, ReadBoundedCbor turns it into Qt values and WriteCbor turns
 * the result into bytes again. The day test goes further and sends its value through a whole
 * encoded and decoded document. The listing test edits no values: it compares the JSON from
 * DocumentInfo with Qt's own conversion of the same map.
 */
#include <QtTest>

#include "PartRecords.h"
#include "model/document/BoundedCbor.h"
#include "model/yearpages/CalendarOptions.h"
#include "model/document/DocumentFile.h"
#include "model/owndays/OwnDays.h"
#include "model/document/PartFields.h"
#include "model/document/PhotoFit.h"
#include "output/cli/DocumentInfo.h"

// Values a later version keeps in a calendar's option entry or an own day's entry come back
// byte for byte when this version changes the values it knows; `pelmora-export --info`
// lists every value as Qt's JSON form of CBOR has it.

namespace
{

// A CBOR head: the major type in the top three bits of the first byte, then n in its shortest
// form. Majors used here are 0 unsigned, 1 negative (meaning -1 - n), 2 bytes, 3 text, 4 array and
// 5 map; for arrays and maps n counts elements or pairs. head(5, 3) is a3, head(0, 100) is 18 64
// and head(0, 2999) is 19 0b b7. n must not be negative.
QByteArray head(int major, int n)
{
    if (n < 24) return QByteArray(1, char((major << 5) | n));
    if (n < 256) return QByteArray(1, char((major << 5) | 24)) + char(n);
    return QByteArray(1, char((major << 5) | 25)) + char(n >> 8) + char(n & 0xFF); // below 65,536
}
// The head counts UTF-8 bytes, not characters, and qstrlen stops at the first NUL, so s cannot
// contain one.
QByteArray text(const char* s)
{
    return head(3, int(qstrlen(s))) + s;
}

// Kept values, each in a form Qt's own reader would change.
const QByteArray kEpochOne = QByteArray::fromHex("c101");  // 1(1): tag 1, epoch time
const QByteArray kHalfOne = QByteArray::fromHex("f93c00"); // 1.0 as a half float

// A small font with the four values the tests treat as known, plus "weight" standing in for a
// later version's key. The 5 in the head must match the number of pairs, or the reader would take
// the following bytes as part of this map.
QByteArray fontEntry(int size)
{
    return head(5, 5) + text("name") + text("A") + text("size") + head(0, size) + text("style") +
           head(0, 0) + text("color") + head(0, 0) + text("weight") + kEpochOne;
}

// A read without a value becomes an undefined QCborValue, so the isMap() checks in calendarOptions
// and listing fail instead of an empty result being dereferenced.
QCborValue read(const QByteArray& bytes)
{
    const CborRead r = ReadBoundedCbor(bytes);
    return r.value ? *r.value : QCborValue();
}

} // namespace

// Qt Test runs each slot once per row of its _data partner. QFETCH finds a column by name and
// type, so a renamed or retyped column has to change in both places.
class TestKeptExtras : public QObject
{
    Q_OBJECT

private slots:
    void calendarOptions_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("options");      // command-line names
        QTest::addColumn<int>("smallFontSize");    // 0: none
        QTest::addColumn<QByteArray>("later");     // the later key's bytes after the change
        QTest::addColumn<QByteArray>("fontLater"); // the small font's later key's bytes

        // "\xf5" is CBOR true. The stored entry has one option on and the wanted set adds a
        // second, so the setter has to add a key beside the unknown one.
        QTest::newRow("六曜 ticked")
            << head(5, 2) + text("holidayNames") + "\xf5" + text("later") + kEpochOne
            << QStringLiteral("holiday-names,rokuyo") << 0 << kEpochOne << QByteArray();
        // With the one option off nothing known is left in the entry, yet it must stay in Extras
        // for the sake of "later".
        QTest::newRow("last option off")
            << head(5, 2) + text("rokuyo") + "\xf5" + text("later") + kHalfOne << QString() << 0
            << kHalfOne << QByteArray();
        QTest::newRow("small font given")
            << head(5, 1) + text("later") + kEpochOne << QStringLiteral("moon") << 12 << kEpochOne
            << QByteArray();
        // Two levels at once: the size goes from 10 to 12, and both the entry's "later" and the
        // font's own "weight" must survive.
        QTest::newRow("small font resized")
            << head(5, 3) + text("moon") + "\xf5" + text("smallFont") + fontEntry(10) +
                   text("later") + kEpochOne
            << QStringLiteral("moon") << 12 << kEpochOne << kEpochOne;
        // Size 0 drops the whole font, its "weight" included; the entry's "later" stays.
        QTest::newRow("small font taken away")
            << head(5, 3) + text("moon") + "\xf5" + text("smallFont") + fontEntry(10) +
                   text("later") + kHalfOne
            << QStringLiteral("moon") << 0 << kHalfOne << QByteArray();
    }
    // Puts the stored entry into a calendar part, derives the wanted options, sets them, then
    // checks both the options read back and the bytes of the keys this version does not know.
    void calendarOptions()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, options);
        QFETCH(int, smallFontSize);
        QFETCH(QByteArray, later);
        QFETCH(QByteArray, fontLater);

        PartRecord rec = CalendarPartRecord(2027, 1);
        const QCborValue stored = read(entry);
        QVERIFY(stored.isMap());
        rec.Extras.insert(QLatin1String(kCalendarOptionsKey), stored);

        std::optional<CalendarOptions> wanted = CalendarOptionsNamed(options, nullptr);
        QVERIFY(wanted);
        // Starts from the stored font where there is one, so name, style and color stay and the
        // size alone differs; otherwise from a default PartFont.
        if (smallFontSize > 0) {
            wanted->smallFont = CalendarOptionsOf(rec).smallFont.value_or(PartFont());
            wanted->smallFont->Size = smallFontSize;
        }
        // The row must ask for a real change. If the wanted options equalled the stored ones,
        // unchanged bytes would prove nothing about a rewrite.
        QVERIFY(!(*wanted == CalendarOptionsOf(rec)));
        SetCalendarOptions(rec, *wanted);

        QVERIFY(CalendarOptionsOf(rec) == *wanted);
        const QCborMap after = rec.Extras.value(QLatin1String(kCalendarOptionsKey)).toMap();
        QCOMPARE(WriteCbor(after.value(QLatin1String("later"))).toHex(), later.toHex());
        // QCborMap::value gives an undefined value for a missing key, which is how a removed font
        // shows below.
        const QCborValue font = after.value(QLatin1String("smallFont"));
        if (!fontLater.isEmpty())
            QCOMPARE(WriteCbor(font.toMap().value(QLatin1String("weight"))).toHex(),
                     fontLater.toHex());
        else if (smallFontSize == 0)
            QVERIFY(font.isUndefined());
    }

    // A part's value of a later version that this version reads as its default, and the
    // part set to what it reads as (a fit chosen as shown, the trimming dialog closed as it
    // opened): the value stays.
    void laterValueReadAsDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored");
        // 0.5 as a double. The trim row is thus an array of 0.5, 0.5, 1.0 and the integer 7.
        const QByteArray oneHalf = QByteArray::fromHex("fb3fe0000000000000");
        QTest::newRow("fit") << QStringLiteral("fit") << head(0, 3);
        QTest::newRow("trim of four values")
            << QStringLiteral("trim")
            << head(4, 4) + oneHalf + oneHalf + QByteArray::fromHex("fb3ff0000000000000") +
                   head(0, 7);
        QTest::newRow("anchor") << QStringLiteral("anchor") << head(0, 2);
        // 0x01000000 as a four-byte number, one above 0xFFFFFF. It is spelled in hex because
        // head() goes no further than two bytes.
        QTest::newRow("panel") << QStringLiteral("panel") << QByteArray::fromHex("1a01000000");
    }
    // The key picks one getter and setter pair, and the setter is handed exactly what its getter
    // returned. A setter that wrote the default without comparing first would replace the stored
    // bytes.
    void laterValueReadAsDefault()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        PartRecord rec = ImagePartRecord(QStringLiteral("a.jpg"), 0, 0, 80, 60);
        rec.Extras.insert(key, read(stored));
        if (key == QLatin1String("fit")) SetPhotoFit(rec, PhotoFitOf(rec));
        if (key == QLatin1String("trim")) SetPhotoTrim(rec, PhotoTrimOf(rec));
        if (key == QLatin1String("anchor")) SetTextAnchor(rec, TextAnchorOf(rec));
        if (key == QLatin1String("panel")) SetCalendarPanel(rec, CalendarPanel(rec));
        QCOMPARE(WriteCbor(rec.Extras.value(key)).toHex(), stored.toHex());
    }

    void ownDay_data()
    {
        QTest::addColumn<QByteArray>("later"); // the entry's pairs beside its known ones
        // Number of pairs in "later", added to the three known ones for the map's head. A nested
        // map counts as one pair, whatever it holds.
        QTest::addColumn<int>("pairs");

        QTest::newRow("epoch time") << text("later") + kEpochOne << 1;
        QTest::newRow("half float") << text("later") + kHalfOne << 1;
        // Key 7 stands before key 3, so a writer that sorted keys would change the bytes.
        QTest::newRow("integer keys") << head(0, 7) + kEpochOne + head(0, 3) + kHalfOne << 2;
        QTest::newRow("nested map") << text("later") + head(5, 1) + head(0, 1) + kEpochOne << 1;
        // Keys 0 to 2999 take heads of one, two and three bytes, and the map's own count, 3,003,
        // needs a two-byte number.
        QByteArray many;
        for (int k = 0; k < 3000; ++k)
            many += head(0, k) + kHalfOne;
        QTest::newRow("3,000 keys") << many << 3000;
    }
    // A day of a later version, its text edited in the days dialog and the document saved
    // and opened again.
    void ownDay()
    {
        QFETCH(QByteArray, later);
        QFETCH(int, pairs);
        // Known keys first, then the later ones. The same builder makes the input and the expected
        // bytes, so the two differ in the day's text alone.
        const auto entry = [&](const char* s) {
            return head(5, 3 + pairs) + text("text") + text(s) + text("repeat") + text("once") +
                   text("date") + text("2027-01-01") + later;
        };
        OwnDayList days = DaysFromCbor(read(head(4, 1) + entry("x")));
        QCOMPARE(days.size(), 1);
        days[0].text = QStringLiteral("y");
        Document doc = BlankDocument();
        SetDays(doc, days);
        const DecodedDocument back = DecodeDocument(EncodeDocument(doc));
        QVERIFY(back.doc);
        // Compares the whole list rather than the later keys, so the order of the known pairs and
        // the array around the day count too.
        QCOMPARE(WriteCbor(back.doc->extras.value(QLatin1String(kDaysKey))).toHex(),
                 (head(4, 1) + entry("y")).toHex());
    }

    void listing_data()
    {
        QTest::addColumn<QByteArray>("map");
        const QByteArray zero = head(0, 0);
        // Keys 10, 9, 100 and -1 in that order. As text they sort -1, 10, 100, 9, so neither
        // stored nor numeric order matches.
        QTest::newRow("integer keys out of text order") << head(5, 4) + head(0, 10) + zero +
                                                               head(0, 9) + zero + head(0, 100) +
                                                               zero + head(1, 0) + zero;
        // The text "1" and the integer 1 both become the JSON key "1". This row and the next swap
        // their order, since the value that remains may depend on it.
        QTest::newRow("keys that read alike, number last")
            << head(5, 2) + text("1") + head(0, 2) + head(0, 1) + head(0, 1);
        QTest::newRow("keys that read alike, text last")
            << head(5, 2) + head(0, 1) + head(0, 1) + text("1") + head(0, 2);
        // Keys of a one-byte string, 1.5, true and null: none is text, so each needs a JSON name
        // made for it.
        QTest::newRow("byte string, float, true and null keys")
            << head(5, 4) + head(2, 1) + char(1) + zero +
                   QByteArray::fromHex("fb3ff8000000000000") + zero + "\xf5" + zero + "\xf6" + zero;
        QTest::newRow("kept values") << head(5, 2) + text("a") + kEpochOne + text("b") + kHalfOne;
        // Reads as {"b": [{10: 0, 2: 0}], "a": {20: 0, 3: 1(1)}}: maps inside an array and inside
        // a map, with keys out of order at every level.
        QTest::newRow("nested maps")
            << head(5, 2) + text("b") + head(4, 1) + head(5, 2) + head(0, 10) + zero + head(0, 2) +
                   zero + text("a") + head(5, 2) + head(0, 20) + zero + head(0, 3) + kEpochOne;
        // Keys run down from 1999 to 0; k % 24 keeps each value within a single byte.
        QByteArray many = head(5, 2000);
        for (int k = 1999; k >= 0; --k)
            many += head(0, k) + head(0, k % 24);
        QTest::newRow("2,000 integer keys") << many;
    }
    // The document's values and a part's, each the map of the row.
    void listing()
    {
        QFETCH(QByteArray, map);
        const QCborValue value = read(map);
        QVERIFY(value.isMap());
        Document doc = BlankDocument();
        doc.extras = value.toMap();
        PartRecord rec = TextPartRecord(QStringLiteral("a"));
        rec.Extras = value.toMap();
        PutPart(doc, 0, rec);

        // Qt's conversion sets the expected result, so the rows need no JSON written out by hand.
        const QJsonObject expected = value.toMap().toJsonObject();
        const QJsonObject info = DocumentInfo(doc);
        QCOMPARE(info.value(QLatin1String("extras")).toObject(), expected);
        // A missing step in this chain gives an undefined value and then an empty object. As each
        // row's map has pairs, that fails the comparison instead of passing unnoticed.
        const QJsonObject part =
            info.value(QLatin1String("pages"))[0][QLatin1String("parts")][1].toObject();
        QCOMPARE(part.value(QLatin1String("extras")).toObject(), expected);
    }
};

// A QCoreApplication is enough, so the test runs without a display. The moc include below has to
// follow the class, because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestKeptExtras)
#include "tst_keptextras.moc"
