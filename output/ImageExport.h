#pragma once

#include <QImage>
#include <QString>

// Writing a composed page to a picture file: BMP (24 bits per pixel) when the name ends
// in ".bmp" in any case, otherwise baseline colour JPEG at quality 90.

inline constexpr int kJpegQuality = 90;

// False when the file cannot be encoded or written; a partly written file stays.
bool WritePageImage(const QImage& page, const QString& path);

// The warning shown when a page image cannot be saved.
QString ExportFailureMessage();

// The file name of one page among several: "cal.jpg" and page 1 give "cal-01.jpg"; a
// name without an extension gets the number at its end.
QString NumberedPageName(const QString& path, int pageNumber);
