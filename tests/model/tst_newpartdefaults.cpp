/*
 * Checks the values offered when a part or a document is new. The date, the month last made and
 * the document are handed to each function as arguments, so results do not depend on the clock or
 * on saved settings. The placement and naming tests first fill a blank document through its add
 * method; the others compare plain return values.
 */
#include <QtTest>

#include "PartRecords.h"
#include "model/document/NewPartDefaults.h"
#include "model/document/PartFields.h"

// What a new part starts with: the month a new calendar offers by date, the year list's
// end, where a new part lands beside the parts already there, centring, and the name the
// file dialogs suggest.

Q_DECLARE_METATYPE(YearMonth)

class TestNewPartDefaults : public QObject
{
    Q_OBJECT

private slots:
    // Up to September the current month is offered, from October the next January. A valid month
    // made last goes before both.
    void offeredMonth_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("lastYear"); // 0: no calendar made yet
        QTest::addColumn<int>("lastMonth");
        QTest::addColumn<YearMonth>("offered");
        QTest::newRow("January") << QDate(2026, 1, 15) << 0 << 0 << YearMonth{2026, 1};
        QTest::newRow("September") << QDate(2026, 9, 30) << 0 << 0 << YearMonth{2026, 9};
        QTest::newRow("October") << QDate(2026, 10, 1) << 0 << 0 << YearMonth{2027, 1};
        QTest::newRow("December") << QDate(2026, 12, 31) << 0 << 0 << YearMonth{2027, 1};
        QTest::newRow("last made wins") << QDate(2026, 12, 16) << 2027 << 4 << YearMonth{2027, 4};
        QTest::newRow("last made in the past")
            << QDate(2026, 3, 1) << 2019 << 12 << YearMonth{2019, 12};
        // Month 13 is out of range, so the pair is ignored and the November date decides: January
        // 2027.
        QTest::newRow("broken month kept out")
            << QDate(2026, 11, 2) << 2027 << 13 << YearMonth{2027, 1};
        QTest::newRow("broken year kept out") << QDate(2026, 5, 2) << 0 << 5 << YearMonth{2026, 5};
        // The next January would fall in the year 10000, so the current month stays.
        QTest::newRow("year 9999 in autumn") << QDate(9999, 11, 1) << 0 << 0 << YearMonth{9999, 11};
    }

    void offeredMonth()
    {
        QFETCH(QDate, today);
        QFETCH(int, lastYear);
        QFETCH(int, lastMonth);
        QFETCH(YearMonth, offered);
        // Both numbers must be 0 to mean no calendar yet. The broken year row, 0 and 5, therefore
        // still hands over a pair for the function to turn down.
        const std::optional<YearMonth> last = lastYear == 0 && lastMonth == 0
                                                  ? std::nullopt
                                                  : std::optional<YearMonth>({lastYear, lastMonth});
        const YearMonth got = OfferedCalendarMonth(today, last);
        QCOMPARE(got.year, offered.year);
        QCOMPARE(got.month, offered.month);
    }

    // With today in 2026 the rows fit the later of today's year plus ten and the selected year
    // plus five, capped at 9999: 2026 gives 2036 over 2031, 2040 gives 2045, and 9997 would give
    // 10002.
    void yearListReachesFiveYearsOn_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("last");
        QTest::newRow("this year") << 2026 << 2036;
        QTest::newRow("far ahead") << 2040 << 2045;
        QTest::newRow("near the end") << 9997 << 9999;
    }

    void yearListReachesFiveYearsOn()
    {
        QFETCH(int, selected);
        QFETCH(int, last);
        QCOMPARE(LastListedYear(QDate(2026, 12, 16), selected), last);
    }

    // A new part never hides exactly behind (or in front of) one at the same place.
    void newPartStepsAside_data()
    {
        QTest::addColumn<QList<QPoint>>("taken");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("free") << QList<QPoint>{{50, 50}} << QPoint(0, 0) << QPoint(0, 0);
        QTest::newRow("one there") << QList<QPoint>{{0, 0}} << QPoint(0, 0) << QPoint(10, 10);
        // Steps of 10 go through (10, 10) and (20, 20) to (30, 30). The corners are listed out of
        // order, so one pass in list order would stop too early.
        QTest::newRow("a run of them")
            << QList<QPoint>{{20, 20}, {0, 0}, {10, 10}} << QPoint(0, 0) << QPoint(30, 30);
        // Parts may overlap; a place counts as taken when the top left corners are equal.
        QTest::newRow("overlap without the same corner")
            << QList<QPoint>{{5, 0}} << QPoint(0, 0) << QPoint(0, 0);
        // A step of 10 would overflow int, so the place is kept although another part has it.
        QTest::newRow("at the end of an int")
            << QList<QPoint>{{INT_MAX - 5, 0}} << QPoint(INT_MAX - 5, 0) << QPoint(INT_MAX - 5, 0);
    }

    // Adds the parts to page index 3 and asks for a place there; the add result is checked so that
    // a refused part cannot make a place look free.
    void newPartStepsAside()
    {
        QFETCH(QList<QPoint>, taken);
        QFETCH(QPoint, at);
        QFETCH(QPoint, placed);
        Document doc = BlankDocument();
        for (const QPoint& p : taken)
            QVERIFY(doc.add(3, PlacedPartRecord(pkText, {p.x(), p.y(), 80, 40})).ok());
        QCOMPARE(FreePlace(doc, 3, at), placed);
        // Another page's parts are no obstacle.
        QCOMPARE(FreePlace(doc, 4, at), at);
    }

    // One direction is centred at a time and the other coordinate stays: across changes x, down
    // changes y.
    void centring_data()
    {
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("across");
        QTest::addColumn<QPoint>("down");
        // (793 - 136) / 2 is 328.5, dropped to 328, and (1122 - 120) / 2 is 501.
        QTest::newRow("A4 page") << QRect(5, 7, 136, 120) << QRect(0, 0, 793, 1122)
                                 << QPoint(328, 7) << QPoint(5, 501);
        // A part wider than the page starts left of it: (793 - 900) / 2 is -53.5, which becomes
        // -53 and not -54.
        QTest::newRow("larger than the page")
            << QRect(0, 0, 900, 1200) << QRect(0, 0, 793, 1122) << QPoint(-53, 0) << QPoint(0, -39);
        // The area's own corner is added: 100 + (50 - 10) / 2 is 120 and 200 + (40 - 10) / 2 is
        // 215.
        QTest::newRow("area off the origin")
            << QRect(0, 0, 10, 10) << QRect(100, 200, 50, 40) << QPoint(120, 0) << QPoint(0, 215);
    }

    void centring()
    {
        QFETCH(QRect, bounds);
        QFETCH(QRect, area);
        QFETCH(QPoint, across);
        QFETCH(QPoint, down);
        QCOMPARE(CentredIn(bounds, area, true), across);
        QCOMPARE(CentredIn(bounds, area, false), down);
    }

    void suggestedName_data()
    {
        QTest::addColumn<QString>("path");
        // At most two years fit in a row, since the test puts them on page indexes 1 and 0 and a
        // third would ask for -1.
        QTest::addColumn<QList<int>>("calendarYears"); // on pages 2, 1, ... in that order
        QTest::addColumn<QString>("name");
        // A document with a file keeps that name, even with a calendar in it.
        QTest::newRow("own file") << "/home/u/家族.pmr" << QList<int>{2027} << "家族";
        QTest::newRow("own file without extension") << "/home/u/cal" << QList<int>{} << "cal";
        QTest::newRow("new, no calendar") << "" << QList<int>{} << "ｶﾚﾝﾀﾞｰ";
        // 2028 goes on the second page and 2027 on the first, so the name takes 2027 although 2028
        // was added first.
        QTest::newRow("new, first calendar by page")
            << "" << QList<int>{2028, 2027} << "ｶﾚﾝﾀﾞｰ2027";
    }

    void suggestedName()
    {
        QFETCH(QString, path);
        QFETCH(QList<int>, calendarYears);
        QFETCH(QString, name);
        Document doc = BlankDocument();
        // A text part stands first on the first page, so the search for a year has to pass over
        // parts that are no calendar.
        QVERIFY(doc.add(0, PlacedPartRecord(pkText, {0, 0, 80, 40})).ok());
        // The first year goes on page 2, the next on page 1: page order decides.
        for (int i = 0; i < calendarYears.size(); ++i)
            QVERIFY(
                doc.add(1 - i, CalendarPartRecord(calendarYears[i], 1, {.place = {0, 0, 136, 120}}))
                    .ok());
        QCOMPARE(SuggestedDocumentName(doc, path), name);
    }
};

QTEST_GUILESS_MAIN(TestNewPartDefaults)
#include "tst_newpartdefaults.moc"
