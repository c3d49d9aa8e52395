#include "render/PictureBudget.h"

#include "render/PartPicture.h"

qint64 PictureBytes(qint64 width, qint64 height, bool keyed)
{
    return width * height * 4 * (keyed ? 2 : 1);
}

bool PictureFits(qint64 width, qint64 height, qint64 budget, bool keyed)
{
    if (width <= 0 || height <= 0) return true; // nothing to allocate
    if (width > kMaxPictureSide || height > kMaxPictureSide) return false;
    if (width * height > kMaxPicturePixels) return false;
    return PictureBytes(width, height, keyed) <= budget;
}

qint64 PictureMemory(const PartPicture& picture)
{
    return picture.image.sizeInBytes() + picture.keyed.sizeInBytes();
}
