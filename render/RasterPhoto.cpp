#include "render/RasterPhoto.h"

QImageIOHandler::Transformations OrientationOfTag(int value)
{
    using T = QImageIOHandler;
    static constexpr QImageIOHandler::Transformation kByTag[] = {T::TransformationNone,
                                                                 T::TransformationMirror,
                                                                 T::TransformationRotate180,
                                                                 T::TransformationFlip,
                                                                 T::TransformationFlipAndRotate90,
                                                                 T::TransformationRotate90,
                                                                 T::TransformationMirrorAndRotate90,
                                                                 T::TransformationRotate270};
    if (value < 1 || value > 8) return T::TransformationNone;
    return kByTag[value - 1];
}

QByteArray ExifBlockOf(const QByteArray& data)
{
    static const QByteArray kExif("Exif\0\0", 6);
    if (data.startsWith(kExif)) return data;
    return kExif + data;
}
