#pragma once

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include "render/PictureBudget.h"

// Loading the picture file of an image part. Names ending in ".bmp" (any case) are read
// as BMP, names ending in ".png" as PNG (drawn on white where it is see-through), every
// other name as JPEG whatever the content; JPEG orientation tags are applied. A JPEG is decoded at
// the size it is drawn at: libjpeg's DCT scaling gives 1/2, 1/4 or 1/8 of the stored size for
// little more than the cost of reading the file. A picture larger than the limits of
// PictureBudget.h or than `budget` bytes as decoded is refused from its header, before anything is
// decoded. Failure gives a null image; callers show ErrorPicture() instead.

// What a photo file's header says, read without decoding the picture.
struct PhotoHeader {
    QSize stored;        // as stored in the file
    bool turned = false; // the orientation tag turns it a quarter (orientations 5 to 8)
    bool jpeg = false;   // read as JPEG (by its name), so it can be decoded scaled

    bool isValid() const { return stored.width() > 0 && stored.height() > 0; }
    // The size as shown, after the orientation tag.
    QSize shown() const { return turned ? stored.transposed() : stored; }
};

// The header of the photo at `path`, read by the format its name gives; invalid when the
// file is missing or its header cannot be read.
PhotoHeader ReadPhotoHeader(const QString& path);

// The size to decode a photo at, in its stored orientation, so that it is shown at least
// `drawn` device pixels each way: for JPEG ⌈w/s⌉ × ⌈h/s⌉ of the stored w × h for the
// largest s of 8, 4, 2 and 1 that still does so; other formats (and a JPEG drawn at its
// own size or larger) at the stored size.
QSize PhotoDecodeSize(const PhotoHeader& header, const QSizeF& drawn);

// Loads the picture at `path`, decoded at `decodeSize` (in the stored orientation, as
// PhotoDecodeSize gives it; invalid: the stored size). Only JPEG is decoded scaled.
QImage LoadPartPicture(const QString& path, qint64 budget = kPagePictureBytes,
                       const QSize& decodeSize = QSize());

// The same for bytes already read.
QImage DecodePartPicture(QByteArray data, bool bmp, qint64 budget = kPagePictureBytes,
                         const QSize& decodeSize = QSize());

class AllocationLimit;
// Holds the decoder's allocation limit at what part pictures need while it lives, so that
// photos may be loaded on several threads at once (each read would otherwise raise and
// restore the process-wide limit). Make one on the thread that starts the readers, before
// they start, and keep it until they have finished.
class PictureDecodingScope
{
public:
    PictureDecodingScope();
    ~PictureDecodingScope();
    PictureDecodingScope(const PictureDecodingScope&) = delete;
    PictureDecodingScope& operator=(const PictureDecodingScope&) = delete;

private:
    std::unique_ptr<AllocationLimit> limit;
};

// The same for PNG bytes; a valid `atMost` resamples the picture to no more than that
// many pixels each way.
QImage DecodePngPicture(QByteArray data, qint64 budget = kPagePictureBytes,
                        const QSize& atMost = QSize());

// The 32 x 32 placeholder: a red disc with a white diagonal cross on white.
QImage ErrorPicture();
