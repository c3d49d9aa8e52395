/*
 * Finds the Exif block in a JPEG's leading segments, or takes one directly, and extracts the date
 * taken and the embedded preview from its TIFF directories. The file and JPEG readers both end in
 * ReadExifBlock, which lays a Tiff view over the bytes. Numeric reads outside the data give 0, and
 * the directory functions refuse offsets below 8, so a broken link ends as an absent value. Date
 * and preview are looked up separately, so one can be present without the other.
 */
#include "model/files/ExifData.h"

#include "model/files/RegularFile.h"

namespace
{

// A view of the TIFF structure inside the APP1 segment, in its own byte order.
class Tiff
{
public:
    // The view borrows `data`, which must outlive it. Without a known byte-order mark n becomes 0,
    // which makes every later number read as 0 and valid() false.
    Tiff(const char* data, qint64 size) : d(reinterpret_cast<const unsigned char*>(data)), n(size)
    {
        if (n >= 8 && d[0] == 'I' && d[1] == 'I')
            little = true;
        else if (n >= 8 && d[0] == 'M' && d[1] == 'M')
            little = false;
        else
            n = 0;
    }
    // 42 is TIFF's fixed check number, read in the byte order just chosen.
    bool valid() const { return n >= 8 && u16(2) == 42; }
    qint64 size() const { return n; }

    quint32 u16(qint64 at) const
    {
        if (at < 0 || at + 2 > n) return 0;
        return little ? d[at] | d[at + 1] << 8 : d[at] << 8 | d[at + 1];
    }
    quint32 u32(qint64 at) const
    {
        if (at < 0 || at + 4 > n) return 0;
        return little ? quint32(d[at]) | quint32(d[at + 1]) << 8 | quint32(d[at + 2]) << 16 |
                            quint32(d[at + 3]) << 24
                      : quint32(d[at]) << 24 | quint32(d[at + 1]) << 16 | quint32(d[at + 2]) << 8 |
                            quint32(d[at + 3]);
    }
    // No bounds check here: callers compare offset and length with size() first.
    const char* at(qint64 offset) const { return reinterpret_cast<const char*>(d + offset); }

    // The entry of `tag` in the directory at `ifd`: the offset of its 12 bytes, or -1.
    qint64 find(qint64 ifd, quint32 tag) const
    {
        // The TIFF header takes the first 8 bytes, so no directory can start there; this also
        // stops the 0 that a failed read or next() returns.
        if (ifd < 8 || ifd + 2 > n) return -1;
        const quint32 count = u16(ifd);
        for (quint32 i = 0; i < count; ++i) {
            // Entries follow the 2-byte count, 12 bytes each: tag at 0, type at 2, value count at
            // 4, value or its offset at 8. In a directory at 8, entry 2 starts at 8 + 2 + 24 = 34.
            const qint64 entry = ifd + 2 + qint64(i) * 12;
            if (entry + 12 > n) return -1;
            if (u16(entry) == tag) return entry;
        }
        return -1;
    }
    // The offset of the directory after the one at `ifd`, or 0.
    qint64 next(qint64 ifd) const
    {
        if (ifd < 8 || ifd + 2 > n) return 0;
        // The link sits right after the last entry: with 10 entries at 8, it is read at 8 + 2 +
        // 120 = 130.
        return u32(ifd + 2 + qint64(u16(ifd)) * 12);
    }

private:
    const unsigned char* d;
    qint64 n;
    bool little = true;
};

constexpr quint32 kExifIfdTag = 0x8769;
constexpr quint32 kDateTimeOriginalTag = 0x9003;
constexpr quint32 kThumbnailOffsetTag = 0x0201;
constexpr quint32 kThumbnailLengthTag = 0x0202;
constexpr quint32 kAsciiType = 2;
constexpr int kDateLength = 19; // "YYYY:MM:DD HH:MM:SS"

QString dateTaken(const Tiff& tiff)
{
    // Offset 4 of the header points to the first directory, whose Exif entry holds the offset of a
    // further directory with the date.
    const qint64 exifEntry = tiff.find(tiff.u32(4), kExifIfdTag);
    if (exifEntry < 0) return {};
    const qint64 entry = tiff.find(tiff.u32(exifEntry + 8), kDateTimeOriginalTag);
    // TIFF stores values of up to 4 bytes in the entry itself; requiring 19 ensures that the field
    // at 8 is an offset.
    if (entry < 0 || tiff.u16(entry + 2) != kAsciiType || tiff.u32(entry + 4) < kDateLength)
        return {};
    const qint64 offset = tiff.u32(entry + 8);
    if (offset + kDateLength > tiff.size()) return {};
    const QString text = QString::fromLatin1(tiff.at(offset), kDateLength);
    // Only a date in the camera's form sorts correctly; blanks and others are no date.
    for (int i = 0; i < kDateLength; ++i) {
        const QChar c = text.at(i);
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (separator ? !(c == u':' || c == u' ') : !c.isDigit()) return {};
    }
    return text;
}

QByteArray thumbnail(const Tiff& tiff)
{
    // The preview is described by the second directory, reached through the first one's link.
    const qint64 ifd1 = tiff.next(tiff.u32(4));
    const qint64 offsetEntry = tiff.find(ifd1, kThumbnailOffsetTag);
    const qint64 lengthEntry = tiff.find(ifd1, kThumbnailLengthTag);
    if (offsetEntry < 0 || lengthEntry < 0) return {};
    const qint64 offset = tiff.u32(offsetEntry + 8);
    const qint64 length = tiff.u32(lengthEntry + 8);
    // The offsets were widened from 32 to 64 bits, so this sum cannot wrap round past the check.
    if (offset < 8 || length < 4 || offset + length > tiff.size()) return {};
    // This constructor copies the bytes, so the preview stays valid after the source data is gone.
    return QByteArray(tiff.at(offset), length);
}

} // namespace

ExifData ReadExifData(const QByteArray& jpeg)
{
    ExifData result;
    const auto* b = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const qint64 n = jpeg.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return result;
    qint64 pos = 2;
    while (pos + 4 <= n) {
        if (b[pos] != 0xFF) return result;
        const unsigned char marker = b[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return result; // image data: no more headers
        // The length counts its own two bytes but not the marker: 16 means a 14-byte body and the
        // next marker 18 bytes on.
        const qint64 length = b[pos + 2] << 8 | b[pos + 3];
        if (length < 2 || pos + 2 + length > n) return result;
        const qint64 body = pos + 4;
        const qint64 bodySize = length - 2;
        // APP1 segments can carry other data, such as XMP, so one without the Exif signature is
        // passed over and the search goes on. The raw block shares jpeg's memory, which is enough
        // because the result holds copies.
        if (marker == 0xE1 && bodySize > 6 && jpeg.mid(body, 6) == QByteArray("Exif\0\0", 6))
            return ReadExifBlock(QByteArray::fromRawData(jpeg.constData() + body, bodySize));
        pos += 2 + length;
    }
    return result;
}

ExifData ReadExifBlock(const QByteArray& block)
{
    ExifData result;
    // TIFF offsets count from the byte-order mark, so the view has to start after the signature.
    const qsizetype skip = block.startsWith(QByteArray("Exif\0\0", 6)) ? 6 : 0;
    const Tiff tiff(block.constData() + skip, block.size() - skip);
    if (!tiff.valid()) return result;
    result.taken = dateTaken(tiff);
    result.thumbnail = thumbnail(tiff);
    return result;
}

ExifData ReadExifFile(const QString& path)
{
    const RegularFileRead read = ReadRegularFile(path, kExifSearchBytes, true);
    // A failed read gives the same empty result as a file without Exif data.
    return read.ok() ? ReadExifData(read.bytes) : ExifData();
}
