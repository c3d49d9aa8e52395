#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include "model/document/Document.h"
#include "model/files/SafeFile.h"
#include "output/ExportFormat.h"

// Writing a composed page to a picture file in the format the caller worked out
// (ExportFormatOf): BMP at 24 bits per pixel, PNG, or baseline colour JPEG (quality 90
// unless told otherwise). Every picture goes through a SafeFile: the old file is replaced
// only by a complete new one.

inline constexpr int kJpegQuality = 90;

// Encodes `page` as a picture of `format` (JPEG at `quality`) into `device`; false when the
// encoder fails or `format` is no picture.
bool EncodePicture(const QImage& page, QIODevice& device, ExportFormat format,
                   int quality = kJpegQuality);

// Encodes and writes `page` to `path`; false when encoding or any write fails, the old
// file then being left as it was. `stage` is passed to SafeFile::open.
bool WritePicture(const QImage& page, const QString& path, ExportFormat format,
                  const WriteStage& stage = {}, int quality = kJpegQuality);

// The warning shown when a page image cannot be saved.
QString ExportFailureMessage();

// What an export must not overwrite: `documentPaths` (the document as opened and as
// saved) and every photo of `doc`, both at its stored path and where it is really read
// (LocatePhoto: beside the document in `documentFolder` when the stored path is gone).
// The window and the exporter check against this one list.
QStringList DocumentInputFiles(const Document& doc, const QStringList& documentPaths,
                               const QString& documentFolder);

// The first of `inputs` (the document and the pictures it uses) that `output` would
// overwrite: the same file (device and inode) or the same canonical path. Empty when none.
QString OverwrittenInput(const QString& output, const QStringList& inputs);
// The warning shown when an export would overwrite the document or one of its pictures.
QString ExportOntoInputMessage();

// The file name of one page among several: "cal.jpg" and page 1 give "cal-01.jpg"; a
// name without an extension gets the number at its end.
QString NumberedPageName(const QString& path, int pageNumber);
