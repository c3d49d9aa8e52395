#pragma once

// The calendars and texts the benchmarks place on their pages, and photo-like pictures.

#include <algorithm>

#include <QImage>
#include <QRandomGenerator>
#include <QString>

#include "PartRecords.h"

// A calendar of `month` 2027, w × h, with grid lines and coloured weekends, its day numbers
// sized to the part.
inline PartRecord calendarRecord(int w, int h, int month)
{
    return CalendarPartRecord(2027, month,
                              {.place = {0, 0, w, h},
                               .dayFont = DefaultFontAt(qMax(9, h / 12)),
                               .weekdayFont = DefaultPartFont(),
                               .grid = true,
                               .red = true,
                               .blue = true});
}

// A 24-point text on yellow, or on nothing when `transparent`.
inline PartRecord textRecord(const QString& text, bool transparent)
{
    return TextPartRecord(
        text, {.font = DefaultFontAt(24), .transparent = transparent, .background = 0x00FFFF});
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
