#include "render/PictureLoader.h"

#include <cmath>
#include <mutex>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "model/FileNames.h"
#include "model/RegularFile.h"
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
        // Looked for from the end, where a complete file has it: no pass over the scans.
        if (marker == 0xDA) return data.lastIndexOf("\xFF\xD9") >= i + length;
        i += length;
    }
    return false;
}

// The reader's format for a picture file: by its name, JPEG unless it says BMP or PNG.
QByteArray formatOf(const QString& path)
{
    return HasBmpExtension(path)   ? QByteArrayLiteral("bmp")
           : HasPngExtension(path) ? QByteArrayLiteral("png")
                                   : QByteArrayLiteral("jpeg");
}

QByteArray formatOf(bool bmp)
{
    return bmp ? QByteArrayLiteral("bmp") : QByteArrayLiteral("jpeg");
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

// Raises QImageReader's process-wide allocation limit while part pictures are read and
// puts the old limit back once the last of them is done, so only part pictures get the
// larger allowance. Photos are decoded on several threads at once: the first read raises
// the limit and the last one restores it, so no read ever runs with a lowered limit; a
// PictureDecodingScope holds it raised for a whole batch of reads.
class AllocationLimit
{
public:
    explicit AllocationLimit(int mb)
    {
        const std::lock_guard lock(mutex());
        if (readers()++ == 0) {
            previous() = QImageReader::allocationLimit();
            QImageReader::setAllocationLimit(mb);
        }
    }
    ~AllocationLimit()
    {
        const std::lock_guard lock(mutex());
        if (--readers() == 0) QImageReader::setAllocationLimit(previous());
    }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static int& readers()
    {
        static int n = 0;
        return n;
    }
    static int& previous()
    {
        static int mb = 0;
        return mb;
    }
};

PictureDecodingScope::PictureDecodingScope() : limit(new AllocationLimit(kAllocationLimitMb)) {}
PictureDecodingScope::~PictureDecodingScope() = default;

PhotoHeader ReadPhotoHeader(const QString& path)
{
    PhotoHeader header;
    if (!QFileInfo(path).isFile()) return header;
    const QByteArray format = formatOf(path);
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead()) return header;
    header.stored = reader.size();
    header.jpeg = format == "jpeg";
    // Only a JPEG's orientation tag is applied when it is loaded.
    header.turned =
        header.jpeg && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    return header;
}

QSize PhotoDecodeSize(const PhotoHeader& header, const QSizeF& drawn)
{
    if (!header.isValid() || !header.jpeg) return header.stored;
    const QSizeF want = header.turned ? drawn.transposed() : drawn; // in stored orientation
    const qint64 w = header.stored.width();
    const qint64 h = header.stored.height();
    for (const qint64 s : {8, 4, 2}) {
        const qint64 sw = (w + s - 1) / s;
        const qint64 sh = (h + s - 1) / s;
        if (double(sw) >= std::ceil(want.width()) && double(sh) >= std::ceil(want.height()))
            return QSize(int(sw), int(sh));
    }
    return header.stored;
}

QImage LoadPartPicture(const QString& path, qint64 budget, const QSize& decodeSize)
{
    if (path.isEmpty()) return QImage();
    // A FIFO or device named by a document is neither waited on nor read without end.
    RegularFileRead file = ReadRegularFile(path, kMaxFileBytes + 1);
    if (!file.ok()) return QImage();
    QByteArray data = std::move(file.bytes);
    if (HasPngExtension(path)) return DecodePngPicture(std::move(data), budget, decodeSize);
    return DecodePartPicture(std::move(data), HasBmpExtension(path), budget, decodeSize);
}

QImage DecodePngPicture(QByteArray data, qint64 budget, const QSize& atMost)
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

QImage DecodePartPicture(QByteArray data, bool bmp, qint64 budget, const QSize& decodeSize)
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
    QImageReader reader(&buffer, formatOf(bmp));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    // Scaled in the stored orientation; the orientation tag is applied afterwards.
    if (!bmp && !decodeSize.isEmpty()) {
        const QSize stored = reader.size();
        if (decodeSize.width() <= stored.width() && decodeSize.height() <= stored.height() &&
            decodeSize != stored)
            reader.setScaledSize(decodeSize);
    }

    // The size the decoder will allocate: the header's, or the scaled size when one is set.
    const QSize stored = bmp ? layout.size : reader.size();
    const QSize decoded = reader.scaledSize().isValid() ? reader.scaledSize() : stored;
    if (!decoded.isValid() || !PictureFits(decoded.width(), decoded.height(), budget))
        return QImage();
    // A photo too large to be decoded whole is refused however small it is drawn: the same
    // file would otherwise show on the screen and fail at a printer's resolution, and such
    // a header on a small file is damage, not a photo.
    if (!PictureFits(stored.width(), stored.height(), kPagePictureBytes)) return QImage();

    QImage image;
    if (layout.kind == BmpLayout::RunLength) {
        image = DecodeRunLengthBmp(data, layout);
    } else {
        const AllocationLimit limit(kAllocationLimitMb);
        if (!reader.read(&image)) return QImage();
    }
    if (image.isNull()) return QImage();
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    // A BMP asked for smaller (a printer's size) is resampled once decoded.
    return bmp ? ScaledWithin(std::move(image), decodeSize) : image;
}

QImage ErrorPicture()
{
    // Drawn once: every part that fails shares its pixels (a copy of a QImage shares them
    // until it is changed, on any thread).
    static const QImage picture = [] {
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
    }();
    return picture;
}
