#pragma once

#include <optional>

#include "model/PartRecord.h"

// The cell options of a calendar part, beyond the fixed record's grid and colours: what each
// day's cell says under its number (holiday name, 二十四節気・雑節, 六曜, 旧暦, the Moon's
// phase), weeks starting on Monday, the neighbouring months' days in the empty cells, and
// the font of the small lines. They live in the part's extras under "calendar", so they
// travel with the record (undo, copy, page copy, a year made from a page); a calendar with
// every option off keeps no entry and is drawn as it always was.

inline constexpr char kCalendarOptionsKey[] = "calendar";

struct CalendarOptions {
    bool holidayNames = false;
    bool rokuyo = false;
    bool lunarDate = false;
    bool solarTerms = false; // 二十四節気 and 雑節
    bool moonPhases = false;
    bool mondayFirst = false;
    bool neighbourDays = false;
    // The small lines' font; none: the day numbers' font at 40 % of its size.
    std::optional<TPartFont> smallFont;

    // Any option that puts lines in the cells (the day number then moves to the top left).
    bool cellLines() const
    {
        return holidayNames || rokuyo || lunarDate || solarTerms || moonPhases;
    }
    bool operator==(const CalendarOptions& other) const;
};

CalendarOptions CalendarOptionsOf(const TPartRecord& rec);
// Stores `options` in the extras; all off (and no small font) removes the entry.
void SetCalendarOptions(TPartRecord& rec, const CalendarOptions& options);
