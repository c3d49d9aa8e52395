#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

// What the WebP and TIFF decoders share: the header they read before anything is decoded, the
// size the caller picks from it (or a refusal, when the photo is over a limit), and the
// picture that comes back. Each decodes straight to the size asked for (libwebp's scaler,
// libtiff's rows brought down as they are read), so no photo is ever held at its stored size.

struct RasterHeader {
    QSize stored; // as stored in the file
    // What its orientation (a WebP's Exif chunk, a TIFF's Orientation tag) does to it:
    // mirrored or flipped first, then turned a quarter clockwise.
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;
    QByteArray icc; // its embedded ICC profile, or empty
    QString taken;  // the Exif date taken ("YYYY:MM:DD HH:MM:SS"), or empty

    bool isValid() const { return stored.width() > 0 && stored.height() > 0; }
};

// Given the header, the size to decode at (stored orientation, at most the stored size; an
// invalid size: the stored size), or nothing to refuse the photo before it is decoded.
using RasterPlanner = std::function<std::optional<QSize>(const RasterHeader&)>;

struct RasterDecoded {
    RasterHeader header;
    // RGB32 in the stored orientation at the planned size, converted to sRGB from its profile
    // and laid on white where it is see-through; null on failure, and then `problem` says why.
    QImage image;
    QString problem;
};

// Asks `plan` for the size to decode `out`'s header at: true with `size` set (at most the
// stored size; the stored size when the plan picks none or there is no plan), or false with
// `out.problem` saying the photo was refused.
bool PlanRasterSize(const RasterPlanner& plan, RasterDecoded& out, QSize* size);

// The orientation a TIFF Orientation value (1 to 8, as Exif has it: a JPEG's and a WebP's tag
// too) gives; none for others.
QImageIOHandler::Transformations OrientationOfTag(int value);

// The Exif block `data` holds, with or without the "Exif\0\0" that a JPEG puts before its
// TIFF structure, always with it.
QByteArray ExifBlockOf(const QByteArray& data);
