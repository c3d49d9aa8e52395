#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include "model/document/PartRecord.h"

// Millimetres to device pixels: the product of resolution and millimetres is formed
// first, then scaled by 1/25.4 and truncated toward zero.
inline constexpr double kInchPerMm = 0.03937007874015748;

int MmToPixels(double pixelsPerInch, double millimetres);

// The longest page side accepted, in millimetres: A0's long side is 1189. Every page keeps
// its paper as a screen-resolution picture; 1200 mm at 96 pixels per inch is 4535 pixels.
inline constexpr double kMaxPageLength = 1200.0;

// A page side above zero and at most kMaxPageLength (never NaN or infinite).
bool IsPageLength(double mm);
// Whether a page setup's width and height give a page that can be drawn.
bool IsUsablePageSetup(const PageSetup& setup);
// The message for a document whose page setup gives no usable page size.
QString UnusablePageSetupMessage();

// Page size in pixels of a page setup at a given resolution (the frame's size).
QSize PageSizePixels(const PageSetup& setup, double dpiX, double dpiY);

// A picture's size brought within a page: unchanged when it fits, else the largest size
// with the picture's proportions that fits (each side at least one pixel).
QSize FitInside(QSize picture, QSize page);
