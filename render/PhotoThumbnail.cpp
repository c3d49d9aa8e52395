#include "render/PhotoThumbnail.h"

#include <QtEndian>

#include "model/files/ExifData.h"
#include "model/files/FileNames.h"
#include "model/files/PhotoFormats.h"
#include "render/JpegDecoder.h"
#include "render/PictureBudget.h"
#include "render/PictureLoader.h"

namespace
{

// The camera's preview in an Exif block, turned as the photo is (it is stored as the photo
// is); null when there is none or it cannot be read.
QImage cameraPreview(const JpegHeader& header)
{
    if (header.exif.isEmpty()) return QImage();
    // ReadExifData reads a JPEG's first segments: the block goes back into its APP1 segment.
    QByteArray segment("\xFF\xD8\xFF\xE1\0\0", 6);
    qToBigEndian(quint16(header.exif.size() + 2), segment.data() + 4);
    const ExifData exif = ReadExifData(segment + header.exif);
    if (exif.thumbnail.isEmpty()) return QImage();
    // The preview is in the photo's colours: converted from its profile as the photo is.
    QImage preview = QImage::fromData(exif.thumbnail, "JPEG");
    if (header.components == 3)
        preview = ConvertedToSrgb(std::move(preview), PhotoColorSpace(header.icc));
    return Oriented(preview, header.orientation);
}

// A JPEG's thumbnail: the camera's preview, else the photo decoded small in the one pass
// that reads its header, showing what could be read of a damaged file.
QImage jpegThumbnail(const QString& path, int side)
{
    // Read from the file as the decoder asks: only as far as the picture needs.
    PhotoFile file(path);
    if (!file.isOpen()) return QImage();
    QImage preview;
    const JpegDecoded decoded = DecodeJpeg(
        file.device(),
        [&](const JpegHeader& read) -> std::optional<JpegPlan> {
            preview = cameraPreview(read);
            if (!preview.isNull()) return std::nullopt; // nothing more to decode
            PhotoHeader header;
            header.stored = read.stored;
            header.orientation = read.orientation;
            header.turned = read.orientation.testFlag(QImageIOHandler::TransformationRotate90);
            header.jpeg = true;
            if (!header.isValid()) return std::nullopt;
            // Decoded at least at the thumbnail's own size, proportions kept.
            const QSize size = PhotoDecodeSize(
                header, QSizeF(header.shown()).scaled(side, side, Qt::KeepAspectRatio));
            if (!PictureFits(size.width(), size.height(), kPagePictureBytes)) return std::nullopt;
            return JpegPlan{size, QRect()};
        },
        JpegDamage::Show);
    if (!preview.isNull()) return preview;
    return Oriented(decoded.image, decoded.header.orientation);
}

} // namespace

QImage PhotoThumbnail(const QString& path, int side)
{
    QImage image;
    // The name decides the format, as for a page's picture.
    if (PhotoFormatOf(path) == PhotoFormat::Jpeg) {
        image = jpegThumbnail(path, side);
    } else {
        const PhotoHeader header = ReadPhotoHeader(path);
        if (!header.isValid()) return QImage();
        const QSize size =
            PhotoDecodeSize(header, QSizeF(header.shown()).scaled(side, side, Qt::KeepAspectRatio));
        image = LoadPartPicture(path, kPagePictureBytes, size);
    }
    if (image.isNull()) return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
