#include "render/PictureLoader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include "model/FileNames.h"

namespace
{

// Decoded pictures up to this size load; camera photos of 50 megapixels need about 200 MB.
constexpr int kAllocationLimitMb = 1024;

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

quint32 le32(const QByteArray& data, qsizetype i)
{
    return quint32(byteAt(data, i)) | quint32(byteAt(data, i + 1)) << 8 |
           quint32(byteAt(data, i + 2)) << 16 | quint32(byteAt(data, i + 3)) << 24;
}

quint16 le16(const QByteArray& data, qsizetype i)
{
    return quint16(byteAt(data, i) | byteAt(data, i + 1) << 8);
}

// Qt's BMP reader stops quietly at the end of a file that was cut short and hands back
// the rows it got. An uncompressed bitmap must hold all its rows (the last one may lack
// its padding); headers this check does not know are left to the reader.
bool bmpIsComplete(const QByteArray& data)
{
    if (data.size() < 26 || !data.startsWith("BM")) return true;
    const qint64 offset = le32(data, 10);
    const quint32 headerSize = le32(data, 14);
    qint64 width = 0, height = 0;
    int bits = 0;
    quint32 compression = 0;
    if (headerSize == 12) {
        width = le16(data, 18);
        height = le16(data, 20);
        bits = le16(data, 24);
    } else if (headerSize >= 40 && data.size() >= 34) {
        width = qint32(le32(data, 18));
        height = qint32(le32(data, 22));
        bits = le16(data, 28);
        compression = le32(data, 30);
    } else {
        return true;
    }
    // BI_RGB and BI_BITFIELDS store every pixel; run-length data has no fixed size.
    if ((compression != 0 && compression != 3) || width <= 0 || bits <= 0 || bits > 32) return true;
    height = qAbs(height);
    if (height == 0) return true;
    const qint64 rowBits = width * bits;
    const qint64 stride = (rowBits + 31) / 32 * 4;
    const qint64 needed = offset + stride * (height - 1) + (rowBits + 7) / 8;
    return data.size() >= needed;
}

// Raises QImageReader's process-wide allocation limit for one read and puts the old limit
// back afterwards, so only part pictures get the larger allowance.
class AllocationLimit
{
public:
    explicit AllocationLimit(int mb) : previous(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(mb);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(previous); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int previous;
};

} // namespace

QImage LoadPartPicture(const QString& path)
{
    if (path.isEmpty()) return QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return QImage();
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return QImage();

    const bool bmp = HasBmpExtension(path);
    if (bmp ? !bmpIsComplete(data) : !jpegIsComplete(data)) return QImage();

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The name decides the format: a BMP saved under a JPEG name does not load.
    QImageReader reader(&buffer, bmp ? QByteArrayLiteral("bmp") : QByteArrayLiteral("jpeg"));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);

    QImage image;
    {
        const AllocationLimit limit(kAllocationLimitMb);
        if (!reader.read(&image)) return QImage();
    }
    if (image.isNull()) return QImage();
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    return image;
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
