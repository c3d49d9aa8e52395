#include "output/PrintGeometry.h"

#include <algorithm>
#include <limits>

#include "model/PageGeometry.h"

namespace
{

// Absurd margins (a damaged document) must not overflow the subtraction.
int lessMargin(int extent, int margin)
{
    const long long v = static_cast<long long>(extent) - margin;
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

PrintTarget PrintTargetRect(int printableWidth, int printableHeight, double dpiX, double dpiY,
                            const TPageSetup& setup)
{
    PrintTarget t;
    t.left = MmToPixels(dpiX, setup.LeftMargin);
    t.top = MmToPixels(dpiY, setup.TopMargin);
    t.right = lessMargin(printableWidth, MmToPixels(dpiX, setup.RightMargin));
    t.bottom = lessMargin(printableHeight, MmToPixels(dpiY, setup.BottomMargin));
    return t;
}

QString PrintJobTitle(int pageNumber)
{
    return QStringLiteral("Pelmora %1ﾍﾟｰｼﾞ").arg(pageNumber);
}
