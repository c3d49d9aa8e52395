#pragma once

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "render/PictureBudget.h"

// Loading the picture file of an image part. Names ending in ".bmp" (any case) are read
// as BMP, names ending in ".png" as PNG (drawn on white where it is see-through), every
// other name as JPEG whatever the content; JPEG orientation tags are
// applied. A picture larger than the limits of PictureBudget.h or than `budget` bytes as
// decoded is refused from its header, before anything is decoded. Failure gives a null
// image; callers show ErrorPicture() instead.
//
// A valid `atMost` asks for the picture at no more than that many pixels each way (the
// size it is printed at), never more than its own: JPEG is then decoded scaled down in
// the decoder, so a large photo never exists in memory at its full size; BMP and PNG are
// decoded and resampled. The budget counts the size actually decoded.
QImage LoadPartPicture(const QString& path, qint64 budget = kPagePictureBytes,
                       QSize atMost = QSize());

// The same for bytes already read.
QImage DecodePartPicture(QByteArray data, bool bmp, qint64 budget = kPagePictureBytes,
                         QSize atMost = QSize());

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

// The same for PNG bytes.
QImage DecodePngPicture(QByteArray data, qint64 budget = kPagePictureBytes, QSize atMost = QSize());

// The size a picture file shows at once loaded (after a JPEG's orientation tag), read from
// its header alone; invalid when the file is no picture its name says it is.
QSize ShownPictureSize(const QString& path);

// The 32 x 32 placeholder: a red disc with a white diagonal cross on white.
QImage ErrorPicture();
