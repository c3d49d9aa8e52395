/*
 * Maps orientation tags to Qt transformations, settles the decode size between header and pixels,
 * and gives Exif blocks one uniform prefix, keeping no state between calls.
 */
#include "render/RasterPhoto.h"

QImageIOHandler::Transformations OrientationOfTag(int value)
{
    using T = QImageIOHandler;
    // Indexed by tag minus one: 6 reads entry 5, TransformationRotate90.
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

bool PlanRasterSize(const RasterPlanner& plan, RasterDecoded& out, QSize* size)
{
    // An empty planner acts like one returning an invalid size; only nullopt refuses.
    const std::optional<QSize> chosen = plan ? plan(out.header) : std::optional<QSize>(QSize());
    if (!chosen) {
        out.problem = QStringLiteral("Picture too large");
        return false;
    }
    // Each side is capped separately: 5000 x 100 against 4000 x 3000 gives 4000 x 100.
    const QSize stored = out.header.stored;
    *size = chosen->isValid() && !chosen->isEmpty() ? chosen->boundedTo(stored) : stored;
    return true;
}

QByteArray ExifBlockOf(const QByteArray& data)
{
    // The explicit length keeps both trailing NULs, which a plain C string would lose.
    static const QByteArray kExif("Exif\0\0", 6);
    if (data.startsWith(kExif)) return data;
    return kExif + data;
}
