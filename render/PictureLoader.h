#pragma once

#include <QImage>
#include <QString>

// Loading the picture file of an image part. Names ending in ".bmp" (any case) are read
// as BMP, every other name as JPEG whatever the content; JPEG orientation tags are
// applied. Failure gives a null image; callers show ErrorPicture() instead.
QImage LoadPartPicture(const QString& path);

// The 32 x 32 placeholder: a red disc with a white diagonal cross on white.
QImage ErrorPicture();
