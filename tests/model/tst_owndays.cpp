#include <QtTest>

#include "PartRecords.h"
#include "model/document/DocumentFile.h"
#include "model/owndays/OwnDays.h"
#include "model/document/PartFields.h"

Q_DECLARE_METATYPE(OwnDay)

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
    void busyDaysAreBounded_data();
    void busyDaysAreBounded();
    void sharedMonths();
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
    const PartFont gothic = MakeFont(QStringLiteral("ＭＳ ゴシック"), 10, 0x000000);
    PartRecord cal = CalendarPartRecord(2027, 4,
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

// Entries that pile onto days: each day lists the first kMaxDayLines in list order, a day off
// beyond them still shows as one, and the entries left out are counted for the user.
void TestOwnDays::busyDaysAreBounded_data()
{
    QTest::addColumn<OwnDayList>("list");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("off");
    QTest::addColumn<int>("cut");     // over the year
    QTest::addColumn<int>("cutDays"); // over the year

    OwnDayList once;
    for (int i = 0; i < 150; ++i) {
        OwnDay d = make(DayRepeat::Once, QStringLiteral("予定%1").arg(i));
        d.date = QDate(2027, 5, 3);
        once << d;
    }
    QTest::newRow("150 on one day")
        << once << QDate(2027, 5, 3) << kMaxDayLines << false << 50 << 1;
    OwnDayList offLate = once;
    offLate[120].off = true;
    QTest::newRow("a day off beyond the bound")
        << offLate << QDate(2027, 5, 3) << kMaxDayLines + 1 << true << 49 << 1;
    // Entries lasting a year from the year before: every day of 2027 until their end.
    OwnDayList long_;
    for (int i = 0; i < 120; ++i) {
        OwnDay d = make(DayRepeat::Once, QStringLiteral("長い予定%1").arg(i));
        d.date = QDate(2026, 3, 1).addDays(i);
        d.span = kMaxDaySpan;
        long_ << d;
    }
    // Entry i lasts until 2027-03-01 + i days: all 120 cover January 1 to March 1 (60 days,
    // 20 left out each), then one fewer each day (19 more days with some left out).
    QTest::newRow("year-long entries")
        << long_ << QDate(2027, 2, 27) << kMaxDayLines << false << 60 * 20 + 19 * 20 / 2 << 60 + 19;
    OwnDayList weekly;
    for (int i = 0; i < 101; ++i) {
        OwnDay d = make(DayRepeat::Weekly, QStringLiteral("毎日%1").arg(i));
        d.weekdays = 127;
        d.span = kMaxDaySpan;
        weekly << d;
    }
    QTest::newRow("every day, a year long")
        << weekly << QDate(2027, 12, 31) << kMaxDayLines << false << 365 << 365;
}

void TestOwnDays::busyDaysAreBounded()
{
    QFETCH(OwnDayList, list);
    QFETCH(QDate, day);
    QFETCH(int, lines);
    QFETCH(bool, off);
    QFETCH(int, cut);
    QFETCH(int, cutDays);
    const QList<DayLine> shown = DayLinesOn(list, day);
    QCOMPARE(shown.size(), lines);
    QCOMPARE(std::any_of(shown.begin(), shown.end(), [](const DayLine& l) { return l.off; }), off);
    // The first entries of the list, in its order.
    QCOMPARE(shown.first().text, list.first().fallsOn(day) ? list.first().text : list[1].text);
    int lost = -1;
    int lostDays = -1;
    const QList<DayOccurrence> year = DayOccurrencesIn(list, day.year(), &lost, &lostDays);
    QCOMPARE(lost, cut);
    QCOMPARE(lostDays, cutDays);
    QCOMPARE(std::count_if(year.begin(), year.end(),
                           [&](const DayOccurrence& o) { return o.date == day; }),
             qsizetype(lines));
}

// The document's list indexes each month once for every calendar that asks, and a list that
// changed gets its own months.
void TestOwnDays::sharedMonths()
{
    OwnDay a = make(DayRepeat::Monthly, QStringLiteral("集金"));
    a.monthDay = 31;
    a.span = 3;
    Document doc;
    SetDays(doc, {a});
    const std::shared_ptr<const DocumentDays> days = DocumentDaysOf(doc);
    QVERIFY(days);
    const auto march = days->month(2027, 3);
    QCOMPARE(days->month(2027, 3), march); // the same index, not a new one
    // March 31 and the two days after; nothing from February (it has no 31st); January 31
    // reaches February 2.
    QCOMPARE(march->entries[30], QList<int>{0});
    QCOMPARE(march->entries[0], QList<int>{});
    QCOMPARE(DayLinesOn(days->list, QDate(2027, 2, 2)).size(), 1);
    QCOMPARE(DayLinesOn(days->list, QDate(2027, 2, 3)).size(), 0);
    QCOMPARE(DayLinesOn(days->list, QDate(2027, 4, 2)).size(), 1);
    a.text = QStringLiteral("集金日");
    SetDays(doc, {a});
    const std::shared_ptr<const DocumentDays> changed = DocumentDaysOf(doc);
    QVERIFY(changed != days);
    QCOMPARE(changed->list[MonthDaysOf(changed->list, 2027, 3)->entries[30].first()].text,
             QStringLiteral("集金日"));
    // A list of its own (not the document's) is indexed for the call.
    const OwnDayList own{a};
    QVERIFY(MonthDaysOf(own, 2027, 3) != MonthDaysOf(own, 2027, 3));
}

QTEST_GUILESS_MAIN(TestOwnDays)
#include "tst_owndays.moc"
