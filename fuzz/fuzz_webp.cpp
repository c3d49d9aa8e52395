// Fuzzes the WebP decoder: the bytes of a WebP file (lossy, lossless, with alpha, ICCP and EXIF
// chunks, animated), read as the loader reads a ".webp" photo: its header, its date taken, the
// whole picture at its own size and at a smaller one, and a filled frame's window. Every picture
// that loads keeps to the limits it was given; the sanitizers watch libwebp, libtiff and the code
// around them.

#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QRectF>

#include "render/PictureLoader.h"
#include "render/TiffDecoder.h"
#include "render/WebpDecoder.h"

namespace
{

// Small enough that a hostile header cannot make one run slow; the limits themselves are
// checked from the header before anything is decoded, whatever the budget.
constexpr qint64 kBudget = qint64(4) << 20;
constexpr bool kTiff = false;

void check(bool ok)
{
    if (!ok) std::abort();
}

void keepsToLimits(const QImage& picture)
{
    check(picture.format() == QImage::Format_RGB32);
    check(picture.width() <= kMaxPictureSide && picture.height() <= kMaxPictureSide);
    check(PictureBytes(picture.width(), picture.height()) <= kBudget);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const RasterHeader header = kTiff ? ReadTiffHeader(bytes) : ReadWebpHeader(bytes);
    check(header.taken.isEmpty() || header.taken.size() == 19);
    QString problem;
    const QImage image = DecodeRasterPicture(bytes, kTiff, kBudget, QSize(), QRectF(), &problem);
    if (image.isNull()) {
        check(!problem.isEmpty());
        return 0;
    }
    keepsToLimits(image);
    check(header.isValid());
    const QSize half((image.width() + 1) / 2, (image.height() + 1) / 2);
    const QSize stored = header.orientation.testFlag(QImageIOHandler::TransformationRotate90)
                             ? half.transposed()
                             : half;
    const QImage smaller = DecodeRasterPicture(bytes, kTiff, kBudget, stored);
    check(!smaller.isNull());
    keepsToLimits(smaller);
    check(smaller.size() == half);
    const QImage window =
        DecodeRasterPicture(bytes, kTiff, kBudget, stored, QRectF(0.3, 0.55, 0.45, 0.45));
    check(!window.isNull());
    keepsToLimits(window);
    return 0;
}
