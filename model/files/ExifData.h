#pragma once

#include <QByteArray>
#include <QString>

// The two things the calendar maker wants from a JPEG's Exif block (the APP1 segment):
// when the photo was taken (DateTimeOriginal) and the small preview cameras embed. The
// bytes come from files of anywhere, so every offset and count is checked against the
// data before it is followed; what does not check out is simply absent.

struct ExifData {
    QString taken;        // "YYYY:MM:DD HH:MM:SS" as the camera wrote it (sorts by time)
    QByteArray thumbnail; // the embedded JPEG preview, or empty
};

// The Exif block of a JPEG sits in its first segments; only this much is looked at.
inline constexpr qint64 kExifSearchBytes = 256 * 1024;

// Reads `jpeg` (a file's first bytes or all of it).
ExifData ReadExifData(const QByteArray& jpeg);

// Reads an Exif block on its own (a WebP's EXIF chunk, a HEIF's Exif item after its offset):
// its TIFF structure, with or without the "Exif\0\0" a JPEG's segment puts before it.
ExifData ReadExifBlock(const QByteArray& block);

// Reads the first kExifSearchBytes of the regular file at `path`.
ExifData ReadExifFile(const QString& path);
