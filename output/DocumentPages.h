#pragma once

#include <thread>

#include <QImage>
#include <QJsonObject>
#include <QStringList>

#include "model/DocumentFile.h"
#include "render/PictureBudget.h"
#include "render/RenderContext.h"

class PictureCache;

// Pages of a document composed into a bitmap through the one page painter (PagePainter.h),
// for the window's page picture, saving it as a picture, printing and the exporter.

// True when the page (0..11) holds at least one part besides its frame.
bool PageHasParts(const Document& doc, int page);

// Whether the page setup gives a page that can be drawn at the context's resolution: a
// usable size (see IsUsablePageSetup) of at least one pixel each way.
bool PageSetupDrawable(const TPageSetup& setup, const RenderContext& ctx);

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

// Decodes, on a thread of its own, the photos of the page an output of several pages will
// write next, while it composes and writes the current one; the page then finds them in
// the cache (or waits for the one still being decoded rather than decoding it again).
class NextPagePhotos
{
public:
    explicit NextPagePhotos(PictureCache& cache) : cache(cache) {}
    ~NextPagePhotos() { finish(); }
    NextPagePhotos(const NextPagePhotos&) = delete;
    NextPagePhotos& operator=(const NextPagePhotos&) = delete;

    // Starts on `page` of `doc` (which must outlive the work) drawn at `photoScale` device
    // pixels per page pixel, once the page before is done.
    void start(const Document& doc, int page, const RenderContext& ctx, double photoScale = 1.0);
    // Waits for the page being prepared.
    void finish();

private:
    PictureCache& cache;
    std::thread worker;
};

// Kind names used in listings: "text", "image", "calendar", "frame", or "unknown".
QString PartKindName(int32_t kind);

// A listing of the page setup and of every page's parts, strings decoded from cp932;
// non-finite millimetres are the strings "NaN", "Infinity" and "-Infinity".
QJsonObject DocumentInfo(const Document& doc);
