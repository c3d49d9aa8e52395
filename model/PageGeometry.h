#pragma once

#include <QRect>
#include <QSize>

#include "model/PartRecord.h"

// Millimetres to device pixels: the product of resolution and millimetres is formed
// first, then scaled by 1/25.4 and truncated toward zero.
inline constexpr double kInchPerMm = 0.03937007874015748;

int MmToPixels(double pixelsPerInch, double millimetres);

// Page size in pixels of a page setup at a given resolution (the frame's size).
QSize PageSizePixels(const TPageSetup& setup, double dpiX, double dpiY);
