/*
 * Draws one page of a document small. DrawThumbnail checks the asked side and the page setup,
 * derives the picture size and a single scale from the page's pixel size, decodes the photos in
 * parallel at that scale and hands them to the page painter through options.loadPhoto. A side out
 * of range or an undrawable setup gives a null image.
 */
#include "output/PageThumbnail.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "model/document/PageGeometry.h"
#include "output/DocumentPages.h"
#include "render/PagePainter.h"
#include "render/PictureLoader.h"

int ThumbnailPage(const Document& doc)
{
    for (int p = 0; p < kPageCount; ++p)
        if (PageHasParts(doc, p)) return p;
    return 0;
}

QSize ThumbnailSize(QSize pageSize, int longestSide)
{
    if (pageSize.isEmpty() || longestSide < 1) return {};
    const int longer = std::max(pageSize.width(), pageSize.height());
    // A 1000 x 500 page at 99 gives a short side of 49.5 + 0.5, floored to 50. A 1000 x 1 page at
    // 100 would give 0, which is lifted to 1.
    const auto side = [&](int length) {
        if (length == longer) return longestSide;
        return std::max(1, int(std::floor(double(length) * longestSide / longer + 0.5)));
    };
    return QSize(side(pageSize.width()), side(pageSize.height()));
}

QImage DrawThumbnail(const Document& doc, const RenderContext& ctx, int longestSide,
                     QStringList* errors, QStringList* unloadedPictures)
{
    if (longestSide < kMinThumbnailSide || longestSide > kMaxThumbnailSide) return {};
    if (!PageSetupDrawable(doc.setup, ctx)) return {};
    const QSize page = PageSizePixels(doc.setup, ctx.dpiX, ctx.dpiY);
    const QSize size = ThumbnailSize(page, longestSide);
    const double scale = double(longestSide) / std::max(page.width(), page.height());
    const int shown = ThumbnailPage(doc);
    // Decoding the photos is nearly all of a thumbnail's work: they are decoded side by side,
    // one a core, before the page is painted.
    const PictureDecodingScope decoding;
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of one.
    const DecodedPhotos photos =
        DecodePhotos(PagePhotoRequests(doc, shown, ctx, scale),
                     int(std::max(1u, std::thread::hardware_concurrency())));
    PagePaint options;
    options.errors = errors;
    options.unloadedPictures = unloadedPictures;
    options.loadPhoto = PhotoLoaderOf(photos);
    return DrawPageScaled(doc, shown, ctx, size, scale, options);
}
