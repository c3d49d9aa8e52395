#pragma once

// Picture files that tests build byte by byte: a run-length BMP of any size in a few
// hundred bytes, and a JPEG carrying an Exif orientation tag.

#include <algorithm>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QtEndian>

// `image` encoded as `format` ("JPEG", "PNG", "BMP") in memory, at the encoder's `quality`
// (-1: its default).
inline QByteArray EncodedPicture(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// An RLE8 BMP of w x h pixels: palette entry 0 is `background`, entry 1 `stripe`; the
// bottom row has a run of `stripe` across it, every other pixel is left to entry 0 by the
// end-of-bitmap mark, so the file stays small whatever its size.
inline QByteArray RunLengthBmp(int w, int h, QRgb background = 0xFF0000FF, QRgb stripe = 0xFFFF0000)
{
    QByteArray pixels;
    for (int left = w; left > 0; left -= 255) {
        pixels += char(std::min(left, 255));
        pixels += char(1);
    }
    pixels += QByteArray("\0\0\0\1", 4); // end of row, end of bitmap
    const int palette = 2 * 4;
    const int offset = 14 + 40 + palette;
    QByteArray b(offset, '\0');
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, quint32(offset + pixels.size()));
    put32(10, quint32(offset));
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    put16(26, 1);
    put16(28, 8);
    put32(30, 1); // RLE8
    put32(34, quint32(pixels.size()));
    put32(46, 2);
    const auto colour = [&](int at, QRgb c) {
        b[at] = char(qBlue(c));
        b[at + 1] = char(qGreen(c));
        b[at + 2] = char(qRed(c));
    };
    colour(54, background);
    colour(58, stripe);
    return b + pixels;
}

// `jpeg` with an Exif APP1 segment holding only the orientation tag, just after its SOI.
inline QByteArray WithExifOrientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const char entry[] = {1,
                          0, // one entry
                          0x12,
                          0x01,
                          3,
                          0,
                          1,
                          0,
                          0,
                          0, // orientation, SHORT, count 1
                          char(orientation),
                          0,
                          0,
                          0, // value
                          0,
                          0,
                          0,
                          0}; // no next IFD
    tiff.append(entry, sizeof entry);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(body.size()) + 2;
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) +
           body + jpeg.mid(2);
}
