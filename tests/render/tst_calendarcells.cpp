#include <QFile>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "model/yearpages/CalendarOptions.h"
#include "model/files/Cp932.h"
#include "model/document/Document.h"
#include "model/document/DocumentFile.h"
#include "model/document/PartFields.h"
#include "PartRecords.h"
#include "model/days/Dates.h"
#include "model/days/HolidayList.h"
#include "model/owndays/OwnDays.h"
#include "render/CalendarCells.h"
#include "render/CalendarLayout.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"

// Calendar cells with their lines: where each option's lines go, that none crosses into a
// neighbouring cell, Monday-first grids and the neighbouring months' pale days.
namespace
{

const QRgb kWhitePixel = qRgb(255, 255, 255);
const QRgb kNumbers = qRgb(0, 0, 0);
const QRgb kLines = qRgb(0, 150, 0);

uint32_t packed(QRgb c)
{
    return uint32_t(qRed(c)) | uint32_t(qGreen(c)) << 8 | uint32_t(qBlue(c)) << 16;
}

PartRecord calendar(int year, int month, int w, int h)
{
    const PartFont font = DefaultFontIn(packed(kNumbers));
    return CalendarPartRecord(year, month,
                              {.place = {0, 0, w, h}, .dayFont = font, .weekdayFont = font});
}

// Options by letters: h 祝日名, r 六曜, l 旧暦, s 節気・雑節, m 月相, M Monday first,
// n neighbouring days, d the document's own days (予定). The small lines get their own colour, so
// tests can tell them apart.
CalendarOptions optionsOf(const QString& letters)
{
    CalendarOptions o;
    o.holidayNames = letters.contains(u'h');
    o.rokuyo = letters.contains(u'r');
    o.lunarDate = letters.contains(u'l');
    o.solarTerms = letters.contains(u's');
    o.moonPhases = letters.contains(u'm');
    o.mondayFirst = letters.contains(u'M');
    o.neighbourDays = letters.contains(u'n');
    o.ownDays = letters.contains(u'd');
    PartFont small = DefaultPartFont();
    small.Size = 7;
    small.Color = packed(kLines);
    o.smallFont = small;
    return o;
}

QRect cellRect(const PartRecord& rec, int rows, int column, int row)
{
    const double c = rec.Width / 7.0;
    const int rh = rec.Height / rows;
    const int left = int(column * c);
    return QRect(left, row * rh, int((column + 1) * c) - left, rh);
}

// The days whose cells differ between two pictures of one month.
QList<int> daysThatDiffer(const QImage& a, const QImage& b, const PartRecord& rec, bool monday)
{
    const int year = CalendarYear(rec);
    const int month = CalendarMonth(rec);
    const int rows = CalendarRowCount(year, month, monday);
    QList<int> days;
    int row = 1;
    for (int d = 1; d <= DaysInMonth(year, month); ++d) {
        const int weekday = DayOfWeek(year, month, d);
        const int c = (weekday - (monday ? 2 : 1) + 7) % 7;
        const QRect r = cellRect(rec, rows, c, row);
        bool differs = false;
        for (int y = r.top(); y <= r.bottom() && !differs; ++y)
            for (int x = r.left(); x <= r.right() && !differs; ++x)
                differs = a.pixel(x, y) != b.pixel(x, y);
        if (differs) days << d;
        if (c == 6) ++row;
    }
    return days;
}

QImage draw(const PartRecord& rec, const RenderContext& ctx)
{
    const CalendarPicture picture = RenderCalendar(rec, ctx);
    return picture.picture.image.convertToFormat(QImage::Format_RGB32);
}

// The part drawn on a page at `scale` device pixels per page pixel, as export, print and PDF
// draw it.
QImage drawOnDevice(const PartRecord& rec, const RenderContext& ctx, double scale)
{
    QImage image(int(std::ceil(rec.Width * scale)), int(std::ceil(rec.Height * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    PaintCalendar(p, rec, ctx, PaintTarget::OnPage);
    return image;
}

// The box of the pixels within `area` that `ink` accepts.
template <typename Ink> QRect inkBox(const QImage& image, const QRect& area, Ink ink)
{
    QRect box;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (ink(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

// The cell of `day` in a Sunday-first grid.
QRect dayRect(const PartRecord& rec, int day)
{
    const int year = CalendarYear(rec);
    const int month = CalendarMonth(rec);
    const int first = DayOfWeek(year, month, 1) - 1;
    const int index = first + day - 1;
    return cellRect(rec, CalendarRowCount(year, month), index % 7, 1 + index / 7);
}

// The family's own days: rubbish on Mondays and Tuesdays, a birthday on 6/7, one on 9/23.
OwnDayList familyDays()
{
    OwnDay rubbish;
    rubbish.text = QStringLiteral("燃えるゴミ");
    rubbish.repeat = DayRepeat::Weekly;
    rubbish.weekdays = 1 << 1 | 1 << 2;
    OwnDay grandma;
    grandma.text = QStringLiteral("おばあちゃん誕生日");
    grandma.repeat = DayRepeat::Yearly;
    grandma.date = QDate(2027, 6, 7);
    OwnDay son;
    son.text = QStringLiteral("陽翔くん誕生日");
    son.repeat = DayRepeat::Yearly;
    son.date = QDate(2027, 9, 23);
    return {rubbish, grandma, son};
}

} // namespace

class TestCalendarCells : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // The law's holidays and one row of the user's own, named in its fifth column.
        QFile table(folder.filePath(QStringLiteral("祭日設定.tbl")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(ToCp932(QStringLiteral(";@祝日法\r\n  1,20, 0, 0,創立記念日\r\n")).value());
        table.close();
        ctx.tableFolder = folder.path();
    }

    // Each option adds lines exactly in the cells of the days it names (January 2027).
    void linesWhereTheyBelong_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("base"); // options on in both pictures
        QTest::addColumn<QList<int>>("days");
        QList<int> all;
        for (int d = 1; d <= 31; ++d)
            all << d;
        QTest::newRow("祝日名: 元日, 成人の日 and the table's own row")
            << "h"
            << "m" << QList<int>{1, 11, 20};
        QTest::newRow("節気・雑節: 小寒, 土用入り, 大寒") << "s"
                                                          << "m" << QList<int>{5, 17, 20};
        QTest::newRow("月相: 新月 8, 上弦 16, 満月 22, 下弦 29")
            << "m"
            << "h" << QList<int>{8, 16, 22, 29};
        QTest::newRow("六曜 on every day") << "r"
                                           << "m" << all;
        QTest::newRow("旧暦 on every day") << "l"
                                           << "m" << all;
        QTest::newRow("Monday first, 祝日名") << "h"
                                              << "Mm" << QList<int>{1, 11, 20};
    }
    void linesWhereTheyBelong()
    {
        QFETCH(QString, option);
        QFETCH(QString, base);
        QFETCH(QList<int>, days);
        PartRecord without = calendar(2027, 1, 700, 600);
        SetCalendarOptions(without, optionsOf(base));
        PartRecord with = without;
        SetCalendarOptions(with, optionsOf(base + option));
        QCOMPARE(daysThatDiffer(draw(without, ctx), draw(with, ctx), with, base.contains(u'M')),
                 days);
    }

    // The document's own days: lines after the holiday name, in their colour mark (a day off
    // without one as the holidays), only in the cells of their days and only with 予定.
    void ownDaysLines()
    {
        OwnDay rubbish;
        rubbish.text = QStringLiteral("燃えるごみ");
        rubbish.repeat = DayRepeat::Weekly;
        rubbish.weekdays = 1 << 1;
        rubbish.colour = 2;
        rubbish.last = QDate(2027, 1, 12);
        OwnDay visit;
        visit.text = QStringLiteral("帰省");
        visit.date = QDate(2026, 12, 30);
        visit.span = 3;
        visit.off = true;
        const OwnDayList list{rubbish, visit};
        DocumentDays shared;
        shared.list = list;
        HolidayList holidays(ctx.holidayTablePath());
        QVERIFY(!holidays.BuildYear(2027));
        const QList<DayCell> cells = CalendarDayCells(2027, 1, optionsOf(QStringLiteral("hd")),
                                                      holidays, QColor(Qt::red), &shared);
        const auto texts = [&](int day) {
            QStringList out;
            for (const CellLine& l : cells[day - 1].lines)
                out << l.text + QLatin1Char('/') +
                           (l.colour ? l.colour->name() : QStringLiteral("-"));
            return out;
        };
        const QString mark = DayColour(2).name();
        QCOMPARE(texts(1), (QStringList{"元日/#ff0000", "帰省/#ff0000"}));
        QCOMPARE(texts(4), (QStringList{"燃えるごみ/" + mark}));
        QCOMPARE(texts(11), (QStringList{"成人の日/#ff0000", "燃えるごみ/" + mark}));
        QVERIFY(texts(18).isEmpty());

        Document doc;
        SetDays(doc, list);
        RenderContext withDays = ctx;
        withDays.days = DocumentDaysOf(doc);
        PartRecord plain = calendar(2027, 1, 700, 600);
        SetCalendarOptions(plain, optionsOf(QStringLiteral("h")));
        PartRecord shown = plain;
        SetCalendarOptions(shown, optionsOf(QStringLiteral("hd")));
        QCOMPARE(daysThatDiffer(draw(plain, withDays), draw(shown, withDays), shown, false),
                 (QList<int>{1, 4, 11}));
        // Without days in the document the option changes nothing.
        QCOMPARE(draw(shown, ctx), draw(plain, ctx));
    }

    // However small the calendar, no small line reaches past its cell, and every line
    // pixel lies in the cell of a day.
    void nothingAcrossACellBorder_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("preview size") << QSize(136, 120);
        QTest::newRow("narrow") << QSize(220, 300);
        QTest::newRow("low") << QSize(500, 140);
        QTest::newRow("medium") << QSize(350, 260);
        QTest::newRow("large") << QSize(700, 600);
    }
    void nothingAcrossACellBorder()
    {
        QFETCH(QSize, size);
        PartRecord rec = calendar(2027, 1, size.width(), size.height());
        SetCalendarOptions(rec, optionsOf(QStringLiteral("hrlsm")));
        const QImage image = draw(rec, ctx);
        const int rows = CalendarRowCount(2027, 1);
        const double c = rec.Width / 7.0;
        const int rh = rec.Height / rows;
        int linePixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != kLines) continue;
                ++linePixels;
                const int column = int(x / c);
                const int row = y / rh;
                // Not on a cell's first column or row (where its lines are) ...
                QVERIFY2(x != int(column * c) && y != row * rh,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                // ... and in a day's cell: January 2027 starts on Friday and ends on Sunday.
                const int day = (row - 1) * 7 + column - 4;
                QVERIFY2(row >= 1 && day >= 1 && day <= 31,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        if (size.width() >= 350) QVERIFY(linePixels > 0);
    }

    // The day number sits at the top left of its cell once lines are on.
    void dayNumberMovesToTheTopLeft()
    {
        PartRecord rec = calendar(2027, 1, 700, 600);
        SetCalendarOptions(rec, optionsOf(QStringLiteral("r")));
        const QImage image = draw(rec, ctx);
        const int rows = CalendarRowCount(2027, 1);
        // Day 13 (Wednesday, second week): its number's ink in the cell's top-left quarter.
        const QRect cell = cellRect(rec, rows, 3, 2);
        QRect ink;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixel(x, y) == kNumbers) ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        QVERIFY(ink.left() < cell.left() + cell.width() / 4);
        QVERIFY(ink.top() < cell.top() + cell.height() / 3);
    }

    // Each option alone: those that put lines in the cells move the day number to the top
    // left; those that only lay the weeks out (月曜始まり, 前後の月) leave it where it always
    // was, as does 予定 while the document has no days.
    void dayNumberPlaceByOption_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<bool>("topLeft");
        QTest::newRow("祝日名") << "h" << true;
        QTest::newRow("六曜") << "r" << true;
        QTest::newRow("旧暦") << "l" << true;
        QTest::newRow("節気・雑節") << "s" << true;
        QTest::newRow("月相") << "m" << true;
        QTest::newRow("予定 without days") << "d" << false;
        QTest::newRow("月曜始まり") << "M" << false;
        QTest::newRow("前後の月") << "n" << false;
        QTest::newRow("月曜始まりと前後の月") << "Mn" << false;
        QTest::newRow("月曜始まりと六曜") << "Mr" << true;
    }
    void dayNumberPlaceByOption()
    {
        QFETCH(QString, letters);
        QFETCH(bool, topLeft);
        PartRecord rec = calendar(2027, 1, 700, 600);
        SetCalendarOptions(rec, optionsOf(letters));
        const QImage image = draw(rec, ctx);
        const bool monday = letters.contains(u'M');
        // Wednesday 6 January, in the same row whichever day starts the week.
        const QRect cell = cellRect(rec, CalendarRowCount(2027, 1, monday), monday ? 2 : 3, 2);
        QRect ink;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixel(x, y) == kNumbers) ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        const bool atTopLeft = ink.left() < cell.left() + cell.width() / 4 &&
                               ink.top() < cell.top() + cell.height() / 3;
        QCOMPARE(atTopLeft, topLeft);
    }

    // Monday-first grids: rows and the cells that hold days.
    void mondayFirst_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("firstColumn");
        QTest::newRow("February 2026 starts on a Sunday") << 2026 << 2 << 6 << 6;
        QTest::newRow("February 2027 starts on a Monday") << 2027 << 2 << 5 << 0;
        QTest::newRow("August 2027: a Sunday first, six weeks") << 2027 << 8 << 7 << 6;
    }
    void mondayFirst()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, rows);
        QFETCH(int, firstColumn);
        QCOMPARE(CalendarRowCount(year, month, true), rows);
        PartRecord rec = calendar(year, month, 700, 600);
        SetCalendarRed(rec, true);
        SetCalendarBlue(rec, true);
        SetCalendarOptions(rec, optionsOf(QStringLiteral("M")));
        const QImage image = draw(rec, ctx);
        int c = firstColumn;
        int row = 1;
        for (int d = 1; d <= DaysInMonth(year, month); ++d) {
            const QRect cell = cellRect(rec, rows, c, row).adjusted(1, 1, -1, -1);
            bool inked = false;
            for (int y = cell.top(); y <= cell.bottom() && !inked; ++y)
                for (int x = cell.left(); x <= cell.right() && !inked; ++x)
                    inked = image.pixel(x, y) != kWhitePixel;
            QVERIFY2(inked, qPrintable(QString::number(d)));
            if (++c == 7) c = 0, ++row;
        }
        // The red and blue rules follow the weekdays: Sunday's header is the last column's.
        const QRect sunday = cellRect(rec, rows, 6, 0);
        const QRect monday = cellRect(rec, rows, 0, 0);
        const auto has = [&](const QRect& r, QRgb colour) {
            for (int y = r.top() + 1; y < r.bottom(); ++y)
                for (int x = r.left() + 1; x < r.right(); ++x)
                    if (image.pixel(x, y) == colour) return true;
            return false;
        };
        QVERIFY(has(sunday, qRgb(255, 0, 0)));
        QVERIFY(!has(monday, qRgb(255, 0, 0)));
        QVERIFY(has(cellRect(rec, rows, 5, 0), qRgb(0, 0, 255)));
        // The first week's empty cells stay empty.
        for (int e = 0; e < firstColumn; ++e)
            QVERIFY(!has(cellRect(rec, rows, e, 1), kNumbers));
    }

    // The neighbouring months' days in pale tints of their own colours.
    void neighbourDays()
    {
        // February 2027: Monday the 1st and Sunday the 28th in a Sunday-first grid; the
        // empty cells hold January 31 (a Sunday: pale red) and March 1–6 (pale black, March 6
        // a Saturday: pale blue).
        PartRecord rec = calendar(2027, 2, 700, 600);
        SetCalendarRed(rec, true);
        SetCalendarBlue(rec, true);
        PartRecord plain = rec;
        SetCalendarOptions(rec, optionsOf(QStringLiteral("n")));
        const QImage with = draw(rec, ctx);
        const QImage without = draw(plain, ctx);
        const int rows = CalendarRowCount(2027, 2);
        QCOMPARE(rows, 6);
        const auto colours = [&](const QImage& image, int c, int r) {
            QSet<QRgb> out;
            const QRect cell = cellRect(rec, rows, c, r).adjusted(1, 1, -1, -1);
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    if (image.pixel(x, y) != kWhitePixel) out.insert(image.pixel(x, y));
            return out;
        };
        QCOMPARE(colours(without, 0, 1), QSet<QRgb>());
        QCOMPARE(colours(with, 0, 1), QSet<QRgb>{qRgb(255, 153, 153)});
        QCOMPARE(colours(with, 1, 5), QSet<QRgb>{qRgb(153, 153, 153)});
        QCOMPARE(colours(with, 6, 5), QSet<QRgb>{qRgb(153, 153, 255)});
        // The month's own days are drawn as before.
        QCOMPARE(colours(with, 1, 1), colours(without, 1, 1));
    }

    // The A4 photo-above calendar (683 x 348, 14-point numbers) with 祝日名, 六曜, 節気,
    // 旧暦, 月相 and 予定: in the cells the family found crowded every line shows, 六曜 at
    // the top right; the own day's line is drawn (its cell differs from the calendar without
    // the entry).
    void crowdedDaysShowEveryLine_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("entry"); // in familyDays(), left out for the comparison
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("天皇誕生日 on a rubbish day")
            << 2 << 23 << 0 << QStringList{"天皇誕生日", "燃えるゴミ"};
        QTest::newRow("9-character birthday on a rubbish day")
            << 6 << 7 << 1 << QStringList{"燃えるゴミ", "おばあちゃん誕生日"};
        QTest::newRow("birthday on 秋分の日")
            << 9 << 23 << 2 << QStringList{"秋分の日", "陽翔くん誕生日", "秋分"};
    }
    void crowdedDaysShowEveryLine()
    {
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, entry);
        QFETCH(QStringList, lines);
        PartRecord rec = CalendarPartRecord(2027, month,
                                            {.place = {0, 0, 683, 348},
                                             .dayFont = DefaultFontAt(14, packed(kNumbers)),
                                             .weekdayFont = DefaultFontAt(10, packed(kNumbers)),
                                             .grid = true});
        CalendarOptions options = optionsOf(QStringLiteral("hrlsmd"));
        options.smallFont.reset(); // the lines sized to the cell
        SetCalendarOptions(rec, options);
        SetShowsDays(rec, true);
        Document doc;
        SetDays(doc, familyDays());
        RenderContext withDays = ctx;
        withDays.days = DocumentDaysOf(doc);
        HolidayList holidays(ctx.holidayTablePath());
        QVERIFY(!holidays.BuildYear(2027));

        const MonthCells cells = LayOutMonthCells(rec, options, withDays, holidays, std::nullopt);
        const DayCell& cell = cells.cells[day - 1];
        const CellLayout& layout = cells.layouts[day - 1];
        QStringList texts;
        for (const CellLine& line : cell.lines)
            texts << line.text;
        for (const QString& line : lines)
            QVERIFY2(texts.contains(line), qPrintable(texts.join(u',')));
        QVERIFY2(layout.complete(), qPrintable(QString::number(layout.hidden)));
        QVERIFY(layout.cornerOnTop);
        QVERIFY(!cell.corner.isEmpty());
        QCOMPARE(layout.shownLines().size(), cell.lines.size() + 1);
        QVERIFY(layout.pixelSize >= CellLineFloorPixels(96));

        // 六曜 on the number's line at the top right: ink in the cell's right half, above
        // the second line of the number's height.
        const QImage with = draw(rec, withDays);
        const QRect r = dayRect(rec, day);
        const QRect topRight(r.center().x(), r.top() + 1, r.right() - r.center().x(),
                             QFontMetrics(MakePartFont(rec.Font1, 96)).height());
        QVERIFY(!inkBox(with, topRight, [](QRgb c) { return c != kWhitePixel; }).isEmpty());

        OwnDayList without = familyDays();
        without.removeAt(entry);
        Document other;
        SetDays(other, without);
        RenderContext lessDays = ctx;
        lessDays.days = DocumentDaysOf(other);
        QVERIFY(daysThatDiffer(with, draw(rec, lessDays), rec, false).contains(day));
    }

    // The screen at 100 % draws the part's picture; zoomed views, exports, print and PDF
    // draw it through a scaled painter. Both lay the cells out alike: each day's ink covers
    // the same box, within a pixel or two of the picture's.
    void sameCellsOnEveryDevice_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("zoomed to 200 %") << 2.0;
        QTest::newRow("300 dpi") << 300.0 / 96.0;
    }
    void sameCellsOnEveryDevice()
    {
        QFETCH(double, scale);
        PartRecord rec = CalendarPartRecord(2027, 6,
                                            {.place = {0, 0, 683, 348},
                                             .dayFont = DefaultFontAt(14, packed(kNumbers)),
                                             .weekdayFont = DefaultFontAt(10, packed(kNumbers))});
        CalendarOptions options = optionsOf(QStringLiteral("hrlsmd"));
        options.smallFont.reset();
        SetCalendarOptions(rec, options);
        SetShowsDays(rec, true);
        Document doc;
        SetDays(doc, familyDays());
        RenderContext withDays = ctx;
        withDays.days = DocumentDaysOf(doc);
        const QImage picture = draw(rec, withDays);
        const QImage device = drawOnDevice(rec, withDays, scale);
        const auto dark = [](QRgb c) { return qGray(c) < 128; };
        for (int d = 1; d <= 30; ++d) {
            const QRect r = dayRect(rec, d).adjusted(1, 1, -1, -1);
            const QRect onPicture = inkBox(picture, r, dark);
            const QRect scaled(int(r.x() * scale), int(r.y() * scale), int(r.width() * scale),
                               int(r.height() * scale));
            const QRect onDevice = inkBox(device, scaled, dark);
            const QRectF back(onDevice.x() / scale, onDevice.y() / scale, onDevice.width() / scale,
                              onDevice.height() / scale);
            const QString where = QStringLiteral("day %1: %2,%3 %4x%5 / %6,%7 %8x%9")
                                      .arg(d)
                                      .arg(onPicture.x())
                                      .arg(onPicture.y())
                                      .arg(onPicture.width())
                                      .arg(onPicture.height())
                                      .arg(back.x())
                                      .arg(back.y())
                                      .arg(back.width())
                                      .arg(back.height());
            QVERIFY2(std::abs(back.left() - onPicture.left()) <= 2, qPrintable(where));
            QVERIFY2(std::abs(back.top() - onPicture.top()) <= 2, qPrintable(where));
            QVERIFY2(std::abs(back.right() - onPicture.right() - 1) <= 2, qPrintable(where));
            QVERIFY2(std::abs(back.bottom() - onPicture.bottom() - 1) <= 2, qPrintable(where));
        }
    }

    // A calendar too small for its lines marks every cell that hides some: the 136 x 120
    // preview with 六曜 showed none and said nothing.
    void hiddenLinesAreMarked()
    {
        PartRecord rec = calendar(2027, 1, 136, 120);
        const CalendarOptions options = optionsOf(QStringLiteral("r"));
        SetCalendarOptions(rec, options);
        HolidayList holidays(ctx.holidayTablePath());
        QVERIFY(!holidays.BuildYear(2027));
        const MonthCells cells = LayOutMonthCells(rec, options, ctx, holidays, std::nullopt);
        QCOMPARE(cells.layouts.size(), 31);
        for (const CellLayout& layout : cells.layouts) {
            QCOMPARE(layout.hidden, 1);
            QVERIFY(!layout.mark.isEmpty() || !layout.hiddenSign.isEmpty());
        }
        // Drawn: every day's cell holds the mark or the sign, in the lines' colour.
        const QImage image = draw(rec, ctx);
        for (int d = 1; d <= 31; ++d)
            QVERIFY2(!inkBox(image, dayRect(rec, d), [](QRgb c) { return c == kLines; }).isEmpty(),
                     qPrintable(QString::number(d)));
    }

    // The Moon's four phases are shapes of one size, on the picture and at 300 dpi alike.
    void moonPhasesAtOneSize()
    {
        PartRecord rec = calendar(2027, 1, 700, 600);
        SetCalendarOptions(rec, optionsOf(QStringLiteral("m")));
        const double scale = 300.0 / 96.0;
        const QImage picture = draw(rec, ctx);
        const QImage device = drawOnDevice(rec, ctx, scale);
        QList<QSize> onPicture;
        QList<QSize> onDevice;
        for (int day : {8, 16, 22, 29}) { // 新月, 上弦, 満月, 下弦
            const QRect r = dayRect(rec, day);
            const QRect right(r.center().x(), r.top() + 1, r.right() - r.center().x(),
                              r.height() / 2);
            onPicture << inkBox(picture, right, [](QRgb c) { return c == kLines; }).size();
            const QRect scaled(int(right.x() * scale), int(right.y() * scale),
                               int(right.width() * scale), int(right.height() * scale));
            onDevice << inkBox(device, scaled, [](QRgb c) {
                            return qGreen(c) < 200 && qRed(c) < 128;
                        }).size();
        }
        for (const QSize& size : onPicture) {
            QVERIFY(!size.isEmpty());
            QCOMPARE(size, onPicture.first());
        }
        for (const QSize& size : onDevice) {
            QVERIFY(std::abs(size.width() - onDevice.first().width()) <= 1);
            QVERIFY(std::abs(size.height() - onDevice.first().height()) <= 1);
            QVERIFY2(std::abs(size.width() - onPicture.first().width() * scale) <= scale + 1,
                     qPrintable(
                         QStringLiteral("%1 %2").arg(size.width()).arg(onPicture.first().width())));
        }
    }

    // The lines are sized from the cell: a large calendar has large lines, at most the day
    // numbers' size, never under the floor (5 points).
    void linesSizedToTheCell_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("least"); // the own day's ink height, at least
        QTest::newRow("804 x 622, 20-point numbers") << QSize(804, 622) << 14;
        // A small calendar with large numbers: the lines at the floor, 7 pixels.
        QTest::newRow("400 x 300") << QSize(400, 300) << 5;
    }
    void linesSizedToTheCell()
    {
        QFETCH(QSize, size);
        QFETCH(int, least);
        PartRecord rec = CalendarPartRecord(2027, 6,
                                            {.place = {0, 0, size.width(), size.height()},
                                             .dayFont = DefaultFontAt(20, packed(kNumbers)),
                                             .weekdayFont = DefaultFontAt(10, packed(kNumbers))});
        CalendarOptions options;
        options.ownDays = options.holidayNames = true;
        SetCalendarOptions(rec, options);
        SetShowsDays(rec, true);
        OwnDay piano;
        piano.text = QStringLiteral("ピアノ");
        piano.date = QDate(2027, 6, 16);
        piano.colour = 2;
        Document doc;
        SetDays(doc, {piano});
        RenderContext withDays = ctx;
        withDays.days = DocumentDaysOf(doc);
        HolidayList holidays(ctx.holidayTablePath());
        QVERIFY(!holidays.BuildYear(2027));
        const MonthCells cells = LayOutMonthCells(rec, options, withDays, holidays, std::nullopt);
        const int day = PointsToPixels(20, 96);
        QVERIFY(cells.sizes.largest <= day);
        QVERIFY(cells.sizes.smallest == CellLineFloorPixels(96));
        QVERIFY(cells.layouts[15].complete());

        const QRgb mark = DayColour(2).rgb();
        const QRect ink =
            inkBox(draw(rec, withDays), dayRect(rec, 16), [mark](QRgb c) { return c == mark; });
        QVERIFY2(ink.height() >= least, qPrintable(QString::number(ink.height())));
        QVERIFY(ink.height() <= day);
    }

    // The dialog's measure: a calendar too small for its lines is told so with the size at
    // which they all show, in the part's proportions; at that size none is hidden and one
    // pixel narrower some are.
    void sizeAtWhichTheLinesFit()
    {
        PartRecord rec = calendar(2027, 1, 136, 120);
        CalendarOptions options = optionsOf(QStringLiteral("hr"));
        options.smallFont.reset();
        SetCalendarOptions(rec, options);
        const CalendarCellsFit small = FitCalendarCells(rec, ctx);
        QVERIFY(small.hiddenLines >= 31);
        QCOMPARE(small.crowdedDays, 31);
        QVERIFY(small.fitsAt.width() > 136);
        QVERIFY(std::abs(small.fitsAt.height() - small.fitsAt.width() * 120.0 / 136) < 1);
        PartRecord enlarged = rec;
        enlarged.Width = small.fitsAt.width();
        enlarged.Height = small.fitsAt.height();
        const CalendarCellsFit fits = FitCalendarCells(enlarged, ctx);
        QCOMPARE(fits.hiddenLines, 0);
        QVERIFY(fits.fitsAt.isEmpty());
        enlarged.Width -= 1;
        enlarged.Height = int(std::lround(enlarged.Width * 120.0 / 136));
        QVERIFY(FitCalendarCells(enlarged, ctx).hiddenLines > 0);

        // Without lines there is nothing to fit.
        SetCalendarOptions(rec, optionsOf(QStringLiteral("Mn")));
        QCOMPARE(FitCalendarCells(rec, ctx).hiddenLines, 0);
    }

    // Every option off draws the calendar as it always was, and stores nothing.
    void allOffIsTheClassicCalendar()
    {
        PartRecord rec = calendar(2027, 5, 300, 200);
        const QImage classic = draw(rec, ctx);
        SetCalendarOptions(rec, CalendarOptions{});
        QVERIFY(rec.Extras.isEmpty());
        rec.Extras.insert(QStringLiteral("calendar"), QCborMap{});
        QCOMPARE(draw(rec, ctx), classic);
    }

    // The options travel in the document file and come back as they were.
    void documentRoundTrip_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<bool>("ownSmallFont");
        QTest::newRow("all, own small font") << "hrlsmMn" << true;
        QTest::newRow("one, default small font") << "l" << false;
        QTest::newRow("Monday first alone") << "M" << false;
    }
    void documentRoundTrip()
    {
        QFETCH(QString, letters);
        QFETCH(bool, ownSmallFont);
        Document doc = BlankDocument({.frame = QSize(794, 1123)});
        PartRecord rec = calendar(2027, 3, 300, 200);
        rec.Left = 10;
        rec.Top = 20;
        CalendarOptions options = optionsOf(letters);
        if (!ownSmallFont) options.smallFont.reset();
        SetCalendarOptions(rec, options);
        QVERIFY(doc.add(4, rec).ok());
        const QByteArray bytes = EncodeDocument(doc);
        const DecodedDocument decoded = DecodeDocument(bytes);
        QVERIFY(decoded.doc);
        QVERIFY(decoded.warnings.isEmpty());
        const PartRecord& back = decoded.doc->records[4][1];
        QCOMPARE(CalendarOptionsOf(back), options);
        QVERIFY(SameRecord(back, rec));
    }

private:
    QTemporaryDir folder;
    RenderContext ctx;
};

QTEST_MAIN(TestCalendarCells)
#include "tst_calendarcells.moc"
