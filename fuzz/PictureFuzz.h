#pragma once

// What the picture fuzzers share: a small budget, an abort the fuzzer reports, the limits every
// loaded picture keeps to, and one run over a WebP or TIFF file as the loader reads it.

#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include "render/PictureLoader.h"
#include "render/TiffDecoder.h"
#include "render/WebpDecoder.h"

namespace picturefuzz
{

// Small enough that a hostile header cannot make one run slow; the limits themselves are
// checked from the header before anything is decoded, whatever the budget.
constexpr qint64 kBudget = qint64(4) << 20;

inline void check(bool ok)
{
    if (!ok) std::abort();
}

// RGB32 within the side and byte limits, and no larger than `asked` when one was.
inline void keepsToLimits(const QImage& picture, QSize asked = QSize())
{
    check(picture.format() == QImage::Format_RGB32);
    check(picture.width() <= kMaxPictureSide && picture.height() <= kMaxPictureSide);
    check(PictureBytes(picture.width(), picture.height()) <= kBudget);
    if (asked.isValid())
        check(picture.width() <= asked.width() && picture.height() <= asked.height());
}

// The bytes of a ".tiff" (`tiff`) or ".webp" photo read as the loader reads one: its header,
// its date taken, the whole picture at its own size and at a smaller one, and a filled
// frame's window.
inline int FuzzRasterPhoto(const uint8_t* data, size_t size, bool tiff)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const RasterHeader header = tiff ? ReadTiffHeader(bytes) : ReadWebpHeader(bytes);
    check(header.taken.isEmpty() || header.taken.size() == 19);
    QString problem;
    const QImage image = DecodeRasterPicture(bytes, tiff, kBudget, QSize(), QRectF(), &problem);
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
    const QImage smaller = DecodeRasterPicture(bytes, tiff, kBudget, stored);
    check(!smaller.isNull());
    keepsToLimits(smaller);
    check(smaller.size() == half);
    const QImage window =
        DecodeRasterPicture(bytes, tiff, kBudget, stored, QRectF(0.3, 0.55, 0.45, 0.45));
    check(!window.isNull());
    keepsToLimits(window);
    return 0;
}

} // namespace picturefuzz
