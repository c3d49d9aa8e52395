#pragma once

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// HEIC/HEIF and AVIF photos, read by libheif (HEVC through libde265, AV1 through dav1d or
// aom). The file's bytes are read where they lie (a mapping of the file): only the boxes and
// the coded data of the pictures decoded are touched.
// The picture is the file's primary image as it is to be shown: libheif applies its own
// rotation and mirroring (irot, imir) and crop (clap), and these are the only orientation a
// HEIF photo has (an Exif orientation tag in it only repeats them and is not applied again).
// Neither codec decodes at a smaller scale: the photo is decoded whole and brought down at
// once, or a thumbnail the file carries is decoded instead when it is at least as large as
// the size drawn. The decoded size is checked against the picture limits before anything is
// decoded, and libheif's own limit on a side is set to ours. A file libheif cannot read, a
// picture its codec cannot decode or a truncated file gives nothing, with libheif's message.

struct heif_context;
struct heif_image_handle;

class HeifPhoto
{
public:
    // `data` holds the whole file and must outlive this object (it is not copied).
    explicit HeifPhoto(const QByteArray& data);
    ~HeifPhoto();
    HeifPhoto(const HeifPhoto&) = delete;
    HeifPhoto& operator=(const HeifPhoto&) = delete;

    bool isValid() const { return handle != nullptr; }
    // Why the file cannot be read or the last decode failed.
    const QString& problem() const { return why; }
    // The primary image as shown (rotated, mirrored and cropped as the file says).
    QSize shown() const { return size; }
    // The coded size of the primary image (its ispe): what a whole decode holds.
    QSize coded() const { return codedSize; }
    // The Exif block's TIFF structure (from its "II" or "MM" on), or empty.
    QByteArray exif() const;
    // The embedded ICC profile (a colr box of type prof or rICC), or empty.
    QByteArray icc() const;

    // The picture as shown, RGB32 in sRGB, no smaller than `atLeast` each way unless the
    // photo is (invalid: the photo's own size): the smallest thumbnail of the same proportions
    // that is large enough, else the whole photo. The memory of a whole decode is held under
    // a DecodingMemory while it lasts; a photo whose coded size is over the limits, or over
    // `wholeBudget` bytes, is refused before it is decoded. Null on failure (see problem()).
    QImage decode(const QSize& atLeast, qint64 wholeBudget);

private:
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    QSize size;
    QSize codedSize;
    QString why;
};

// The Exif date taken ("YYYY:MM:DD HH:MM:SS") of the HEIF or AVIF file at `path`, or empty.
QString HeifDateTaken(const QString& path);

// The version of libheif in use, for reports.
QString HeifVersion();
