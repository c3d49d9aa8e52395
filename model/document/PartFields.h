#pragma once

#include <algorithm>
#include <cstdint>

#include <QCborValue>
#include <QLatin1String>

#include "model/document/PartRecord.h"

// Named views of the generic record fields. The record keeps the file's names (Param1 …
// Param6) so the codec mirrors the file; everything else reads and writes a part's
// properties through these, so a calendar's month is never mistaken for a frame's fill.

// ---- calendar parts ----
inline int CalendarMonth(const PartRecord& r)
{
    return r.Param1;
}
inline void SetCalendarMonth(PartRecord& r, int month)
{
    r.Param1 = month;
}
inline bool CalendarGrid(const PartRecord& r)
{
    return r.Param2 != 0;
}
inline void SetCalendarGrid(PartRecord& r, bool on)
{
    r.Param2 = on ? 1 : 0;
}
inline bool CalendarEnglish(const PartRecord& r)
{
    return r.Param3 != 0;
}
inline void SetCalendarEnglish(PartRecord& r, bool on)
{
    r.Param3 = on ? 1 : 0;
}
// Sundays and holidays in red, Saturdays in blue.
inline bool CalendarRed(const PartRecord& r)
{
    return r.Param4 != 0;
}
inline void SetCalendarRed(PartRecord& r, bool on)
{
    r.Param4 = on ? 1 : 0;
}
inline bool CalendarBlue(const PartRecord& r)
{
    return r.Param5 != 0;
}
inline void SetCalendarBlue(PartRecord& r, bool on)
{
    r.Param5 = on ? 1 : 0;
}
inline int CalendarYear(const PartRecord& r)
{
    return r.Param6;
}
inline void SetCalendarYear(PartRecord& r, int year)
{
    r.Param6 = year;
}

// ---- text parts ----
inline bool TextTransparent(const PartRecord& r)
{
    return r.Param1 != 0;
}
inline void SetTextTransparent(PartRecord& r, bool on)
{
    r.Param1 = on ? 1 : 0;
}
inline uint32_t TextBackground(const PartRecord& r)
{
    return uint32_t(r.Param2);
}
inline void SetTextBackground(PartRecord& r, uint32_t colour)
{
    r.Param2 = int32_t(colour);
}

// Which point of a text part stays put when its text is sized anew (a new text, font or
// style): its left edge, as texts always did, or its centre, which the month titles made
// with a whole calendar or year keep so that a longer title grows both ways. An extra of
// the part (see docs/file-format.md): absent for the left edge.
enum class TextAnchor {
    Left = 0,
    Centre = 1,
};
inline constexpr char kAnchorKey[] = "anchor";
inline TextAnchor TextAnchorOf(const PartRecord& r)
{
    return r.Extras.value(QLatin1String(kAnchorKey)).toInteger(0) == int(TextAnchor::Centre)
               ? TextAnchor::Centre
               : TextAnchor::Left;
}
// Nothing changes when the part already reads as `anchor`: a later version's value stays.
inline void SetTextAnchor(PartRecord& r, TextAnchor anchor)
{
    if (anchor == TextAnchorOf(r)) return;
    if (anchor == TextAnchor::Left)
        r.Extras.remove(QLatin1String(kAnchorKey));
    else
        r.Extras.insert(QLatin1String(kAnchorKey), int(anchor));
}
// The text part at its measured `width` × `height`, its anchor kept in place. An odd
// change drops its half pixel toward the old place, alike both ways, so a text changed and
// changed back stands where it stood.
inline void SetTextSize(PartRecord& r, int32_t width, int32_t height)
{
    if (TextAnchorOf(r) == TextAnchor::Centre) {
        const auto centred = [](int32_t from, int32_t oldSide, int32_t newSide) {
            return int32_t(std::clamp<int64_t>(int64_t(from) + (int64_t(oldSide) - newSide) / 2,
                                               INT32_MIN, INT32_MAX));
        };
        r.Left = centred(r.Left, r.Width, width);
        r.Top = centred(r.Top, r.Height, height);
    }
    r.Width = width;
    r.Height = height;
}

// ---- page frames ----
inline uint32_t FrameFill(const PartRecord& r)
{
    return uint32_t(r.Param1);
}
inline void SetFrameFill(PartRecord& r, uint32_t colour)
{
    r.Param1 = int32_t(colour);
}
inline uint32_t FrameOutline(const PartRecord& r)
{
    return uint32_t(r.Param2);
}
inline void SetFrameOutline(PartRecord& r, uint32_t colour)
{
    r.Param2 = int32_t(colour);
}
