/*
 * Settles an export's format from the caller's choice first and the name's extension second, with
 * JPEG as the fallback, and gives the writer name that goes with it.
 */
#include "output/ExportFormat.h"

#include "model/files/FileNames.h"

ExportFormat ExportFormatOf(const QString& name, FormatChoice choice)
{
    if (choice == FormatChoice::Pdf) return ExportFormat::Pdf;
    // Under Picture, "a.pdf" skips this test and ends as a JPEG.
    if (choice == FormatChoice::ByName &&
        ExtensionOf(name).compare(u".pdf", Qt::CaseInsensitive) == 0)
        return ExportFormat::Pdf;
    if (HasPngExtension(name)) return ExportFormat::Png;
    return HasBmpExtension(name) ? ExportFormat::Bmp : ExportFormat::Jpeg;
}

QByteArray PictureWriterName(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Jpeg:
        return QByteArrayLiteral("jpeg");
    case ExportFormat::Png:
        return QByteArrayLiteral("png");
    case ExportFormat::Bmp:
        return QByteArrayLiteral("bmp");
    case ExportFormat::Pdf:
        break;
    }
    return QByteArray();
}
