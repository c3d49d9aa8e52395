// Fuzzes the WebP decoder: the bytes of a WebP file (lossy, lossless, with alpha, ICCP and EXIF
// chunks, animated), read as the loader reads a ".webp" photo: its header, its date taken, the
// whole picture at its own size and at a smaller one, and a filled frame's window. Every picture
// that loads keeps to the limits it was given; the sanitizers watch libwebp, libtiff and the code
// around them.

#include <cstdint>
#include <cstddef>

#include <QCoreApplication>

#include "PictureFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return picturefuzz::FuzzRasterPhoto(data, size, /*tiff=*/false);
}
