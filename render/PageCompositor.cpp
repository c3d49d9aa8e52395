#include "render/PageCompositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPainter>

#include "render/PictureBudget.h"

namespace
{

// Coordinates within this range are drawn as they are; beyond it a layer is clipped to the
// page in 64 bits first, so neither our arithmetic nor the painter's can overflow.
constexpr qint64 kPlainRange = qint64(1) << 24;

QImage asRgb32(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 ? image
                                                  : image.convertToFormat(QImage::Format_RGB32);
}

bool inPlainRange(const PageRect& r)
{
    auto ok = [](qint64 v) { return v >= -kPlainRange && v <= kPlainRange; };
    return ok(r.left) && ok(r.top) && ok(r.left + r.width) && ok(r.top + r.height);
}

// Draws the visible part of a picture stretched to a rectangle far outside int's comfort:
// the page area it covers, and the matching area of the picture.
void drawStretchedClipped(QPainter& p, const QImage& image, const PageRect& r)
{
    const QRect page = p.viewport();
    const qint64 x0 = std::max<qint64>(r.left, page.left());
    const qint64 y0 = std::max<qint64>(r.top, page.top());
    const qint64 x1 = std::min<qint64>(r.left + r.width, qint64(page.right()) + 1);
    const qint64 y1 = std::min<qint64>(r.top + r.height, qint64(page.bottom()) + 1);
    if (x0 >= x1 || y0 >= y1) return;
    const double sx = double(image.width()) / double(r.width);
    const double sy = double(image.height()) / double(r.height);
    const QRectF source((x0 - r.left) * sx, (y0 - r.top) * sy, (x1 - x0) * sx, (y1 - y0) * sy);
    p.drawImage(QRectF(x0, y0, x1 - x0, y1 - y0), image, source);
}

void BeginPage(const PartPicture& frame, QImage& dest)
{
    if (frame.image.isNull()) {
        dest = QImage();
        return;
    }
    // Printing composes page after page into one bitmap: keep dest's memory when it fits.
    const QImage src = asRgb32(frame.image);
    if (dest.size() != src.size() || dest.format() != QImage::Format_RGB32 || dest.isNull())
        dest = QImage(src.size(), QImage::Format_RGB32);
    const qsizetype rowBytes = qsizetype(src.width()) * 4;
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(dest.scanLine(y), src.constScanLine(y), size_t(rowBytes));
}

} // namespace

bool DrawsEnlarged(const QSize& picture, const QSizeF& drawn)
{
    return drawn.width() > picture.width() && drawn.height() > picture.height();
}

void DrawPageLayer(QPainter& p, const PageLayer& layer)
{
    if (layer.picture == nullptr) return;
    const PartPicture& picture = *layer.picture;
    if (picture.image.isNull()) return;
    const PageRect& r = layer.rect;
    if (layer.isImage) {
        if (r.width <= 0 || r.height <= 0) return;
        // Drawn opaque. A photo is decoded a little larger than it is drawn and brought to
        // its size smoothly; only a picture enlarged both ways is stretched nearest-neighbour.
        const QTransform& t = p.deviceTransform();
        const QSizeF device(double(r.width) * std::hypot(t.m11(), t.m12()),
                            double(r.height) * std::hypot(t.m21(), t.m22()));
        const bool enlarged = DrawsEnlarged(picture.size(), device);
        if (inPlainRange(r)) {
            const QRect target(int(r.left), int(r.top), int(r.width), int(r.height));
            const QSize scaled(std::max(1, int(std::lround(device.width()))),
                               std::max(1, int(std::lround(device.height()))));
            // A painter that only scales and moves takes the picture at its device size.
            if (!enlarged && scaled != picture.size() && t.type() <= QTransform::TxScale &&
                PictureFits(scaled.width(), scaled.height(), kSinglePictureBytes))
                p.drawImage(target, asRgb32(picture.image.scaled(scaled, Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation)));
            else
                p.drawImage(target, asRgb32(picture.image));
        } else {
            const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
            p.setRenderHint(QPainter::SmoothPixmapTransform, !enlarged);
            drawStretchedClipped(p, asRgb32(picture.image), r);
            p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        }
        return;
    }
    // A picture at its own size is within the picture limits; only its position can be
    // extreme, and a picture wholly off the page draws nothing.
    const QRect page = p.viewport();
    if (r.left > page.right() || r.top > page.bottom() || r.left + picture.size().width() <= 0 ||
        r.top + picture.size().height() <= 0)
        return;
    const QPoint at(int(r.left), int(r.top));
    if (picture.transparent && picture.keyed.size() != picture.image.size()) {
        PartPicture keyed = picture;
        keyed.updateKeyed();
        p.drawImage(at, keyed.keyed);
        return;
    }
    p.drawImage(at, picture.drawable());
}

bool ComposePage(const PartPicture& frame, const QList<PageLayer>& layers, QImage& dest)
{
    if (layers.isEmpty()) return false;
    BeginPage(frame, dest);
    if (dest.isNull()) return true;
    QPainter p(&dest);
    for (const PageLayer& layer : layers)
        DrawPageLayer(p, layer);
    return true;
}
