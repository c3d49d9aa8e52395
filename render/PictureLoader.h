#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "render/PictureBudget.h"

// Loading the picture file of an image part. Names ending in ".bmp" (any case) are read
// as BMP, every other name as JPEG whatever the content; JPEG orientation tags are
// applied. A picture larger than the limits of PictureBudget.h or than `budget` bytes as
// decoded is refused from its header, before anything is decoded. Failure gives a null
// image; callers show ErrorPicture() instead.
QImage LoadPartPicture(const QString& path, qint64 budget = kPagePictureBytes);

// The same for bytes already read.
QImage DecodePartPicture(QByteArray data, bool bmp, qint64 budget = kPagePictureBytes);

// The 32 x 32 placeholder: a red disc with a white diagonal cross on white.
QImage ErrorPicture();
