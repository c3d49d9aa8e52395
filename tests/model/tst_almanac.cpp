/*
 * Checks the almanac in three ways: against tables of known dates, by sweeping whole years for
 * rules that must hold on any day, and against libnova where it is built in. Nearly all lookups go
 * through day(), which stops the program if a date has no almanac. A slot whose name ends in _data
 * fills the rows that Qt Test then feeds, one at a time, to the slot of the same name without the
 * ending. The tests share no state and can run in any order.
 */
#include <cmath>

#include <QTest>

#include "model/days/Almanac.h"
#include "model/days/Dates.h"
#include "model/days/HolidayLaw.h"
#include "model/days/SunMoon.h"

#ifdef PELMORA_HAVE_LIBNOVA
#include <libnova/earth.h>
#include <libnova/lunar.h>
#include <libnova/nutation.h>
#endif

// The almanac against published values and against an independent ephemeris.
//
// Dates of new moons and of 二十四節気 are those of the National Astronomical Observatory of
// Japan's 暦要項 (令和6年–令和12年, the tables 朔弦望 and 二十四節気), in JST.
class TestAlmanac : public QObject
{
    Q_OBJECT

private:
    // The QVERIFY macros return without a value, so they can't be used in a function that returns
    // an AlmanacDay; qFatal ends the whole run instead. Dates expected to have no almanac must be
    // put to AlmanacOf directly.
    static AlmanacDay day(int y, int m, int d)
    {
        const auto a = AlmanacOf(y, m, d);
        if (!a) qFatal("no almanac for %d-%d-%d", y, m, d);
        return *a;
    }

private slots:
    void meeusWorkedExamples()
    {
        // Astronomical Algorithms, examples 49.a and 25.b.
        QVERIFY(std::abs(MoonPhaseTime(-283, MoonPhase::New) - 2443192.65118) < 1e-5);
        // The tolerance of 0.0001 degree is 0.36 arcsecond; the one for the new moon above, 1e-5
        // day, is just under a second.
        QVERIFY(std::abs(SunApparentLongitude(2448908.5) - 199.906060) < 0.0001);
        // The March equinox of 2024 at 03:06 UT on the 20th.
        const double ut = JdeToJdUt(SunLongitudeTime(0, MarchEquinoxGuess(2024)));
        // 2460389.5 is 0h UT on 20 March 2024, and 3 h 6 min adds 3.1 / 24 = 0.129 day. The result
        // must lie within a minute (1/1440 day) of it.
        QVERIFY(std::abs(ut - (2460389.5 + (3 + 6 / 60.0) / 24)) < 1.0 / 1440);
    }

    // Each row is compared as one string, so its dates must be in order, in two digits and parted
    // by single spaces. Twelve lunations take about 354.4 days, so a year whose first new moon
    // comes early in January can hold thirteen, as 2024 and 2027 do.
    void newMoonsOfTheYearbook_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("days"); // month-day of each 朔 in JST
        QTest::newRow("2024") << 2024
                              << "01-11 02-10 03-10 04-09 05-08 06-06 07-06 08-04 09-03 10-03 "
                                 "11-01 12-01 12-31";
        QTest::newRow("2025") << 2025
                              << "01-29 02-28 03-29 04-28 05-27 06-25 07-25 08-23 09-22 10-21 "
                                 "11-20 12-20";
        QTest::newRow("2026") << 2026
                              << "01-19 02-17 03-19 04-17 05-17 06-15 07-14 08-13 09-11 10-11 "
                                 "11-09 12-09";
        QTest::newRow("2027") << 2027
                              << "01-08 02-07 03-08 04-07 05-06 06-05 07-04 08-02 09-01 09-30 "
                                 "10-29 11-28 12-28";
    }
    void newMoonsOfTheYearbook()
    {
        QFETCH(int, year);
        QFETCH(QString, days);
        // Days are asked in calendar order, so a missing, extra or shifted new moon changes the
        // joined string.
        QStringList computed;
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= MonthLength(year, m); ++d)
                if (day(year, m, d).phase == DayPhase::New)
                    computed << QString::asprintf("%02d-%02d", m, d);
        QCOMPARE(computed.join(u' '), days);
        // A new moon day is the first of a 旧暦 month.
        for (const QString& md : computed)
            QCOMPARE(day(year, md.left(2).toInt(), md.mid(3).toInt()).lunar.day, 1);
    }

    void solarTermsOfTheYearbook_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("days"); // 立春 春分 夏至 秋分 冬至
        QTest::newRow("2024") << 2024 << "02-04 03-20 06-21 09-22 12-21";
        QTest::newRow("2025") << 2025 << "02-03 03-20 06-21 09-23 12-22";
        QTest::newRow("2026") << 2026 << "02-04 03-20 06-21 09-23 12-22";
        QTest::newRow("2027") << 2027 << "02-04 03-21 06-21 09-23 12-22";
        QTest::newRow("2028") << 2028 << "02-04 03-20 06-21 09-22 12-21";
        QTest::newRow("2029") << 2029 << "02-03 03-20 06-21 09-23 12-21";
        QTest::newRow("2030") << 2030 << "02-04 03-20 06-21 09-23 12-22";
    }
    void solarTermsOfTheYearbook()
    {
        QFETCH(int, year);
        QFETCH(QString, days);
        const QStringList names = {"立春", "春分", "夏至", "秋分", "冬至"};
        // The two lists are matched by position: the dates in a row must stand in the order of
        // `names`.
        const QStringList expected = days.split(u' ');
        for (int i = 0; i < names.size(); ++i) {
            const int m = expected[i].left(2).toInt();
            const int d = expected[i].mid(3).toInt();
            QVERIFY2(day(year, m, d).terms.contains(names[i]), qPrintable(names[i]));
            // The neighbouring days are checked too, so a term spread over two days fails. The
            // days in the table run from 3 to 23, so d - 1 and d + 1 stay within the month.
            QVERIFY(!day(year, m, d - 1).terms.contains(names[i]));
            QVERIFY(!day(year, m, d + 1).terms.contains(names[i]));
        }
        // The equinox holidays of the law's formulas fall on the computed equinoxes.
        QCOMPARE(equinoxDay(year, 3, QStringLiteral("春分")), VernalEquinoxDay(year));
        QCOMPARE(equinoxDay(year, 9, QStringLiteral("秋分")), AutumnalEquinoxDay(year));
    }

    void lunarNewYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("dayOfMonth");
        const char* table =
            "2000-02-05 2001-01-24 2002-02-12 2003-02-01 2004-01-22 2005-02-09 2006-01-29 "
            "2007-02-18 2008-02-07 2009-01-26 2010-02-14 2011-02-03 2012-01-23 2013-02-10 "
            "2014-01-31 2015-02-19 2016-02-08 2017-01-28 2018-02-16 2019-02-05 2020-01-25 "
            "2021-02-12 2022-02-01 2023-01-22 2024-02-10 2025-01-29 2026-02-17 2027-02-07 "
            "2028-01-27 2029-02-13 2030-02-03 2031-01-23 2032-02-11 2033-01-31 2034-02-19 "
            "2035-02-08 2036-01-28 2037-02-15 2038-02-04 2039-01-24 2040-02-12 2041-02-01 "
            "2042-01-22 2043-02-10 2044-01-30 2045-02-17 2046-02-06 2047-01-26 2048-02-14 "
            "2049-02-02 2050-01-23";
        // The date serves as the row's name and is cut by position: "2033-01-31" gives 2033, 1 and
        // 31.
        for (const QString& date : QString::fromLatin1(table).split(u' '))
            QTest::newRow(qPrintable(date))
                << date.left(4).toInt() << date.mid(5, 2).toInt() << date.mid(8, 2).toInt();
    }
    void lunarNewYear()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, dayOfMonth);
        const AlmanacDay a = day(year, month, dayOfMonth);
        QCOMPARE(a.lunar, (LunarDate{1, 1, false}));
        QCOMPARE(RokuyoName(a.rokuyo), QStringLiteral("先勝"));
        QCOMPARE(a.phase, DayPhase::New);
        // The day before must belong to the 12th month. A new year on 1 February, as in 2003,
        // gives pd = 0 and steps back to 31 January. The earliest date in the table is 22 January,
        // so pm doesn't fall to 0.
        int py = year, pm = month, pd = dayOfMonth - 1;
        if (pd == 0) pm -= 1, pd = MonthLength(py, pm);
        QCOMPARE(day(py, pm, pd).lunar.month, 12);
    }

    // `known` maps a year to the number of its leap month; a year not listed is expected to have
    // none. The sweep visits every day from 2001 to 2050.
    void leapMonths()
    {
        // 2033: the 11th month holds 冬至 and the next month, without a 中気, is 閏11月.
        const QMap<int, int> known = {{2001, 4}, {2004, 2}, {2006, 7},  {2009, 5}, {2012, 3},
                                      {2014, 9}, {2017, 5}, {2020, 4},  {2023, 2}, {2025, 6},
                                      {2028, 5}, {2031, 3}, {2033, 11}, {2036, 6}, {2039, 5},
                                      {2042, 2}, {2044, 7}, {2047, 5},  {2050, 3}};
        for (int year = 2001; year <= 2050; ++year) {
            int leap = 0;
            for (int m = 1; m <= 12; ++m)
                for (int d = 1; d <= MonthLength(year, m); ++d) {
                    const LunarDate l = day(year, m, d).lunar;
                    // A leap month counts for the year in which its first day falls. 閏11月 starts
                    // on 22 December 2033 and runs to 19 January 2034; without the test for day 1,
                    // 2034 would wrongly report a leap month as well.
                    if (l.leap && l.day == 1) leap = l.month;
                }
            // 0 stands for no leap month, both in `leap` and as the default for years missing from
            // the map.
            QVERIFY2(leap == known.value(year, 0),
                     qPrintable(QStringLiteral("%1: 閏%2月").arg(year).arg(leap)));
        }
        QCOMPARE(LunarDateText(day(2033, 12, 22).lunar), QStringLiteral("閏11/1"));
        QCOMPARE(LunarDateText(day(2034, 1, 20).lunar), QStringLiteral("12/1"));
    }

    void daysPeopleKnow_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("dayOfMonth");
        QTest::addColumn<QString>("lunar");
        // The expected name follows from the lunar date: (month + day) mod 6 gives 0 大安, 1 赤口, 2
        // 先勝, 3 友引, 4 先負, 5 仏滅. For 12/21 that is 33 mod 6 = 3, 友引.
        QTest::addColumn<QString>("rokuyo");
        QTest::addColumn<QString>("term");
        // 節分 on February 2 in 2021 for the first time in 124 years, and again in 2025.
        QTest::newRow("節分 2021") << 2021 << 2 << 2 << "12/21"
                                   << "友引"
                                   << "節分";
        QTest::newRow("節分 2025") << 2025 << 2 << 2 << "1/5"
                                   << "大安"
                                   << "節分";
        QTest::newRow("節分 2024") << 2024 << 2 << 3 << "12/24"
                                   << "大安"
                                   << "節分";
        QTest::newRow("元日 2024") << 2024 << 1 << 1 << "11/20"
                                   << "赤口"
                                   << "";
        QTest::newRow("元日 2025") << 2025 << 1 << 1 << "12/2"
                                   << "先勝"
                                   << "";
        // 八十八夜 is the 88th day counted from 立春 as the first: 4 February 2027 plus 87 days is 2
        // May.
        QTest::newRow("八十八夜 2027") << 2027 << 5 << 2 << "3/26"
                                       << "仏滅"
                                       << "八十八夜";
        // Counted the same way, the 210th day is 4 February plus 209 days, 1 September.
        QTest::newRow("二百十日 2027") << 2027 << 9 << 1 << "8/1"
                                       << "友引"
                                       << "二百十日";
        // 彼岸入り comes three days before the equinox, which in 2027 is on 21 March.
        QTest::newRow("彼岸入り 2027") << 2027 << 3 << 18 << "2/11"
                                       << "赤口"
                                       << "彼岸入り";
        // A leap month takes the number of the month it repeats: 閏2/1 gives 2 + 1 = 3, 友引.
        QTest::newRow("leap day 2023") << 2023 << 3 << 22 << "閏2/1"
                                       << "友引"
                                       << "";
    }
    void daysPeopleKnow()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, dayOfMonth);
        QFETCH(QString, lunar);
        QFETCH(QString, rokuyo);
        QFETCH(QString, term);
        const AlmanacDay a = day(year, month, dayOfMonth);
        QCOMPARE(LunarDateText(a.lunar), lunar);
        QCOMPARE(RokuyoName(a.rokuyo), rokuyo);
        // An empty term means "not checked", not "no term". The list is searched rather than
        // compared, since a day may carry more than one term.
        if (!term.isEmpty()) QVERIFY2(a.terms.contains(term), qPrintable(a.terms.join(u',')));
    }

    void everyDayOfTheRangeHasAnAlmanac()
    {
        QVERIFY(!AlmanacOf(1899, 12, 31));
        QVERIFY(!AlmanacOf(2101, 1, 1));
        // A date that doesn't exist is refused as well as one outside 1900 to 2100: 2027 is not a
        // leap year.
        QVERIFY(!AlmanacOf(2027, 2, 29));
        int terms = 0, phases = 0;
        // The first and last years of the range and one between them.
        for (int year : {1900, 1955, 2100}) {
            terms = phases = 0;
            int lastLunar = 0;
            for (int m = 1; m <= 12; ++m)
                for (int d = 1; d <= MonthLength(year, m); ++d) {
                    const AlmanacDay a = day(year, m, d);
                    QVERIFY(a.lunar.month >= 1 && a.lunar.month <= 12);
                    QVERIFY(a.lunar.day >= 1 && a.lunar.day <= 30);
                    // Days run on by one, or start a month.
                    QVERIFY(a.lunar.day == 1 || a.lunar.day == lastLunar + 1 || lastLunar == 0);
                    // lastLunar is 0 just for 1 January, which may fall anywhere in a lunar month;
                    // from then on a jump such as 12 to 14 fails.
                    lastLunar = a.lunar.day;
                    terms += int(a.terms.size());
                    phases += a.phase != DayPhase::None;
                }
            QCOMPARE(terms, 24 + 14); // 二十四節気 and the 14 雑節 of the year
            // A year holds about 12.4 lunations of four phases each, some 49.5 in all, so the
            // count varies a little with where the year begins.
            QVERIFY(phases >= 48 && phases <= 50);
        }
    }

    void listingOfAYear()
    {
        // SkipEmptyParts drops the empty piece that a closing line break would leave, which would
        // otherwise spoil the count of 365.
        const QStringList lines = AlmanacListing(2027).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 365);
        QCOMPARE(lines[0], QStringLiteral("2027-01-01\t11/24\t仏滅\t\t"));
        // The index is the day of the year less one: 4 February is day 35, and 6 May is 31 + 28 +
        // 31 + 30 + 6 = 126. The tabs stay when a field is empty, so 1 January ends in two of
        // them.
        QCOMPARE(lines[34], QStringLiteral("2027-02-04\t12/28\t先負\t立春\t"));
        QCOMPARE(lines[125], QStringLiteral("2027-05-06\t4/1\t仏滅\t立夏\t新月"));
        QVERIFY(AlmanacListing(1899).isEmpty());
        QVERIFY(AlmanacListing(2101).isEmpty());
    }

    // Measured against libnova's full VSOP87 and ELP 2000-82B: the Sun's longitude to an
    // arcsecond (about 25 s of time) and the phases' instants to half a minute, 1900–2100.
    void agreesWithTheFullTheories()
    {
#ifndef PELMORA_HAVE_LIBNOVA
        QSKIP("libnova is not installed");
#else
        double worstSun = 0;
        // Runs from the start of 1900 to the start of 2100. The step is no whole fraction of a
        // year, so the samples wander through the seasons.
        for (double jd = 2415020.5; jd < 2488070.0; jd += 101.7) {
            ln_helio_posn earth;
            ln_get_earth_helio_coords(jd, &earth);
            ln_nutation nutation;
            ln_get_nutation(jd, &nutation);
            // libnova's longitudes are of J2000: precessed to the date.
            const double t = (jd - 2451545.0) / 36525.0;
            const double precession = (5029.0966 * t + 1.11113 * t * t) / 3600.0;
            // The Sun seen from the Earth stands opposite the Earth seen from the Sun, hence the
            // 180 degrees. The last term is aberration, 20.4898 arcseconds at a distance of 1 au,
            // turned into degrees.
            const double reference =
                earth.L + 180.0 + precession + nutation.longitude - 20.4898 / 3600.0 / earth.R;
            // std::remainder folds the difference into -180 to 180, so longitudes of 359.9999 and
            // 0.0001 differ by 0.0002 degree, not by nearly a full turn.
            const double error =
                std::abs(std::remainder(SunApparentLongitude(jd) - reference, 360.0)) * 3600;
            worstSun = std::max(worstSun, error);
        }
        QVERIFY2(worstSun < 1.0, qPrintable(QString::number(worstSun)));

        double worstPhase = 0;
        // k counts lunations from the start of 2000; 1236 of them are about 99.9 years, which
        // reaches back to 1900.
        for (int k = -1236; k <= 1236; k += 37)
            for (int p = 0; p < 4; ++p) {
                // Relies on MoonPhase running new, first quarter, full, last quarter from 0, so
                // that phase p has an elongation of p * 90 degrees.
                const double jde = MoonPhaseTime(k, MoonPhase(p));
                // Elongation of the Moon from the Sun, both of J2000, the Sun's light time
                // taken off.
                const auto elongation = [](double at) {
                    ln_lnlat_posn moon;
                    ln_get_lunar_ecl_coords(at, &moon, 0);
                    ln_helio_posn earth;
                    ln_get_earth_helio_coords(at, &earth);
                    // Precession and nutation would shift both longitudes alike and cancel in the
                    // difference, so they are not added here.
                    return moon.lng - (earth.L + 180.0 - 20.4898 / 3600.0 / earth.R);
                };
                const double off = std::remainder(elongation(jde) - p * 90.0, 360.0);
                // The Moon gains 360 / 29.530589 = 12.19 degrees a day on the Sun, so an error of
                // 0.001 degree is about 7 seconds.
                const double seconds = std::abs(off) / (360.0 / 29.530589 * 1.0) * 86400.0;
                worstPhase = std::max(worstPhase, seconds);
            }
        qInfo("worst: Sun %.2f arcsec, phases %.1f s", worstSun, worstPhase);
        QVERIFY2(worstPhase < 30.0, qPrintable(QString::number(worstPhase)));
#endif
    }

private:
    // Gives the first day from the 19th to the 24th that carries the term, or 0 if none does; as 0
    // is no day of a month, a missing term fails the caller's comparison.
    static int equinoxDay(int year, int month, const QString& name)
    {
        for (int d = 19; d <= 24; ++d)
            if (day(year, month, d).terms.contains(name)) return d;
        return 0;
    }
};

QTEST_GUILESS_MAIN(TestAlmanac)
#include "tst_almanac.moc"
