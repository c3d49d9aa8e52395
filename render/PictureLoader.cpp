#include "render/PictureLoader.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include "model/files/ExifData.h"
#include "model/files/FileNames.h"
#include "model/files/PhotoFormats.h"
#include "render/BmpFile.h"
#include "render/HeifDecoder.h"
#include "render/JpegDecoder.h"
#include "render/TiffDecoder.h"
#include "render/WebpDecoder.h"

namespace
{

// Qt's reader refuses pictures over 128 MB by default, a 36-megapixel photo; the limits of
// PictureBudget.h are checked before reading, so the reader may take up to their largest.
constexpr int kAllocationLimitMb = int(kMaxPicturePixels * 4 >> 20);

// Bytes per pixel of the picture a reader will hand back (a 16-bit PNG has 8), read from
// the header; 4 when the header does not say.
int bytesPerPixelOf(QImageReader& reader)
{
    const QImage::Format format = reader.imageFormat();
    if (format == QImage::Format_Invalid) return 4;
    return std::max(1, QImage::toPixelFormat(format).bitsPerPixel() / 8);
}

// The size a picture decoded whole is brought down to: `decodeSize` when it is valid and
// smaller, else the stored size.
QSize targetSize(QSize stored, QSize decodeSize)
{
    if (!decodeSize.isValid() || decodeSize.isEmpty()) return stored;
    return decodeSize.boundedTo(stored);
}

// Qt's reader's format for a BMP or PNG file.
QByteArray readerFormatOf(PhotoFormat format)
{
    return format == PhotoFormat::Bmp ? QByteArrayLiteral("bmp") : QByteArrayLiteral("png");
}

// The header of a WebP or TIFF file's bytes.
RasterHeader rasterHeader(PhotoFormat format, const QByteArray& data)
{
    return format == PhotoFormat::Webp ? ReadWebpHeader(data) : ReadTiffHeader(data);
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

const QRectF kWholePhoto(0, 0, 1, 1);

// A region to cut, or the null rectangle for the whole photo: one of no area, off the photo
// or not finite is no region to cut.
QRectF usableRegion(const QRectF& region)
{
    if (!std::isfinite(region.x()) || !std::isfinite(region.y()) ||
        !std::isfinite(region.width()) || !std::isfinite(region.height()))
        return QRectF();
    const QRectF on = region.normalized().intersected(kWholePhoto);
    return on.isEmpty() || on == kWholePhoto ? QRectF() : on;
}

// The whole pixels `region` (fractions) covers on a picture of `size`: each edge rounded, at
// least one pixel, on the picture.
QRect regionPixels(const QRectF& region, QSize size)
{
    const auto span = [](double from, double to, int length) {
        const int a = std::clamp(int(std::lround(from * length)), 0, std::max(0, length - 1));
        const int b = std::clamp(int(std::lround(to * length)), a + 1, std::max(a + 1, length));
        return std::pair(a, b - a);
    };
    const auto [x, w] = span(region.left(), region.right(), size.width());
    const auto [y, h] = span(region.top(), region.bottom(), size.height());
    return QRect(x, y, w, h);
}

// `region` of the photo (as shown) out of a picture that shows `covers` of it, at `want`
// pixels. A picture already at about that scale is only cut, whole pixels; a finer one is cut
// and brought down.
QImage cutRegion(const QImage& picture, const QRectF& covers, const QRectF& region, QSize want)
{
    const QRectF within((region.x() - covers.x()) / covers.width(),
                        (region.y() - covers.y()) / covers.height(),
                        region.width() / covers.width(), region.height() / covers.height());
    const QSizeF span(within.width() * picture.width(), within.height() * picture.height());
    if (want.width() <= picture.width() && want.height() <= picture.height() &&
        std::abs(span.width() - want.width()) <= 1 &&
        std::abs(span.height() - want.height()) <= 1) {
        const auto start = [](double at, int length, int whole) {
            return std::clamp(int(std::lround(at * whole)), 0, whole - length);
        };
        const QRect cut(start(within.x(), want.width(), picture.width()),
                        start(within.y(), want.height(), picture.height()), want.width(),
                        want.height());
        return cut == picture.rect() ? picture : picture.copy(cut);
    }
    return picture.copy(regionPixels(within, picture.size()))
        .scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Stored fractions to shown fractions: Qt mirrors and flips first, then turns a quarter
// clockwise (a turn of three quarters is both of those and a quarter).
QTransform shownFromStored(QImageIOHandler::Transformations orientation)
{
    QTransform t;
    if (orientation.testFlag(QImageIOHandler::TransformationMirror))
        t *= QTransform(-1, 0, 0, 1, 1, 0);
    if (orientation.testFlag(QImageIOHandler::TransformationFlip))
        t *= QTransform(1, 0, 0, -1, 0, 1);
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90))
        t *= QTransform(0, 1, -1, 0, 1, 0);
    return t;
}

// The stored pixels that a JPEG decode of `region` (stored fractions) asks for: the region's
// pixels widened to libjpeg's 8-pixel blocks, which it decodes whole at any scale. At the
// photo's right and bottom edges the blocks reach past a photo whose sides are not whole
// blocks; the decoder keeps to the photo.
QRect blockClip(const QRectF& region, QSize stored)
{
    constexpr int kBlock = 8;
    const auto span = [](double from, double to, int length) {
        const int blocks = (length + kBlock - 1) / kBlock;
        const int a = std::clamp(int(std::floor(from * length / kBlock)), 0, blocks - 1);
        const int b = std::clamp(int(std::ceil(to * length / kBlock)), a + 1, blocks);
        return std::pair(a * kBlock, (b - a) * kBlock);
    };
    const auto [x, w] = span(region.left(), region.right(), stored.width());
    const auto [y, h] = span(region.top(), region.bottom(), stored.height());
    return QRect(x, y, w, h);
}

QRectF fractionsOf(const QRect& pixels, QSize size)
{
    return QRectF(double(pixels.x()) / size.width(), double(pixels.y()) / size.height(),
                  double(pixels.width()) / size.width(), double(pixels.height()) / size.height());
}

// Works out from a photo's header, before anything is decoded, the size its whole is decoded
// at (`decoded`, stored orientation) and the size of the picture kept (`kept`: the window of
// `part` in the shown orientation, or the whole). False when the photo is refused.
bool planDecode(QSize stored, QImageIOHandler::Transformations orientation, const QSize& decodeSize,
                const QRectF& part, qint64 budget, QSize* decoded, QSize* kept)
{
    *decoded = targetSize(stored, decodeSize);
    const bool turned = orientation.testFlag(QImageIOHandler::TransformationRotate90);
    const QSize shownDecoded = turned ? decoded->transposed() : *decoded;
    *kept = part.isNull() ? *decoded : regionPixels(part, shownDecoded).size();
    if (!PictureFits(kept->width(), kept->height(), budget)) return false;
    // A photo too large to be decoded whole is refused however small it is drawn: the same
    // file would otherwise show on the screen and fail at a printer's resolution, and such a
    // header on a small file is damage, not a photo.
    return PictureFits(stored.width(), stored.height(), kPagePictureBytes);
}

} // namespace

QRectF StoredRegion(const QRectF& region, QImageIOHandler::Transformations orientation)
{
    return shownFromStored(orientation).inverted().mapRect(region);
}

QRectF ShownRegion(const QRectF& region, QImageIOHandler::Transformations orientation)
{
    return shownFromStored(orientation).mapRect(region);
}

QSize RegionPictureSize(const PhotoHeader& header, const QSize& decodeSize, const QRectF& region)
{
    if (!header.isValid()) return QSize();
    const QSize decoded = targetSize(header.stored, decodeSize);
    const QSize shown = header.turned ? decoded.transposed() : decoded;
    const QRectF part = usableRegion(region);
    return part.isNull() ? shown : regionPixels(part, shown).size();
}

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

PhotoFile::PhotoFile(const QString& path)
{
    if (path.isEmpty()) return;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat info {
    };
    // Only a regular file under the limit: a device or a file that never ends is not read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size >= kMaxPhotoFileBytes ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    // Reads of a regular file never block; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

PhotoFile::~PhotoFile()
{
    if (mapping) file.unmap(mapping);
}

QByteArray PhotoFile::mapped()
{
    const qint64 size = file.size();
    if (!isOpen() || size <= 0 || size >= kMaxPhotoFileBytes) return QByteArray();
    if (!mapping) mapping = file.map(0, size);
    if (!mapping) return QByteArray();
    return QByteArray::fromRawData(reinterpret_cast<const char*>(mapping), qsizetype(size));
}

PhotoHeader ReadPhotoHeader(const QString& path)
{
    PhotoHeader header;
    PhotoFile file(path);
    if (!file.isOpen()) return header;
    const PhotoFormat format = PhotoFormatOf(path);
    if (format == PhotoFormat::Heif) {
        // Only the file's boxes are read: the size is the primary image's as shown, after
        // its own rotation and mirroring, which its decode applies.
        const QByteArray bytes = file.mapped();
        if (bytes.isEmpty()) return header;
        const HeifPhoto photo(bytes);
        header.stored = photo.shown();
    } else if (format == PhotoFormat::Jpeg) {
        // libjpeg reads up to the first scan, skipping the segments it does not keep
        // however large they are; the orientation is read as the decode reads it.
        const JpegHeader jpeg = ReadJpegHeader(file.device());
        header.stored = jpeg.stored;
        header.jpeg = true;
        header.orientation = jpeg.orientation;
    } else if (format == PhotoFormat::Webp || format == PhotoFormat::Tiff) {
        // Only the container's chunks or the first directory are touched in the mapping.
        const RasterHeader raster = rasterHeader(format, file.mapped());
        header.stored = raster.stored;
        header.orientation = raster.orientation;
    } else {
        // The reader takes from the file only what comes before the picture's data.
        QImageReader reader(&file.device(), readerFormatOf(format));
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        if (!reader.canRead()) return header;
        header.stored = reader.size();
    }
    header.turned = header.orientation.testFlag(QImageIOHandler::TransformationRotate90);
    if (!header.isValid()) return PhotoHeader();
    return header;
}

QString PhotoDateTaken(const QString& path)
{
    const PhotoFormat format = PhotoFormatOf(path);
    if (format == PhotoFormat::Jpeg) return ReadExifFile(path).taken;
    if (format == PhotoFormat::Heif) return HeifDateTaken(path);
    if (format != PhotoFormat::Webp && format != PhotoFormat::Tiff) return QString();
    PhotoFile file(path);
    if (!file.isOpen()) return QString();
    return rasterHeader(format, file.mapped()).taken;
}

QSize PhotoDecodeSize(const PhotoHeader& header, const QSizeF& drawn)
{
    if (!header.isValid()) return header.stored;
    const QSizeF want = header.turned ? drawn.transposed() : drawn; // in stored orientation
    // Other formats are decoded whole and brought down to the drawn size at once.
    if (!header.jpeg)
        return QSize(
            int(std::clamp(std::ceil(want.width()), 1.0, double(header.stored.width()))),
            int(std::clamp(std::ceil(want.height()), 1.0, double(header.stored.height()))));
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

QSize DeviceDecodeSize(const PhotoHeader& header, const QSizeF& drawn, double reduce)
{
    const auto side = [](double pixels) {
        return int(std::clamp(std::ceil(pixels), 1.0, double(kMaxPictureSide)));
    };
    reduce = std::isfinite(reduce) ? std::clamp(reduce, 0.0, 1.0) : 1.0;
    const QSizeF want = header.turned ? drawn.transposed() : drawn; // in stored orientation
    // Brought down from what the device could use, or from the photo's own pixels.
    const QSizeF full = header.isValid() ? want.boundedTo(QSizeF(header.stored)) : want;
    return QSize(side(full.width() * reduce), side(full.height() * reduce));
}

namespace
{
QImage decodePng(QIODevice& device, qint64 budget, const QSize& atMost, const QRectF& region);
QImage decodeBmp(QIODevice& device, QByteArray& data, qint64 budget, const QSize& decodeSize,
                 const QRectF& region);
} // namespace

QImage DecodeHeifPicture(const QByteArray& data, qint64 budget, const QSize& decodeSize,
                         const QRectF& region, QString* problem)
{
    const auto fail = [&](const QString& why) {
        if (problem) *problem = why;
        return QImage();
    };
    HeifPhoto photo(data);
    if (!photo.isValid()) return fail(photo.problem());
    // The picture comes as shown: sizes and regions are in the shown orientation.
    const QSize shown = photo.shown();
    const QRectF part = usableRegion(region);
    const QSize target = targetSize(shown, decodeSize);
    const QSize kept = part.isNull() ? target : regionPixels(part, target).size();
    if (!PictureFits(kept.width(), kept.height(), budget))
        return fail(QStringLiteral("the picture is larger than the limits (%1 x %2)")
                        .arg(kept.width())
                        .arg(kept.height()));
    QImage image = photo.decode(target, kPagePictureBytes);
    if (image.isNull()) return fail(photo.problem());
    if (problem) problem->clear();
    return part.isNull() ? image : cutRegion(image, kWholePhoto, part, kept);
}

QImage LoadPartPicture(const QString& path, qint64 budget, const QSize& decodeSize,
                       const QRectF& region, QString* problem)
{
    // Whatever the path names (a device, a FIFO, a file growing without end) is read only
    // when it is a regular file under the limit.
    PhotoFile file(path);
    if (!file.isOpen()) {
        if (problem) *problem = QStringLiteral("no regular file that can be read");
        return QImage();
    }
    const PhotoFormat format = PhotoFormatOf(path);
    if (format == PhotoFormat::Png) return decodePng(file.device(), budget, decodeSize, region);
    if (format == PhotoFormat::Jpeg)
        return DecodeJpegPicture(file.device(), budget, decodeSize, region, problem);
    // The other formats are decoded from the file's mapping, where their boxes, chunks,
    // strips or rows lie; only what their checks and decoders touch is read.
    QByteArray bytes = file.mapped();
    if (bytes.isEmpty()) {
        if (problem) *problem = QStringLiteral("the file is empty");
        return QImage();
    }
    if (format == PhotoFormat::Heif)
        return DecodeHeifPicture(bytes, budget, decodeSize, region, problem);
    if (format == PhotoFormat::Webp || format == PhotoFormat::Tiff)
        return DecodeRasterPicture(bytes, format == PhotoFormat::Tiff, budget, decodeSize, region,
                                   problem);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeBmp(buffer, bytes, budget, decodeSize, region);
}

QImage DecodePngPicture(QByteArray data, qint64 budget, const QSize& atMost, const QRectF& region)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return decodePng(buffer, budget, atMost, region);
}

QImage DecodePartPicture(QByteArray data, bool bmp, qint64 budget, const QSize& decodeSize,
                         const QRectF& region)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return bmp ? decodeBmp(buffer, data, budget, decodeSize, region)
               : DecodeJpegPicture(buffer, budget, decodeSize, region);
}

QImage DecodeRasterPicture(const QByteArray& data, bool tiff, qint64 budget,
                           const QSize& decodeSize, const QRectF& region, QString* problem)
{
    // As for a JPEG: the sizes are worked out from the header, and the photo refused there
    // when it is over a limit.
    const QRectF part = usableRegion(region);
    QSize decoded;
    QSize kept;
    QImageIOHandler::Transformations orientation;
    // The whole photo decoded at `decoded` is held for a moment when only a window is kept.
    std::unique_ptr<DecodingMemory> decoding;
    const RasterPlanner plan = [&](const RasterHeader& header) -> std::optional<QSize> {
        orientation = header.orientation;
        if (!planDecode(header.stored, orientation, decodeSize, part, budget, &decoded, &kept))
            return std::nullopt;
        if (!part.isNull())
            decoding =
                std::make_unique<DecodingMemory>(PictureBytes(decoded.width(), decoded.height()));
        return decoded;
    };
    const RasterDecoded result = tiff ? DecodeTiff(data, plan) : DecodeWebp(data, plan);
    if (problem) *problem = result.problem;
    if (result.image.isNull()) return QImage();
    QImage image = Oriented(result.image, orientation);
    if (!part.isNull()) image = cutRegion(image, kWholePhoto, part, kept);
    return image;
}

QImage DecodeJpegPicture(QIODevice& device, qint64 budget, const QSize& decodeSize,
                         const QRectF& region, QString* problem)
{
    // A region is cut at the scale of the whole photo decoded at `decoded`; `kept` is its
    // picture. Both are worked out from the header, before anything is decoded.
    const QRectF part = usableRegion(region);
    QSize decoded;
    QSize kept;
    QImageIOHandler::Transformations orientation;
    const JpegDecoded result =
        DecodeJpeg(device, [&](const JpegHeader& header) -> std::optional<JpegPlan> {
            const QSize stored = header.stored;
            orientation = header.orientation;
            if (!planDecode(stored, orientation, decodeSize, part, budget, &decoded, &kept))
                return std::nullopt;
            JpegPlan plan;
            plan.atLeast = decoded;
            // Only the blocks around the region are decoded, at the whole decode's scale;
            // what they hold beyond the region is cut off once it is shown the right way
            // round.
            if (!part.isNull()) plan.window = blockClip(StoredRegion(part, orientation), stored);
            return plan;
        });
    if (problem) *problem = result.problem;
    if (result.image.isNull()) return QImage();
    const QSize stored = result.header.stored;
    const int s = result.scale;
    const bool exact =
        decoded == QSize((stored.width() + s - 1) / s, (stored.height() + s - 1) / s);
    QImage image = result.image;
    if (part.isNull()) {
        // libjpeg scales by halves; any other size is brought down from the next larger.
        if (!exact) image = image.scaled(decoded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return Oriented(image, orientation);
    }
    if (!exact) {
        // The window's pixels at the whole decode's scale, in proportion.
        const auto side = [](int covered, int decodedSide, int storedSide) {
            return std::max(1, int(std::lround(double(covered) * decodedSide / storedSide)));
        };
        image = image.scaled(QSize(side(result.covers.width(), decoded.width(), stored.width()),
                                   side(result.covers.height(), decoded.height(), stored.height())),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image = Oriented(image, orientation);
    return cutRegion(image, ShownRegion(fractionsOf(result.covers, stored), orientation), part,
                     kept);
}

namespace
{

// Whether the PNG `device` reads (from where it is) has an iCCP chunk: only a profile the file
// carries converts its colours, not the gamma Qt's reader makes a colour space of when a file
// says nothing else. The chunks before the picture's data are walked and the device is put
// back where it was.
bool hasIccChunk(QIODevice& device)
{
    if (device.isSequential()) return false;
    const qint64 start = device.pos();
    bool found = false;
    qint64 at = start + 8; // after the signature
    // iCCP comes before PLTE and IDAT; a file of more chunks than this before them is
    // taken as having none.
    for (int chunk = 0; chunk < 4096; ++chunk) {
        uchar head[8];
        if (!device.seek(at) || device.read(reinterpret_cast<char*>(head), 8) != 8) break;
        const quint32 length = quint32(head[0]) << 24 | quint32(head[1]) << 16 |
                               quint32(head[2]) << 8 | quint32(head[3]);
        const QByteArray type(reinterpret_cast<const char*>(head + 4), 4);
        if (type == "iCCP") {
            found = true;
            break;
        }
        if (type == "IDAT" || type == "PLTE" || type == "IEND" || length > 0x7FFFFFFFu) break;
        at += 12 + qint64(length);
    }
    device.seek(start);
    return found;
}

QImage decodePng(QIODevice& device, qint64 budget, const QSize& atMost, const QRectF& region)
{
    const bool profiled = hasIccChunk(device);
    QImageReader reader(&device, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid()) return QImage();
    const int depth = bytesPerPixelOf(reader);
    const QRectF part = usableRegion(region);
    const QSize target = targetSize(size, atMost);
    const QSize kept = part.isNull() ? target : regionPixels(part, target).size();
    // The picture is decoded whole at its own depth, then cut and brought down to the drawn
    // size.
    if (!PictureFits(size.width(), size.height(), kPagePictureBytes, false, depth) ||
        !PictureFits(kept.width(), kept.height(), budget))
        return QImage();
    const QSize cut = part.isNull() ? QSize() : regionPixels(part, size).size();
    const DecodingMemory decoding(PictureBytes(size.width(), size.height(), false, depth) +
                                  PictureBytes(cut.width(), cut.height(), false, depth) +
                                  PictureBytes(kept.width(), kept.height(), false, depth));
    QImage image;
    {
        const AllocationLimit limit(kAllocationLimitMb);
        if (!reader.read(&image) || image.isNull()) return QImage();
    }
    // Converted once brought down to the size kept, and on white: fewer pixels, and white is
    // white in any profile.
    QColorSpace space = profiled ? image.colorSpace() : QColorSpace();
    if (space == QColorSpace(QColorSpace::SRgb)) space = QColorSpace();
    image = part.isNull() ? ScaledWithin(std::move(image), target)
                          : cutRegion(image, kWholePhoto, part, kept);
    // A photo part is drawn opaque: see-through pixels show the white of paper.
    QImage opaque(image.size(), QImage::Format_RGB32);
    if (opaque.isNull()) return QImage();
    opaque.fill(Qt::white);
    QPainter p(&opaque);
    p.drawImage(0, 0, image);
    p.end();
    return ConvertedToSrgb(std::move(opaque), space);
}

// `data` holds the BMP that `device` reads.
QImage decodeBmp(QIODevice& device, QByteArray& data, qint64 budget, const QSize& decodeSize,
                 const QRectF& region)
{
    const BmpLayout layout = CheckBmp(data);
    if (layout.kind == BmpLayout::Refused) return QImage();

    // The name decides the format: a JPEG saved under a BMP name does not load.
    QImageReader reader(&device, QByteArrayLiteral("bmp"));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize stored = layout.size;
    if (!stored.isValid()) return QImage();
    // Decoded whole, or a row at a time when run-length coded, and brought down to the size
    // asked for; a region is cut at the scale of the whole picture so decoded.
    const QSize decoded = targetSize(stored, decodeSize);
    const QRectF part = usableRegion(region);
    const QSize kept = part.isNull() ? decoded : regionPixels(part, decoded).size();
    if (!PictureFits(kept.width(), kept.height(), budget)) return QImage();
    // Too large to be decoded whole: refused however small it is drawn, as a JPEG is.
    if (!PictureFits(stored.width(), stored.height(), kPagePictureBytes)) return QImage();

    QImage image;
    if (layout.kind == BmpLayout::RunLength) {
        image = DecodeRunLengthBmp(data, layout, decoded);
        if (!part.isNull() && !image.isNull()) image = cutRegion(image, kWholePhoto, part, kept);
    } else {
        const int depth = bytesPerPixelOf(reader);
        const qint64 whole = PictureBytes(stored.width(), stored.height(), false, depth);
        const QSize cut = part.isNull() ? QSize() : regionPixels(part, stored).size();
        // Decoded whole, then made RGB32, cut and brought down: all of it is held for a moment.
        const DecodingMemory decoding(
            whole + (depth == 4 ? 0 : PictureBytes(stored.width(), stored.height())) +
            PictureBytes(cut.width(), cut.height()));
        const AllocationLimit limit(kAllocationLimitMb);
        if (!reader.read(&image) || image.isNull()) return QImage();
        if (image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_RGB32);
        image = part.isNull() ? ScaledWithin(std::move(image), decoded)
                              : cutRegion(image, kWholePhoto, part, kept);
    }
    if (image.isNull()) return QImage();
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    return image;
}

} // namespace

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
