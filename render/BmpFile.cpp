#include "render/BmpFile.h"

#include <algorithm>
#include <vector>

#include <QList>

namespace
{

constexpr qint64 kFileHeaderSize = 14;

quint32 le32(const QByteArray& data, qsizetype i)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + i;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray& data, qsizetype i)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + i;
    return quint16(p[0] | p[1] << 8);
}

// Header sizes of the formats this program knows: OS/2 1.x core, Windows 3 info, the two
// Adobe bit-field variants, and versions 4 and 5.
bool knownHeader(quint32 size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool knownDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

enum Compression : quint32 { rgb = 0, rle8 = 1, rle4 = 2, bitFields = 3 };

struct Header {
    quint32 headerSize = 0;
    qint64 width = 0;
    qint64 height = 0; // negative: rows stored top-down
    int bits = 0;
    quint32 compression = rgb;
    qint64 colours = 0; // palette entries
    int entrySize = 4;  // bytes per palette entry
    qint64 offset = 0;  // of the pixel data
};

bool readHeader(const QByteArray& data, Header& h)
{
    if (data.size() < kFileHeaderSize + 12 || !data.startsWith("BM")) return false;
    h.offset = le32(data, 10);
    h.headerSize = le32(data, 14);
    if (!knownHeader(h.headerSize) || data.size() < kFileHeaderSize + h.headerSize) return false;
    if (h.headerSize == 12) {
        h.width = le16(data, 18);
        h.height = le16(data, 20);
        if (le16(data, 22) != 1) return false;
        h.bits = le16(data, 24);
        h.entrySize = 3;
    } else {
        h.width = qint32(le32(data, 18));
        h.height = qint32(le32(data, 22));
        if (le16(data, 26) != 1) return false;
        h.bits = le16(data, 28);
        h.compression = le32(data, 30);
        h.colours = le32(data, 46);
    }
    if (!knownDepth(h.bits) || h.width <= 0 || h.height == 0) return false;
    switch (h.compression) {
    case rgb:
        break;
    case rle8:
    case rle4:
        // Run-length data is stored bottom-up and in its own depth only.
        if (h.height < 0 || h.bits != (h.compression == rle8 ? 8 : 4)) return false;
        break;
    case bitFields:
        if (h.bits != 16 && h.bits != 32) return false;
        break;
    default:
        return false;
    }
    const qint64 maxColours = h.bits <= 8 ? (qint64(1) << h.bits) : 0;
    if (h.colours == 0 || h.colours > maxColours) h.colours = maxColours;
    // The masks of a bit-field bitmap follow a Windows 3 header.
    const qint64 masks = h.compression == bitFields && h.headerSize == 40 ? 12 : 0;
    const qint64 tables = kFileHeaderSize + h.headerSize + masks + h.colours * h.entrySize;
    return h.offset >= tables && h.offset <= data.size();
}

} // namespace

BmpLayout CheckBmp(QByteArray& data)
{
    Header h;
    if (!readHeader(data, h)) return {};
    const QSize size(int(qMin<qint64>(h.width, INT_MAX)),
                     int(qMin<qint64>(qAbs(h.height), INT_MAX)));
    if (h.compression == rle8 || h.compression == rle4) return {BmpLayout::RunLength, size};

    const qint64 rows = qAbs(h.height);
    const qint64 rowBytes = (h.width * h.bits + 7) / 8;
    const qint64 stride = (rowBytes + 3) / 4 * 4;
    // More rows than the file could hold is refused before their size is worked out, which
    // for a header's extreme sizes would not fit in 64 bits.
    if (rows > (qint64(data.size()) + stride) / stride) return {};
    const qint64 needed = h.offset + stride * rows;
    // Every row must be there; only the last one may lack its padding, which is zero.
    if (data.size() < needed - stride + rowBytes) return {};
    if (data.size() < needed) data.append(QByteArray(needed - data.size(), '\0'));
    return {BmpLayout::Plain, size};
}

namespace
{

// Folds the rows of a picture, one at a time in either order, into a smaller picture: each
// pixel of it is the mean of the source pixels it covers. Only the smaller picture and a
// row of sums are held, never the source picture whole.
class RowFolder
{
public:
    RowFolder(int sourceWidth, int sourceHeight, QSize target)
        : sourceHeight(sourceHeight), image(target, QImage::Format_RGB32),
          column(size_t(sourceWidth)), columnCount(size_t(target.width()), 0),
          sums(size_t(target.width()) * 3, 0)
    {
        for (int x = 0; x < sourceWidth; ++x) {
            column[size_t(x)] = int(qint64(x) * target.width() / sourceWidth);
            ++columnCount[size_t(column[size_t(x)])];
        }
    }
    bool isNull() const { return image.isNull(); }

    // Adds source row `y` (0 at the top); rows that fall on one target row come together.
    void add(int y, const QRgb* row)
    {
        const int target = int(qint64(y) * image.height() / sourceHeight);
        if (target != current) flush(target);
        for (size_t x = 0; x < column.size(); ++x) {
            quint64* sum = &sums[size_t(column[x]) * 3];
            sum[0] += qRed(row[x]);
            sum[1] += qGreen(row[x]);
            sum[2] += qBlue(row[x]);
        }
        ++rows;
    }

    QImage finish()
    {
        flush(-1);
        return std::move(image);
    }

private:
    void flush(int next)
    {
        if (current >= 0 && rows > 0) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(current));
            for (int x = 0; x < image.width(); ++x) {
                const quint64 n = quint64(columnCount[size_t(x)]) * quint64(rows);
                const quint64* sum = &sums[size_t(x) * 3];
                line[x] = n == 0 ? qRgb(0, 0, 0)
                                 : qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n),
                                        int((sum[2] + n / 2) / n));
            }
        }
        std::fill(sums.begin(), sums.end(), 0);
        rows = 0;
        current = next;
    }

    int sourceHeight;
    QImage image;
    std::vector<int> column; // the target column of each source column
    std::vector<int> columnCount;
    std::vector<quint64> sums;
    int current = -1;
    int rows = 0;
};

} // namespace

QImage DecodeRunLengthBmp(const QByteArray& data, const BmpLayout& layout, QSize decodeSize)
{
    Header h;
    if (layout.kind != BmpLayout::RunLength || !readHeader(data, h)) return QImage();
    const int width = layout.size.width();
    const int height = layout.size.height();
    const QSize target = decodeSize.isValid() && !decodeSize.isEmpty()
                             ? decodeSize.boundedTo(layout.size)
                             : layout.size;
    RowFolder folder(width, height, target);
    if (folder.isNull()) return QImage();
    QList<QRgb> palette(256, qRgb(0, 0, 0));
    for (qint64 i = 0; i < h.colours; ++i) {
        const qsizetype at = kFileHeaderSize + h.headerSize + i * h.entrySize;
        const auto* p = reinterpret_cast<const uchar*>(data.constData()) + at;
        palette[i] = qRgb(p[2], p[1], p[0]);
    }

    // One row is decoded at a time (pixels the runs skip are entry 0) and folded in.
    std::vector<QRgb> line(size_t(width), palette[0]);
    qint64 row = 0; // row 0 is the bottom row
    const auto endRow = [&] {
        // Rows past the top are not drawn: nothing to clear for them either.
        if (row < height) {
            folder.add(int(height - 1 - row), line.data());
            std::fill(line.begin(), line.end(), palette[0]);
        }
        ++row;
    };
    const bool four = h.compression == rle4;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qint64 end = data.size();
    qint64 at = h.offset;
    qint64 x = 0;
    auto put = [&](int index) {
        if (x < width) line[size_t(x)] = palette[index];
        ++x;
    };
    // Runs only as far as the picture can need them: sane run data takes at most 4 bytes a
    // pixel and 2 a row, and after the last row only its end-of-bitmap mark is still to come.
    // A file of a gigabyte that goes on past that is damage, found without reading it all.
    constexpr qint64 kMaxTailBytes = qint64(1) << 20;
    const qint64 dataEnd = std::min<qint64>(end, h.offset + 4 * qint64(width) * height +
                                                     2 * qint64(height) + kMaxTailBytes);
    qint64 tailEnd = end; // set once every row is ended
    while (at + 2 <= std::min(dataEnd, tailEnd)) {
        if (row >= height && tailEnd == end) tailEnd = std::min(end, at + kMaxTailBytes);
        const int count = bytes[at], value = bytes[at + 1];
        at += 2;
        if (count > 0) { // a run of one colour (two alternating ones in RLE4)
            for (int i = 0; i < count; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) { // end of row
            x = 0;
            endRow();
        } else if (value == 1) { // end of bitmap: the rows not reached are entry 0
            while (row < height)
                endRow();
            return folder.finish();
        } else if (value == 2) { // move right and up
            if (at + 2 > end) return QImage();
            x += bytes[at];
            for (int up = bytes[at + 1]; up > 0 && row < height; --up)
                endRow();
            at += 2;
        } else { // literal pixels, padded to an even number of bytes
            const qint64 length = four ? (value + 1) / 2 : value;
            if (at + length > end) return QImage();
            for (int i = 0; i < value; ++i)
                put(four ? (i % 2 == 0 ? bytes[at + i / 2] >> 4 : bytes[at + i / 2] & 0x0F)
                         : bytes[at + i]);
            at += length + (length & 1);
        }
    }
    return QImage(); // the end-of-bitmap mark never came: the file was cut short
}
