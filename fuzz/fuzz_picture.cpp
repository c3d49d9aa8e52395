// Fuzzes picture loading: the bytes of an image part's file, read as BMP when they begin
// with "B" and as JPEG otherwise, as the loader would for a matching name. Every picture
// that loads keeps to the limits it was given; the sanitizers watch the decoders.

#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QRectF>

#include "render/PictureLoader.h"

namespace
{

// Small enough that a hostile header cannot make one run slow; the limits themselves are
// checked from the header before anything is decoded, whatever the budget.
constexpr qint64 kBudget = qint64(4) << 20;

void check(bool ok)
{
    if (!ok) std::abort();
}

} // namespace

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
    const auto keepsToLimits = [](const QImage& picture) {
        check(picture.format() == QImage::Format_RGB32);
        check(picture.width() <= kMaxPictureSide && picture.height() <= kMaxPictureSide);
        check(PictureBytes(picture.width(), picture.height()) <= kBudget);
    };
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
