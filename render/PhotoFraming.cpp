#include "render/PhotoFraming.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace
{

// A thin frame around a wide photo would need a canvas far larger than the photo; the bars
// carry no detail, so the canvas stays within a few times the photo's pixels.
constexpr double kMaxCanvasOverPhoto = 4.0;
constexpr double kMinCanvasPixels = 1 << 20;

QImage framedInside(const QImage& decoded, const QSizeF& frame, QRgb pageFill)
{
    const QSizeF photo = decoded.size();
    const QRectF inside = InsideRect(photo, frame);
    double scale = photo.width() / inside.width(); // canvas pixels per frame unit
    const double area = frame.width() * frame.height() * scale * scale;
    const double limit =
        std::max(kMinCanvasPixels, kMaxCanvasOverPhoto * photo.width() * photo.height());
    if (area > limit) scale *= std::sqrt(limit / area);
    const QSize canvas(std::max(1, int(std::lround(frame.width() * scale))),
                       std::max(1, int(std::lround(frame.height() * scale))));
    QImage out(canvas, QImage::Format_RGB32);
    out.fill(pageFill);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target(inside.x() * scale, inside.y() * scale, inside.width() * scale,
                        inside.height() * scale);
    p.drawImage(target, decoded);
    return out;
}

} // namespace

QImage FramePhoto(const QImage& decoded, const QSizeF& frame, PhotoFit fit, const PhotoTrim& trim,
                  QRgb pageFill, const QRectF& holds)
{
    if (decoded.isNull() || frame.width() <= 0 || frame.height() <= 0 || fit == PhotoFit::Stretch)
        return decoded;
    if (fit == PhotoFit::Inside) return framedInside(decoded, frame, pageFill);
    const QRectF covers = holds.isEmpty() ? QRectF(0, 0, 1, 1) : holds;
    // The whole photo at the picture's scale, and the window on it.
    const QSizeF photo(decoded.width() / covers.width(), decoded.height() / covers.height());
    const QRectF window =
        FillWindow(photo, frame, trim)
            .translated(-covers.x() * photo.width(), -covers.y() * photo.height());
    // Whole pixels: the window's shape may differ from the frame's by under a pixel, far
    // less than a pixel of the drawn part when the photo was decoded for its drawn size.
    const QRect pixels = QRect(int(std::lround(window.x())), int(std::lround(window.y())),
                               std::max(1, int(std::lround(window.width()))),
                               std::max(1, int(std::lround(window.height()))))
                             .intersected(decoded.rect());
    if (pixels.isEmpty()) return decoded;
    // A picture decoded for the window alone is that window, rounding aside.
    const QMargins off(pixels.left(), pixels.top(), decoded.width() - 1 - pixels.right(),
                       decoded.height() - 1 - pixels.bottom());
    if (std::max({off.left(), off.top(), off.right(), off.bottom()}) <= 1) return decoded;
    return decoded.copy(pixels);
}
