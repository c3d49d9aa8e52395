#include "output/PrintGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/document/PageGeometry.h"

namespace
{

// Absurd margins (a damaged document) must not overflow the subtraction.
int lessMargin(int extent, int margin)
{
    const long long v = static_cast<long long>(extent) - margin;
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A margin of a pixel count that an int holds. Infinite, NaN or absurd margins (1e308 mm,
// from a damaged document or typed) would otherwise convert to 0 and print the page whole.
bool isMarginOnPaper(double dpi, double mm)
{
    const double pixels = std::abs(dpi * mm / 25.4);
    return std::isfinite(pixels) && pixels < double(std::numeric_limits<int>::max());
}

} // namespace

PrintTarget PrintTargetRect(int printableWidth, int printableHeight, double dpiX, double dpiY,
                            const PageSetup& setup)
{
    PrintTarget t;
    if (!isMarginOnPaper(dpiX, setup.LeftMargin) || !isMarginOnPaper(dpiX, setup.RightMargin) ||
        !isMarginOnPaper(dpiY, setup.TopMargin) || !isMarginOnPaper(dpiY, setup.BottomMargin))
        return t; // no room
    t.left = MmToPixels(dpiX, setup.LeftMargin);
    t.top = MmToPixels(dpiY, setup.TopMargin);
    t.right = lessMargin(printableWidth, MmToPixels(dpiX, setup.RightMargin));
    t.bottom = lessMargin(printableHeight, MmToPixels(dpiY, setup.BottomMargin));
    return t;
}

QTransform PagePlacement::transform() const
{
    return QTransform(scaleX, 0, 0, scaleY, origin.x(), origin.y());
}

QRectF PagePlacement::rect(QSize page) const
{
    return QRectF(origin, QSizeF(page.width() * scaleX, page.height() * scaleY));
}

PagePlacement PlacePage(const PrintTarget& target, QSize page, double dpiX, double dpiY)
{
    PagePlacement placed;
    if (target.leavesNoRoom() || page.isEmpty() || !(dpiX > 0) || !(dpiY > 0)) return placed;
    const double width = double(target.right) - target.left;
    const double height = double(target.bottom) - target.top;
    // The page's size on this device at its own size, then one factor for both sides.
    const double pageWidth = page.width() * dpiX / 96.0;
    const double pageHeight = page.height() * dpiY / 96.0;
    const double factor = std::min(width / pageWidth, height / pageHeight);
    placed.scaleX = factor * dpiX / 96.0;
    placed.scaleY = factor * dpiY / 96.0;
    placed.origin = QPointF(target.left + (width - pageWidth * factor) / 2.0,
                            target.top + (height - pageHeight * factor) / 2.0);
    return placed;
}

QString PrintJobTitle(int pageNumber)
{
    return QStringLiteral("Pelmora %1ﾍﾟｰｼﾞ").arg(pageNumber);
}
