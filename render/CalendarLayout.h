#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSize>

#include "model/yearpages/CalendarOptions.h"
#include "model/document/PartRecord.h"
#include "render/CalendarCells.h"
#include "render/CellLayout.h"
#include "render/RenderContext.h"

class HolidayList;

// A calendar part's grid and its day cells laid out: where each cell's inside is, the size of
// the cells' lines and what each cell shows (CellLayout). The calendar painter draws from it
// and the calendar dialog asks it whether a calendar is large enough for its lines, so both
// see the same cells. Everything is in the part's own pixels at the context's resolution; a
// finer device draws the same layout scaled.

// Seven columns of a fractional width, rows of whole pixels.
struct CalendarCellGrid {
    int width = 0;
    int height = 0;
    int rows = 0;
    double cellWidth = 0;
    int rowHeight = 0;
    bool mondayFirst = false;

    static CalendarCellGrid of(int width, int height, int year, int month, bool mondayFirst);
    int column(int weekday) const { return (weekday - (mondayFirst ? 2 : 1) + 7) % 7; }
    // The cell's inside: from its left and top lines (included) to the next lines (not), the
    // picture's own right and bottom lines kept out.
    int left(int c) const { return int(c * cellWidth); }
    int right(int c) const;
    int top(int r) const { return r * rowHeight; }
    int bottom(int r) const;
    // Where a cell's texts may go: kCellInset in from its left and top lines, one pixel off
    // the next line on the right, up to the next line below.
    QRectF inside(int c, int r) const;
};
inline constexpr int kCellInset = 2;

// The smallest size of the cells' lines: 5 points, in pixels at `dpiY`.
int CellLineFloorPixels(double dpiY);

struct MonthCells {
    CalendarCellGrid grid;
    QFont lineFont;            // the lines' face and style; each cell sets its own size
    CellSizes sizes;           // the calendar's line size (largest) and the floor (smallest)
    QList<DayCell> cells;      // days 1.., index day − 1
    QList<CellLayout> layouts; // the same days
    QList<QPoint> places;      // each day's column and row
    int hiddenLines() const;   // over the month
    int crowdedDays() const;   // days with lines not shown
};

// The calendar's line size: each day's cell that says anything besides its number is
// measured for the largest size, up to the day numbers' size (or the chosen small font's),
// at which it holds all its lines; the calendar takes the size three quarters of those days
// hold, and every cell is laid out at that size or below (down to the floor), so the lines
// of a calendar look alike and only crowded cells shrink.
MonthCells LayOutMonthCells(const PartRecord& rec, const CalendarOptions& options,
                            const RenderContext& ctx, const HolidayList& holidays,
                            std::optional<QColor> holidayColour);

// Whether a calendar part's cells show all their lines, and where they do not, the
// smallest size in the part's proportions at which they would.
struct CalendarCellsFit {
    int hiddenLines = 0;
    int crowdedDays = 0;
    QSize fitsAt; // empty when every line shows, or when no size within the limits holds them
};
CalendarCellsFit FitCalendarCells(const PartRecord& rec, const RenderContext& ctx);
