#pragma once

#include <QString>
#include <QStringList>

// The photo formats Pelmora reads, in one table: the extensions each is known by, its name in
// messages and the captions of the file dialogs' filters, and the folder listing's patterns
// are all taken from it. A photo's format is decided by its file name; a name of no known
// extension is read as JPEG, as it always was.

// Heif: HEIC/HEIF and AVIF, both read by libheif.
enum class PhotoFormat { Jpeg, Png, Bmp, Webp, Tiff, Heif };

// The format a photo file's name gives: by its extension in any case, JPEG when it has none
// of the table's.
PhotoFormat PhotoFormatOf(const QString& path);

// Whether the name ends in one of the table's extensions (in any case).
bool HasPhotoExtension(const QString& path);

// Every extension of the table, dot included (".jpg", ".webp", ...).
QStringList PhotoExtensions();

// The same as name patterns ("*.jpg", ...), for a folder listing.
QStringList PhotoNamePatterns();

// A file dialog's filter of every photo format, in ModalUi's "caption|patterns" form: all of
// them first, then one entry each.
QString PhotoFileFilter();

// The formats' names joined for a message: "JPEG、PNG、BMP、WebP、TIFF、HEIC".
QString PhotoFormatNames();
