/*
 * Derives the colour-keyed copy of a part's picture; it must run again after the image, flag or
 * key colour changes, because drawable() returns the copy unchecked.
 */
#include "render/PartPicture.h"

void PartPicture::updateKeyed()
{
    if (!transparent || image.isNull()) {
        keyed = QImage();
        return;
    }
    const QImage src = image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    const int w = src.width();
    const int h = src.height();
    // A buffer of the right size and format is reused without clearing, since the loop writes each
    // pixel.
    if (keyed.size() != src.size() || keyed.format() != QImage::Format_ARGB32_Premultiplied)
        keyed = QImage(src.size(), QImage::Format_ARGB32_Premultiplied);
    // RGB32 pixels are already valid opaque premultiplied pixels: copy them, clearing the key.
    const QRgb key = transparentColor & 0x00FFFFFFu;
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // With key 0xFFFFFF, white becomes 0 while 0xFFFFFE stays opaque.
            const QRgb p = in[x] | 0xFF000000u;
            out[x] = (p & 0x00FFFFFFu) == key ? 0u : p;
        }
    }
}
