#include "render/PagePainter.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QSet>

#include "model/document/PartStrings.h"
#include "model/files/FileNames.h"
#include "model/document/PageGeometry.h"
#include "model/document/PartFields.h"
#include "model/document/PhotoFit.h"
#include "render/Colors.h"
#include "render/PageCompositor.h"
#include "render/PhotoFraming.h"
#include "render/PartPainters.h"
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
    made.picture.image = LoadPartPicture(source.path, budget, source.decodeSize, source.region);
    made.failed = made.picture.image.isNull();
    made.picture.decodedAt = source.decodeSize;
    return made;
}

PictureCache::Made makeDrawn(const PartPainter& painter, const PartRecord& rec,
                             const RenderContext& ctx, qint64 budget, QStringList* errors)
{
    RenderedPart rendered = painter.render(rec, ctx, budget);
    PictureCache::Made made;
    made.picture = std::move(rendered.picture);
    if (rendered.error) {
        made.failed = true;
        if (errors) errors->append(*rendered.error);
    }
    return made;
}

QSizeF frameOf(const PartRecord& rec)
{
    return QSizeF(std::max(0, rec.Width), std::max(0, rec.Height));
}

// The photo as its frame shows it in the part's fit mode; `region` is what was decoded of it.
QImage framed(const QImage& decoded, const PartRecord& rec, QRgb pageFill, const QRectF& region)
{
    return FramePhoto(decoded, frameOf(rec), PhotoFitOf(rec), PhotoTrimOf(rec), pageFill, region);
}

// The part of its photo a part shows, in fractions of the photo as shown: a filled frame's
// window, decoded alone; null (the whole photo) for the other modes or an unreadable header.
QRectF shownRegion(const PartRecord& rec, const PhotoHeader& header)
{
    if (PhotoFitOf(rec) != PhotoFit::Fill || !header.isValid()) return QRectF();
    const QSizeF photo = header.shown();
    const QRectF window = FillWindow(photo, frameOf(rec), PhotoTrimOf(rec));
    if (window.isEmpty()) return QRectF();
    return QRectF(window.x() / photo.width(), window.y() / photo.height(),
                  window.width() / photo.width(), window.height() / photo.height());
}

// The size the whole photo is drawn at so that its part, `drawn` device pixels, shows as
// many of the photo's pixels as it covers.
QSizeF wholeDrawn(const PartRecord& rec, const PhotoHeader& header, const QSizeF& drawn)
{
    return WholePhotoDrawnSize(header.shown(), drawn, PhotoFitOf(rec), PhotoTrimOf(rec));
}

QRgb pageFillOf(const Document& doc, int page)
{
    return ResolveColor(FrameFill(doc.frame(page))).rgb();
}

double scaleOf(const QPainter& painter)
{
    const QTransform& t = painter.deviceTransform();
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

} // namespace

PhotoSource PhotoSourceOf(const PartRecord& rec, const RenderContext& ctx, double photoScale,
                          PictureCache* cache)
{
    PhotoSource source;
    source.path = LocatePhoto(ImagePath(rec), ctx.documentFolder);
    const PhotoHeader header = cache ? cache->header(source.path) : ReadPhotoHeader(source.path);
    const double scale = photoScale > 0 ? photoScale : 1.0;
    source.decodeSize = PhotoDecodeSize(header, wholeDrawn(rec, header, frameOf(rec) * scale));
    source.region = shownRegion(rec, header);
    return source;
}

namespace
{

PartPicture pictureOf(const PartPainter* painter, const PartRecord& rec, const RenderContext& ctx,
                      qint64 budget, const PagePaint& options)
{
    if (!painter) return PartPicture(); // a kind this program does not know draws nothing
    PictureCache::Made made;
    if (painter->drawsPhoto()) {
        const PhotoSource source = PhotoSourceOf(rec, ctx, options.photoScale, options.cache);
        made = options.cache
                   ? options.cache->findOrMake(
                         PictureCache::PhotoKeyOf(source.path, source.decodeSize, source.region),
                         [&] { return makePhoto(source, kPagePictureBytes); })
                   : makePhoto(source, budget);
        if (made.failed || !withinBudget(made.picture, budget)) {
            made.picture = PartPicture();
            made.picture.image = ErrorPicture();
            if (options.unloadedPictures) options.unloadedPictures->append(source.path);
        } else {
            made.picture.image = framed(made.picture.image, rec, options.pageFill, source.region);
            if (PhotoFitOf(rec) != PhotoFit::Stretch)
                made.picture.framedFor = frameOf(rec).toSize();
        }
        return made.picture;
    }
    // A calendar's failure is told to every caller, so one that fails is drawn each time.
    if (options.cache) {
        const QByteArray key = PictureCache::KeyOf(rec, ctx);
        std::optional<PartPicture> kept = options.cache->find(key);
        if (kept && withinBudget(*kept, budget)) return *kept;
        made = makeDrawn(*painter, rec, ctx, budget, options.errors);
        if (!made.failed && !made.picture.image.isNull()) options.cache->insert(key, made.picture);
        return made.picture;
    }
    return makeDrawn(*painter, rec, ctx, budget, options.errors).picture;
}

} // namespace

PartPicture MakePartPicture(const PartRecord& rec, const RenderContext& ctx, qint64 budget,
                            const PagePaint& options)
{
    return pictureOf(PartPainterOf(rec.Kind), rec, ctx, budget, options);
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
        if (PhotoKind(doc.records[page][s].Kind))
            MakePartPicture(doc.records[page][s], ctx, kPagePictureBytes, options);
}

namespace
{

// The page's frame in its stored colours at the page setup's size in `ctx`.
PartRecord frameRecord(const Document& doc, int page, const RenderContext& ctx)
{
    const PartRecord& stored = doc.records[page][0];
    PartRecord frame;
    frame.Kind = pkFrame;
    const QSize size = PageSizePixels(doc.setup, ctx.dpiX, ctx.dpiY);
    frame.Width = size.width();
    frame.Height = size.height();
    SetFrameFill(frame, FrameFill(stored));
    SetFrameOutline(frame, FrameOutline(stored));
    return frame;
}

// The rectangle a part covers on the page: a photo its stored size, the others the size
// of their picture.
PageRect partRect(const PartPainter* painter, const PartRecord& rec, QSize pictureSize)
{
    return painter && painter->drawsPhoto()
               ? PageRect(rec.Left, rec.Top, rec.Width, rec.Height)
               : PageRect(rec.Left, rec.Top, pictureSize.width(), pictureSize.height());
}

bool offPage(const PageRect& r, QSize page)
{
    return r.width <= 0 || r.height <= 0 || r.left >= page.width() || r.top >= page.height() ||
           r.left + r.width <= 0 || r.top + r.height <= 0;
}

PhotoHeader headerOf(const QString& path, PictureCache* cache)
{
    return cache ? cache->header(path) : ReadPhotoHeader(path);
}

QString photoPath(const PartRecord& rec, const RenderContext& ctx)
{
    return LocatePhoto(ImagePath(rec), ctx.documentFolder);
}

QSizeF drawnOnDevice(const PartRecord& rec, double scale)
{
    return QSizeF(std::max(0, rec.Width) * scale, std::max(0, rec.Height) * scale);
}

// What a part drawn from its record on a finer device is charged: the picture it would
// have had, with its keyed copy.
qint64 drawnPartBytes(const PartPainter& painter, const PartRecord& rec, const RenderContext& ctx)
{
    const bool keyed = painter.keyed(rec);
    const QSize size = painter.pictureSize(rec, ctx);
    if (!PictureFits(size.width(), size.height(), kPagePictureBytes, keyed)) return 0;
    return PictureBytes(size.width(), size.height(), keyed);
}

// The factor, at most 1, that brings photos decoded for a finer device down to `room`
// bytes: `bytesAt(factor)` is what they take at it. Areas follow the square of the factor;
// sides rounded up may leave a little over, which a few smaller steps take away.
template <typename BytesAt> double fittingFactor(const BytesAt& bytesAt, qint64 room)
{
    const qint64 whole = bytesAt(1.0);
    if (whole <= room) return 1.0;
    double factor = std::sqrt(double(std::max<qint64>(room, 0)) / double(whole));
    for (int tries = 0; tries < 32 && bytesAt(factor) > room; ++tries)
        factor *= 0.97;
    return factor;
}

// The photos of a page for a finer device, one per photo part in slot order: decoded at
// `scale` device pixels per page pixel of their drawn size (at most their own pixels), all
// brought down by one factor when together with the page's other parts they would pass
// `budget`, so every photo is drawn at the best resolution the budget allows instead of some
// becoming the error picture. A file drawn twice at one size is decoded, and counted, once.
QList<PhotoRequest> planDevicePhotos(const Document& doc, int page, const RenderContext& ctx,
                                     double scale, qint64 budget, PictureCache* cache)
{
    struct Planned {
        QString path;
        PhotoHeader header;
        QSizeF drawn; // the whole photo, as its fit mode draws it
        QRectF region;
    };
    QList<Planned> photos;
    qint64 others = 0;
    const int count = std::clamp<int>(doc.partCount[page], 0, kSlotsPerPage);
    for (int s = 1; s < count; ++s) {
        const PartRecord& rec = doc.records[page][s];
        const PartPainter* painter = PartPainterOf(rec.Kind);
        if (!painter) continue;
        if (painter->drawsPhoto()) {
            const QString path = photoPath(rec, ctx);
            const PhotoHeader header = headerOf(path, cache);
            photos.append(Planned{path, header, wholeDrawn(rec, header, drawnOnDevice(rec, scale)),
                                  shownRegion(rec, header)});
        } else {
            others += drawnPartBytes(*painter, rec, ctx);
        }
    }
    const qint64 room = std::max<qint64>(0, budget - others);
    QList<PhotoRequest> requests;
    const auto plan = [&](double reduce) {
        requests.clear();
        QSet<QString> counted;
        qint64 total = 0;
        for (const Planned& p : photos) {
            const QSize size = DeviceDecodeSize(p.header, p.drawn, reduce);
            requests.append(PhotoRequest{p.path, size, p.region});
            const QString key = PhotoRequestKey(requests.last());
            // A photo that cannot be read is the small error picture, whatever its size.
            if (p.header.isValid() && !counted.contains(key)) {
                counted.insert(key);
                const QSize kept = RegionPictureSize(p.header, size, p.region);
                total += PictureBytes(kept.width(), kept.height());
            }
        }
        return total;
    };
    plan(fittingFactor(plan, room));
    return requests;
}

// `charged` holds the photos (file and size) already counted on the page: the same picture
// on another part is the same memory, counted once, as the page's plan counts it.
void paintPhotoOnDevice(QPainter& painter, const PartRecord& rec, const PhotoRequest& photo,
                        qint64 budget, const PagePaint& options, qint64& used,
                        QSet<QString>& charged)
{
    const PageRect rect = PageRect(rec.Left, rec.Top, rec.Width, rec.Height);
    const QString key = PhotoRequestKey(photo);
    const bool counted = charged.contains(key);
    if (counted) budget = kPagePictureBytes;
    PartPicture picture;
    if (options.loadPhoto) {
        picture.image = options.loadPhoto(photo, budget);
    } else if (options.cache) {
        // Kept like the screen's pictures, by file, decoded size and region: the next print of
        // the same page, or the same photo on another part, decodes nothing.
        const PictureCache::Made made = options.cache->findOrMake(
            PictureCache::PhotoKeyOf(photo.path, photo.atMost, photo.region), [&] {
                return makePhoto(PhotoSource{photo.path, photo.atMost, photo.region},
                                 kPagePictureBytes);
            });
        if (!made.failed && withinBudget(made.picture, budget)) picture.image = made.picture.image;
    } else {
        picture.image = LoadPartPicture(photo.path, budget, photo.atMost, photo.region);
    }
    if (picture.image.isNull()) {
        picture.image = ErrorPicture();
        if (options.unloadedPictures) options.unloadedPictures->append(photo.path);
        used += PictureMemory(picture);
    } else {
        if (!counted) {
            charged.insert(key);
            used += PictureMemory(picture);
        }
        picture.image = framed(picture.image, rec, options.pageFill, photo.region);
    }
    PageLayer layer;
    layer.picture = &picture;
    layer.isImage = true;
    layer.rect = rect;
    DrawPageLayer(painter, layer);
}

// A part drawn from its record by its kind's paint routine, clipped to the picture it would
// have had; what the picture budget would refuse is the placeholder, as on screen. A part
// wholly off `page` (when given) is not drawn.
void paintPartOnDevice(QPainter& painter, const PartPainter& kind, const PartRecord& rec,
                       const RenderContext& ctx, const QSize* page, qint64 budget,
                       const PagePaint& options, qint64& used)
{
    const bool keyed = kind.keyed(rec);
    const QSize size = kind.pictureSize(rec, ctx);
    if (!PictureFits(size.width(), size.height(), budget, keyed)) {
        const PartPicture error = ErrorPartPicture();
        used += PictureMemory(error);
        PageLayer layer;
        layer.picture = &error;
        layer.rect = partRect(&kind, rec, error.size());
        DrawPageLayer(painter, layer);
        return;
    }
    used += PictureBytes(size.width(), size.height(), keyed);
    const PageRect rect = partRect(&kind, rec, size);
    if (page && offPage(rect, *page)) return;
    painter.save();
    painter.translate(double(rect.left), double(rect.top));
    painter.setClipRect(QRect(QPoint(0, 0), size), Qt::IntersectClip);
    if (const auto error = kind.paint(painter, rec, ctx, PaintTarget::OnPage))
        if (options.errors) options.errors->append(*error);
    painter.restore();
}

// Lines one page pixel wide fall between device pixels at most scales: smoothed, a reduced
// view (the print preview, the window zoomed out) keeps them as faint lines instead of
// dropping some.
void smoothDeviceLines(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

void paintPageOnDevice(QPainter& painter, const Document& doc, int page, const RenderContext& ctx,
                       const PagePaint& options)
{
    const PartRecord frame = frameRecord(doc, page, ctx);
    const QSize size(frame.Width, frame.Height);
    PagePaint pageOptions = options;
    pageOptions.pageFill = pageFillOf(doc, page);
    painter.save();
    painter.setClipRect(QRect(QPoint(0, 0), size), Qt::IntersectClip);
    smoothDeviceLines(painter);
    PaintFrame(painter, frame);
    const int count = std::clamp<int>(doc.partCount[page], 0, kSlotsPerPage);
    const QList<PhotoRequest> photos =
        planDevicePhotos(doc, page, ctx, options.deviceScale, options.pageBudget, options.cache);
    qsizetype photo = 0;
    qint64 used = 0;
    QSet<QString> charged;
    for (int s = 1; s < count; ++s) {
        const PartRecord& rec = doc.records[page][s];
        const qint64 budget = options.pageBudget - used;
        const PartPainter* kind = PartPainterOf(rec.Kind);
        if (!kind) continue;
        if (kind->drawsPhoto())
            paintPhotoOnDevice(painter, rec, photos[photo++], budget, pageOptions, used, charged);
        else
            paintPartOnDevice(painter, *kind, rec, ctx, &size, budget, pageOptions, used);
    }
    painter.restore();
}

} // namespace

void PaintPartOnDevice(QPainter& painter, const PartRecord& rec, const RenderContext& ctx,
                       qint64 budget, const PagePaint& options)
{
    painter.save();
    smoothDeviceLines(painter);
    qint64 used = 0;
    const PartPainter* kind = PartPainterOf(rec.Kind);
    if (kind && kind->drawsPhoto()) {
        // Alone, the photo takes what the budget left it allows.
        const QString path = photoPath(rec, ctx);
        const PhotoHeader header = headerOf(path, options.cache);
        const QSizeF drawn = wholeDrawn(rec, header, drawnOnDevice(rec, options.deviceScale));
        const QRectF region = shownRegion(rec, header);
        const auto bytesAt = [&](double reduce) {
            const QSize kept =
                RegionPictureSize(header, DeviceDecodeSize(header, drawn, reduce), region);
            return PictureBytes(kept.width(), kept.height());
        };
        const QSize size = DeviceDecodeSize(header, drawn, fittingFactor(bytesAt, budget));
        QSet<QString> charged;
        paintPhotoOnDevice(painter, rec, PhotoRequest{path, size, region}, budget, options, used,
                           charged);
    } else if (kind) {
        paintPartOnDevice(painter, *kind, rec, ctx, nullptr, budget, options, used);
    }
    painter.restore();
}

QString PhotoRequestKey(const PhotoRequest& request)
{
    return request.path + QLatin1Char('\n') +
           QString::fromLatin1(PictureCache::DecodeKeyOf(request.atMost, request.region));
}

QList<PhotoRequest> PagePhotoRequests(const Document& doc, int page, const RenderContext& ctx,
                                      double photoScale, qint64 pageBudget, PictureCache* cache)
{
    if (page < 0 || page >= kPageCount) return {};
    return planDevicePhotos(doc, page, ctx, photoScale, pageBudget, cache);
}

PartPicture PageFramePicture(const Document& doc, int page, const RenderContext& ctx,
                             PictureCache* cache)
{
    const PartRecord frame = frameRecord(doc, page, ctx);
    PagePaint options;
    options.cache = cache;
    // The frame has the page's size, which the page setup bounds; it is no part of the budget.
    return MakePartPicture(frame, ctx, kSinglePictureBytes, options);
}

void PaintPage(QPainter& painter, const Document& doc, int page, const RenderContext& ctx,
               const PagePaint& options)
{
    if (page < 0 || page >= kPageCount) return;
    if (!ctx.days) {
        if (std::shared_ptr<const DocumentDays> days = DocumentDaysOf(doc)) {
            RenderContext withDays = ctx;
            withDays.days = std::move(days);
            PaintPage(painter, doc, page, withDays, options);
            return;
        }
    }
    if (options.deviceScale > 0) {
        paintPageOnDevice(painter, doc, page, ctx, options);
        return;
    }
    if (options.frame)
        painter.drawImage(QPoint(0, 0), options.frame->image);
    else
        painter.drawImage(QPoint(0, 0), PageFramePicture(doc, page, ctx, options.cache).image);

    // Each part's picture is made (or found) just before it is drawn and dropped after, so
    // painting holds one part picture at a time beside the cache; the page's budget still
    // counts them all in slot order, as the window that shows them all at once must.
    PagePaint partOptions = options;
    if (partOptions.photoScale <= 0) partOptions.photoScale = scaleOf(painter);
    partOptions.pageFill = pageFillOf(doc, page);
    const int count = std::clamp<int>(doc.partCount[page], 0, kSlotsPerPage);
    qint64 used = 0;
    for (int s = 1; s < count; ++s) {
        const PartRecord& rec = doc.records[page][s];
        const PartPainter* kind = PartPainterOf(rec.Kind);
        const PartPicture picture =
            pictureOf(kind, rec, ctx, options.pageBudget - used, partOptions);
        used += PictureMemory(picture);
        PageLayer layer;
        layer.picture = &picture;
        layer.isImage = kind && kind->drawsPhoto();
        layer.rect = partRect(kind, rec, picture.size());
        DrawPageLayer(painter, layer);
    }
}
