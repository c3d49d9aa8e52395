#include <QtTest>

#include "PartRecords.h"
#include "model/BoundedCbor.h"
#include "model/CalendarOptions.h"
#include "model/DocumentFile.h"
#include "model/OwnDays.h"

// Values a later version keeps in a calendar's option entry or an own day's entry come back
// byte for byte when this version changes the values it knows.

namespace
{

QByteArray head(int major, int n)
{
    if (n < 24) return QByteArray(1, char((major << 5) | n));
    return QByteArray(1, char((major << 5) | 25)) + char(n >> 8) + char(n & 0xFF); // below 65,536
}
QByteArray text(const char* s)
{
    return head(3, int(qstrlen(s))) + s;
}

// Kept values, each in a form Qt's own reader would change.
const QByteArray kEpochOne = QByteArray::fromHex("c101");  // 1(1): tag 1, epoch time
const QByteArray kHalfOne = QByteArray::fromHex("f93c00"); // 1.0 as a half float

QByteArray fontEntry(int size)
{
    return head(5, 5) + text("name") + text("A") + text("size") + head(0, size) + text("style") +
           head(0, 0) + text("color") + head(0, 0) + text("weight") + kEpochOne;
}

QCborValue read(const QByteArray& bytes)
{
    const CborRead r = ReadBoundedCbor(bytes);
    return r.value ? *r.value : QCborValue();
}

} // namespace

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

        QTest::newRow("六曜 ticked")
            << head(5, 2) + text("holidayNames") + "\xf5" + text("later") + kEpochOne
            << QStringLiteral("holiday-names,rokuyo") << 0 << kEpochOne << QByteArray();
        QTest::newRow("last option off")
            << head(5, 2) + text("rokuyo") + "\xf5" + text("later") + kHalfOne << QString() << 0
            << kHalfOne << QByteArray();
        QTest::newRow("small font given")
            << head(5, 1) + text("later") + kEpochOne << QStringLiteral("moon") << 12 << kEpochOne
            << QByteArray();
        QTest::newRow("small font resized")
            << head(5, 3) + text("moon") + "\xf5" + text("smallFont") + fontEntry(10) +
                   text("later") + kEpochOne
            << QStringLiteral("moon") << 12 << kEpochOne << kEpochOne;
        QTest::newRow("small font taken away")
            << head(5, 3) + text("moon") + "\xf5" + text("smallFont") + fontEntry(10) +
                   text("later") + kHalfOne
            << QStringLiteral("moon") << 0 << kHalfOne << QByteArray();
    }
    void calendarOptions()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, options);
        QFETCH(int, smallFontSize);
        QFETCH(QByteArray, later);
        QFETCH(QByteArray, fontLater);

        TPartRecord rec = CalendarPartRecord(2027, 1);
        const QCborValue stored = read(entry);
        QVERIFY(stored.isMap());
        rec.Extras.insert(QLatin1String(kCalendarOptionsKey), stored);

        std::optional<CalendarOptions> wanted = CalendarOptionsNamed(options, nullptr);
        QVERIFY(wanted);
        if (smallFontSize > 0) {
            wanted->smallFont = CalendarOptionsOf(rec).smallFont.value_or(TPartFont());
            wanted->smallFont->Size = smallFontSize;
        }
        QVERIFY(!(*wanted == CalendarOptionsOf(rec)));
        SetCalendarOptions(rec, *wanted);

        QVERIFY(CalendarOptionsOf(rec) == *wanted);
        const QCborMap after = rec.Extras.value(QLatin1String(kCalendarOptionsKey)).toMap();
        QCOMPARE(WriteCbor(after.value(QLatin1String("later"))).toHex(), later.toHex());
        const QCborValue font = after.value(QLatin1String("smallFont"));
        if (!fontLater.isEmpty())
            QCOMPARE(WriteCbor(font.toMap().value(QLatin1String("weight"))).toHex(),
                     fontLater.toHex());
        else if (smallFontSize == 0)
            QVERIFY(font.isUndefined());
    }

    void ownDay_data()
    {
        QTest::addColumn<QByteArray>("later"); // the entry's pairs beside its known ones
        QTest::addColumn<int>("pairs");

        QTest::newRow("epoch time") << text("later") + kEpochOne << 1;
        QTest::newRow("half float") << text("later") + kHalfOne << 1;
        QTest::newRow("integer keys") << head(0, 7) + kEpochOne + head(0, 3) + kHalfOne << 2;
        QTest::newRow("nested map") << text("later") + head(5, 1) + head(0, 1) + kEpochOne << 1;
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
        QCOMPARE(WriteCbor(back.doc->extras.value(QLatin1String(kDaysKey))).toHex(),
                 (head(4, 1) + entry("y")).toHex());
    }
};

QTEST_GUILESS_MAIN(TestKeptExtras)
#include "tst_keptextras.moc"
