#pragma once

// A JPEG's Exif segment built byte by byte, in either byte order: the date the photo was
// taken and an embedded preview, as cameras write them.

#include <QByteArray>
#include <QString>

struct ExifBuild {
    bool bigEndian = false;
    QString taken;       // DateTimeOriginal, empty for none
    QByteArray preview;  // IFD1's JPEG, empty for none
    int orientation = 0; // IFD0's orientation tag (1 to 8), 0 for none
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
    // Layout: header 8, IFD0 (1 entry, 2 with the orientation) 18 (30) at 8, then ExifIFD
    // (1 entry) 18, IFD1 (2 entries) 30, the date 20 and the preview.
    const quint32 at = e.orientation ? 12 : 0; // what the orientation entry moves on
    t += e.bigEndian ? "MM" : "II";
    u16(42);
    u32(8);
    u16(e.orientation ? 2 : 1);
    if (e.orientation) {
        // A SHORT sits in the first two bytes of the value field.
        u16(0x0112);
        u16(3);
        u32(1);
        u16(e.orientation);
        u16(0);
    }
    entry(0x8769, 4, 1, 26 + at);
    u32(e.preview.isEmpty() ? 0 : 44 + at);
    u16(e.taken.isEmpty() ? 0 : 1);
    entry(0x9003, 2, 20, 74 + at);
    u32(0);
    u16(2);
    entry(0x0201, 4, 1, 94 + at);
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
