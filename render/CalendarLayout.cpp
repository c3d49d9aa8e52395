#include "render/CalendarLayout.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>

#include "model/Dates.h"
#include "model/HolidayList.h"
#include "model/PartFields.h"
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
    return r == rows - 1 ? std::min((r + 1) * rowHeight, height - 1) : (r + 1) * rowHeight;
}

QRectF CalendarCellGrid::inside(int c, int r) const
{
    const int x = left(c) + kCellInset;
    const int y = top(r) + kCellInset;
    return QRectF(x, y, std::max(0, right(c) - 1 - x), std::max(0, bottom(r) - y));
}

int CellLineFloorPixels(double dpiY)
{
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

MonthCells LayOutMonthCells(const TPartRecord& rec, const CalendarOptions& options,
                            const RenderContext& ctx, const THolidayList& holidays,
                            std::optional<QColor> holidayColour)
{
    MonthCells out;
    const int year = CalendarYear(rec);
    const int month = CalendarMonth(rec);
    out.grid = CalendarCellGrid::of(rec.Width, rec.Height, year, month, options.mondayFirst);
    if (!options.cellLines()) return out;

    const QFont dayFont = MakePartFont(rec.Font1, ctx.dpiY);
    const QFontMetrics day(dayFont);
    out.lineFont = options.smallFont ? MakePartFont(*options.smallFont, ctx.dpiY) : dayFont;
    const int largest = out.lineFont.pixelSize();
    out.sizes.smallest = std::min(largest, CellLineFloorPixels(ctx.dpiY));
    const FontLineMeasure measure(out.lineFont);

    out.sizes.largest = largest;
    out.cells = CalendarDayCells(year, month, options, holidays, holidayColour,
                                 ctx.days ? &ctx.days->list : nullptr);
    QList<CellContent> contents;
    int row = 1;
    for (int d = 1; d <= out.cells.size(); ++d) {
        const int c = out.grid.column(DayOfWeek(year, month, d));
        const DayCell& cell = out.cells[d - 1];
        CellContent content;
        const QString number = QString::number(d);
        content.numberWidth = day.horizontalAdvance(number);
        content.numberHeight = day.height();
        content.numberAscent = day.ascent();
        content.corner = cell.corner;
        content.moon = cell.phase != DayPhase::None;
        for (const CellLine& line : cell.lines)
            content.lines << line.text;
        contents << content;
        out.places << QPoint(c, row);
        if (c == 6) ++row;
    }
    // Each day's own largest size, then the calendar's: the size most days hold, so that a
    // few crowded days do not make every line small. A day that holds more is laid out again
    // at the calendar's size.
    QList<int> best; // of the days that say anything besides their number
    for (int i = 0; i < contents.size(); ++i) {
        const QPoint place = out.places[i];
        const CellContent& content = contents[i];
        out.layouts << LayOutCell(content, out.grid.inside(place.x(), place.y()).size(), out.sizes,
                                  measure);
        if (!content.lines.isEmpty() || !content.corner.isEmpty() || content.moon)
            best << out.layouts.last().pixelSize;
    }
    if (best.isEmpty()) return out;
    std::sort(best.begin(), best.end());
    out.sizes.largest = best[qsizetype(std::floor((1 - kUsualDays) * best.size()))];
    for (int i = 0; i < contents.size(); ++i) {
        if (out.layouts[i].pixelSize <= out.sizes.largest) continue;
        const QPoint place = out.places[i];
        out.layouts[i] = LayOutCell(contents[i], out.grid.inside(place.x(), place.y()).size(),
                                    out.sizes, measure);
    }
    return out;
}

CalendarCellsFit FitCalendarCells(const TPartRecord& rec, const RenderContext& ctx)
{
    CalendarCellsFit fit;
    CalendarOptions options = CalendarOptionsOf(rec);
    if (!ctx.days || !ShowsDays(rec)) options.ownDays = false;
    const int year = CalendarYear(rec);
    if (!options.cellLines() || year < 1 || year > 9999 || rec.Width <= 0 || rec.Height <= 0)
        return fit;
    THolidayList holidays(ctx.holidayTablePath());
    (void)holidays.BuildYear(year); // a faulty row is the painter's to report
    const auto hiddenAt = [&](int width, int height) {
        TPartRecord sized = rec;
        sized.Width = width;
        sized.Height = height;
        return LayOutMonthCells(sized, options, ctx, holidays, std::nullopt);
    };
    const MonthCells now = hiddenAt(rec.Width, rec.Height);
    fit.hiddenLines = now.hiddenLines();
    fit.crowdedDays = now.crowdedDays();
    if (fit.hiddenLines == 0) return fit;

    // The smallest width (and the height in proportion) that shows every line, by halving.
    const double ratio = double(rec.Height) / rec.Width;
    const auto heightOf = [&](int width) { return std::max(1, int(std::lround(width * ratio))); };
    int fails = rec.Width;
    int fits = std::min(kMaxPictureSide, int(std::floor(kMaxPictureSide / std::max(1.0, ratio))));
    if (fits <= fails || hiddenAt(fits, heightOf(fits)).hiddenLines() > 0) return fit;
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
