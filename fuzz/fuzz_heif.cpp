// Fuzzes HEIC/HEIF and AVIF photo loading: the bytes of an image part's file named .heic,
// .heif or .avif, read by libheif as the loader reads them. Every picture that loads keeps
// to the limits it was given; a thumbnail's size, a window and the Exif and colour blocks are
// read as the program reads them. The sanitizers watch the code around the library.

#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include "PictureFuzz.h"
#include "model/files/ExifData.h"
#include "render/HeifDecoder.h"
#include "render/PictureLoader.h"

using picturefuzz::check;
using picturefuzz::kBudget;
using picturefuzz::keepsToLimits;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        const HeifPhoto photo(bytes);
        if (!photo.isValid()) return 0;
        (void)ReadExifBlock(photo.exif());
        (void)photo.icc();
    }
    // Drawn small (from a thumbnail when the file has one large enough), then whole.
    const QSize small(24, 24);
    QString problem;
    const QImage thumb = DecodeHeifPicture(bytes, kBudget, small, QRectF(), &problem);
    if (!thumb.isNull()) keepsToLimits(thumb, small);
    const QImage image = DecodeHeifPicture(bytes, kBudget, QSize(), QRectF(), &problem);
    if (image.isNull()) {
        check(!problem.isEmpty());
        return 0;
    }
    keepsToLimits(image, QSize());
    // A filled frame's window at half the scale: the same limits, and a picture when the
    // whole loads.
    const QSize half((image.width() + 1) / 2, (image.height() + 1) / 2);
    const QImage window = DecodeHeifPicture(bytes, kBudget, half, QRectF(0.3, 0.55, 0.45, 0.45));
    check(!window.isNull());
    keepsToLimits(window, half);
    return 0;
}
