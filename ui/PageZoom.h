#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The page's zoom in the window, in percent of its 96-dpi pixels, and the conversions
// between page coordinates (what records store) and the screen's (where the controls
// stand). Nothing here knows a widget.

inline constexpr int kZoomSteps[] = {25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400};
inline constexpr int kMinZoom = 25;
inline constexpr int kMaxZoom = 400;

// The next step above `percent` (拡大), or the largest step.
int ZoomIn(int percent);
// The next step below `percent` (縮小), or the smallest step.
int ZoomOut(int percent);
// `percent` when it is a zoom the window can show, else 100.
int ValidZoom(int percent);
// The largest whole percent (within the steps' range) at which a page of `page` pixels
// fits inside `viewport` pixels.
int FitZoom(QSize page, QSize viewport);

// Page pixels to screen pixels at `percent`, rounded to the nearest pixel (halves up:
// floor(v + 1/2), the same on both sides of 0), and back. A rectangle is converted by its edges, so
// parts that touch on the page touch on the screen.
int ToScreen(int page, int percent);
int ToPage(int screen, int percent);
QPoint ToScreen(QPoint page, int percent);
QPoint ToPage(QPoint screen, int percent);
QRect ToScreen(const QRect& page, int percent);
