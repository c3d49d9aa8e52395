#pragma once

#include <functional>

#include <QList>
#include <QPageLayout>
#include <QSize>
#include <QString>
#include <QStringList>

#include "model/document/Document.h"
#include "model/files/SafeFile.h"
#include "output/ExportResult.h"
#include "render/PartFonts.h"
#include "render/RenderContext.h"

class PictureCache;

class QPainter;

// Pages of a document as they go to paper: each page drawn again through the one page
// painter at the device's resolution and placed, in true proportions, in the printable
// area less the page setup's margins. Printing, the print preview and the PDF of the
// whole calendar (also written by pelmora-export) all place pages here.

// Photos in a PDF keep at most this many pixels per inch of their printed size.
inline constexpr double kPdfPhotoDpi = 300.0;
// The resolution of a PDF's coordinates: fine enough that no position is rounded visibly.
inline constexpr int kPdfResolution = 1200;

// A page setup wider than tall is landscape.
QPageLayout::Orientation PageOrientation(const PageSetup& setup);
// The paper of a PDF page: the page setup's size and orientation, no margins of its own
// (the page setup's margins are applied when the page is placed).
QPageLayout PdfPageLayout(const PageSetup& setup);

// The pages (0-based) in [first, end) that hold parts, in page order.
QList<int> PagesWithParts(const Document& doc, int first = 0, int end = kPageCount);

// A device that pages are printed on: its printable area in device pixels and resolution.
struct PrintDevice {
    QSize printable;
    double dpiX = 0;
    double dpiY = 0;
    double photoDpi = 0; // above zero: photos at no more than this resolution
};

// Draws `page` on `painter` (whose origin is the printable area's top-left corner) placed
// as printing places it. `ctx` is the screen's context, which sets the layout. False, with
// nothing drawn, when the margins leave no room.
bool PaintPrintedPage(QPainter& painter, const Document& doc, int page, const RenderContext& ctx,
                      const PrintDevice& device, QStringList* errors = nullptr,
                      QStringList* unloadedPictures = nullptr, PictureCache* cache = nullptr);

// Told before each page (done pages, all pages) and once more at the end; answering
// false stops the save.
using PdfProgress = std::function<bool(int done, int total)>;

// Writes `pages` (0-based, in the order given) as one PDF: each PDF page has the paper
// size of the page setup, the page placed on it as printing places it, texts embedded as
// text with their fonts, lines as vectors and photos as JPEG at no more than kPdfPhotoDpi
// of their printed size. The file goes through a SafeFile: nothing is left behind on a
// cancel or failure. The result is Written (the path in `written`), NothingToWrite (no page
// given), Refused with NoRoom (the margins leave no room on the paper), Cancelled (the
// progress callback said stop) or Failed (an existing file is left as it was); what the
// pages could not draw goes to `errors` and `unloadedPictures`.
ExportResult WriteDocumentPdf(const Document& doc, const QList<int>& pages,
                              const RenderContext& ctx, const QString& path,
                              const PdfProgress& progress = {}, const WriteStage& stage = {},
                              QStringList* errors = nullptr,
                              QStringList* unloadedPictures = nullptr);

// Mends the text maps (ToUnicode) of the fonts a PDF written by QPdfWriter ends with, so
// that every glyph drawn as text names the character `names` gives for it (see
// PdfTextNames). `tail` holds the file's bytes from offset `tailStart` to its end and must
// hold the fonts, the cross-reference table and the trailer, as the end of a QPdfWriter's
// output does; only objects in it are changed, and the cross-reference offsets after a
// changed one are moved. A tail it cannot read as such is left as it is (false).
bool MendPdfTextMaps(QByteArray& tail, qint64 tailStart, const PdfTextNames& names);

// Marks a PDF written by QPdfWriter as drawn in sRGB, which every photo is converted to when
// it is decoded: an update appended to the file gives its catalog an output intent whose
// profile is sRGB, so a viewer or printer that manages colour reads the pages' RGB as sRGB.
// `tail` holds the file's bytes from offset `tailStart` to its end and must hold the pages'
// tree, the cross-reference table and the trailer, as the end of a QPdfWriter's output does.
// A tail it cannot read as such is left as it is (false).
bool MarkPdfSrgb(QByteArray& tail, qint64 tailStart);

// The warning shown when the PDF cannot be saved.
QString PdfFailureMessage();
