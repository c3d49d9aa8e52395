#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// The checks a BMP file passes before any of it is decoded, and the decoder of run-length
// BMPs. Qt's BMP reader leaves rows it could not read, and pixels that run-length data
// skips, as whatever the fresh image memory held; these checks make sure every pixel that
// reaches a page comes from the file or is zero.

struct BmpLayout {
    enum Kind {
        Refused,   // unknown header, impossible values or pixel data cut short
        Plain,     // uncompressed or bit fields: Qt's reader decodes it
        RunLength, // RLE8 or RLE4: DecodeRunLengthBmp decodes it
    };
    Kind kind = Refused;
    QSize size; // pixels, as the header declares them (positive)
};

// Reads the header of `data` and checks that the pixel data is all there. A last row that
// lacks only its padding bytes is padded with zeros in `data`.
BmpLayout CheckBmp(QByteArray& data);

// Decodes a run-length BMP checked by CheckBmp, as RGB32. Pixels the runs skip are palette
// entry 0. With a valid `decodeSize` smaller than the picture, the picture comes out at that
// size (each pixel the mean of those it covers), decoded a row at a time: memory for the
// stored size is never taken. Null when the runs end before the end-of-bitmap mark, or go on
// past what the picture can need without it (4 bytes a pixel and 2 a row, and 1 MiB after
// the last row): a huge file is read only that far.
QImage DecodeRunLengthBmp(const QByteArray& data, const BmpLayout& layout,
                          QSize decodeSize = QSize());
