#pragma once

#include <functional>
#include <thread>
#include <vector>

#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include "model/document/DocumentFile.h"
#include "model/document/PartKinds.h" // PartKindName, the kinds' names in listings
#include "render/PagePainter.h"
#include "render/PictureBudget.h"
#include "render/RenderContext.h"

class PictureCache;

// Pages of a document composed into a bitmap through the one page painter (PagePainter.h),
// for the window's page picture, saving it as a picture, printing and the exporter.

// True when the page (0..11) holds at least one part besides its frame.
bool PageHasParts(const Document& doc, int page);

// Whether the page setup gives a page that can be drawn at the context's resolution: a
// usable size (see IsUsablePageSetup) of at least one pixel each way.
bool PageSetupDrawable(const PageSetup& setup, const RenderContext& ctx);

// Composes `page` (0..11) into `dest` at the context's resolution: the frame in the
// stored colours at the page setup's size, then every part in slot order at its stored
// position (text parts at their drawn size, image parts stretched to their stored size,
// an unloadable picture shown as the placeholder; a stored path that is gone is looked
// for beside the document, see LocatePhoto). The part pictures keep to the limits of
// PictureBudget.h: what would exceed them is drawn as the placeholder. False, `dest`
// untouched, for a page without parts and for a page setup that is not drawable. Calendar
// failures (a faulty holiday table) are appended to `errors`, the paths of pictures shown
// as the placeholder to `unloadedPictures`; the page is still composed with what could be
// drawn. `pageBudget` is the bytes the page's part pictures may take together; `cache`,
// when given, keeps the part pictures for the next page or redraw.
bool ComposeDocumentPage(const Document& doc, int page, const RenderContext& ctx, QImage& dest,
                         QStringList* errors = nullptr, QStringList* unloadedPictures = nullptr,
                         qint64 pageBudget = kPagePictureBytes, PictureCache* cache = nullptr);

// Resolutions a page can be drawn at besides the screen's 96 pixels per inch.
inline constexpr int kMinPageDpi = 96;
inline constexpr int kMaxPageDpi = 1200;

// The pixel size of the page at `dpi`: the page's size at the context's resolution times
// dpi / 96, each side rounded half up. 96 gives the screen's page.
QSize PageSizeAtDpi(const PageSetup& setup, const RenderContext& ctx, int dpi);

// ComposeDocumentPage at `dpi` pixels per inch: 96 gives exactly the screen's page picture;
// any other resolution draws the page's layout again through the page painter at that
// resolution (text as text, photos decoded at the drawn size), into a picture of
// PageSizeAtDpi. False, as ComposeDocumentPage, for a page without parts; a page whose
// size at `dpi` passes the single-picture limits of PictureBudget.h leaves `dest` null.
bool ComposeDocumentPageAt(const Document& doc, int page, const RenderContext& ctx, int dpi,
                           QImage& dest, QStringList* errors = nullptr,
                           QStringList* unloadedPictures = nullptr);

// The page's layout drawn through the page painter at `scale` device pixels per page pixel
// (options.deviceScale) into a new picture of `size` (text as text, photos decoded at the
// drawn size), whether or not it holds parts: the work of ComposeDocumentPageAt and of
// thumbnails. Null when the picture cannot be made.
QImage DrawPageScaled(const Document& doc, int page, const RenderContext& ctx, QSize size,
                      double scale, PagePaint options = {});

// Photos decoded before a page is painted, by file, decoded size and region (PhotoRequestKey).
using DecodedPhotos = QHash<QString, QImage>;
// Decodes every distinct photo of `requests` (PagePhotoRequests) on up to `threads` threads
// at once. The caller holds a PictureDecodingScope while it runs.
DecodedPhotos DecodePhotos(const QList<PhotoRequest>& requests, int threads);
// A PagePaint::loadPhoto that takes the photos from `photos` (which must outlive it) and
// reads any other, or one beyond the budget, as painting would (saying no just as before).
std::function<QImage(const PhotoRequest&, qint64)> PhotoLoaderOf(const DecodedPhotos& photos);

// Decodes the photos of the pages an output of several pages writes ahead of it, each page
// on a thread of its own, while the output composes and writes the current one: with two
// pages ahead both cores decode while the pages are written. A page then finds its photos
// in the cache (or waits for one still being decoded rather than decoding it again).
class PagePhotosAhead
{
public:
    // `doc`, `pages` and `cache` must outlive this.
    PagePhotosAhead(const Document& doc, const QList<int>& pages, const RenderContext& ctx,
                    PictureCache& cache, double photoScale = 1.0, int ahead = 2);
    ~PagePhotosAhead();
    PagePhotosAhead(const PagePhotosAhead&) = delete;
    PagePhotosAhead& operator=(const PagePhotosAhead&) = delete;

    // Before pages[i] is written: waits for its photos and starts on the page `ahead`
    // further on.
    void before(qsizetype i);

private:
    void start(qsizetype i);

    const Document& doc;
    const QList<int>& pages;
    RenderContext ctx;
    PictureCache& cache;
    double photoScale;
    std::vector<std::thread> workers; // workers[i % ahead] prepares pages[i]
};

// A listing of the page setup and of every page's parts, strings decoded from cp932;
// non-finite millimetres are the strings "NaN", "Infinity" and "-Infinity".
QJsonObject DocumentInfo(const Document& doc);
