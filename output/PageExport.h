#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "model/document/Document.h"
#include "output/ImageExport.h"
#include "render/RenderContext.h"

class PictureCache;

// Writing one page of a document as a picture file at a chosen resolution: the one export
// routine of the window's "画像で保存" and of pelmora-export. The format follows the name
// (PictureFormatOf); at 96 pixels per inch the page is the screen's page picture, at any
// other resolution it is drawn again at that resolution, text and lines smooth.

// The resolutions the window offers for pictures; the first is the default.
inline constexpr int kOfferedPictureDpis[] = {96, 150, 300, 600};

// "png" for names ending in ".png", "bmp" for ".bmp" (any case), otherwise "jpeg".
QByteArray PictureFormatOf(const QString& path);

enum class PageExportOutcome {
    Written,
    EmptyPage,    // the page holds no parts (or its page setup gives no page): nothing written
    TooLarge,     // the page at this resolution passes the picture limits: nothing written
    PhotoMissing, // strict: a photo could not be loaded: nothing written
    WriteFailed,  // the file could not be written; an old file is left as it was
};

struct PageExport {
    int dpi = 96;
    // A photo that cannot be loaded stops the export instead of being drawn as the
    // placeholder.
    bool strict = false;
    // Kept for the next page or redraw at 96 pixels per inch; may be null.
    PictureCache* cache = nullptr;
    // Receive calendar failures and the photos drawn as the placeholder (or, when strict,
    // those that stopped the export); may be null.
    QStringList* errors = nullptr;
    QStringList* unloadedPictures = nullptr;
    // "jpeg", "png" or "bmp"; empty: by the name (PictureFormatOf).
    QByteArray format;
    int quality = kJpegQuality; // JPEG
};

// Composes `page` (0..11) of `doc` as `options` say into `bitmap` (reused between pages) and
// writes it to `path` in the format of its name.
PageExportOutcome ExportPageImage(const Document& doc, int page, const RenderContext& ctx,
                                  const QString& path, QImage& bitmap,
                                  const PageExport& options = {});

// Whether the page would fit the picture limits at `dpi`.
bool PageFitsAtDpi(const Document& doc, const RenderContext& ctx, int dpi);

// The warning the window shows when the page is too large at the chosen resolution.
QString PageTooLargeMessage();

// The photos of `pages` that cannot be loaded: missing where the document reads them
// (LocatePhoto), no regular file, or with a header that cannot be read. Each path once, as
// stored in the document; a photo the document names no file for (its name was lost with
// a damaged extension block) by UnnamedPhoto.
QStringList UnreadablePhotos(const Document& doc, const QList<int>& pages,
                             const QString& documentFolder);

// What stands for the path of the photo at `page`, `slot` when the document holds no file
// name for it: its part and page (numbered as the user sees them), for messages.
QString UnnamedPhoto(int page, int slot);
// The same for the `n`-th photo part of `page` without a file name (in slot order).
QString UnnamedPhotoOn(const Document& doc, int page, int n);
