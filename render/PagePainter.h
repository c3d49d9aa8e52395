#pragma once

#include <functional>

#include <QImage>
#include <QList>
#include <QRectF>
#include <QStringList>

#include "model/document/Document.h"
#include "render/PartPicture.h"
#include "render/PictureBudget.h"
#include "render/RenderContext.h"

class QPainter;
class PictureCache;

// The one page painter: every view and output of a page (the window's page picture,
// saving it as a picture, printing, the command-line exporter) draws the page from the
// document through PaintPage, so they cannot differ. Part pictures come from the picture
// makers (PartRenderers.h, PictureLoader.h) and, when a cache is given, are kept there.

// A photo that painting a page with a deviceScale decodes: its file, the size (in its stored
// orientation) the whole photo is decoded at, and for a filled frame the window it shows (in
// fractions of the photo as shown; null: the whole photo), the only part decoded.
struct PhotoRequest {
    QString path;
    QSize atMost;
    QRectF region;
};

// How a page is painted and where its problems go.
struct PagePaint {
    PictureCache* cache = nullptr;           // pictures kept between pages and redraws
    QStringList* errors = nullptr;           // calendar failures (a faulty holiday table)
    QStringList* unloadedPictures = nullptr; // paths of photos shown as the placeholder
    qint64 pageBudget = kPagePictureBytes;   // bytes the page's part pictures may take together
    const PartPicture* frame = nullptr;      // the page frame when already made
    // Device pixels per page pixel that photos are decoded for: a photo part of w × h page
    // pixels is decoded to show at least w·photoScale × h·photoScale pixels. 0: PaintPage
    // takes it from the painter (one for a page bitmap at the context's resolution, the
    // printer's resolution over the page's for a painter scaled to a printer);
    // MakePartPicture takes 0 as 1.
    double photoScale = 0;
    // The page's colour, for the bars beside a photo shown whole inside its frame.
    QRgb pageFill = 0xFFFFFFFF;

    // Above zero: the painter maps page coordinates (ctx's pixels) onto a finer device, a
    // printer, a PDF or a picture of more dots per inch. The parts are then drawn again
    // through it instead of as their pictures: texts as text, grid lines and outlines as
    // rectangles one page pixel wide at the pictures' positions, and each photo decoded at
    // this many pixels per page pixel of its drawn size, at most its own pixels, the page's
    // photos together brought down evenly to what pageBudget allows (PagePhotoRequests). Placement,
    // stacking and what the colour keys hide stay exactly the pictures'.
    double deviceScale = 0;
    // With a deviceScale: where photos come from (the request, within the budget), in place
    // of LoadPartPicture; a writer may decode the next page's photos while this one is drawn.
    std::function<QImage(const PhotoRequest&, qint64)> loadPhoto;
};

// One text for a photo request's file, size and region: the same picture, wherever it is
// asked for.
QString PhotoRequestKey(const PhotoRequest& request);
// The photos PaintPage with `deviceScale` decodes for `page`, one per photo part in slot
// order: each at the device's pixels of its drawn size (DeviceDecodeSize), at most its own (a
// filled frame's photo only its window, counted at the window's pixels), all brought down by
// one factor when together with the page's other parts they would pass `pageBudget` (the
// same picture of the same file counted once), so that every photo is drawn at
// the best resolution the budget allows and none becomes the error picture for want of room.
QList<PhotoRequest> PagePhotoRequests(const Document& doc, int page, const RenderContext& ctx,
                                      double deviceScale, qint64 pageBudget = kPagePictureBytes,
                                      PictureCache* cache = nullptr);

// The picture of one part, within `budget` bytes: a photo read from its stored path (or
// beside the document, see LocatePhoto) at the size it is drawn at (see photoScale), or
// the placeholder, or the picture maker's picture for the other kinds (unknown kinds have
// none).
PartPicture MakePartPicture(const PartRecord& rec, const RenderContext& ctx, qint64 budget,
                            const PagePaint& options = {});

// Where the photo of an image part is read from, the size (in the stored orientation) the
// whole photo is decoded at for the part drawn at `photoScale` device pixels per page pixel,
// and for a filled frame the window of it that is decoded (see PhotoRequest).
struct PhotoSource {
    QString path;
    QSize decodeSize;
    QRectF region;
};
PhotoSource PhotoSourceOf(const PartRecord& rec, const RenderContext& ctx, double photoScale,
                          PictureCache* cache = nullptr);

// Decodes, into `cache`, the photos of `page` that are not kept yet, as PaintPage with
// `photoScale` would draw them: an output of several pages calls it for the next page
// on another thread while it writes the current one.
void PreparePagePhotos(const Document& doc, int page, const RenderContext& ctx, double photoScale,
                       PictureCache& cache);

// The page's frame in its stored colours at the page setup's size in `ctx`.
PartPicture PageFramePicture(const Document& doc, int page, const RenderContext& ctx,
                             PictureCache* cache = nullptr);

// One part drawn as PaintPage with a deviceScale draws it (options.deviceScale above zero),
// in page coordinates and not clipped to the page: the window zoomed draws each part's
// control so, parts beyond the page's edge included. `budget` is what is left of the
// page's picture budget for it.
void PaintPartOnDevice(QPainter& painter, const PartRecord& rec, const RenderContext& ctx,
                       qint64 budget, const PagePaint& options);

// Paints `page` in page coordinates: the frame, then every part in slot order at its stored
// position (texts and calendars at their picture's size, colour-keyed ones leaving out
// their key; photos stretched opaque to their stored size). The part pictures together keep
// to `pageBudget`, counted in slot order: what would pass it is drawn as the placeholder.
// With a photoScale the page is clipped to its own rectangle.
void PaintPage(QPainter& painter, const Document& doc, int page, const RenderContext& ctx,
               const PagePaint& options = {});
