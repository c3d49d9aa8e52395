#include "render/PagePainter.h"

#include <algorithm>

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
// maker is asked again and refuses it just as it would have without the cache.
PartPicture cachedPicture(PictureCache* cache, const QByteArray& key, qint64 budget)
{
    if (!cache) return PartPicture();
    std::optional<PartPicture> kept = cache->find(key);
    if (!kept || PictureMemory(*kept) > budget) return PartPicture();
    return *kept;
}

} // namespace

PartPicture MakePartPicture(const TPartRecord& rec, const RenderContext& ctx, qint64 budget,
                            const PagePaint& options)
{
    const QString photo = rec.Kind == pkImage
                              ? LocatePhoto(FromCp932(StoredPathBytes(rec)), ctx.documentFolder)
                              : QString();
    QByteArray key;
    if (options.cache) {
        key = PictureCache::KeyOf(rec, ctx, photo);
        PartPicture kept = cachedPicture(options.cache, key, budget);
        if (!kept.image.isNull()) return kept;
    }
    PartPicture picture;
    bool failed = false;
    if (rec.Kind == pkImage) {
        picture.image = LoadPartPicture(photo, budget);
        if (picture.image.isNull()) {
            picture.image = ErrorPicture();
            failed = true;
            if (options.unloadedPictures) options.unloadedPictures->append(photo);
        }
    } else {
        RenderedPart rendered = RenderPartPicture(rec, ctx, budget);
        if (rendered.error) {
            failed = true;
            if (options.errors) options.errors->append(*rendered.error);
        }
        picture = std::move(rendered.picture);
    }
    if (options.cache && !failed && !picture.image.isNull()) options.cache->insert(key, picture);
    return picture;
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
    const int count = std::clamp<int>(doc.partCount[page], 0, kSlotsPerPage);
    qint64 used = 0;
    for (int s = 1; s < count; ++s) {
        const TPartRecord& rec = doc.records[page][s];
        const PartPicture picture = MakePartPicture(rec, ctx, options.pageBudget - used, options);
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
