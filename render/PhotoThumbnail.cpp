#include "render/PhotoThumbnail.h"

#include <QImageReader>

#include "model/ExifData.h"
#include "render/PictureBudget.h"
#include "render/PictureLoader.h"

namespace
{

// A JPEG decoded at `size` (its stored orientation) and turned as its tag says.
QImage decodeJpegSmall(const QString& path, const QSize& size)
{
    // Read from the file as the decoder asks: only as far as the picture needs.
    PhotoFile file(path);
    if (!file.isOpen()) return QImage();
    QImageReader reader(&file.device(), QByteArrayLiteral("jpeg"));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    reader.setScaledSize(size);
    return reader.read();
}

// `image` turned as a reader applies `orientation`: mirrored and flipped first, then turned
// a quarter clockwise.
QImage oriented(const QImage& image, QImageIOHandler::Transformations orientation)
{
    if (image.isNull()) return image;
    QImage out = image.mirrored(orientation.testFlag(QImageIOHandler::TransformationMirror),
                                orientation.testFlag(QImageIOHandler::TransformationFlip));
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90))
        out = out.transformed(QTransform().rotate(90));
    return out;
}

} // namespace

QImage PhotoThumbnail(const QString& path, int side)
{
    const PhotoHeader header = ReadPhotoHeader(path);
    if (!header.isValid()) return QImage();
    // Decoded at least at the thumbnail's own size, proportions kept.
    const QSize size =
        PhotoDecodeSize(header, QSizeF(header.shown()).scaled(side, side, Qt::KeepAspectRatio));
    QImage image;
    if (header.jpeg) {
        const ExifData exif = ReadExifFile(path);
        // The camera's preview is stored as the photo is, so it is turned as the photo is.
        if (!exif.thumbnail.isEmpty())
            image = oriented(QImage::fromData(exif.thumbnail, "JPEG"), header.orientation);
        if (image.isNull() && PictureFits(size.width(), size.height(), kPagePictureBytes))
            image = decodeJpegSmall(path, size);
    } else {
        image = LoadPartPicture(path, kPagePictureBytes, size);
    }
    if (image.isNull()) return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
