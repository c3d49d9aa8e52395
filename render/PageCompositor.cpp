#include "render/PageCompositor.h"

#include <cstring>

#include <QPainter>

namespace
{

QImage asRgb32(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 ? image
                                                  : image.convertToFormat(QImage::Format_RGB32);
}

// Copies the frame's pixels into dest, keeping dest's memory when it already has the shape:
// printing composes page after page into one bitmap.
void copyFrame(const QImage& frame, QImage& dest)
{
    const QImage src = asRgb32(frame);
    if (dest.size() != src.size() || dest.format() != QImage::Format_RGB32 || dest.isNull())
        dest = QImage(src.size(), QImage::Format_RGB32);
    const qsizetype rowBytes = qsizetype(src.width()) * 4;
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(dest.scanLine(y), src.constScanLine(y), size_t(rowBytes));
}

void drawLayer(QPainter& p, const PageLayer& layer)
{
    const PartPicture& picture = *layer.picture;
    if (picture.image.isNull()) return;
    if (layer.isImage) {
        if (layer.rect.isEmpty()) return;
        // Opaque and nearest-neighbour: no smoothing hint is set on this painter.
        p.drawImage(layer.rect, asRgb32(picture.image));
        return;
    }
    if (picture.transparent && picture.keyed.size() != picture.image.size()) {
        PartPicture keyed = picture;
        keyed.updateKeyed();
        p.drawImage(layer.rect.topLeft(), keyed.keyed);
        return;
    }
    p.drawImage(layer.rect.topLeft(), picture.drawable());
}

} // namespace

bool ComposePage(const PartPicture& frame, const QList<PageLayer>& layers, QImage& dest)
{
    if (layers.isEmpty()) return false;
    if (frame.image.isNull()) {
        dest = QImage();
        return true;
    }
    copyFrame(frame.image, dest);
    QPainter p(&dest);
    for (const PageLayer& layer : layers) {
        if (layer.picture != nullptr) drawLayer(p, layer);
    }
    return true;
}
