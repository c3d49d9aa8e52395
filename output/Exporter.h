#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "model/document/Document.h"
#include "output/DocumentPdf.h"
#include "output/ExportFormat.h"
#include "output/ExportResult.h"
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
    // The format the caller worked out (ExportFormatOf, with what the user chose); empty:
    // ExportFormatOf(output). The thumbnail is a PNG whatever this says.
    std::optional<ExportFormat> format;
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

// Writes the pages of `doc` to `output` as `settings` say. `ctx` carries the document's
// folder (where photos are looked for) and the tables. The format is settled once, here,
// and given back in the result.
ExportResult ExportDocument(const Document& doc, const RenderContext& ctx, const QString& output,
                            const ExportSettings& settings);
