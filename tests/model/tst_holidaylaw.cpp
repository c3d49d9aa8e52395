/*
 * Compares the holidays computed for whole years with fixed lists, and the two equinox days with
 * fixed tables. listOf turns a year's LawHolidays into one text, so a missing, extra, misnamed or
 * misplaced day breaks the comparison. Qt Test runs a test that has a _data partner once for each
 * of its rows. The years cover changes in the rules and the ways they meet, and the last test
 * checks where the supported years end.
 */
#include <QtTest>

#include "model/days/HolidayLaw.h"

namespace
{

// The year's holidays as "MM-DD name" lines.
QString listOf(int year)
{
    // Month and day are padded to two digits, so January 8 gives "01-08". A year without holidays
    // gives an empty text.
    QStringList out;
    for (const LawHoliday& h : LawHolidays(year))
        out << QStringLiteral("%1-%2 %3")
                   .arg(h.month, 2, 10, QChar('0'))
                   .arg(h.day, 2, 10, QChar('0'))
                   .arg(h.name);
    return out.join('\n');
}

} // namespace

class TestHolidayLaw : public QObject
{
    Q_OBJECT
private slots:
    void officialYears_data();
    void officialYears();
    void equinoxes_data();
    void equinoxes();
    void range();
};

// The Cabinet Office's lists of national holidays (振替休日 and 国民の休日 named by us).
void TestHolidayLaw::officialYears_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");

    // trimmed() takes off the line break that the raw strings start with, which listOf does not
    // produce. The year also names the row.
    const auto row = [](int year, const char* lines) {
        QTest::addRow("%d", year) << year << QString::fromUtf8(lines).trimmed();
    };
    // The law's first months: nothing before 1948-07-20.
    row(1948, "09-23 秋分の日\n11-03 文化の日\n11-23 勤労感謝の日");
    // 5/3 is a Sunday here and gets no substitute, and 5/4 between two holidays stays an ordinary
    // day.
    row(1959, R"(
01-01 元日
01-15 成人の日
03-21 春分の日
04-10 皇太子明仁親王の結婚の儀
04-29 天皇誕生日
05-03 憲法記念日
05-05 こどもの日
09-24 秋分の日
11-03 文化の日
11-23 勤労感謝の日)");
    // 振替休日 from 1973-04-12 on: 2/11 on a Sunday still had none.
    row(1973, R"(
01-01 元日
01-15 成人の日
02-11 建国記念の日
03-21 春分の日
04-29 天皇誕生日
04-30 振替休日
05-03 憲法記念日
05-05 こどもの日
09-15 敬老の日
09-23 秋分の日
09-24 振替休日
10-10 体育の日
11-03 文化の日
11-23 勤労感謝の日)");
    // 5/4 is a Wednesday between 5/3 and 5/5 and counts as 国民の休日; in 1973 it did not.
    row(1988, R"(
01-01 元日
01-15 成人の日
02-11 建国記念の日
03-20 春分の日
03-21 振替休日
04-29 天皇誕生日
05-03 憲法記念日
05-04 国民の休日
05-05 こどもの日
09-15 敬老の日
09-23 秋分の日
10-10 体育の日
11-03 文化の日
11-23 勤労感謝の日)");
    // 1/1 and 1/15 are both Sundays, so each gets the Monday after it.
    row(1989, R"(
01-01 元日
01-02 振替休日
01-15 成人の日
01-16 振替休日
02-11 建国記念の日
02-24 昭和天皇の大喪の礼
03-21 春分の日
04-29 みどりの日
05-03 憲法記念日
05-04 国民の休日
05-05 こどもの日
09-15 敬老の日
09-23 秋分の日
10-10 体育の日
11-03 文化の日
11-23 勤労感謝の日
12-23 天皇誕生日)");
    row(1990, R"(
01-01 元日
01-15 成人の日
02-11 建国記念の日
02-12 振替休日
03-21 春分の日
04-29 みどりの日
04-30 振替休日
05-03 憲法記念日
05-04 国民の休日
05-05 こどもの日
09-15 敬老の日
09-23 秋分の日
09-24 振替休日
10-10 体育の日
11-03 文化の日
11-12 即位礼正殿の儀
11-23 勤労感謝の日
12-23 天皇誕生日
12-24 振替休日)");
    row(1993, R"(
01-01 元日
01-15 成人の日
02-11 建国記念の日
03-20 春分の日
04-29 みどりの日
05-03 憲法記念日
05-04 国民の休日
05-05 こどもの日
06-09 皇太子徳仁親王の結婚の儀
09-15 敬老の日
09-23 秋分の日
10-10 体育の日
10-11 振替休日
11-03 文化の日
11-23 勤労感謝の日
12-23 天皇誕生日)");
    // A Saturday between two holidays is 国民の休日 too.
    row(1996, R"(
01-01 元日
01-15 成人の日
02-11 建国記念の日
02-12 振替休日
03-20 春分の日
04-29 みどりの日
05-03 憲法記念日
05-04 国民の休日
05-05 こどもの日
05-06 振替休日
07-20 海の日
09-15 敬老の日
09-16 振替休日
09-23 秋分の日
10-10 体育の日
11-03 文化の日
11-04 振替休日
11-23 勤労感謝の日
12-23 天皇誕生日)");
    // 成人の日 and 体育の日 now fall on the second Monday: January's first two are 3 and 10. 海の日 and 敬老の日
    // still keep fixed dates.
    row(2000, R"(
01-01 元日
01-10 成人の日
02-11 建国記念の日
03-20 春分の日
04-29 みどりの日
05-03 憲法記念日
05-04 国民の休日
05-05 こどもの日
07-20 海の日
09-15 敬老の日
09-23 秋分の日
10-09 体育の日
11-03 文化の日
11-23 勤労感謝の日
12-23 天皇誕生日)");
    // 5/4 on a Sunday is no 国民の休日.
    row(2003, R"(
01-01 元日
01-13 成人の日
02-11 建国記念の日
03-21 春分の日
04-29 みどりの日
05-03 憲法記念日
05-05 こどもの日
07-21 海の日
09-15 敬老の日
09-23 秋分の日
10-13 体育の日
11-03 文化の日
11-23 勤労感謝の日
11-24 振替休日
12-23 天皇誕生日)");
    // 5/4 has a name of its own now, so it is no longer 国民の休日.
    row(2007, R"(
01-01 元日
01-08 成人の日
02-11 建国記念の日
02-12 振替休日
03-21 春分の日
04-29 昭和の日
04-30 振替休日
05-03 憲法記念日
05-04 みどりの日
05-05 こどもの日
07-16 海の日
09-17 敬老の日
09-23 秋分の日
09-24 振替休日
10-08 体育の日
11-03 文化の日
11-23 勤労感謝の日
12-23 天皇誕生日
12-24 振替休日)");
    // 5/3 on a Sunday: the substitute skips 5/4 and 5/5.
    row(2009, R"(
01-01 元日
01-12 成人の日
02-11 建国記念の日
03-20 春分の日
04-29 昭和の日
05-03 憲法記念日
05-04 みどりの日
05-05 こどもの日
05-06 振替休日
07-20 海の日
09-21 敬老の日
09-22 国民の休日
09-23 秋分の日
10-12 体育の日
11-03 文化の日
11-23 勤労感謝の日
12-23 天皇誕生日)");
    row(2015, R"(
01-01 元日
01-12 成人の日
02-11 建国記念の日
03-21 春分の日
04-29 昭和の日
05-03 憲法記念日
05-04 みどりの日
05-05 こどもの日
05-06 振替休日
07-20 海の日
09-21 敬老の日
09-22 国民の休日
09-23 秋分の日
10-12 体育の日
11-03 文化の日
11-23 勤労感謝の日
12-23 天皇誕生日)");
    // 敬老の日 on 9/19 and 秋分の日 on 9/22 have two days between them, and neither becomes 国民の休日: that
    // takes a single day in between.
    row(2016, R"(
01-01 元日
01-11 成人の日
02-11 建国記念の日
03-20 春分の日
03-21 振替休日
04-29 昭和の日
05-03 憲法記念日
05-04 みどりの日
05-05 こどもの日
07-18 海の日
08-11 山の日
09-19 敬老の日
09-22 秋分の日
10-10 体育の日
11-03 文化の日
11-23 勤労感謝の日
12-23 天皇誕生日)");
    // 5/1 turns both neighbours into 国民の休日: 4/30 lies between 4/29 and 5/1, and 5/2 between 5/1
    // and 5/3. Neither 2/23 nor 12/23 is a holiday this year.
    row(2019, R"(
01-01 元日
01-14 成人の日
02-11 建国記念の日
03-21 春分の日
04-29 昭和の日
04-30 国民の休日
05-01 天皇の即位の日
05-02 国民の休日
05-03 憲法記念日
05-04 みどりの日
05-05 こどもの日
05-06 振替休日
07-15 海の日
08-11 山の日
08-12 振替休日
09-16 敬老の日
09-23 秋分の日
10-14 体育の日
10-22 即位礼正殿の儀
11-03 文化の日
11-04 振替休日
11-23 勤労感謝の日)");
    row(2020, R"(
01-01 元日
01-13 成人の日
02-11 建国記念の日
02-23 天皇誕生日
02-24 振替休日
03-20 春分の日
04-29 昭和の日
05-03 憲法記念日
05-04 みどりの日
05-05 こどもの日
05-06 振替休日
07-23 海の日
07-24 スポーツの日
08-10 山の日
09-21 敬老の日
09-22 秋分の日
11-03 文化の日
11-23 勤労感謝の日)");
    row(2021, R"(
01-01 元日
01-11 成人の日
02-11 建国記念の日
02-23 天皇誕生日
03-20 春分の日
04-29 昭和の日
05-03 憲法記念日
05-04 みどりの日
05-05 こどもの日
07-22 海の日
07-23 スポーツの日
08-08 山の日
08-09 振替休日
09-20 敬老の日
09-23 秋分の日
11-03 文化の日
11-23 勤労感謝の日)");
    row(2026, R"(
01-01 元日
01-12 成人の日
02-11 建国記念の日
02-23 天皇誕生日
03-20 春分の日
04-29 昭和の日
05-03 憲法記念日
05-04 みどりの日
05-05 こどもの日
05-06 振替休日
07-20 海の日
08-11 山の日
09-21 敬老の日
09-22 国民の休日
09-23 秋分の日
10-12 スポーツの日
11-03 文化の日
11-23 勤労感謝の日)");
    row(2027, R"(
01-01 元日
01-11 成人の日
02-11 建国記念の日
02-23 天皇誕生日
03-21 春分の日
03-22 振替休日
04-29 昭和の日
05-03 憲法記念日
05-04 みどりの日
05-05 こどもの日
07-19 海の日
08-11 山の日
09-20 敬老の日
09-23 秋分の日
10-11 スポーツの日
11-03 文化の日
11-23 勤労感謝の日)");
    // 秋分の日 comes a day earlier than in 2026, so with 敬老の日 on 9/20 the day in between is 9/21.
    row(2032, R"(
01-01 元日
01-12 成人の日
02-11 建国記念の日
02-23 天皇誕生日
03-20 春分の日
04-29 昭和の日
05-03 憲法記念日
05-04 みどりの日
05-05 こどもの日
07-19 海の日
08-11 山の日
09-20 敬老の日
09-21 国民の休日
09-22 秋分の日
10-11 スポーツの日
11-03 文化の日
11-23 勤労感謝の日)");
}

void TestHolidayLaw::officialYears()
{
    QFETCH(int, year);
    QFETCH(QString, expected);
    QCOMPARE(listOf(year), expected);
}

// The equinox days as the National Astronomical Observatory's formula predicts them.
void TestHolidayLaw::equinoxes_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("vernal");
    QTest::addColumn<int>("autumnal");

    // Entry 0 is 2030 and entry 20 is 2050; 2032 is entry 2 and gives 20 and 22. The loop below
    // reads both arrays for each year, so a longer span needs new entries in both.
    static constexpr int kVernal[] = {20, 21, 20, 20, 20, 21, 20, 20, 20, 21, 20,
                                      20, 20, 21, 20, 20, 20, 21, 20, 20, 20};
    static constexpr int kAutumnal[] = {23, 23, 22, 23, 23, 23, 22, 23, 23, 23, 22,
                                        23, 23, 23, 22, 22, 23, 23, 22, 22, 23};
    for (int y = 2030; y <= 2050; ++y)
        QTest::addRow("%d", y) << y << kVernal[y - 2030] << kAutumnal[y - 2030];
    // Earlier and later formula ranges.
    QTest::newRow("1960") << 1960 << 20 << 23;
    // 1979 and 1980 lie on either side of a change of range, and so do 2099 and 2100.
    QTest::newRow("1979") << 1979 << 21 << 24;
    QTest::newRow("1980") << 1980 << 20 << 23;
    QTest::newRow("2099") << 2099 << 20 << 23;
    QTest::newRow("2100") << 2100 << 20 << 23;
    QTest::newRow("2150") << 2150 << 21 << 23;
}

void TestHolidayLaw::equinoxes()
{
    QFETCH(int, year);
    QFETCH(int, vernal);
    QFETCH(int, autumnal);
    QCOMPARE(VernalEquinoxDay(year), vernal);
    QCOMPARE(AutumnalEquinoxDay(year), autumnal);
    // And the holidays follow them.
    const QString list = listOf(year);
    // The name is part of the search because the date alone could be another holiday: 3/21 of 1988
    // is 振替休日. The days are 20 or later, so they need no padding.
    QVERIFY2(list.contains(QStringLiteral("03-%1 春分の日").arg(vernal)), qPrintable(list));
    QVERIFY2(list.contains(QStringLiteral("09-%1 秋分の日").arg(autumnal)), qPrintable(list));
}

void TestHolidayLaw::range()
{
    // Years outside the span give an empty list. 1947 and 2151 are the first ones beyond each end,
    // and 2150 is the last one inside.
    QVERIFY(LawHolidays(1947).isEmpty());
    QVERIFY(LawHolidays(2151).isEmpty());
    QVERIFY(LawHolidays(0).isEmpty());
    QVERIFY(!LawHolidays(2150).isEmpty());
    // 2150 is an ordinary year under today's rules.
    QVERIFY(listOf(2150).startsWith(QStringLiteral("01-01 元日\n01-12 成人の日")));
}

QTEST_GUILESS_MAIN(TestHolidayLaw)
#include "tst_holidaylaw.moc"
