/*
 * Checks calendar pictures pixel by pixel. The rendering tests build a record with calendar(),
 * adjust its parameters, pass it to RenderCalendar with a RenderContext, and then look for
 * full-length black lines or for the ink colours inside one cell. Black is left to the grid, while
 * day numbers, weekday names, red days and blue days have a colour each, so a colour tells what
 * was drawn. Qt Test runs initTestCase first, then fills a test's table through its _data slot and
 * calls the test once per row. The tests share one context and copy it when they need another
 * holiday table or own days.
 */
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "model/files/Cp932.h"
#include "PartRecords.h"
#include "model/owndays/OwnDays.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"
#include "render/PictureCache.h"

namespace
{

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhitePixel = qRgb(255, 255, 255);
const QRgb kGreen = qRgb(0, 160, 0);  // day numbers
const QRgb kTeal = qRgb(0, 128, 128); // weekday names

// QRgb keeps red in bits 16 to 23 and blue in the low byte; the font colour wants them the other
// way round. kTeal (0, 128, 128) becomes 0x808000, kGreen (0, 160, 0) becomes 0x00A000.
uint32_t packed(QRgb c)
{
    return uint32_t(qRed(c)) | uint32_t(qGreen(c)) << 8 | uint32_t(qBlue(c)) << 16;
}

// Gives the two fonts different colours, so that inkIn can tell a day number from a weekday name.
// The place starts at 0, 0, which lets the tests use picture coordinates directly.
PartRecord calendar(int year, int month, int w, int h, bool grid)
{
    return CalendarPartRecord(year, month,
                              {.place = {0, 0, w, h},
                               .dayFont = DefaultFontIn(packed(kGreen)),
                               .weekdayFont = DefaultFontIn(packed(kTeal)),
                               .grid = grid});
}

// Columns (at row y) or rows (at column x) that are black from end to end of the picture.
QList<int> blackColumns(const QImage& image)
{
    // A column counts only if no pixel in it differs from black; the inner loop stops at the first
    // that does. Text drawn over a grid line would therefore drop that line from the result.
    QList<int> out;
    for (int x = 0; x < image.width(); ++x) {
        bool all = true;
        for (int y = 0; y < image.height() && all; ++y)
            all = image.pixel(x, y) == kBlack;
        if (all) out << x;
    }
    return out;
}

QList<int> blackRows(const QImage& image)
{
    QList<int> out;
    for (int y = 0; y < image.height(); ++y) {
        bool all = true;
        for (int x = 0; x < image.width() && all; ++x)
            all = image.pixel(x, y) == kBlack;
        if (all) out << y;
    }
    return out;
}

// The colours other than white inside a rectangle.
QSet<QRgb> inkIn(const QImage& image, const QRect& rect)
{
    // The rectangle is clipped to the picture first, so a cell wholly outside gives an empty set.
    // Callers compare with a set of exactly one colour, so a single blended edge pixel of smoothed
    // text would fail them.
    QSet<QRgb> out;
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != kWhitePixel) out.insert(image.pixel(x, y));
    return out;
}

// The inside of a cell, clear of its grid lines; row 0 holds the weekday names. The column start
// is truncated from a fractional width, the row height is a whole number. For 700 x 600 with 6
// rows, column 2, row 2 covers pixels 202 to 298 both ways, between the lines at 200 and 300.
QRect cell(int w, int h, int rows, int column, int row)
{
    const double c = w / 7.0;
    const int rh = h / rows;
    return QRect(int(column * c) + 2, row * rh + 2, int(c) - 3, rh - 3);
}

} // namespace

class TestCalendarRenderer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rowCount_data();
    void rowCount();
    void gridLines_data();
    void gridLines();
    void noGrid();
    void dayColours_data();
    void dayColours();
    void ownDaysOff_data();
    void ownDaysOff();
    void weekdayRow_data();
    void weekdayRow();
    void whiteKey();
    void emptySize_data();
    void emptySize();
    void tableFromContext();
    void faultyRowKeepsTheOtherDays();
    void invalidMonthAndYear();

private:
    // Stays empty and lives as long as the test object; the directory is deleted when this is
    // destroyed.
    QTemporaryDir folder;
    // Set up once in initTestCase. Tests change a copy, since a change here would carry over into
    // the tests that run later.
    RenderContext ctx;
};

void TestCalendarRenderer::initTestCase()
{
    QVERIFY(folder.isValid());
    ctx.tableFolder = folder.path(); // no table there: the built-in rows
}

void TestCalendarRenderer::rowCount_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("rows");

    // The row count is the weekday row plus the weeks touched, counted from Sunday. February 2009
    // starts on a Sunday: 28 / 7 = 4 weeks, 5 rows.
    QTest::newRow("February 2009, four full weeks") << 2009 << 2 << 28 << 5;
    // Starts on a Saturday: 6 blank cells + 31 days = 37, which needs 6 weeks, so 7 rows.
    QTest::newRow("January 2000") << 2000 << 1 << 31 << 7;
    QTest::newRow("April 2000") << 2000 << 4 << 30 << 7;
    QTest::newRow("July 2000") << 2000 << 7 << 31 << 7;
    QTest::newRow("March 2001 ends on a Saturday") << 2001 << 3 << 31 << 6;
    QTest::newRow("January 2001") << 2001 << 1 << 31 << 6;
    QTest::newRow("February 2000 leap") << 2000 << 2 << 29 << 6;
    // 1900 is divisible by 100 but not by 400, so it is no leap year. Only the day count shows
    // this: 4 blanks + 28 or 29 days need 5 weeks either way.
    QTest::newRow("February 1900") << 1900 << 2 << 28 << 6;
    // An invalid month or year has 0 days but still 2 rows, so a row height computed from the
    // count never divides by zero.
    QTest::newRow("month 13") << 2001 << 13 << 0 << 2;
    QTest::newRow("month 0") << 2001 << 0 << 0 << 2;
    QTest::newRow("year 0") << 0 << 5 << 0 << 2;
    QTest::newRow("year 10000") << 10000 << 5 << 0 << 2;
}

void TestCalendarRenderer::rowCount()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QFETCH(int, rows);
    QCOMPARE(DaysInMonth(year, month), days);
    QCOMPARE(CalendarRowCount(year, month), rows);
}

void TestCalendarRenderer::gridLines_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("points");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("rows");

    // 300 / 6 gives steps of 50 and 700 / 7 steps of 100. The closing lines lie on the last pixel,
    // 699 and 299, not on 700 and 300.
    QTest::newRow("700 x 300, six rows")
        << 2001 << 1 << 700 << 300 << 9 << QList<int>{0, 100, 200, 300, 400, 500, 600, 699}
        << QList<int>{0, 50, 100, 150, 200, 250, 299};
    // C = 14.28...: the running sum is truncated, not each product rounded. A small font
    // keeps the texts off the lines.
    QTest::newRow("100 wide, fractional columns")
        << 2001 << 1 << 100 << 600 << 5 << QList<int>{0, 14, 28, 42, 57, 71, 85, 99}
        << QList<int>{0, 100, 200, 300, 400, 500, 599};
    // 5 rows of 62: the pixels below 5 x 62 get no row of their own.
    QTest::newRow("February 2009, remainder left over")
        << 2009 << 2 << 350 << 314 << 9 << QList<int>{0, 50, 100, 150, 200, 250, 300, 349}
        << QList<int>{0, 62, 124, 186, 248, 313};
}

void TestCalendarRenderer::gridLines()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, points);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, rows);
    PartRecord rec = calendar(year, month, width, height, true);
    // Both fonts take the row's size, because a number or name touching a line would break its run
    // of black.
    rec.Font1.Size = rec.Font2.Size = points;
    const CalendarPicture pic = RenderCalendar(rec, ctx);
    QVERIFY(!pic.error);
    QCOMPARE(pic.picture.image.size(), QSize(width, height));
    QCOMPARE(pic.picture.image.format(), QImage::Format_RGB32);
    // The whole lists are compared, so an extra line fails as well as a missing or shifted one.
    QCOMPARE(blackColumns(pic.picture.image), columns);
    QCOMPARE(blackRows(pic.picture.image), rows);
}

void TestCalendarRenderer::noGrid()
{
    const CalendarPicture pic = RenderCalendar(calendar(2001, 1, 700, 300, false), ctx);
    QVERIFY(!pic.error);
    QVERIFY(!inkIn(pic.picture.image, QRect(0, 0, 700, 300)).contains(kBlack));
    // This point is on the line between the first two columns when the grid is on, and 0, 0 is the
    // corner of its frame.
    QCOMPARE(pic.picture.image.pixel(100, 5), kWhitePixel);
    QCOMPARE(pic.picture.image.pixel(0, 0), kWhitePixel);
}

void TestCalendarRenderer::dayColours_data()
{
    // The rows fix the order of the rules: with red on, holidays and Sundays are red, even a
    // holiday on a Saturday; otherwise, with blue on, Saturdays are blue; what remains keeps the
    // day font's green.
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("blue");
    QTest::addColumn<int>("day");
    QTest::addColumn<QRgb>("colour");

    // May 2001: the 3rd, 4th and 5th are holidays, the 5th a Saturday, the 6th a Sunday.
    QTest::newRow("Saturday holiday, red and blue") << true << true << 5 << kRed;
    QTest::newRow("Saturday holiday, blue only") << false << true << 5 << kBlue;
    QTest::newRow("Saturday holiday, neither") << false << false << 5 << kGreen;
    QTest::newRow("Sunday, red") << true << false << 6 << kRed;
    QTest::newRow("Sunday, blue only") << false << true << 6 << kGreen;
    QTest::newRow("Saturday, red and blue") << true << true << 12 << kBlue;
    QTest::newRow("Saturday, red only") << true << false << 12 << kGreen;
    QTest::newRow("Thursday holiday") << true << true << 3 << kRed;
    QTest::newRow("Friday holiday") << true << false << 4 << kRed;
    QTest::newRow("Thursday holiday, blue only") << false << true << 3 << kGreen;
    QTest::newRow("working Tuesday") << true << true << 8 << kGreen;
    QTest::newRow("last day") << true << true << 31 << kGreen;
}

void TestCalendarRenderer::dayColours()
{
    QFETCH(bool, red);
    QFETCH(bool, blue);
    QFETCH(int, day);
    QFETCH(QRgb, colour);
    PartRecord rec = calendar(2001, 5, 700, 600, false);
    rec.Param4 = red ? 1 : 0;
    rec.Param5 = blue ? 7 : 0; // any non-zero value counts
    const CalendarPicture pic = RenderCalendar(rec, ctx);
    QVERIFY(!pic.error);
    const int rows = CalendarRowCount(2001, 5);
    // Two blanks before Tuesday the 1st + 31 days = 33 cells, 5 weeks, plus the weekday row.
    QCOMPARE(rows, 6);
    // May 1st 2001 is a Tuesday.
    const int column = (day + 1) % 7;
    // The 1st sits in column 2, hence day + 1. The 5th gives 6: column 6, row 1. The 6th gives 7:
    // column 0, row 2. The 31st gives 32: column 4, row 5.
    const int row = 1 + (day + 1) / 7;
    QCOMPARE(inkIn(pic.picture.image, cell(700, 600, rows, column, row)), QSet<QRgb>{colour});
}

void TestCalendarRenderer::ownDaysOff_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("off");
    QTest::addColumn<QRgb>("colour");

    // Tuesday May 8th 2001 is a working day; the list makes it a day off.
    QTest::newRow("shown, red, day off") << true << true << true << kRed;
    QTest::newRow("shown, red, not off") << true << true << false << kGreen;
    QTest::newRow("shown, not red") << true << false << true << kGreen;
    QTest::newRow("not shown") << false << true << true << kGreen;
}

void TestCalendarRenderer::ownDaysOff()
{
    QFETCH(bool, option);
    QFETCH(bool, red);
    QFETCH(bool, off);
    QFETCH(QRgb, colour);
    PartRecord rec = calendar(2001, 5, 700, 600, false);
    rec.Param4 = red ? 1 : 0;
    SetShowsDays(rec, option);
    Document doc;
    OwnDay sports;
    sports.text = QStringLiteral("運動会の振替休日");
    sports.date = QDate(2001, 5, 8);
    sports.off = off;
    SetDays(doc, {sports});
    // Differs from ctx only in the days, so any difference in key or picture below comes from
    // them.
    RenderContext withDays = ctx;
    withDays.days = DocumentDaysOf(doc);
    const CalendarPicture pic = RenderCalendar(rec, withDays);
    // The 8th is in column 2, row 2: 9 % 7 = 2 and 1 + 9 / 7 = 2.
    QCOMPARE(inkIn(pic.picture.image, cell(700, 600, 6, 2, 2)), QSet<QRgb>{colour});
    // The cache tells the pictures apart only when the part draws the days.
    QCOMPARE(PictureCache::KeyOf(rec, withDays) != PictureCache::KeyOf(rec, ctx), option);
    // With the option off, the list must not change a single pixel, which is why both contexts may
    // share a key.
    if (!option) QCOMPARE(pic.picture.image, RenderCalendar(rec, ctx).picture.image);
}

void TestCalendarRenderer::weekdayRow_data()
{
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("blue");
    QTest::addColumn<int>("english");
    QTest::addColumn<QList<QRgb>>("colours");

    const QList<QRgb> plain(7, kTeal);
    QList<QRgb> both = plain;
    // Index 0 is Sunday and 6 is Saturday, the same order as the columns.
    both[0] = kRed;
    both[6] = kBlue;
    QTest::newRow("Japanese, red and blue") << true << true << 0 << both;
    QTest::newRow("English, red and blue") << true << true << 1 << both;
    QTest::newRow("neither") << false << false << 0 << plain;
}

void TestCalendarRenderer::weekdayRow()
{
    QFETCH(bool, red);
    QFETCH(bool, blue);
    QFETCH(int, english);
    QFETCH(QList<QRgb>, colours);
    PartRecord rec = calendar(2001, 5, 700, 600, false);
    rec.Param3 = english;
    rec.Param4 = red;
    rec.Param5 = blue;
    const CalendarPicture pic = RenderCalendar(rec, ctx);
    for (int c = 0; c < 7; ++c)
        QCOMPARE(inkIn(pic.picture.image, cell(700, 600, 6, c, 0)), QSet<QRgb>{colours[c]});

    // English names are wider than the one-character Japanese ones.
    rec.Param3 = 1 - english;
    // Only the language was switched (0 is Japanese, 1 English), so equal pictures would mean that
    // Param3 has no effect.
    const CalendarPicture other = RenderCalendar(rec, ctx);
    QVERIFY(other.picture.image != pic.picture.image);
}

void TestCalendarRenderer::whiteKey()
{
    PartRecord rec = calendar(2001, 5, 140, 120, true);
    const CalendarPicture pic = RenderCalendar(rec, ctx);
    QVERIFY(pic.picture.transparent);
    // The mask drops the alpha byte; only red, green and blue have to match.
    QCOMPARE(pic.picture.transparentColor & 0xFFFFFF, kWhitePixel & 0xFFFFFF);
    const QImage& keyed = pic.picture.keyed;
    QCOMPARE(keyed.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(qAlpha(keyed.pixel(5, 5)), 0);   // white inside a cell
    QCOMPARE(qAlpha(keyed.pixel(0, 0)), 255); // the frame of the grid
    // Columns are 140 / 7 = 20 wide, so this is where the first inner line meets the frame. At
    // alpha 255 a premultiplied pixel equals the plain colour and can be compared with kBlack.
    QCOMPARE(keyed.pixel(20, 0), kBlack);
}

void TestCalendarRenderer::emptySize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("no width") << 0 << 100;
    QTest::newRow("no height") << 100 << 0;
    QTest::newRow("negative") << -5 << -5;
}

void TestCalendarRenderer::emptySize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const CalendarPicture pic = RenderCalendar(calendar(2001, 5, width, height, true), ctx);
    QVERIFY(pic.picture.image.isNull());
    QVERIFY(!pic.error);

    // Tiny pictures draw without trouble.
    const CalendarPicture tiny = RenderCalendar(calendar(2001, 5, 1, 1, true), ctx);
    // Six rows and seven columns share one pixel here, so every step is less than a pixel; the
    // size asked for must still come back.
    QCOMPARE(tiny.picture.image.size(), QSize(1, 1));
    QVERIFY(!tiny.error);
}

void TestCalendarRenderer::tableFromContext()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("祭日設定.tbl")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(*ToCp932(QStringLiteral("; only the 8th of May\r\n5,8,0,0,テスト\r\n")));
    // Closing flushes the buffered text to disk, which must happen before RenderCalendar reads the
    // table.
    f.close();
    RenderContext own = ctx;
    own.tableFolder = dir.path();
    QCOMPARE(own.holidayTablePath(), dir.filePath(QStringLiteral("祭日設定.tbl")));

    PartRecord rec = calendar(2001, 5, 700, 600, false);
    rec.Param4 = 1;
    const CalendarPicture pic = RenderCalendar(rec, own);
    QVERIFY(!pic.error);
    // The table replaces the built-in holidays instead of adding to them: the 8th turns red, while
    // the 3rd, red in dayColours, is an ordinary green day.
    QCOMPARE(inkIn(pic.picture.image, cell(700, 600, 6, 2, 2)), QSet<QRgb>{kRed});   // 8th
    QCOMPARE(inkIn(pic.picture.image, cell(700, 600, 6, 4, 1)), QSet<QRgb>{kGreen}); // 3rd
}

void TestCalendarRenderer::faultyRowKeepsTheOtherDays()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("祭日設定.tbl")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Plain ASCII has the same bytes in CP932, so no conversion is needed. The first row is good;
    // the second names a month 13.
    f.write("1,1,0,0,a\r\n13,0,1,2,b\r\n");
    f.close();
    RenderContext own = ctx;
    own.tableFolder = dir.path();

    PartRecord rec = calendar(2001, 1, 700, 300, true);
    rec.Param4 = 1;
    const CalendarPicture pic = RenderCalendar(rec, own);
    // QVERIFY leaves the test on failure, so the error is not dereferenced below when there is
    // none.
    QVERIFY(pic.error);
    QVERIFY2(pic.error->contains(QStringLiteral("\"13,0,1,2,b\"")), qPrintable(*pic.error));
    QCOMPARE(pic.picture.image.size(), QSize(700, 300));
    QVERIFY(pic.picture.transparent);
    QCOMPARE(blackColumns(pic.picture.image), (QList<int>{0, 100, 200, 300, 400, 500, 600, 699}));
    QCOMPARE(blackRows(pic.picture.image), (QList<int>{0, 50, 100, 150, 200, 250, 299}));
    // Starts at 1 because Param4 also turns the Sunday name in column 0 red.
    for (int c = 1; c < 7; ++c)
        QCOMPARE(inkIn(pic.picture.image, cell(700, 300, 6, c, 0)), QSet<QRgb>{kTeal});
    // The faulty row costs only itself: the days are drawn, the good row's 1st in red.
    QCOMPARE(inkIn(pic.picture.image, cell(700, 300, 6, 1, 1)), QSet<QRgb>{kRed});   // 1st
    QCOMPARE(inkIn(pic.picture.image, cell(700, 300, 6, 2, 1)), QSet<QRgb>{kGreen}); // 2nd
    // Sunday the 7th: its red comes from the weekday and needs no table row.
    QCOMPARE(inkIn(pic.picture.image, cell(700, 300, 6, 0, 2)), QSet<QRgb>{kRed});   // Sunday
}

void TestCalendarRenderer::invalidMonthAndYear()
{
    // No such month: two rows, no numbers, and the table itself is fine.
    const CalendarPicture month13 = RenderCalendar(calendar(2001, 13, 700, 300, true), ctx);
    QVERIFY(!month13.error);
    // Two rows of 300 / 2 = 150 pixels, with the closing line on 299.
    QCOMPARE(blackRows(month13.picture.image), (QList<int>{0, 150, 299}));
    QVERIFY(inkIn(month13.picture.image, cell(700, 300, 2, 3, 1)).isEmpty());

    // No such year: said as such, not blamed on a table row.
    for (int year : {0, 10000, -1}) {
        const CalendarPicture pic = RenderCalendar(calendar(year, 5, 700, 300, true), ctx);
        QVERIFY(pic.error);
        QCOMPARE(*pic.error,
                 QStringLiteral("カレンダーの年 %1 は扱える年 (1～9999) ではありません").arg(year));
        // An error does not mean an empty picture: it still has the full size asked for.
        QCOMPARE(pic.picture.image.size(), QSize(700, 300));
    }
}

// Supplies main() with the application object that drawing text with fonts needs. The .moc include
// below is required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestCalendarRenderer)
#include "tst_calendarrenderer.moc"
