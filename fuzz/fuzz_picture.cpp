// Fuzzes picture loading: the bytes of an image part's file, read as BMP when they begin
// with "B" and as JPEG otherwise, as the loader would for a matching name. Every picture
// that loads keeps to the limits it was given; the sanitizers watch the decoders.

#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QRectF>

#include "PictureFuzz.h"
#include "render/PictureLoader.h"

using picturefuzz::check;
using picturefuzz::kBudget;
using picturefuzz::keepsToLimits;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The JPEG reader is a plugin, found through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool bmp = size > 0 && data[0] == 'B';
    const QImage image = DecodePartPicture(bytes, bmp, kBudget);
    if (image.isNull()) return 0;
    keepsToLimits(image);
    // A filled frame's window, decoded alone at a smaller scale (a JPEG through a clip of
    // whole blocks, turned by its tag): the same limits, and a picture when the whole loads.
    const QSize half((image.width() + 1) / 2, (image.height() + 1) / 2);
    const QImage window =
        DecodePartPicture(bytes, bmp, kBudget, half, QRectF(0.3, 0.55, 0.45, 0.45));
    check(!window.isNull());
    keepsToLimits(window);
    return 0;
}
