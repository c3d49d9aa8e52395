#pragma once

#include <QByteArray>
#include <QString>

// The formats an export writes, and the one rule that turns an output's name (and what the
// user chose beside it) into one of them. Every caller asks here once per export and
// passes the answer on; nothing below it looks at the name again.

enum class ExportFormat {
    Jpeg, // baseline colour JPEG at the chosen quality
    Png,
    Bmp, // 24 bits per pixel
    Pdf, // every page on paper of the page setup's size
};

// What was chosen besides the name.
enum class FormatChoice {
    ByName,  // the name says: ".pdf" a PDF, otherwise a picture as below
    Picture, // a picture whatever the name (画像で保存): ".png" PNG, ".bmp" BMP, otherwise JPEG
    Pdf,     // a PDF whatever the name (PDFで保存)
};

// The format written to `name` (extensions in any case; only the last one counts).
ExportFormat ExportFormatOf(const QString& name, FormatChoice choice = FormatChoice::ByName);

inline bool IsPicture(ExportFormat format)
{
    return format != ExportFormat::Pdf;
}

// Qt's image writer's name of a picture format ("jpeg", "png", "bmp"); empty for a PDF.
QByteArray PictureWriterName(ExportFormat format);
