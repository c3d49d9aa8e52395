/*
 * Turns table rows into a year's holidays and checks the days, the rewritten rows and the fault
 * messages. A HolidayList comes from a file or from CP932 rows; BuildYear then works out one year
 * and returns a message if rows are faulty, and the tests ask IsHoliday and Holidays only after
 * it. Building also rewrites rows(), and no test builds the same list twice. A row holds month,
 * day, occurrence, weekday and name, where day 0 makes it a rule and weekday 1 is Sunday. With the
 * law switch in the table, the law's holidays join those of the rows.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "TestFiles.h"
#include "model/files/Cp932.h"
#include "model/days/HolidayLaw.h"
#include "model/days/HolidayList.h"
#include "SpecialFiles.h"

namespace
{

QByteArray sj(const char* utf8)
{
    // The result is used unchecked, so the test texts must be representable in CP932.
    return *ToCp932(QString::fromUtf8(utf8));
}

QList<QByteArray> sjRows(const QStringList& rows)
{
    QList<QByteArray> out;
    for (const QString& r : rows)
        out.append(*ToCp932(r));
    return out;
}

// Every holiday of the built year as "m/d", in calendar order.
QStringList holidaysOf(const HolidayList& list)
{
    QStringList out;
    // Each month is asked for 31 days, so a wrong yes for a day such as 2/30 would show up in the
    // result.
    for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= 31; ++d) {
            if (list.IsHoliday(m, d)) out << QStringLiteral("%1/%2").arg(m).arg(d);
        }
    }
    return out;
}

} // namespace

class TestHolidayList : public QObject
{
    Q_OBJECT
private slots:
    void dates_data();
    void dates();
    void defaultYears_data();
    void defaultYears();
    void resolvedRows();
    void tableRows_data();
    void tableRows();
    void failures_data();
    void failures();
    void fileLoading();
    void specialFilesGiveBuiltInRows_data();
    void specialFilesGiveBuiltInRows();
    void nulRowsInAFile();
    void editedTableIsReadAgain_data();
    void editedTableIsReadAgain();
    void manyFaultyRows();
    void shippedTable();
    void lawSwitch_data();
    void lawSwitch();
    void switchWithLeadingBlankIsARow();
    void lawWithRows_data();
    void lawWithRows();
    void utf8Names();
    void messages_data();
    void messages();
    void longTable();
};

void TestHolidayList::dates_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("weekday"); // 0 = not a date

    // Weekdays run from 1 for Sunday to 7 for Saturday, which leaves 0 free to mark a row that is
    // no date.
    QTest::newRow("2001-01-01 Monday") << 2001 << 1 << 1 << 2;
    QTest::newRow("2000-01-01 Saturday") << 2000 << 1 << 1 << 7;
    QTest::newRow("2009-02-01 Sunday") << 2009 << 2 << 1 << 1;
    QTest::newRow("leap 2000-02-29") << 2000 << 2 << 29 << 3;
    // 1900 is divisible by 100 but not by 400, so its February has 28 days; 2000 is a multiple of
    // 400 and has 29.
    QTest::newRow("1900 not leap") << 1900 << 2 << 29 << 0;
    QTest::newRow("2001-02-29") << 2001 << 2 << 29 << 0;
    QTest::newRow("0001-01-01 Monday") << 1 << 1 << 1 << 2;
    QTest::newRow("9999-12-31 Friday") << 9999 << 12 << 31 << 6;
    // Years run from 1 to 9999. These two lie just outside, the two rows above are the ends
    // themselves.
    QTest::newRow("year 0") << 0 << 1 << 1 << 0;
    QTest::newRow("year 10000") << 10000 << 1 << 1 << 0;
    QTest::newRow("month 13") << 2001 << 13 << 1 << 0;
    QTest::newRow("day 0") << 2001 << 1 << 0 << 0;
    QTest::newRow("April 31") << 2001 << 4 << 31 << 0;
    QTest::newRow("negative") << -5 << -1 << -1 << 0;
}

void TestHolidayList::dates()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, weekday);
    QCOMPARE(IsValidDate(year, month, day), weekday != 0);
    // DayOfWeek is asked only about valid dates; the others have no weekday to compare.
    if (weekday != 0) QCOMPARE(DayOfWeek(year, month, day), weekday);
}

void TestHolidayList::defaultYears_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");

    // 2/11, 4/29 and 9/23 are Sundays and add 2/12, 4/30 and 9/24. 1/8 comes from a rule, the
    // second Monday of January, which gives 1/14 in 2002.
    QTest::newRow("2001") << 2001
                          << "1/1 1/8 2/11 2/12 3/20 4/29 4/30 5/3 5/4 5/5 7/20 9/15 9/23 9/24 "
                             "10/8 11/3 11/23 12/24";
    QTest::newRow("2002") << 2002
                          << "1/1 1/14 2/11 3/20 4/29 5/3 5/4 5/5 5/6 7/20 9/15 9/16 9/23 10/8 "
                             "11/3 11/4 11/23 12/24";
    // 5/3 on a Sunday gives 5/4 once more: harmless.
    QTest::newRow("2009") << 2009
                          << "1/1 1/12 2/11 3/20 4/29 5/3 5/4 5/5 7/20 9/15 9/23 10/8 11/3 11/23 "
                             "12/24";
}

void TestHolidayList::defaultYears()
{
    QFETCH(int, year);
    QFETCH(QString, expected);
    HolidayList list(HolidayList::DefaultRows());
    QVERIFY(!list.BuildYear(year));
    QCOMPARE(holidaysOf(list).join(' '), expected);
    // There is no month 0 or 13, and the answer must simply be no.
    QVERIFY(!list.IsHoliday(0, 0));
    QVERIFY(!list.IsHoliday(13, 1));
}

void TestHolidayList::resolvedRows()
{
    HolidayList list(HolidayList::DefaultRows());
    QCOMPARE(list.rows().size(), 15);
    QCOMPARE(list.rows().at(1), sj("  1, 0, 2, 2, 成人の日"));
    // The 15 rows become 18. The rule "1, 0, 2, 2" turns into the fixed date 1/8 with its
    // occurrence and weekday set to 0, and each Sunday gets a row right behind it for the
    // substitute day, without those two fields. After a build, rows() is therefore no longer the
    // table as it was given.
    QVERIFY(!list.BuildYear(2001));
    const QList<QByteArray> expected = {
        sj("  1, 1, 0, 0,元旦"),
        sj("  1, 8, 0, 0,成人の日"),
        sj("  2,11, 0, 0,建国記念の日"),
        sj(" 2,12,振替休日"),
        sj("  3,20, 0, 0,春分の日"),
        sj("  4,29, 0, 0,みどりの日"),
        sj(" 4,30,振替休日"),
        sj("  5, 3, 0, 0,憲法記念日"),
        sj("  5, 4, 0, 0,国民の休日"),
        sj("  5, 5, 0, 0,こどもの日"),
        sj("  7,20, 0, 0,海の日"),
        sj("  9,15, 0, 0,敬老の日"),
        sj("  9,23, 0, 0,秋分の日"),
        sj(" 9,24,振替休日"),
        sj(" 10, 8, 0, 0,体育の日"),
        sj(" 11, 3, 0, 0,文化の日"),
        sj(" 11,23, 0, 0,勤労感謝の日"),
        sj(" 12,24, 0, 0,天皇誕生日"),
    };
    QCOMPARE(list.rows(), expected);
}

void TestHolidayList::tableRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");

    // May 2001 starts on a Tuesday, so its Sundays are 6, 13 and so on. The second one is the
    // holiday, and being a Sunday it adds 5/14.
    QTest::newRow("second Sunday of May, then its substitute")
        << QStringList{"5,0,2,1,母の日"} << 2001 << "5/13 5/14";
    QTest::newRow("two rules, the first at the top")
        << QStringList{"1,0,2,2,a", "10,0,2,2,b", "3,3,0,0,c"} << 2001 << "1/8 3/3 10/8";
    QTest::newRow("blanks only between fields")
        << QStringList{"1 1 0 0 元旦", "1 0 2 2 成人の日"} << 2001 << "1/1 1/8";
    QTest::newRow("occurrence 1 is the first") << QStringList{"3,0,1,4,x"} << 2001 << "3/7";
    // The Mondays of April 2001 are 2, 9, 16, 23 and 30.
    QTest::newRow("fifth Monday on day 30") << QStringList{"4,0,5,2,x"} << 2001 << "4/30";
    QTest::newRow("fixed row needs two fields only") << QStringList{"6 6"} << 2001 << "6/6";
    QTest::newRow("quoted name with comma") << QStringList{"1,0,2,2,\"a, b\""} << 2001 << "1/8";
    QTest::newRow("substitute already a holiday")
        << QStringList{"9,23,0,0,a", "9,24,0,0,b"} << 2001 << "9/23 9/24";
    QTest::newRow("leap day") << QStringList{"2,29,0,0,x"} << 2008 << "2/29";
    QTest::newRow("leap February rule up to day 29") << QStringList{"2,0,5,2,x"} << 2016 << "2/29";
    // The text x reads as 0, and a 0 in the day field is what makes the row a rule.
    QTest::newRow("number with text counts as 0 day, rule")
        << QStringList{"1,x,2,2,a"} << 2001 << "1/8";
    QTest::newRow("comment rows go")
        << QStringList{";1,1,0,0,x", "2,2,0,0,y", ";"} << 2001 << "2/2";
    QTest::newRow("empty table") << QStringList{} << 2001 << "";
    // January 1 of year 1 is a Monday, so the first Sunday is 1/7.
    QTest::newRow("year 1") << QStringList{"1,0,1,1,x"} << 1 << "1/7 1/8";
    QTest::newRow("year 9999") << QStringList{"12,0,1,1,x"} << 9999 << "12/5 12/6";
    // A Sunday on a month's last day: the substitute is the next month's first day.
    QTest::newRow("Sunday on a month's last day")
        << QStringList{"1,1,0,0,a", "9,30,0,0,b"} << 2001 << "1/1 9/30 10/1";
    // The month's length has to follow the year: 2/29 exists in 2004, and only after it does the
    // substitute move on to 3/1.
    QTest::newRow("fifth Sunday is February 29, its last day")
        << QStringList{"2,0,5,1,x"} << 2004 << "2/29 3/1";
    // December 31 on a Sunday (2028): its substitute is the next year's January 1.
    QTest::newRow("Sunday December 31, its own year")
        << QStringList{"12,31,0,0,x"} << 2028 << "12/31";
    // A build has to look back one year: 12/31 of 2028 is a Sunday, and its substitute is 1/1 of
    // 2029. 12/31 of 2029 is a Monday and adds nothing.
    QTest::newRow("the year after a Sunday December 31")
        << QStringList{"12,31,0,0,x"} << 2029 << "1/1 12/31";
    QTest::newRow("already January 1")
        << QStringList{"12,31,0,0,x", "1,1,0,0,y"} << 2029 << "1/1 12/31";
    // This is 2034. The 12/31 before it is a Saturday, so 1/1 stays free. Its own 12/31 is a
    // Sunday, but that substitute belongs to 2035.
    QTest::newRow("not after a Saturday December 31")
        << QStringList{"12,31,0,0,x"} << 2028 + 6 << "12/31";
    // Looking back from year 1 leads to year 0, which has no valid dates.
    QTest::newRow("no year 0 before year 1") << QStringList{"12,31,0,0,x"} << 1 << "12/31";
}

void TestHolidayList::tableRows()
{
    QFETCH(QStringList, rows);
    QFETCH(int, year);
    QFETCH(QString, expected);
    HolidayList list(sjRows(rows));
    QVERIFY(!list.BuildYear(year));
    QCOMPARE(holidaysOf(list).join(' '), expected);
}

void TestHolidayList::failures_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("year");
    // This is the row as the message shows it, so a NUL appears as an escape. Each table must hold
    // exactly one faulty row, as failures() counts on that.
    QTest::addColumn<QString>("badRow");

    QTest::newRow("empty row") << QStringList{"1,1,0,0,a", "", "2,2,0,0,b"} << 2001 << "";
    QTest::newRow("occurrence 0") << QStringList{"3,0,0,4,x"} << 2001 << "3,0,0,4,x";
    QTest::newRow("negative occurrence") << QStringList{"3,0,-3,4,x"} << 2001 << "3,0,-3,4,x";
    // The length is given because the text would otherwise end at the NUL, which is the ninth of
    // its ten characters.
    QTest::newRow("NUL in a row") << QStringList{"1,1,0,0,a",
                                                 QString::fromLatin1("5,5,0,0,\0x", 10)}
                                  << 2001 << QStringLiteral("5,5,0,0,\\x00x");
    QTest::newRow("NUL first") << QStringList{QString::fromLatin1("\0", 1)} << 2001
                               << QStringLiteral("\\x00");
    QTest::newRow("blanks-only row") << QStringList{"   "} << 2001 << "   ";
    QTest::newRow("one field") << QStringList{"5"} << 2001 << "5";
    QTest::newRow("trailing comma gives no field") << QStringList{"5,"} << 2001 << "5,";
    QTest::newRow("rule with three fields") << QStringList{"1,0,2"} << 2001 << "1,0,2";
    QTest::newRow("rule without a name") << QStringList{"1,0,2,2"} << 2001 << "1,0,2,2";
    QTest::newRow("rule month 13") << QStringList{"13,0,1,2,x"} << 2001 << "13,0,1,2,x";
    QTest::newRow("rule month 0") << QStringList{"0,0,1,2,x"} << 2001 << "0,0,1,2,x";
    // The Tuesdays of February 2001 are 6, 13, 20 and 27. A fifth would lie in March, and the rule
    // must not run on into it.
    QTest::newRow("February rule past day 28") << QStringList{"2,0,5,3,x"} << 2001 << "2,0,5,3,x";
    // The Saturdays of March 2001 are 3, 10, 17, 24 and 31. A rule that would land on day 31 finds
    // no day and counts as faulty.
    QTest::newRow("fifth Saturday on day 31 is never tried")
        << QStringList{"3,0,5,7,x"} << 2001 << "3,0,5,7,x";
    QTest::newRow("weekday 8") << QStringList{"1,0,1,8,x"} << 2001 << "1,0,1,8,x";
    QTest::newRow("weekday 0") << QStringList{"1,0,1,0,x"} << 2001 << "1,0,1,0,x";
    QTest::newRow("February 30") << QStringList{"2,30,0,0,x"} << 2004 << "2,30,0,0,x";
    QTest::newRow("February 29 of 2001") << QStringList{"2,29,0,0,x"} << 2001 << "2,29,0,0,x";
    QTest::newRow("month 13") << QStringList{"13,1,0,0,x"} << 2001 << "13,1,0,0,x";
    QTest::newRow("negative day") << QStringList{"1,-1,0,0,x"} << 2001 << "1,-1,0,0,x";
    QTest::newRow("not a number in both columns") << QStringList{"abc,def"} << 2001 << "abc,def";
    QTest::newRow("blank before ; is no comment") << QStringList{" ;note"} << 2001 << " ;note";
    QTest::newRow("year 0 with a fixed row")
        << QStringList{" 1, 1, 0, 0,元旦"} << 0 << " 1, 1, 0, 0,元旦";
    QTest::newRow("year 10000 with a rule")
        << QStringList{"  1, 0, 2, 2, 成人の日"} << 10000 << "  1, 0, 2, 2, 成人の日";
    QTest::newRow("huge numbers") << QStringList{"99999999999,1"} << 2001 << "99999999999,1";
}

void TestHolidayList::failures()
{
    QFETCH(QStringList, rows);
    QFETCH(int, year);
    QFETCH(QString, badRow);
    HolidayList list(sjRows(rows));
    const auto fault = list.BuildYear(year);
    QVERIFY2(fault, "BuildYear accepted a faulty table");
    const QString message = *fault;
    QVERIFY2(
        message.startsWith(QStringLiteral("祝日表の行 \"%1\" が正しくありません: ").arg(badRow)),
        qPrintable(message));
    // The fixed text around the quoted row is 20 characters long, so a longer message has at least
    // one character of reason behind it.
    QVERIFY(message.size() > badRow.size() + 20);

    // The faulty row costs only itself: every other row gives its day.
    QStringList others;
    // A row with a NUL never equals badRow, which holds the escaped form, so it is picked out by
    // the NUL itself. The count below makes sure that one row and no more was left out.
    for (const QString& row : rows)
        if (row != badRow && !row.contains(QChar(0))) others << row;
    QCOMPARE(others.size(), rows.size() - 1);
    HolidayList good(sjRows(others));
    // Where the faulty row was the only one, this builds an empty table, and that passes even for
    // year 0 or 10000: a fault belongs to a row, not to the year.
    QVERIFY(!good.BuildYear(year));
    QCOMPARE(holidaysOf(list), holidaysOf(good));
}

void TestHolidayList::fileLoading()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // A missing file falls back to the defaults and is not created.
    const QString missing = dir.filePath("祭日設定.tbl");
    HolidayList fallback(missing);
    QCOMPARE(fallback.rows(), HolidayList::DefaultRows());
    QVERIFY(!QFile::exists(missing));

    // An empty file is a valid table without rows, unlike a missing one. The defaults must not
    // step in, so 1/1 is no holiday.
    const QString empty = dir.filePath("empty.tbl");
    WriteTestFile(empty, QByteArray());
    HolidayList none(empty);
    QVERIFY(!none.BuildYear(2001));
    QVERIFY(none.rows().isEmpty());
    QVERIFY(!none.IsHoliday(1, 1));

    const QString comments = dir.filePath("comments.tbl");
    WriteTestFile(comments, ";only a comment\r\n");
    QVERIFY(HolidayList(comments).rows().isEmpty());

    // Line ends of every kind, a comment between rows, cp932 names.
    const QString mixed = dir.filePath("mixed.tbl");
    // CR LF, LF and a lone CR each end a row. CR LF has to count once, and the last line end must
    // not open another row, because an empty row is a fault for BuildYear.
    WriteTestFile(mixed, sj("  1, 1, 0, 0,元日\r\n;注\n 1, 0, 2, 2,成人の日\r 5,5,0,0\r\n"));
    HolidayList table(mixed);
    QCOMPARE(table.rows().size(), 3);
    QVERIFY(!table.BuildYear(2027));
    QCOMPARE(holidaysOf(table).join(' '), QStringLiteral("1/1 1/11 5/5"));

    // A folder cannot be read as a file: defaults.
    QCOMPARE(HolidayList(dir.path()).rows(), HolidayList::DefaultRows());
}

void TestHolidayList::specialFilesGiveBuiltInRows_data()
{
    QTest::addColumn<QString>("kind");
    // newRow copies the name, so the temporary text behind qPrintable may go once the statement
    // ends.
    for (const QString& kind : SpecialFileKinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestHolidayList::specialFilesGiveBuiltInRows()
{
    // A FIFO would stall the drawing for good, /dev/zero would fill the memory.
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("祭日設定.tbl"));
    QVERIFY(MakeSpecialFile(kind, path));
    HolidayList list(path);
    // The default rows show that nothing was taken from the special file; 1/8 of 2001 comes from
    // their January rule.
    QCOMPARE(list.rows(), HolidayList::DefaultRows());
    QVERIFY(!list.BuildYear(2001));
    QVERIFY(list.IsHoliday(1, 8));
}

void TestHolidayList::nulRowsInAFile()
{
    // A NUL is a fault of its row only: the rows after it still count.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.tbl"));
    // The length is passed because the literal would otherwise end at its very first byte, the
    // NUL.
    WriteTestFile(path, QByteArray("\0\r\n1,1,0,0,a\r\n5,5\0,0,0,b\r\n6,6,0,0,c\r\n", 35));
    HolidayList list(path);
    const auto fault = list.BuildYear(2001);
    QVERIFY(fault);
    QVERIFY2(fault->startsWith(QStringLiteral("祝日表の行 \"\\x00\" が正しくありません: ")),
             qPrintable(*fault));
    // One message covers both faulty rows: the first opens it and the second is quoted further on.
    QVERIFY2(fault->contains(QStringLiteral("\"5,5\\x00,0,0,b\"")), qPrintable(*fault));
    QCOMPARE(holidaysOf(list).join(' '), QStringLiteral("1/1 6/6"));
}

void TestHolidayList::editedTableIsReadAgain_data()
{
    QTest::addColumn<QByteArray>("edited");
    QTest::addColumn<QString>("expected");
    // Old and new text are both nine bytes long, so the size can't give this edit away and the
    // file time has to.
    QTest::newRow("same size, later time") << QByteArray("5,9,0,0,x") << "5/9";
    // 12/31 of 2028 is a Sunday, so 2029 also gets its substitute on 1/1.
    QTest::newRow("another size") << QByteArray("12,31,0,0,x") << "1/1 12/31";
    QTest::newRow("a faulty row") << QByteArray("5,32,0,0,x") << "";
}

void TestHolidayList::editedTableIsReadAgain()
{
    // Tables are kept between drawings, but never past an edit of the file.
    QFETCH(QByteArray, edited);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("祭日設定.tbl"));
    WriteTestFile(path, "5,8,0,0,x");
    // The second round reads an unchanged file, where a kept table may be used again. The answer
    // has to be the same.
    for (int i = 0; i < 2; ++i) {
        HolidayList list(path);
        QVERIFY(!list.BuildYear(2029));
        QCOMPARE(holidaysOf(list).join(' '), QStringLiteral("5/8"));
    }
    const QDateTime written = QFileInfo(path).lastModified();
    WriteTestFile(path, edited);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Two writes in quick succession can end up with the same file time, so the new time is set
    // two seconds after the old one.
    QVERIFY(file.setFileTime(written.addSecs(2), QFileDevice::FileModificationTime));
    file.close();
    HolidayList list(path);
    // An empty expectation also marks the faulty table: 5/32 must give a message and no day, not
    // the 5/8 read before.
    QCOMPARE(list.BuildYear(2029).has_value(), expected.isEmpty());
    QCOMPARE(holidaysOf(list).join(' '), expected);
}

void TestHolidayList::manyFaultyRows()
{
    // The message names the first three and counts the rest; the good row still counts.
    QList<QByteArray> rows(1000, QByteArray("2,30,0,0,x"));
    rows.append("3,3,0,0,y");
    HolidayList list(rows);
    const auto fault = list.BuildYear(2001);
    QVERIFY(fault);
    const QStringList lines = fault->split(u'\n');
    // Three lines name a row each and the fourth gives the count, 1000 - 3 = 997.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.back(), QStringLiteral("ほかに997行が正しくありません"));
    QCOMPARE(holidaysOf(list).join(' '), QStringLiteral("3/3"));
}

void TestHolidayList::shippedTable()
{
    // The shipped table holds only explanations and the switch: the law gives the days.
    const QString path = QStringLiteral(PELMORA_SOURCE_DIR "/resources/祭日設定.tbl");
    // A missing file would quietly give the default rows, so its presence is checked on its own.
    QVERIFY(QFile::exists(path));
    HolidayList list(path);
    QVERIFY(list.followsLaw());
    QVERIFY(list.rows().isEmpty());
    QVERIFY(!list.BuildYear(2027));
    QCOMPARE(holidaysOf(list).join(' '),
             QStringLiteral("1/1 1/11 2/11 2/23 3/21 3/22 4/29 5/3 5/4 5/5 7/19 8/11 9/20 9/23 "
                            "10/11 11/3 11/23"));
}

void TestHolidayList::lawSwitch_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("law");

    const QByteArray sw = sj(";@祝日法");
    const QByteArray swUtf8 = QStringLiteral(";@祝日法").toUtf8();
    // The same ordinary row goes into each file, and 12/29 shows that rows count with and without
    // the switch.
    const QByteArray row = "12,29,0,0,x\r\n";
    QTest::newRow("cp932") << sw + "\r\n" + row << true;
    QTest::newRow("cp932, last line without line end") << row + sw << true;
    QTest::newRow("UTF-8") << row + swUtf8 + "\n" << true;
    QTest::newRow("UTF-8 with BOM, first line") << "\xEF\xBB\xBF" + swUtf8 + "\r\n" + row << true;
    QTest::newRow("trailing blanks") << row + sw + " \t  \r\n" << true;
    QTest::newRow("no switch") << row << false;
    QTest::newRow("other text after it") << sw + "x\r\n" + row << false;
    QTest::newRow("half the name") << sj(";@祝日") + "\r\n" + row << false;
    // The switch has to start its line. Behind another semicolon it is plain comment text.
    QTest::newRow("inside a comment") << sj("; ;@祝日法") + "\r\n" + row << false;
}

void TestHolidayList::lawSwitch()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, law);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.tbl");
    WriteTestFile(path, file);
    HolidayList list(path);
    QCOMPARE(list.followsLaw(), law);
    QCOMPARE(list.rows().size(), 1); // the switch is a comment like any other
    QVERIFY(!list.BuildYear(2027));
    // 3/22 can come only from the law: 3/21 of 2027 is a Sunday, and the table's one row is 12/29.
    QCOMPARE(list.IsHoliday(3, 22), law);
    QVERIFY(list.IsHoliday(12, 29));
}

void TestHolidayList::switchWithLeadingBlankIsARow()
{
    // Not a switch and not a comment either: a faulty row, as it always was.
    HolidayList list(QList<QByteArray>{sj(" ;@祝日法")});
    QVERIFY(!list.followsLaw());
    QVERIFY(list.BuildYear(2027));
}

void TestHolidayList::lawWithRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("added"); // the days beyond the law's, as "m/d name"
    QTest::addColumn<QString>("named"); // a day whose name must be this one

    QTest::newRow("own day") << QStringList{"12,29,0,0,年末休み"} << 2027 << "12/29 年末休み"
                             << "12/29 年末休み";
    QTest::newRow("own weekday rule on a Sunday")
        << QStringList{"6,0,3,1,父の日"} << 2027 << "6/20 父の日,6/21 振替休日"
        << "6/21 振替休日";
    // Only the law's holidays make 国民の休日: 11/2 lies between a row and 文化の日.
    QTest::newRow("no 国民の休日 from a row") << QStringList{"11,1,0,0,x"} << 2027 << "11/1 x"
                                              << "11/3 文化の日";
    QTest::newRow("law name wins, then the first row")
        << QStringList{"1,1,0,0,正月", "12,30,0,0,a", "12,30,0,0,b"} << 2027 << "12/30 a"
        << "1/1 元日";
    // The name is empty, so the text ends with the blank that separates day and name.
    QTest::newRow("row without a name") << QStringList{"6 7"} << 2027 << "6/7 "
                                        << "6/7 ";
    // 2028-12-31 is a Sunday: its substitute day, 2029-01-01, is 元日 already.
    QTest::newRow("own December 31 on a Sunday")
        << QStringList{"12,31,0,0,大晦日"} << 2028 << "12/31 大晦日"
        << "12/31 大晦日";
    QTest::newRow("the year after it") << QStringList{"12,31,0,0,大晦日"} << 2029 << "12/31 大晦日"
                                       << "1/1 元日";
    // The law gives nothing for 2151, yet the build reports no fault and the row still gives its
    // day.
    QTest::newRow("after 2150, rows only") << QStringList{"1,2,0,0,x"} << 2151 << "1/2 x"
                                           << "1/2 x";
}

void TestHolidayList::lawWithRows()
{
    QFETCH(QStringList, rows);
    QFETCH(int, year);
    QFETCH(QString, added);
    QFETCH(QString, named);
    QList<QByteArray> table = sjRows(rows);
    // The switch also works in rows handed over directly, not just in a file.
    table.prepend(sj(";@祝日法"));
    HolidayList list(table);
    QVERIFY(!list.BuildYear(year));

    QStringList lawDays, beyond, all;
    for (const LawHoliday& h : LawHolidays(year))
        lawDays << QStringLiteral("%1/%2").arg(h.month).arg(h.day);
    // Each day found is struck off lawDays, so anything left there afterwards is a law day the
    // list has lost. A law day listed twice is no longer in lawDays the second time, lands in
    // beyond and breaks the comparison with added.
    for (const HolidayDate& d : list.Holidays()) {
        const QString day = QStringLiteral("%1/%2").arg(d.Month).arg(d.Day);
        QVERIFY(list.IsHoliday(d.Month, d.Day));
        all << day + ' ' + d.Name;
        if (!lawDays.contains(day)) beyond << day + ' ' + d.Name;
        lawDays.removeOne(day);
    }
    QVERIFY2(lawDays.isEmpty(), qPrintable(lawDays.join(',')));
    QCOMPARE(beyond.join(','), added);
    QVERIFY2(all.contains(named), qPrintable(all.join(',')));
}

void TestHolidayList::utf8Names()
{
    // Saved as UTF-8 with a BOM before the first comment; 2027-12-26 is a Sunday.
    QTemporaryDir dir;
    const QString path = dir.filePath("t.tbl");
    // The BOM must not hide the semicolon behind it, or the first line would become a faulty row.
    WriteTestFile(path,
                  "\xEF\xBB\xBF;" + QStringLiteral("説明\n;@祝日法\n12,26,0,0,年末\n").toUtf8());
    HolidayList list(path);
    QVERIFY(!list.BuildYear(2027));
    const QList<HolidayDate> days = list.Holidays();
    QCOMPARE(days.front().Name, QStringLiteral("元日"));
    // The days come in calendar order, so the row's 12/26 and its substitute 12/27 are the last
    // two of the year.
    QCOMPARE(days.at(days.size() - 2).Name, QStringLiteral("年末"));
    QCOMPARE(days.back().Name, QStringLiteral("振替休日"));
    QCOMPARE(days.back().Day, 27);
}

void TestHolidayList::messages_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<QString>("reason");

    // 2147483648 is one more than a 32-bit int can hold. It must be reported as too large, with
    // its column, and not wrap to another number.
    QTest::newRow("month too large")
        << QByteArray("2147483648,1,0,0,x") << 2027 << "2147483648,1,0,0,x"
        << "1欄目の数 2147483648 は大きすぎます";
    QTest::newRow("day too large") << QByteArray("1,-99999999999") << 2027 << "1,-99999999999"
                                   << "2欄目の数 -99999999999 は大きすぎます";
    // "13,1,0,0," takes 9 characters and 71 more follow, which makes 80 before the ellipsis. The
    // limit counts characters and not bytes, as 祝 is two bytes in CP932.
    QTest::newRow("long row cut at 80 characters")
        << QByteArray("13,1,0,0,") + sj("祝").repeated(200) << 2027
        << "13,1,0,0," + QStringLiteral("祝").repeated(71) + QChar(0x2026) << "13月";
    // Control bytes are written out as hex escapes, since a raw escape byte could change the state
    // of a terminal that prints the message.
    QTest::newRow("control bytes shown")
        << QByteArray("13,1,0,0,a\x01\x1b[31mb\x7f") << 2027 << "13,1,0,0,a\\x01\\x1B[31mb\\x7F"
        << "13月";
}

void TestHolidayList::messages()
{
    QFETCH(QByteArray, row);
    QFETCH(int, year);
    QFETCH(QString, quoted);
    QFETCH(QString, reason);
    HolidayList list(QList<QByteArray>{row});
    const auto fault = list.BuildYear(year);
    QVERIFY2(fault, "BuildYear accepted a faulty row");
    QVERIFY2(
        fault->startsWith(QStringLiteral("祝日表の行 \"%1\" が正しくありません: ").arg(quoted)),
        qPrintable(*fault));
    QVERIFY2(fault->contains(reason), qPrintable(*fault));
}

void TestHolidayList::longTable()
{
    // 100,000 rows: every Sunday of 2027 again and again, each with its substitute row.
    QList<QByteArray> rows;
    // The remainders repeat every 12 rows: i = 0 gives "1,0,1,1,x", which is 1/3, and i = 11 gives
    // "12,0,4,1,x", which is 12/26.
    for (int i = 0; i < 100000; ++i)
        rows.append(QByteArray::number(1 + i % 12) + ",0," + QByteArray::number(1 + i % 4) +
                    ",1,x");
    HolidayList list(rows);
    QVERIFY(!list.BuildYear(2027));
    // Each row lands on a Sunday and adds one more row, even where the days repeat, so 100,000
    // become 200,000. Inserting them one by one into the middle of the list would move the later
    // rows each time and make the build very slow.
    QCOMPARE(list.rows().size(), 200000);
    QVERIFY(list.IsHoliday(1, 3) && list.IsHoliday(1, 4) && list.IsHoliday(12, 27));
    QVERIFY(!list.IsHoliday(1, 5));
}

QTEST_GUILESS_MAIN(TestHolidayList)
#include "tst_holidaylist.moc"
