#include "output/DocumentPages.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <QPainter>

#include "model/document/PartStrings.h"
#include "model/document/PageGeometry.h"
#include "render/PagePainter.h"
#include "render/PictureLoader.h"

bool PageHasParts(const Document& doc, int page)
{
    return page >= 0 && page < kPageCount && doc.partCount[page] > 1;
}

bool PageSetupDrawable(const PageSetup& setup, const RenderContext& ctx)
{
    return IsUsablePageSetup(setup) && !PageSizePixels(setup, ctx.dpiX, ctx.dpiY).isEmpty();
}

bool ComposeDocumentPage(const Document& doc, int page, const RenderContext& ctx, QImage& dest,
                         QStringList* errors, QStringList* unloadedPictures, qint64 pageBudget,
                         PictureCache* cache)
{
    if (!PageHasParts(doc, page) || !PageSetupDrawable(doc.setup, ctx)) return false;
    const PartPicture frame = PageFramePicture(doc, page, ctx, cache);
    if (frame.image.isNull()) {
        dest = QImage();
        return true;
    }
    // Printing composes page after page into one bitmap: keep dest's memory when it fits.
    if (dest.size() != frame.size() || dest.format() != QImage::Format_RGB32)
        dest = QImage(frame.size(), QImage::Format_RGB32);
    QPainter painter(&dest);
    PagePaint options;
    options.cache = cache;
    options.errors = errors;
    options.unloadedPictures = unloadedPictures;
    options.pageBudget = pageBudget;
    options.frame = &frame;
    PaintPage(painter, doc, page, ctx, options);
    return true;
}

QSize PageSizeAtDpi(const PageSetup& setup, const RenderContext& ctx, int dpi)
{
    const QSize page = PageSizePixels(setup, ctx.dpiX, ctx.dpiY);
    const auto scaled = [dpi](int side) {
        return int(std::floor(double(side) * dpi / double(kMinPageDpi) + 0.5));
    };
    return QSize(scaled(page.width()), scaled(page.height()));
}

bool ComposeDocumentPageAt(const Document& doc, int page, const RenderContext& ctx, int dpi,
                           QImage& dest, QStringList* errors, QStringList* unloadedPictures)
{
    if (dpi == kMinPageDpi)
        return ComposeDocumentPage(doc, page, ctx, dest, errors, unloadedPictures);
    if (!PageHasParts(doc, page) || !PageSetupDrawable(doc.setup, ctx)) return false;
    const QSize size = PageSizeAtDpi(doc.setup, ctx, dpi);
    dest = QImage();
    if (!PictureFits(size.width(), size.height(), kSinglePictureBytes)) return true;
    PagePaint options;
    options.errors = errors;
    options.unloadedPictures = unloadedPictures;
    dest = DrawPageScaled(doc, page, ctx, size, double(dpi) / kMinPageDpi, options);
    return true;
}

QImage DrawPageScaled(const Document& doc, int page, const RenderContext& ctx, QSize size,
                      double scale, PagePaint options)
{
    QImage dest(size, QImage::Format_RGB32);
    if (dest.isNull()) return dest;
    dest.fill(Qt::white);
    QPainter painter(&dest);
    painter.scale(scale, scale);
    options.deviceScale = scale;
    PaintPage(painter, doc, page, ctx, options);
    return dest;
}

DecodedPhotos DecodePhotos(const QList<PhotoRequest>& requests, int threads)
{
    QList<PhotoRequest> distinct;
    QStringList keys;
    for (const PhotoRequest& r : requests) {
        const QString key = PhotoRequestKey(r);
        if (keys.contains(key)) continue;
        keys.append(key);
        distinct.append(r);
    }
    // Each worker takes the next photo not yet taken.
    std::vector<QImage> images(size_t(distinct.size()));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < distinct.size(); i = next++)
            images[size_t(i)] = LoadPartPicture(distinct[i].path, kPagePictureBytes,
                                                distinct[i].atMost, distinct[i].region);
    };
    std::vector<std::thread> workers;
    for (qsizetype i = 1; i < std::min<qsizetype>(threads, distinct.size()); ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    DecodedPhotos photos;
    for (qsizetype i = 0; i < distinct.size(); ++i)
        photos.insert(keys[i], images[size_t(i)]);
    return photos;
}

std::function<QImage(const PhotoRequest&, qint64)> PhotoLoaderOf(const DecodedPhotos& photos)
{
    return [&photos](const PhotoRequest& photo, qint64 budget) {
        const QImage found = photos.value(PhotoRequestKey(photo));
        if (!found.isNull() && PictureBytes(found.width(), found.height()) <= budget) return found;
        return LoadPartPicture(photo.path, budget, photo.atMost, photo.region);
    };
}

PagePhotosAhead::PagePhotosAhead(const Document& doc, const QList<int>& pages,
                                 const RenderContext& ctx, PictureCache& cache, double photoScale,
                                 int ahead)
    : doc(doc), pages(pages), ctx(ctx), cache(cache), photoScale(photoScale),
      workers(size_t(std::max(1, ahead)))
{
    for (qsizetype i = 0; i < qsizetype(workers.size()); ++i)
        start(i);
}

PagePhotosAhead::~PagePhotosAhead()
{
    for (std::thread& worker : workers)
        if (worker.joinable()) worker.join();
}

void PagePhotosAhead::before(qsizetype i)
{
    std::thread& worker = workers[size_t(i) % workers.size()];
    if (worker.joinable()) worker.join();
    start(i + qsizetype(workers.size()));
}

void PagePhotosAhead::start(qsizetype i)
{
    if (i < 0 || i >= pages.size()) return;
    const int page = pages[i];
    workers[size_t(i) % workers.size()] =
        std::thread([this, page] { PreparePagePhotos(doc, page, ctx, photoScale, cache); });
}
