#include "render/PagePainter.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "model/Cp932.h"
#include "model/FileNames.h"
#include "model/PageGeometry.h"
#include "model/PartFields.h"
#include "render/PageCompositor.h"
#include "render/PartRenderers.h"
#include "render/PictureCache.h"
#include "render/PictureLoader.h"

namespace
{

// A kept picture is used only when it fits what is left of the page's budget; otherwise the
// placeholder shows, as the maker would have refused it without the cache.
bool withinBudget(const PartPicture& picture, qint64 budget)
{
    return PictureMemory(picture) <= budget;
}

PictureCache::Made makePhoto(const PhotoSource& source, qint64 budget)
{
    PictureCache::Made made;
    made.picture.image = LoadPartPicture(source.path, budget, source.decodeSize);
    made.failed = made.picture.image.isNull();
    made.picture.decodedAt = source.decodeSize;
    return made;
}

PictureCache::Made makeDrawn(const TPartRecord& rec, const RenderContext& ctx, qint64 budget,
                             QStringList* errors)
{
    RenderedPart rendered = RenderPartPicture(rec, ctx, budget);
    PictureCache::Made made;
    made.picture = std::move(rendered.picture);
    if (rendered.error) {
        made.failed = true;
        if (errors) errors->append(*rendered.error);
    }
    return made;
}

double scaleOf(const QPainter& painter)
{
    const QTransform& t = painter.deviceTransform();
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

} // namespace

PhotoSource PhotoSourceOf(const TPartRecord& rec, const RenderContext& ctx, double photoScale,
                          PictureCache* cache)
{
    PhotoSource source;
    source.path = LocatePhoto(FromCp932(StoredPathBytes(rec)), ctx.documentFolder);
    const PhotoHeader header = cache ? cache->header(source.path) : ReadPhotoHeader(source.path);
    const double scale = photoScale > 0 ? photoScale : 1.0;
    source.decodeSize = PhotoDecodeSize(
        header, QSizeF(std::max(0, rec.Width) * scale, std::max(0, rec.Height) * scale));
    return source;
}

PartPicture MakePartPicture(const TPartRecord& rec, const RenderContext& ctx, qint64 budget,
                            const PagePaint& options)
{
    PictureCache::Made made;
    if (rec.Kind == pkImage) {
        const PhotoSource source = PhotoSourceOf(rec, ctx, options.photoScale, options.cache);
        made = options.cache ? options.cache->findOrMake(
                                   PictureCache::PhotoKeyOf(source.path, source.decodeSize),
                                   [&] { return makePhoto(source, kPagePictureBytes); })
                             : makePhoto(source, budget);
        if (made.failed || !withinBudget(made.picture, budget)) {
            made.picture = PartPicture();
            made.picture.image = ErrorPicture();
            if (options.unloadedPictures) options.unloadedPictures->append(source.path);
        }
        return made.picture;
    }
    // A calendar's failure is told to every caller, so one that fails is drawn each time.
    if (options.cache) {
        const QByteArray key = PictureCache::KeyOf(rec, ctx);
        std::optional<PartPicture> kept = options.cache->find(key);
        if (kept && withinBudget(*kept, budget)) return *kept;
        made = makeDrawn(rec, ctx, budget, options.errors);
        if (!made.failed && !made.picture.image.isNull()) options.cache->insert(key, made.picture);
        return made.picture;
    }
    return makeDrawn(rec, ctx, budget, options.errors).picture;
}

void PreparePagePhotos(const Document& doc, int page, const RenderContext& ctx, double photoScale,
                       PictureCache& cache)
{
    if (page < 0 || page >= kPageCount) return;
    PagePaint options;
    options.cache = &cache;
    options.photoScale = photoScale;
    const int count = std::clamp<int>(doc.partCount[page], 0, kSlotsPerPage);
    for (int s = 1; s < count; ++s)
        if (doc.records[page][s].Kind == pkImage)
            MakePartPicture(doc.records[page][s], ctx, kPagePictureBytes, options);
}

PartPicture PageFramePicture(const Document& doc, int page, const RenderContext& ctx,
                             PictureCache* cache)
{
    const TPartRecord& stored = doc.records[page][0];
    TPartRecord frame;
    frame.Kind = pkFrame;
    const QSize size = PageSizePixels(doc.setup, ctx.dpiX, ctx.dpiY);
    frame.Width = size.width();
    frame.Height = size.height();
    SetFrameFill(frame, FrameFill(stored));
    SetFrameOutline(frame, FrameOutline(stored));
    PagePaint options;
    options.cache = cache;
    // The frame has the page's size, which the page setup bounds; it is no part of the budget.
    return MakePartPicture(frame, ctx, kSinglePictureBytes, options);
}

void PaintPage(QPainter& painter, const Document& doc, int page, const RenderContext& ctx,
               const PagePaint& options)
{
    if (page < 0 || page >= kPageCount) return;
    if (options.frame)
        painter.drawImage(QPoint(0, 0), options.frame->image);
    else
        painter.drawImage(QPoint(0, 0), PageFramePicture(doc, page, ctx, options.cache).image);

    // Each part's picture is made (or found) just before it is drawn and dropped after, so
    // painting holds one part picture at a time beside the cache; the page's budget still
    // counts them all in slot order, as the window that shows them all at once must.
    PagePaint partOptions = options;
    if (partOptions.photoScale <= 0) partOptions.photoScale = scaleOf(painter);
    const int count = std::clamp<int>(doc.partCount[page], 0, kSlotsPerPage);
    qint64 used = 0;
    for (int s = 1; s < count; ++s) {
        const TPartRecord& rec = doc.records[page][s];
        const PartPicture picture =
            MakePartPicture(rec, ctx, options.pageBudget - used, partOptions);
        used += PictureMemory(picture);
        PageLayer layer;
        layer.picture = &picture;
        layer.isImage = rec.Kind == pkImage;
        layer.rect = layer.isImage ? PageRect(rec.Left, rec.Top, rec.Width, rec.Height)
                                   : PageRect(rec.Left, rec.Top, picture.size().width(),
                                              picture.size().height());
        DrawPageLayer(painter, layer);
    }
}
