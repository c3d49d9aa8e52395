/*
 * Converts page sizes from millimetres to pixels, tests whether they are usable, and shrinks
 * picture sizes to fit a page. Each result depends on the arguments alone.
 */
#include "model/document/PageGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

int MmToPixels(double pixelsPerInch, double millimetres)
{
    // For 210 mm at 96 pixels per inch this is 20160 / 25.4 = 793.7, returned as 793.
    const long double v = static_cast<long double>(pixelsPerInch) * millimetres * kInchPerMm;
    if (!std::isfinite(static_cast<double>(v))) return 0;
    // Sizes beyond any real page would overflow an int; keep them representable.
    if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(v));
}

QSize PageSizePixels(const PageSetup& setup, double dpiX, double dpiY)
{
    return QSize(MmToPixels(dpiX, setup.Width), MmToPixels(dpiY, setup.Height));
}

bool IsPageLength(double mm)
{
    return mm > 0.0 && mm <= kMaxPageLength; // false for NaN
}

bool IsUsablePageSetup(const PageSetup& setup)
{
    return IsPageLength(setup.Width) && IsPageLength(setup.Height);
}

QString UnusablePageSetupMessage()
{
    return QStringLiteral("ﾍﾟｰｼﾞ設定の用紙の大きさが正しくありません。\n"
                          "幅と高さは0mmより大きく1200mm以下でなければなりません。");
}

QSize FitInside(QSize picture, QSize page)
{
    // An empty size has a side of zero or less; leaving here keeps zero out of the divisions
    // below.
    if (picture.isEmpty() || page.isEmpty()) return picture;
    if (picture.width() <= page.width() && picture.height() <= page.height()) return picture;
    const double scale =
        std::min(double(page.width()) / picture.width(), double(page.height()) / picture.height());
    // 10000×2 in 100×100 scales by 0.01, so the height rounds to 0 and is raised to 1.
    return QSize(std::max(1, int(std::lround(picture.width() * scale))),
                 std::max(1, int(std::lround(picture.height() * scale))));
}
