#pragma once

#include <optional>

#include <QColor>
#include <QList>
#include <QString>

#include "model/CalendarOptions.h"

class THolidayList;

// What a calendar's day cell says besides its number, as one list of lines per day: the
// renderer draws whatever lines it is given, in order, under the number, so a new kind of
// line only has to be added here.

// One line under a day's number: its text, and its own colour (else the small font's).
struct CellLine {
    QString text;
    std::optional<QColor> colour;
};

struct DayCell {
    QString mark;          // beside the number (the Moon's phase)
    QList<CellLine> lines; // under the number, top down
};

// The cells of days 1..(days of the month) of `year`/`month`, index day − 1, for the options:
// the holiday's name (in `holidayColour` when given), the 二十四節気 and 雑節 joined by "・",
// 六曜 and 旧暦 on one line, and the Moon's phase symbol as the mark. Outside the almanac's
// years only the holiday names are given.
QList<DayCell> CalendarDayCells(int year, int month, const CalendarOptions& options,
                                const THolidayList& holidays, std::optional<QColor> holidayColour);
