// Fuzzes the Exif reader behind the calendar maker's photo order and thumbnails: the first
// bytes of a JPEG from anywhere. A date found is in the camera's form and a preview lies
// within the bytes given; the sanitizers watch every offset followed.

#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "model/files/ExifData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ExifData exif = ReadExifData(bytes);
    if (!exif.taken.isEmpty() && exif.taken.size() != 19) std::abort();
    if (exif.thumbnail.size() > bytes.size()) std::abort();
    return 0;
}
