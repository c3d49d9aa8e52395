/*
 * Answers questions about photo formats from the one table kRows: which format a name has, which
 * extensions count, and what dialogs and messages show. extensionsOf splits a row's extension
 * string, and the lists, patterns and filter are built from that. No file is opened; the name
 * alone decides.
 */
#include "model/files/PhotoFormats.h"

#include "model/files/FileNames.h"

namespace
{

// One row a format, in the order the dialogs list them.
struct PhotoFormatRow {
    PhotoFormat format;
    const char* name;       // in messages ("JPEG")
    const char* caption;    // a dialog filter's caption ("JPEGｲﾒｰｼﾞ")
    const char* extensions; // ".jpg .jpeg", the first the one shown in the caption
};

// Extensions are parted by spaces and must keep their dot, because ExtensionOf returns it too and
// the two are compared whole.
constexpr PhotoFormatRow kRows[] = {
    {PhotoFormat::Jpeg, "JPEG", "JPEGｲﾒｰｼﾞ", ".jpg .jpeg"},
    {PhotoFormat::Png, "PNG", "PNGｲﾒｰｼﾞ", ".png"},
    {PhotoFormat::Bmp, "BMP", "ﾋﾞｯﾄﾏｯﾌﾟ", ".bmp"},
    {PhotoFormat::Webp, "WebP", "WebPｲﾒｰｼﾞ", ".webp"},
    {PhotoFormat::Tiff, "TIFF", "TIFFｲﾒｰｼﾞ", ".tif .tiff"},
    {PhotoFormat::Heif, "HEIC", "HEIF/AVIFｲﾒｰｼﾞ", ".heic .heif .avif"},
};

QStringList extensionsOf(const PhotoFormatRow& row)
{
    return QString::fromLatin1(row.extensions).split(u' ', Qt::SkipEmptyParts);
}

QString patternsOf(const QStringList& extensions)
{
    // ".tif .tiff" ends up as "*.tif;*.tiff".
    QStringList patterns;
    for (const QString& e : extensions)
        patterns.append(u'*' + e);
    return patterns.join(u';');
}

} // namespace

PhotoFormat PhotoFormatOf(const QString& path)
{
    const QString ext = ExtensionOf(path);
    for (const PhotoFormatRow& row : kRows)
        for (const QString& known : extensionsOf(row))
            if (ext.compare(known, Qt::CaseInsensitive) == 0) return row.format;
    // Also reached for "a.gif", so ask HasPhotoExtension whether the extension is known at all.
    return PhotoFormat::Jpeg;
}

bool HasPhotoExtension(const QString& path)
{
    // Only the last extension counts: "a.jpg.bak" compares ".bak" and gives false.
    const QString ext = ExtensionOf(path);
    for (const QString& known : PhotoExtensions())
        if (ext.compare(known, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QStringList PhotoExtensions()
{
    QStringList all;
    for (const PhotoFormatRow& row : kRows)
        all += extensionsOf(row);
    return all;
}

QStringList PhotoNamePatterns()
{
    QStringList patterns;
    for (const QString& e : PhotoExtensions())
        patterns.append(u'*' + e);
    return patterns;
}

QString PhotoFileFilter()
{
    QStringList shown;
    for (const PhotoFormatRow& row : kRows)
        shown.append(u'*' + extensionsOf(row).first());
    // The caption shows one extension a format while the patterns take them all: "*.jpg" in the
    // brackets, "*.jpg;*.jpeg" behind the bar.
    QStringList entries{
        QStringLiteral("画像ﾌｧｲﾙ (%1)|%2").arg(shown.join(u','), patternsOf(PhotoExtensions()))};
    for (const PhotoFormatRow& row : kRows) {
        const QStringList extensions = extensionsOf(row);
        // For TIFF this gives "TIFFｲﾒｰｼﾞ (*.tif)|*.tif;*.tiff".
        entries.append(
            QStringLiteral("%1 (*%2)|%3")
                .arg(QString::fromUtf8(row.caption), extensions.first(), patternsOf(extensions)));
    }
    // The same bar parts captions, patterns and entries, so no caption may contain one.
    return entries.join(u'|');
}

QString PhotoFormatNames()
{
    QStringList names;
    for (const PhotoFormatRow& row : kRows)
        names.append(QString::fromLatin1(row.name));
    return names.join(QStringLiteral("、"));
}
