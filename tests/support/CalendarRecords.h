#pragma once

// Calendar part records as the calendar tests draw them.

#include "model/PartFields.h"
#include "model/PartRecord.h"
#include "render/PartFonts.h"

// A calendar part of `year`/`month`, width × height, in the dialogs' initial fonts, with no
// grid and no colour rules.
inline TPartRecord CalendarPartRecord(int year, int month, int32_t width, int32_t height)
{
    TPartRecord r;
    r.Kind = pkCalendar;
    r.Width = width;
    r.Height = height;
    r.Font1 = DefaultPartFont();
    r.Font2 = DefaultPartFont();
    SetCalendarMonth(r, month);
    SetCalendarYear(r, year);
    return r;
}
