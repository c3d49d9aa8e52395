#pragma once

#include <cstdint>

#include "model/PartRecord.h"

// Named views of the generic record fields. The record keeps the file's names (Param1 …
// Param6) so the codec mirrors the file; everything else reads and writes a part's
// properties through these, so a calendar's month is never mistaken for a frame's fill.

// ---- calendar parts ----
inline int CalendarMonth(const TPartRecord& r)
{
    return r.Param1;
}
inline void SetCalendarMonth(TPartRecord& r, int month)
{
    r.Param1 = month;
}
inline bool CalendarGrid(const TPartRecord& r)
{
    return r.Param2 != 0;
}
inline void SetCalendarGrid(TPartRecord& r, bool on)
{
    r.Param2 = on ? 1 : 0;
}
inline bool CalendarEnglish(const TPartRecord& r)
{
    return r.Param3 != 0;
}
inline void SetCalendarEnglish(TPartRecord& r, bool on)
{
    r.Param3 = on ? 1 : 0;
}
// Sundays and holidays in red, Saturdays in blue.
inline bool CalendarRed(const TPartRecord& r)
{
    return r.Param4 != 0;
}
inline void SetCalendarRed(TPartRecord& r, bool on)
{
    r.Param4 = on ? 1 : 0;
}
inline bool CalendarBlue(const TPartRecord& r)
{
    return r.Param5 != 0;
}
inline void SetCalendarBlue(TPartRecord& r, bool on)
{
    r.Param5 = on ? 1 : 0;
}
inline int CalendarYear(const TPartRecord& r)
{
    return r.Param6;
}
inline void SetCalendarYear(TPartRecord& r, int year)
{
    r.Param6 = year;
}

// ---- text parts ----
inline bool TextTransparent(const TPartRecord& r)
{
    return r.Param1 != 0;
}
inline void SetTextTransparent(TPartRecord& r, bool on)
{
    r.Param1 = on ? 1 : 0;
}
inline uint32_t TextBackground(const TPartRecord& r)
{
    return uint32_t(r.Param2);
}
inline void SetTextBackground(TPartRecord& r, uint32_t colour)
{
    r.Param2 = int32_t(colour);
}

// ---- page frames ----
inline uint32_t FrameFill(const TPartRecord& r)
{
    return uint32_t(r.Param1);
}
inline void SetFrameFill(TPartRecord& r, uint32_t colour)
{
    r.Param1 = int32_t(colour);
}
inline uint32_t FrameOutline(const TPartRecord& r)
{
    return uint32_t(r.Param2);
}
inline void SetFrameOutline(TPartRecord& r, uint32_t colour)
{
    r.Param2 = int32_t(colour);
}
