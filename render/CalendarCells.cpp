/*
 * Builds what a month's day cells say, indexed by day − 1, from the holiday list, the document's
 * own days and the almanac. The sources are appended in turn, and that order is the order of the
 * lines down the cell. Nothing is measured or drawn here.
 */
#include "render/CalendarCells.h"

#include "model/days/Almanac.h"
#include "model/days/Dates.h"
#include "model/days/HolidayList.h"

QList<DayCell> CalendarDayCells(int year, int month, const CalendarOptions& options,
                                const HolidayList& holidays, std::optional<QColor> holidayColour,
                                const DocumentDays* ownDays)
{
    QList<DayCell> cells;
    if (!IsValidDate(year, month, 1)) return cells;
    const int days = MonthLength(year, month);
    cells.resize(days);
    // Rows are matched on month and day only, so the caller must have built the list for `year`.
    // The range check keeps day 31 in a 30-day month from indexing past the cells.
    if (options.holidayNames)
        for (const HolidayDate& h : holidays.Holidays())
            if (h.Month == month && h.Day >= 1 && h.Day <= days && !h.Name.trimmed().isEmpty())
                cells[h.Day - 1].lines.append({h.Name.trimmed(), holidayColour});
    if (options.ownDays && ownDays && !ownDays->list.isEmpty()) {
        // The month's entries are found once, and shared by every calendar of the month.
        const std::shared_ptr<const MonthDays> index = ownDays->month(year, month);
        for (int d = 1; d <= days && d <= index->entries.size(); ++d)
            for (int i : index->entries[d - 1]) {
                const OwnDay& line = ownDays->list[i];
                // A colour mark wins over the holiday colour; with neither, the line is left
                // without a colour.
                std::optional<QColor> colour = line.off ? holidayColour : std::nullopt;
                if (line.colour) colour = DayColour(line.colour);
                cells[d - 1].lines.append({line.text, colour});
            }
    }
    for (int d = 1; d <= days; ++d) {
        const std::optional<AlmanacDay> almanac = AlmanacOf(year, month, d);
        // The holiday and own-day lines already added stay.
        if (!almanac) continue;
        DayCell& cell = cells[d - 1];
        if (options.solarTerms && !almanac->terms.isEmpty())
            cell.lines.append({almanac->terms.join(QStringLiteral("・")), std::nullopt});
        if (options.lunarDate)
            cell.lines.append({QStringLiteral("旧") + LunarDateText(almanac->lunar), std::nullopt});
        if (options.rokuyo) cell.corner = RokuyoName(almanac->rokuyo);
        if (options.moonPhases) cell.phase = almanac->phase;
    }
    return cells;
}
