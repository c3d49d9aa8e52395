#include <QtTest>

#include "PartRecords.h"
#include "model/DocumentFile.h"
#include "model/OwnDays.h"
#include "model/PartFields.h"

// The user's own days: when each kind of entry falls, how the list is kept in the document
// file, and what a change of it redraws.
class TestOwnDays : public QObject
{
    Q_OBJECT

private slots:
    void fallsOn_data();
    void fallsOn();
    void keptInTheDocument();
    void brokenEntriesAreLeftOut();
    void changePagesAndYears();
    void linesAndSorting();
};

namespace
{

OwnDay make(DayRepeat repeat, const QString& text = QStringLiteral("x"))
{
    OwnDay d;
    d.text = text;
    d.repeat = repeat;
    return d;
}

QStringList datesIn(const OwnDay& d, int year)
{
    QStringList out;
    for (const DayOccurrence& o : DayOccurrencesIn({d}, year))
        out << o.date.toString(QStringLiteral("MM-dd"));
    return out;
}

} // namespace

void TestOwnDays::fallsOn_data()
{
    QTest::addColumn<OwnDay>("day");
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("dates");

    OwnDay leap = make(DayRepeat::Yearly);
    leap.date = QDate(2000, 2, 29);
    QTest::newRow("2/29 in a common year shows on 2/28") << leap << 2027 << QStringList{"02-28"};
    QTest::newRow("2/29 in a leap year") << leap << 2028 << QStringList{"02-29"};
    leap.leapOnly = true;
    QTest::newRow("2/29 kept to leap years") << leap << 2027 << QStringList{};

    OwnDay monthly = make(DayRepeat::Monthly);
    monthly.monthDay = 31;
    QTest::newRow("the 31st skips short months")
        << monthly << 2027
        << QStringList{"01-31", "03-31", "05-31", "07-31", "08-31", "10-31", "12-31"};

    OwnDay rubbish = make(DayRepeat::NthWeekday);
    rubbish.weekdays = 1 << 3; // Wednesday
    rubbish.weeks = (1 << 1) | (1 << 3);
    rubbish.last = QDate(2027, 3, 31);
    QTest::newRow("2nd and 4th Wednesday until March")
        << rubbish << 2027 << QStringList{"01-13", "01-27", "02-10", "02-24", "03-10", "03-24"};

    OwnDay lastFriday = make(DayRepeat::NthWeekday);
    lastFriday.weekdays = 1 << 5;
    lastFriday.weeks = 1 << kLastWeek;
    lastFriday.month = 12;
    QTest::newRow("last Friday of December") << lastFriday << 2027 << QStringList{"12-31"};

    OwnDay burnable = make(DayRepeat::Weekly);
    burnable.weekdays = (1 << 1) | (1 << 4); // Monday, Thursday
    burnable.first = QDate(2027, 12, 20);
    burnable.except = {QDate(2027, 12, 30)};
    QTest::newRow("Monday and Thursday from a date, one left out")
        << burnable << 2027 << QStringList{"12-20", "12-23", "12-27"};

    OwnDay trip = make(DayRepeat::Once);
    trip.date = QDate(2026, 12, 30);
    trip.span = 4;
    QTest::newRow("a stay reaching into the next year")
        << trip << 2027 << QStringList{"01-01", "01-02"};
}

void TestOwnDays::fallsOn()
{
    QFETCH(OwnDay, day);
    QFETCH(int, year);
    QFETCH(QStringList, dates);
    QVERIFY(day.problem().isEmpty());
    QCOMPARE(datesIn(day, year), dates);
}

void TestOwnDays::keptInTheDocument()
{
    Document doc = BlankDocument({.frame = QSize(794, 1123)});
    OwnDay birthday = make(DayRepeat::Yearly, QStringLiteral("ゆいの誕生日 🎂"));
    birthday.date = QDate(2019, 5, 3);
    birthday.colour = 2;
    OwnDay rubbish = make(DayRepeat::NthWeekday, QStringLiteral("資源ごみ"));
    rubbish.weekdays = 1 << 3;
    rubbish.weeks = 0b1010;
    rubbish.except = {QDate(2027, 1, 13)};
    rubbish.off = true;
    rubbish.unknown.insert(QStringLiteral("later"), 7); // a later version's value
    SetDays(doc, {birthday, rubbish});

    const QByteArray bytes = EncodeDocument(doc);
    const DecodedDocument back = DecodeDocument(bytes);
    QVERIFY(back.doc);
    QVERIFY(back.warnings.isEmpty());
    QCOMPARE(DaysOf(*back.doc), (OwnDayList{birthday, rubbish}));
    QCOMPARE(EncodeDocument(*back.doc), bytes);

    // An empty list leaves no trace: the document is the fixed layout again.
    SetDays(doc, {});
    QCOMPARE(EncodeDocument(doc).size(), qsizetype(186440));
}

void TestOwnDays::brokenEntriesAreLeftOut()
{
    QCborArray list;
    list.append(QCborMap{{QStringLiteral("text"), QStringLiteral("ok")},
                         {QStringLiteral("repeat"), QStringLiteral("once")},
                         {QStringLiteral("date"), QStringLiteral("2027-01-01")}});
    list.append(QCborMap{{QStringLiteral("text"), QStringLiteral("no date")},
                         {QStringLiteral("repeat"), QStringLiteral("once")}});
    list.append(QCborMap{{QStringLiteral("text"), QStringLiteral("bad kind")},
                         {QStringLiteral("repeat"), QStringLiteral("hourly")}});
    list.append(QCborMap{{QStringLiteral("text"), QString(41, QLatin1Char('a'))},
                         {QStringLiteral("repeat"), QStringLiteral("once")},
                         {QStringLiteral("date"), QStringLiteral("2027-01-01")}});
    list.append(QCborMap{{QStringLiteral("text"), QStringLiteral("span")},
                         {QStringLiteral("repeat"), QStringLiteral("once")},
                         {QStringLiteral("date"), QStringLiteral("2027-01-01")},
                         {QStringLiteral("span"), 100000}});
    list.append(QStringLiteral("not a map"));
    int skipped = 0;
    const OwnDayList days = DaysFromCbor(list, &skipped);
    QCOMPARE(days.size(), 1);
    QCOMPARE(days[0].text, QStringLiteral("ok"));
    QCOMPARE(skipped, 5);
}

void TestOwnDays::changePagesAndYears()
{
    Document doc = BlankDocument({.frame = QSize(794, 1123)});
    const TPartFont gothic = PartFont(QStringLiteral("ＭＳ ゴシック"), 10, 0x000000);
    TPartRecord cal = CalendarPartRecord(2027, 4,
                                         {.place = {10, 10, 300, 200},
                                          .dayFont = gothic,
                                          .weekdayFont = gothic,
                                          .grid = true,
                                          .red = true});
    doc.add(3, cal);
    SetShowsDays(cal, true);
    SetCalendarYear(cal, 2029);
    doc.add(7, cal);
    QCOMPARE(DocumentYears(doc), std::pair(2027, 2029));
    OwnDay d = make(DayRepeat::Once);
    d.date = QDate(2027, 4, 1);
    const EditResult r = SetDays(doc, {d});
    QVERIFY(r.ok());
    // Only the calendar that draws the days is redrawn.
    PageSet pages;
    pages.set(7);
    QCOMPARE(r.changed, pages);
}

void TestOwnDays::linesAndSorting()
{
    OwnDay a = make(DayRepeat::Weekly, QStringLiteral("燃えるごみ"));
    a.weekdays = 1 << 1;
    OwnDay b = make(DayRepeat::Once, QStringLiteral("遠足"));
    b.date = QDate(2027, 4, 5);
    b.off = true;
    b.colour = 1;
    OwnDay c = make(DayRepeat::Yearly, QStringLiteral("結婚記念日"));
    c.date = QDate(2010, 1, 2);
    const OwnDayList list{a, b, c};
    QCOMPARE(DayLinesOn(list, QDate(2027, 4, 5)),
             (QList<DayLine>{{QStringLiteral("燃えるごみ"), 0, false},
                             {QStringLiteral("遠足"), 1, true}}));
    QVERIFY(DayLinesOn(list, QDate(2027, 4, 6)).isEmpty());
    // January 2 comes before the first Monday (January 4) and April 5.
    QCOMPARE(SortedDays(list, 2027), (OwnDayList{c, a, b}));
}

QTEST_GUILESS_MAIN(TestOwnDays)
#include "tst_owndays.moc"
