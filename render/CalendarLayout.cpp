/*
 * Divides a calendar part into cells and finds one line size that suits most of its days. The
 * month's texts and number metrics are gathered once, apart from any part size, and then laid out
 * in a grid in up to two passes: each day at its own largest size, then the roomier days again at
 * the common size. The painter's entry point does this once for the real size. The fitting check
 * repeats only the layout step at trial sizes, to find how large the part must be for every line
 * to show.
 */
#include "render/CalendarLayout.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>

#include "model/days/Dates.h"
#include "model/days/HolidayList.h"
#include "model/document/PartFields.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"
#include "render/PictureBudget.h"

namespace
{

constexpr double kFloorPoints = 5.0;

// The share of the month's days whose lines the calendar's line size holds without shrinking;
// the other days' cells shrink theirs.
constexpr double kUsualDays = 0.75;

} // namespace

CalendarCellGrid CalendarCellGrid::of(int width, int height, int year, int month, bool mondayFirst)
{
    // Row 0 holds the weekday names, so `rows` is at least 2 and the division is safe from zero.
    // Row height is a whole number and the remainder stays below the last row: 200 pixels in 6
    // rows give 33 each, with 2 left over.
    CalendarCellGrid g;
    g.width = width;
    g.height = height;
    g.rows = CalendarRowCount(year, month, mondayFirst);
    g.cellWidth = width / 7.0;
    g.rowHeight = height / g.rows;
    g.mondayFirst = mondayFirst;
    return g;
}

int CalendarCellGrid::right(int c) const
{
    return c == 6 ? width - 1 : int((c + 1) * cellWidth);
}

int CalendarCellGrid::bottom(int r) const
{
    // The last row stops at the picture's bottom line when the rows fill the height exactly: 180
    // pixels in 6 rows end at 179, not 180.
    return r == rows - 1 ? std::min((r + 1) * rowHeight, height - 1) : (r + 1) * rowHeight;
}

QRectF CalendarCellGrid::inside(int c, int r) const
{
    const int x = left(c) + kCellInset;
    const int y = top(r) + kCellInset;
    // A cell too small for its insets gets an empty rectangle instead of a negative size. At a
    // width of 210, column 0 starts at 2 and is 30 − 1 − 2 = 27 wide.
    return QRectF(x, y, std::max(0, right(c) - 1 - x), std::max(0, bottom(r) - y));
}

int CellLineFloorPixels(double dpiY)
{
    // At 96 dpi this is 5 × 96 / 72 = 6.67, so 7 pixels.
    return std::max(1, int(std::lround(kFloorPoints * dpiY / 72.0)));
}

int MonthCells::hiddenLines() const
{
    int n = 0;
    for (const CellLayout& l : layouts)
        n += l.hidden;
    return n;
}

int MonthCells::crowdedDays() const
{
    return int(std::count_if(layouts.begin(), layouts.end(),
                             [](const CellLayout& l) { return !l.complete(); }));
}

namespace
{

// What the month's cells say and how their lines measure, whatever the calendar's size.
struct MonthContent {
    QFont lineFont;
    CellSizes sizes; // largest: the chosen font's or the day numbers' size
    QList<DayCell> cells;
    // One entry per day, in step with `cells` and `places`.
    QList<CellContent> contents;
    QList<QPoint> places;
};

MonthContent contentOf(const PartRecord& rec, const CalendarOptions& options,
                       const RenderContext& ctx, const HolidayList& holidays,
                       std::optional<QColor> holidayColour)
{
    MonthContent out;
    const int year = CalendarYear(rec);
    const int month = CalendarMonth(rec);
    const QFont dayFont = MakePartFont(rec.Font1, ctx.dpiY);
    const QFontMetrics day(dayFont);
    out.lineFont = options.smallFont ? MakePartFont(*options.smallFont, ctx.dpiY) : dayFont;
    out.sizes.largest = out.lineFont.pixelSize();
    // A chosen font already below the floor lowers the floor to its own size, so that smallest
    // never exceeds largest.
    out.sizes.smallest = std::min(out.sizes.largest, CellLineFloorPixels(ctx.dpiY));
    out.cells = CalendarDayCells(year, month, options, holidays, holidayColour, ctx.days.get());
    // Only the column lookup is used here, which depends on the first weekday and not on the size,
    // so 1 by 1 will do.
    const CalendarCellGrid grid = CalendarCellGrid::of(1, 1, year, month, options.mondayFirst);
    // Days start under the row of weekday names; the row moves on after a day in the last column.
    int row = 1;
    for (int d = 1; d <= out.cells.size(); ++d) {
        const int c = grid.column(DayOfWeek(year, month, d));
        const DayCell& cell = out.cells[d - 1];
        CellContent content;
        content.numberWidth = day.horizontalAdvance(QString::number(d));
        content.numberHeight = day.height();
        content.numberAscent = day.ascent();
        content.corner = cell.corner;
        content.moon = cell.phase != DayPhase::None;
        for (const CellLine& line : cell.lines)
            content.lines << line.text;
        out.contents << content;
        out.places << QPoint(c, row);
        if (c == 6) ++row;
    }
    return out;
}

// The month's cells laid out in `grid`. Each day that says anything besides its number is
// measured for its own largest size; the calendar takes the size most of them hold, and a
// day that holds more is laid out again at that size.
MonthCells layOut(const MonthContent& content, const CalendarCellGrid& grid,
                  const LineMeasure& measure)
{
    // `sizes.largest` plays two parts: in the first pass it is the upper limit for each day, and
    // afterwards it is the size chosen for the whole month.
    MonthCells out;
    out.grid = grid;
    out.lineFont = content.lineFont;
    out.sizes = content.sizes;
    out.cells = content.cells;
    out.places = content.places;
    QList<int> best;
    for (int i = 0; i < content.contents.size(); ++i) {
        const CellContent& cell = content.contents[i];
        const QPoint place = out.places[i];
        out.layouts << LayOutCell(cell, grid.inside(place.x(), place.y()).size(), out.sizes,
                                  measure);
        // Days with only a number have no say in the common size, since they have no lines to fit.
        if (!cell.lines.isEmpty() || !cell.corner.isEmpty() || cell.moon)
            best << out.layouts.last().pixelSize;
    }
    if (best.isEmpty()) return out;
    std::sort(best.begin(), best.end());
    // With sizes in ascending order, the entry a quarter of the way up is one that at least three
    // quarters of the days hold. For 20 days the index is 5, leaving 15 days at that size or
    // above; for up to 3 days it is 0, the smallest.
    out.sizes.largest = best[qsizetype(std::floor((1 - kUsualDays) * best.size()))];
    for (int i = 0; i < content.contents.size(); ++i) {
        // Days at or below the common size keep their first layout; only larger ones are set again
        // under the lowered limit.
        if (out.layouts[i].pixelSize <= out.sizes.largest) continue;
        const QPoint place = out.places[i];
        out.layouts[i] = LayOutCell(content.contents[i], grid.inside(place.x(), place.y()).size(),
                                    out.sizes, measure);
    }
    return out;
}

} // namespace

MonthCells LayOutMonthCells(const PartRecord& rec, const CalendarOptions& options,
                            const RenderContext& ctx, const HolidayList& holidays,
                            std::optional<QColor> holidayColour)
{
    const CalendarCellGrid grid = CalendarCellGrid::of(rec.Width, rec.Height, CalendarYear(rec),
                                                       CalendarMonth(rec), options.mondayFirst);
    // Without cell lines only the grid is filled in. The layouts stay empty, and the painter
    // centres the numbers itself.
    if (!options.cellLines()) {
        MonthCells out;
        out.grid = grid;
        return out;
    }
    const MonthContent content = contentOf(rec, options, ctx, holidays, holidayColour);
    return layOut(content, grid, FontLineMeasure(content.lineFont));
}

CalendarCellsFit FitCalendarCells(const PartRecord& rec, const RenderContext& ctx)
{
    CalendarCellsFit fit;
    CalendarOptions options = CalendarOptionsOf(rec);
    if (!ctx.days) options.ownDays = false; // as the painter: without days it changes nothing
    const int year = CalendarYear(rec);
    // The size check also protects the ratio below from a zero width.
    if (!options.cellLines() || year < 1 || year > 9999 || rec.Width <= 0 || rec.Height <= 0)
        return fit;
    HolidayList holidays(ctx.holidayTablePath());
    (void)holidays.BuildYear(year); // a faulty row is the painter's to report
    // Colours don't affect the measuring, so no holiday colour is passed.
    const MonthContent content = contentOf(rec, options, ctx, holidays, std::nullopt);
    const FontLineMeasure measure(content.lineFont);
    const auto hiddenAt = [&](int width, int height) {
        return layOut(
            content,
            CalendarCellGrid::of(width, height, year, CalendarMonth(rec), options.mondayFirst),
            measure);
    };
    const MonthCells now = hiddenAt(rec.Width, rec.Height);
    fit.hiddenLines = now.hiddenLines();
    fit.crowdedDays = now.crowdedDays();
    if (fit.hiddenLines == 0) return fit;

    // The smallest width (and the height in proportion) that shows every line, by halving.
    const double ratio = double(rec.Height) / rec.Width;
    const auto heightOf = [&](int width) { return std::max(1, int(std::lround(width * ratio))); };
    // Throughout the search `fails` is a width that hides lines and `fits` one that shows them
    // all; it ends when they are neighbours.
    int fails = rec.Width;
    // The widest trial keeps both sides within the limit: a part twice as high as wide may grow
    // only to half of `kMaxPictureSide` in width.
    int fits = std::min(kMaxPictureSide, int(std::floor(kMaxPictureSide / std::max(1.0, ratio))));
    // When the part is already at the limit, or lines stay hidden even there, `fitsAt` stays empty
    // while the counts are still returned.
    if (fits <= fails || hiddenAt(fits, heightOf(fits)).hiddenLines() > 0) return fit;
    // Halving relies on lines that fit at one width also fitting at larger ones. From 300 and 310
    // the first trial is 305, which replaces whichever end it agrees with.
    while (fits - fails > 1) {
        const int mid = fails + (fits - fails) / 2;
        if (hiddenAt(mid, heightOf(mid)).hiddenLines() > 0)
            fails = mid;
        else
            fits = mid;
    }
    fit.fitsAt = QSize(fits, heightOf(fits));
    return fit;
}
