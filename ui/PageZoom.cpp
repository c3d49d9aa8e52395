/*
 * Converts between page and screen pixels at a whole percentage and picks zoom values. The
 * conversions share one rounding helper that works in 64 bits and clamps to int, so extreme
 * coordinates saturate instead of wrapping.
 */
#include "ui/PageZoom.h"

#include <algorithm>
#include <cstdint>

namespace
{

// floor(numerator / denominator + 1/2) for a positive denominator.
int roundedQuotient(int64_t numerator, int64_t denominator)
{
    const int64_t twice = 2 * numerator + denominator;
    const int64_t d = 2 * denominator;
    int64_t q = twice / d;
    // Division truncates toward zero, so negative inexact results need one less. For -170 / 100,
    // twice is -240 and d is 200: q goes from -1 to -2.
    if (twice % d != 0 && twice < 0) --q;
    return int(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

} // namespace

int ZoomIn(int percent)
{
    // A zoom between steps, such as a fitted 110, goes on to 125; ZoomOut takes it to 100.
    for (int step : kZoomSteps)
        if (step > percent) return step;
    return kMaxZoom;
}

int ZoomOut(int percent)
{
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < percent) return *it;
    return kMinZoom;
}

int ValidZoom(int percent)
{
    return percent >= kMinZoom && percent <= kMaxZoom ? percent : 100;
}

int FitZoom(QSize page, QSize viewport)
{
    if (page.isEmpty() || viewport.isEmpty()) return 100;
    const int64_t across = int64_t(viewport.width()) * 100 / page.width();
    const int64_t down = int64_t(viewport.height()) * 100 / page.height();
    // The tighter direction decides: an 800 x 1000 page in 600 x 500 gives 75 and 50, so 50.
    return int(std::clamp<int64_t>(std::min(across, down), kMinZoom, kMaxZoom));
}

int ToScreen(int page, int percent)
{
    return roundedQuotient(int64_t(page) * percent, 100);
}

int ToPage(int screen, int percent)
{
    return roundedQuotient(int64_t(screen) * 100, std::max(1, percent));
}

QPoint ToScreen(QPoint page, int percent)
{
    return QPoint(ToScreen(page.x(), percent), ToScreen(page.y(), percent));
}

QPoint ToPage(QPoint screen, int percent)
{
    return QPoint(ToPage(screen.x(), percent), ToPage(screen.y(), percent));
}

QRect ToScreen(const QRect& page, int percent)
{
    const QPoint topLeft = ToScreen(page.topLeft(), percent);
    // Uses the edge just past the rectangle. At 50 %, spans 0-3 and 3-6 become 0-2 and 2-3, still
    // touching though their widths differ.
    const int right =
        ToScreen(int(std::min<int64_t>(int64_t(page.x()) + page.width(), INT32_MAX)), percent);
    const int bottom =
        ToScreen(int(std::min<int64_t>(int64_t(page.y()) + page.height(), INT32_MAX)), percent);
    return QRect(topLeft, QSize(right - topLeft.x(), bottom - topLeft.y()));
}
