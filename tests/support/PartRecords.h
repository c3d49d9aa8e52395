#pragma once

// Part records as tests place them on their pages.

#include <QRect>
#include <QString>

#include "model/Cp932.h"
#include "model/PartFields.h"
#include "model/PartRecord.h"
#include "render/PartFonts.h"

// An image part showing the picture at `path` (which must be cp932), at (left, top) and
// width × height on its page.
inline TPartRecord ImagePartRecord(const QString& path, int32_t left, int32_t top, int32_t width,
                                   int32_t height)
{
    TPartRecord r;
    r.Kind = pkImage;
    r.Left = left;
    r.Top = top;
    r.Width = width;
    r.Height = height;
    SetPathAreaBytes(r, ToCp932(path).value());
    return r;
}

inline TPartRecord ImagePartRecord(const QString& path, const QRect& rect)
{
    return ImagePartRecord(path, rect.left(), rect.top(), rect.width(), rect.height());
}

// A text part of `text` (which must fit cp932) at (left, top) in the default face at `size`
// points; text parts take their drawn size.
inline TPartRecord TextPartRecord(const QString& text, int32_t left = 0, int32_t top = 0,
                                  int32_t size = 20)
{
    TPartRecord r;
    r.Kind = pkText;
    r.Left = left;
    r.Top = top;
    r.Width = r.Height = 1;
    WriteCp932Field(r.Text, kTextSize, text);
    r.Font1 = DefaultPartFont();
    r.Font1.Size = size;
    return r;
}

// A calendar part of `month` in `year` at `rect`, in 10-point IPA Gothic, with grid lines
// and Sundays and holidays in red.
inline TPartRecord CalendarRecord(const QRect& rect, int year, int month)
{
    TPartRecord r;
    r.Kind = pkCalendar;
    r.Left = rect.left();
    r.Top = rect.top();
    r.Width = rect.width();
    r.Height = rect.height();
    for (TPartFont* f : {&r.Font1, &r.Font2}) {
        const QByteArray name = ToCp932(QStringLiteral("ＭＳ ゴシック")).value();
        std::copy(name.begin(), name.end(), f->Name);
        f->Size = 10;
    }
    SetCalendarMonth(r, month);
    SetCalendarYear(r, year);
    SetCalendarGrid(r, true);
    SetCalendarRed(r, true);
    return r;
}
