#include "render/PictureLoader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include "model/FileNames.h"
#include "render/BmpFile.h"

namespace
{

// Qt's reader refuses pictures over 128 MB by default, a 36-megapixel photo; the limits of
// PictureBudget.h are checked before reading, so the reader may take up to their largest.
constexpr int kAllocationLimitMb = int(kMaxPicturePixels * 4 >> 20);

// Files larger than this are no picture a page can use; reading them would only eat memory.
constexpr qint64 kMaxFileBytes = qint64(1024) * 1024 * 1024;

quint8 byteAt(const QByteArray& data, qsizetype i)
{
    return quint8(data.at(i));
}

// Qt's JPEG reader hands back a half-grey picture for a file cut short, with only a
// warning. A complete file has its end marker after the first scan begins: entropy-coded
// data never holds 0xFF 0xD9, so finding it there means the scans were not cut off.
bool jpegIsComplete(const QByteArray& data)
{
    const qsizetype n = data.size();
    if (n < 4 || byteAt(data, 0) != 0xFF || byteAt(data, 1) != 0xD8) return false;
    qsizetype i = 2;
    while (i + 1 < n) {
        if (byteAt(data, i) != 0xFF) return false;
        while (i < n && byteAt(data, i) == 0xFF)
            ++i;
        if (i >= n) return false;
        const quint8 marker = byteAt(data, i++);
        if (marker == 0xD9) return false; // end of image before any scan
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (i + 1 >= n) return false;
        const qsizetype length = (qsizetype(byteAt(data, i)) << 8) | byteAt(data, i + 1);
        if (length < 2) return false;
        if (marker == 0xDA) return data.indexOf("\xFF\xD9", i + length) >= 0;
        i += length;
    }
    return false;
}

// A decoded picture resampled to no more than `atMost` each way; as it is when that is
// invalid or the picture is smaller.
QImage ScaledWithin(QImage image, QSize atMost)
{
    if (!atMost.isValid()) return image;
    const QSize scaled = image.size().boundedTo(atMost).expandedTo(QSize(1, 1));
    if (scaled == image.size()) return image;
    return image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Raises QImageReader's process-wide allocation limit for one read and puts the old limit
// back afterwards, so only part pictures get the larger allowance. A limit already high
// enough is left alone: while a PictureDecodingScope holds it, reads on several threads
// never write it.
class AllocationLimit
{
public:
    explicit AllocationLimit(int mb) : previous(QImageReader::allocationLimit())
    {
        if (previous < mb) QImageReader::setAllocationLimit(mb);
    }
    ~AllocationLimit()
    {
        if (QImageReader::allocationLimit() != previous) QImageReader::setAllocationLimit(previous);
    }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int previous;
};

PictureDecodingScope::PictureDecodingScope() : limit(new AllocationLimit(kAllocationLimitMb)) {}
PictureDecodingScope::~PictureDecodingScope() = default;

QImage LoadPartPicture(const QString& path, qint64 budget, QSize atMost)
{
    if (path.isEmpty()) return QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return QImage();
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return QImage();
    if (HasPngExtension(path)) return DecodePngPicture(std::move(data), budget, atMost);
    return DecodePartPicture(std::move(data), HasBmpExtension(path), budget, atMost);
}

QImage DecodePngPicture(QByteArray data, qint64 budget, QSize atMost)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || !PictureFits(size.width(), size.height(), budget)) return QImage();
    QImage image;
    {
        const AllocationLimit limit(kAllocationLimitMb);
        if (!reader.read(&image) || image.isNull()) return QImage();
    }
    // A photo part is drawn opaque: see-through pixels show the white of paper.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter p(&opaque);
    p.drawImage(0, 0, image);
    p.end();
    return ScaledWithin(std::move(opaque), atMost);
}

QSize ShownPictureSize(const QString& path)
{
    const QByteArray format = HasBmpExtension(path)   ? QByteArrayLiteral("bmp")
                              : HasPngExtension(path) ? QByteArrayLiteral("png")
                                                      : QByteArrayLiteral("jpeg");
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QSize size = reader.size();
    if (!size.isValid()) return QSize();
    if (format == "jpeg" && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

QImage DecodePartPicture(QByteArray data, bool bmp, qint64 budget, QSize atMost)
{
    BmpLayout layout;
    if (bmp) {
        layout = CheckBmp(data);
        if (layout.kind == BmpLayout::Refused) return QImage();
    } else if (!jpegIsComplete(data)) {
        return QImage();
    }

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The name decides the format: a BMP saved under a JPEG name does not load.
    QImageReader reader(&buffer, bmp ? QByteArrayLiteral("bmp") : QByteArrayLiteral("jpeg"));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    if (!bmp && atMost.isValid()) {
        // The decoder scales the picture as stored, before the orientation tag turns it.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize stored = reader.size();
        const QSize wanted = turned ? atMost.transposed() : atMost;
        const QSize scaled = stored.boundedTo(wanted).expandedTo(QSize(1, 1));
        if (stored.isValid() && scaled != stored) reader.setScaledSize(scaled);
    }

    // The size the decoder will allocate: the header's, or the scaled size when one is set.
    const QSize decoded =
        bmp ? layout.size : (reader.scaledSize().isValid() ? reader.scaledSize() : reader.size());
    if (!decoded.isValid() || !PictureFits(decoded.width(), decoded.height(), budget))
        return QImage();

    QImage image;
    if (layout.kind == BmpLayout::RunLength) {
        image = DecodeRunLengthBmp(data, layout);
    } else {
        const AllocationLimit limit(kAllocationLimitMb);
        if (!reader.read(&image)) return QImage();
    }
    if (image.isNull()) return QImage();
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    return bmp ? ScaledWithin(std::move(image), atMost) : image;
}

QImage ErrorPicture()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    QPen cross(Qt::white, 4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cross);
    p.drawLine(QPointF(10, 10), QPointF(22, 22));
    p.drawLine(QPointF(22, 10), QPointF(10, 22));
    return image;
}
