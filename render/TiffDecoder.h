#pragma once

#include <QByteArray>

#include "render/RasterPhoto.h"

// TIFF photos (the first image of the file) decoded by libtiff from the file's bytes (a
// mapping, read from disk as they are touched). Rows are read a strip or a band of tiles at a
// time and brought down to the size asked for as they come, each pixel of the picture the
// average of the stored pixels it covers: a 600-dpi scan never lands whole in memory. Every
// layout libtiff reads is taken (8- and 16-bit RGB and grey, palette, bilevel, YCbCr, CMYK,
// tiled, planar), see-through pixels laid on white. The Orientation tag, the ICC profile tag
// (converted to sRGB) and the Exif directory's date taken are read with the header. A
// truncated or damaged file gives no picture and libtiff's message for the problem.

RasterHeader ReadTiffHeader(const QByteArray& data);

RasterDecoded DecodeTiff(const QByteArray& data, const RasterPlanner& plan);
