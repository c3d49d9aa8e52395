#pragma once

#include <QByteArray>

#include "render/RasterPhoto.h"

// WebP photos, lossy and lossless, decoded by libwebp from the file's bytes (a mapping, read
// from disk as they are touched) straight to the size asked for: its scaler brings every row
// down as it is decoded, so the memory a photo takes is that of the picture asked for. The
// container's chunks are read by its demuxer: the ICCP profile (converted to sRGB) and the
// EXIF chunk's orientation and date taken. An animation shows its first frame when that
// frame covers the canvas. A truncated or damaged bitstream gives no picture and libwebp's
// word for the problem.

RasterHeader ReadWebpHeader(const QByteArray& data);

RasterDecoded DecodeWebp(const QByteArray& data, const RasterPlanner& plan);
