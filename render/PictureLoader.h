#pragma once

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
QImage LoadPartPicture(const QString& path, qint64 budget = kPagePictureBytes);

// The same for bytes already read.
QImage DecodePartPicture(QByteArray data, bool bmp, qint64 budget = kPagePictureBytes);

// The same for PNG bytes.
QImage DecodePngPicture(QByteArray data, qint64 budget = kPagePictureBytes);

// The size a picture file shows at once loaded (after a JPEG's orientation tag), read from
// its header alone; invalid when the file is no picture its name says it is.
QSize ShownPictureSize(const QString& path);

// The 32 x 32 placeholder: a red disc with a white diagonal cross on white.
QImage ErrorPicture();
