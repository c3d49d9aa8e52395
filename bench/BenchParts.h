#pragma once

// Part records the benchmarks place on their pages, and photo-like pictures.

#include <algorithm>

#include <QImage>
#include <QRandomGenerator>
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

// Smooth gradients with sensor-like noise: about as hard to encode as a real photo.
inline QImage photoLike(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(24u)) - 12;
            line[x] = qRgb(std::clamp(60 + x * 180 / w + n, 0, 255),
                           std::clamp(90 + (x + y) * 100 / (w + h) + n, 0, 255),
                           std::clamp(200 - y * 150 / h + n, 0, 255));
        }
    }
    return image;
}
