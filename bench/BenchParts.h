#pragma once

// Part records the benchmarks place on their pages.

#include <QString>

#include "model/Cp932.h"
#include "model/PartFields.h"
#include "model/PartRecord.h"
#include "render/PartFonts.h"

inline TPartRecord calendarRecord(int w, int h, int month)
{
    TPartRecord rec;
    rec.Kind = pkCalendar;
    rec.Width = w;
    rec.Height = h;
    rec.Font1 = DefaultPartFont();
    rec.Font2 = DefaultPartFont();
    rec.Font1.Size = qMax(9, h / 12);
    SetCalendarMonth(rec, month);
    SetCalendarGrid(rec, true);
    SetCalendarRed(rec, true);
    SetCalendarBlue(rec, true);
    SetCalendarYear(rec, 2027);
    return rec;
}

inline TPartRecord textRecord(const QString& text, bool transparent)
{
    TPartRecord rec;
    rec.Kind = pkText;
    WriteCp932Field(rec.Text, kTextSize, text);
    rec.Font1 = DefaultPartFont();
    rec.Font1.Size = 24;
    SetTextTransparent(rec, transparent);
    SetTextBackground(rec, 0x00FFFF);
    return rec;
}

inline TPartRecord photoRecord(const QString& path, int left, int top, int w, int h)
{
    TPartRecord rec;
    rec.Kind = pkImage;
    SetPathAreaBytes(rec, *ToCp932(path));
    rec.Left = left;
    rec.Top = top;
    rec.Width = w;
    rec.Height = h;
    return rec;
}
