#pragma once

// A picture about as hard to decode as a camera's photo: gradients with sensor-like noise.

#include <algorithm>

#include <QImage>
#include <QRandomGenerator>

inline QImage PhotoLike(QSize size, quint32 seed = 7)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator rng{seed};
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(rng.bounded(24u)) - 12;
            line[x] = qRgb(std::clamp(60 + x * 180 / size.width() + n, 0, 255),
                           std::clamp(120 + n, 0, 255),
                           std::clamp(200 - y * 150 / size.height() + n, 0, 255));
        }
    }
    return image;
}
