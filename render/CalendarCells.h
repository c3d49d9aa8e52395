#pragma once

#include <optional>

#include <QColor>
#include <QList>
#include <QString>

#include "model/days/Almanac.h"
#include "model/yearpages/CalendarOptions.h"
#include "model/owndays/OwnDays.h"

class HolidayList;

// What a calendar's day cell says besides its number: its corner (六曜 and the Moon's phase,
// on the number's line) and one list of lines per day. The cell layout (CellLayout.h) places
// whatever lines it is given, in order, under the number, so a new kind of line only has to
// be added here.

// One line under a day's number: its text, and its own colour (else the small font's).
struct CellLine {
    QString text;
    std::optional<QColor> colour;
};

struct DayCell {
    QString corner;                  // on the number's line at the right: 六曜
    DayPhase phase = DayPhase::None; // the Moon's phase, drawn as a shape after the corner
    QList<CellLine> lines;           // under the number, top down
};

// The cells of days 1..(days of the month) of `year`/`month`, index day − 1, for the options:
// the holiday's name (in `holidayColour` when given), the texts of the document's own days
// (`ownDays`, with the 予定 option: in their colour mark, days off without one as holidays),
// the 二十四節気 and 雑節 joined by "・" and 旧暦 as lines; 六曜 and the Moon's phase in the
// corner. Outside the almanac's years only the holiday names and own days are given.
QList<DayCell> CalendarDayCells(int year, int month, const CalendarOptions& options,
                                const HolidayList& holidays, std::optional<QColor> holidayColour,
                                const DocumentDays* ownDays = nullptr);
