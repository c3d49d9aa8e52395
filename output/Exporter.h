#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "model/document/Document.h"
#include "output/DocumentPdf.h"
#include "output/ImageExport.h"
#include "render/RenderContext.h"

class PictureCache;

// The one exporter: pages of a document written as pictures or as one PDF, for the window's
// 画像で保存 and PDFで保存 and for pelmora-export alike. It checks what both must check in
// one order (a page setup that gives a page, the pages that hold parts, the document's own
// files never written over, photos that must load, the picture limits), writes through the
// one page painter, and says what happened in one result the caller turns into its
// messages or exit codes.

struct ExportSettings {
    // The pages (0-based) in the order written; those without parts are left out.
    QList<int> pages;
    // "jpeg", "png", "bmp" or "pdf"; empty: by the output's name (".pdf" a PDF, otherwise
    // PictureFormatOf).
    QByteArray format;
    // Pictures: each page in a file of its own, named NumberedPageName(output, page + 1);
    // otherwise the first page with parts goes to the output itself.
    bool numbered = false;
    // Pictures: pixels per inch (96: the screen's page picture).
    int dpi = 96;
    // JPEG pictures: the encoder's quality, 1 to 100.
    int quality = kJpegQuality;
    // Above zero: instead of pages, the document's thumbnail (ThumbnailPage, drawn whole
    // with this many pixels on its longest side) as a PNG, whatever the output's name.
    int thumbnail = 0;
    // A photo that cannot be loaded stops the export instead of being drawn as the
    // placeholder: every photo's header is read before anything is written.
    bool strict = false;
    // The document as opened and as saved: never written over, nor any photo it uses.
    QStringList documentPaths;
    // Keeps photos between pages and runs (the window's); may be null.
    PictureCache* cache = nullptr;
    // PDF: told before each page and at the end; answering false cancels.
    PdfProgress progress;
};

enum class ExportStatus {
    Written,        // every file written; problems may still list placeholders drawn
    NothingToWrite, // no page given holds parts
    Refused,        // a check said no before (or, strict, while) writing: see refusal
    Failed,         // a file could not be written; an old file is left as it was
    Cancelled,      // the progress callback said stop: nothing written
};

enum class ExportRefusal {
    None,
    UnusablePage, // the page setup gives no page that can be drawn
    OntoInput,    // an output is the document or one of its photos
    TooLarge,     // the page at this resolution passes the picture limits
    NoRoom,       // PDF: the margins leave no room on the paper
    PhotoMissing, // strict: a photo cannot be loaded
    NotDrawn,     // the thumbnail could not be drawn
};

struct ExportProblem {
    enum class Kind {
        MissingPhoto, // drawn as the placeholder (strict: what stopped the export)
        UndrawnPart,  // a part that could not be drawn, e.g. a calendar's faulty holiday table
    };
    Kind kind;
    int page = -1; // 0-based; -1 when found before any page was drawn
    QString text;  // the photo's stored path, or what went wrong
};

struct ExportResult {
    ExportStatus status = ExportStatus::NothingToWrite;
    ExportRefusal refusal = ExportRefusal::None;
    // OntoInput: the output that would overwrite `input`; Failed: the file not written.
    QString file;
    QString input;
    // TooLarge, Failed: the page concerned; -1 when refused before any page.
    int page = -1;
    QStringList written;
    QList<ExportProblem> problems;

    bool ok() const { return status == ExportStatus::Written; }
    QStringList missingPhotos() const;
};

// True when `settings` (or, with no format, the name) asks for a PDF.
bool ExportsPdf(const QString& output, const ExportSettings& settings);

// Writes the pages of `doc` to `output` as `settings` say. `ctx` carries the document's
// folder (where photos are looked for) and the tables.
ExportResult ExportDocument(const Document& doc, const RenderContext& ctx, const QString& output,
                            const ExportSettings& settings);
