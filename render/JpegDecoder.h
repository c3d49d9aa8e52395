#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageIOHandler>
#include <QRect>
#include <QSize>
#include <QString>

class QIODevice;

// JPEG photos decoded by libjpeg-turbo in one pass that also judges whether the file is
// whole: at the DCT scale nearest above the size asked for (1/8, 1/4, 1/2 or 1), only the
// rows and block columns of a window when one is asked for, read from a device as libjpeg
// asks (never the whole file in memory). Damage shows in libjpeg's warnings while it decodes:
//  - damage: the data ends before the picture does, a marker interrupts the entropy-coded
//    data, a restart marker is missing, a Huffman code is bad, a progressive sequence is
//    inconsistent, or more than 1 MiB follows the last row's data without the end-of-image
//    marker (read no further: a header and a gigabyte of zeros costs the rows it declares,
//    not the file);
//  - harmless: stray bytes before a marker (which libjpeg skips), an unknown Adobe transform
//    or JFIF version, a bad ICC marker.
// A photo's embedded ICC profile (its APP2 segments) is read in the same pass, and the
// decoded pixels (only those: scaled and in the window) are converted from it to sRGB; a
// photo without one is sRGB and its pixels are not touched, and a profile that cannot be used
// (broken, too large, not RGB) is passed over: the photo is drawn as sRGB.
// Rows outside a window are still entropy-decoded (not transformed or coloured), so damage
// anywhere in the file is found by the decode of any window. A fatal error of libjpeg (no
// JPEG, an unsupported one, a progressive file of more than kMaxJpegScans scans) is damage too.

// A larger ICC profile is not read (the photo is drawn as sRGB): a camera's or a phone's
// takes a few kilobytes.
inline constexpr qsizetype kMaxIccProfileBytes = qsizetype(1) << 20;

// A progressive JPEG of more scans than this is refused: each scan costs a pass over the
// picture's coefficients, and a file of a few KB can declare thousands.
inline constexpr int kMaxJpegScans = 500;

// What a JPEG's header says, read before anything is decoded.
struct JpegHeader {
    QSize stored; // as stored in the file
    // What its Exif orientation tag does to it, as Qt's reader says it: mirrored or flipped
    // first, then turned a quarter clockwise.
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;
    int components = 0; // 1 grey, 3 YCbCr or RGB, 4 CMYK or YCCK
    QByteArray exif;    // its Exif block (an APP1 segment's data from "Exif\0\0" on), or empty
    // Its ICC profile, joined from its APP2 segments; empty when it has none, when they are
    // broken or when it is larger than kMaxIccProfileBytes.
    QByteArray icc;

    bool isValid() const { return stored.width() > 0 && stored.height() > 0; }
};

// What to decode, chosen once the header is known.
struct JpegPlan {
    // The whole photo is decoded at the smallest DCT scale that gives at least this many
    // pixels each way (stored orientation); invalid: the stored size.
    QSize atLeast;
    // The stored pixels wanted; null: the whole photo. libjpeg widens it to its blocks.
    QRect window;
};

// Whether a damaged file gives nothing (a picture drawn on a page) or what libjpeg made of it,
// grey where data was missing (a list's thumbnail, which does not read past the last row).
enum class JpegDamage { Refuse, Show };

struct JpegDecoded {
    JpegHeader header;
    // RGB32 in the stored orientation, at the DCT scale: every pixel of `covers`; in sRGB
    // (converted from the photo's profile when it has a usable one).
    QImage image;
    QRect covers;    // the stored pixels the picture shows (the window widened to blocks)
    int scale = 1;   // stored pixels per decoded pixel: 1, 2, 4 or 8
    QString problem; // libjpeg's message on damage, or why nothing was decoded
};

// What `plan` returns for a header: nothing refuses the photo (a limit it is over) before
// any of it is decoded.
using JpegPlanner = std::function<std::optional<JpegPlan>(const JpegHeader&)>;

// Decodes the JPEG `device` reads from its current position. The picture is null when the
// file is no JPEG, `plan` refused it, memory for it could not be had or (with
// JpegDamage::Refuse) it is damaged; `problem` then says why.
JpegDecoded DecodeJpeg(QIODevice& device, const JpegPlanner& plan,
                       JpegDamage damage = JpegDamage::Refuse);

// The header alone (invalid when it cannot be read); the device is read only up to the
// first scan.
JpegHeader ReadJpegHeader(QIODevice& device);

// The orientation an Exif block (an APP1 segment's data, "Exif\0\0" and its TIFF structure)
// gives, as Qt's reader reads it: the first orientation entry of its image directories, when
// it is a single SHORT from 1 to 8.
QImageIOHandler::Transformations ExifOrientation(const uchar* data, qsizetype size);

// `image` in the stored orientation turned as `orientation` says: mirrored and flipped first,
// then turned a quarter clockwise.
QImage Oriented(const QImage& image, QImageIOHandler::Transformations orientation);

// The colour space a photo's ICC profile describes, when pixels can be converted from it to
// sRGB: invalid when there is no profile, it cannot be read, it is no RGB one or it is sRGB
// already (so there is nothing to convert).
QColorSpace PhotoColorSpace(const QByteArray& icc);

// `image` (RGB32 or ARGB32) converted from `space` (as PhotoColorSpace gives it) to sRGB,
// untagged as every other decoded photo is; as it is when `space` is invalid.
QImage ConvertedToSrgb(QImage image, const QColorSpace& space);
