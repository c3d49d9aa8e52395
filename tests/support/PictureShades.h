#pragma once

// What a written page picture shows of its drawing.

#include <QImage>

// Pixels other than pure black and white: the grey steps of antialiased letters and lines.
inline int GreyPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            n += c != 0xFFFFFF && c != 0;
        }
    return n;
}
