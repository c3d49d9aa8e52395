#pragma once

// A JPEG's Exif segment built byte by byte, in either byte order: the date the photo was
// taken and an embedded preview, as cameras write them.

#include <QByteArray>
#include <QString>

struct ExifBuild {
    bool bigEndian = false;
    QString taken;      // DateTimeOriginal, empty for none
    QByteArray preview; // IFD1's JPEG, empty for none
};

inline QByteArray ExifTiff(const ExifBuild& e)
{
    QByteArray t;
    const auto u16 = [&](int v) {
        if (e.bigEndian) {
            t += char(v >> 8);
            t += char(v & 0xFF);
        } else {
            t += char(v & 0xFF);
            t += char(v >> 8);
        }
    };
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) {
            const int shift = e.bigEndian ? 8 * (3 - i) : 8 * i;
            t += char((v >> shift) & 0xFF);
        }
    };
    const auto entry = [&](int tag, int type, quint32 count, quint32 value) {
        u16(tag);
        u16(type);
        u32(count);
        u32(value);
    };
    // Layout: header 8, IFD0 (1 entry) 18 at 8, ExifIFD (1 entry) 18 at 26, IFD1 (2 entries)
    // 30 at 44, date 20 at 74, preview at 94.
    t += e.bigEndian ? "MM" : "II";
    u16(42);
    u32(8);
    u16(1);
    entry(0x8769, 4, 1, 26);
    u32(e.preview.isEmpty() ? 0 : 44);
    u16(e.taken.isEmpty() ? 0 : 1);
    entry(0x9003, 2, 20, 74);
    u32(0);
    u16(2);
    entry(0x0201, 4, 1, 94);
    entry(0x0202, 4, 1, quint32(e.preview.size()));
    u32(0);
    QByteArray date = e.taken.toLatin1().leftJustified(19, ' ', true);
    t += date + '\0';
    t += e.preview;
    return t;
}

// `jpeg` with the Exif segment of `e` just after its SOI.
inline QByteArray WithExif(const QByteArray& jpeg, const ExifBuild& e)
{
    const QByteArray body = QByteArray("Exif\0\0", 6) + ExifTiff(e);
    const int length = int(body.size()) + 2;
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) +
           body + jpeg.mid(2);
}
