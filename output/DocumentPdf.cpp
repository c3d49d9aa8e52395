#include "output/DocumentPdf.h"

#include <algorithm>
#include <deque>
#include <future>

#include <QFileInfo>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "model/PageGeometry.h"
#include "output/DocumentPages.h"
#include "output/PrintGeometry.h"
#include "render/PagePainter.h"
#include "render/PictureBudget.h"
#include "render/PictureLoader.h"

namespace
{

struct Placed {
    PagePlacement placement;
    double photoScale = 0; // photo pixels per page pixel
};

Placed placeOnDevice(const Document& doc, const RenderContext& ctx, const PrintDevice& device)
{
    const PrintTarget target = PrintTargetRect(device.printable.width(), device.printable.height(),
                                               device.dpiX, device.dpiY, doc.setup);
    Placed placed;
    placed.placement =
        PlacePage(target, PageSizePixels(doc.setup, ctx.dpiX, ctx.dpiY), device.dpiX, device.dpiY);
    // Photos follow the device's resolution across their printed size, or the cap.
    placed.photoScale = std::min(placed.placement.scaleX, placed.placement.scaleY);
    const double deviceDpi = std::min(device.dpiX, device.dpiY);
    if (device.photoDpi > 0 && deviceDpi > device.photoDpi)
        placed.photoScale *= device.photoDpi / deviceDpi;
    return placed;
}

void paintPlaced(QPainter& painter, const Document& doc, int page, const RenderContext& ctx,
                 const Placed& placed, PagePaint options)
{
    painter.save();
    painter.setTransform(placed.placement.transform(), true);
    options.deviceScale = placed.photoScale;
    PaintPage(painter, doc, page, ctx, options);
    painter.restore();
}

// Photos decoded ahead of their page, by file and size.
} // namespace

QPageLayout::Orientation PageOrientation(const TPageSetup& setup)
{
    return setup.Width > setup.Height ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QPageLayout PdfPageLayout(const TPageSetup& setup)
{
    // QPageSize is always given upright; the orientation turns it.
    const double shortSide = std::min(setup.Width, setup.Height);
    const double longSide = std::max(setup.Width, setup.Height);
    const QPageSize size(QSizeF(shortSide, longSide), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    return QPageLayout(size, PageOrientation(setup), QMarginsF(0, 0, 0, 0));
}

QList<int> PagesWithParts(const Document& doc, int first, int end)
{
    QList<int> pages;
    for (int p = std::max(first, 0); p < std::min(end, kPageCount); ++p)
        if (PageHasParts(doc, p)) pages.append(p);
    return pages;
}

bool PaintPrintedPage(QPainter& painter, const Document& doc, int page, const RenderContext& ctx,
                      const PrintDevice& device, QStringList* errors, QStringList* unloadedPictures,
                      PictureCache* cache)
{
    const Placed placed = placeOnDevice(doc, ctx, device);
    if (placed.placement.isEmpty()) return false;
    PagePaint options;
    options.cache = cache;
    options.errors = errors;
    options.unloadedPictures = unloadedPictures;
    paintPlaced(painter, doc, page, ctx, placed, options);
    return true;
}

PdfOutcome WriteDocumentPdf(const Document& doc, const QList<int>& pages, const RenderContext& ctx,
                            const QString& path, const PdfProgress& progress,
                            const WriteStage& stage, QStringList* errors,
                            QStringList* unloadedPictures)
{
    if (pages.isEmpty()) return PdfOutcome::NoPages;
    const QPageLayout layout = PdfPageLayout(doc.setup);
    PrintDevice device;
    device.printable = layout.fullRectPixels(kPdfResolution).size();
    device.dpiX = device.dpiY = kPdfResolution;
    device.photoDpi = kPdfPhotoDpi;
    const Placed placed = placeOnDevice(doc, ctx, device);
    if (placed.placement.isEmpty()) return PdfOutcome::NoRoom;

    const int total = int(pages.size());
    SafeFile file(path);
    if (!file.open(stage)) return PdfOutcome::Failed;
    // Decoding the photos is most of the work: the next page's photos are decoded on a
    // thread of its own while a page is drawn and compressed. Each page's photos keep to the
    // page's budget (brought down evenly when they would pass it), so the page drawn and the
    // page decoded ahead together hold at most two pages' budgets. Declared before `ahead`,
    // the scope outlives every decoding thread.
    const PictureDecodingScope decoding;
    std::deque<std::future<DecodedPhotos>> ahead; // waited for when left early
    const auto decodeAhead = [&](int i) {
        if (i >= total) return;
        ahead.push_back(std::async(std::launch::async, DecodePhotos,
                                   PagePhotoRequests(doc, pages[i], ctx, placed.photoScale), 1));
    };
    decodeAhead(0);
    {
        QPdfWriter writer(&file.device());
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(layout);
        writer.setCreator(QStringLiteral("Pelmora"));
        writer.setTitle(QFileInfo(path).completeBaseName());
        QPainter painter;
        if (!painter.begin(&writer)) return PdfOutcome::Failed;
        for (int i = 0; i < total; ++i) {
            if (progress && !progress(i, total)) {
                painter.end();
                return PdfOutcome::Cancelled;
            }
            if (i > 0 && !writer.newPage()) return PdfOutcome::Failed;
            const DecodedPhotos photos = ahead.front().get();
            ahead.pop_front();
            decodeAhead(i + 1);
            PagePaint options;
            options.errors = errors;
            options.unloadedPictures = unloadedPictures;
            options.loadPhoto = PhotoLoaderOf(photos);
            paintPlaced(painter, doc, pages[i], ctx, placed, options);
        }
        if (!painter.end()) return PdfOutcome::Failed;
    }
    if (progress) progress(total, total);
    return file.commit() ? PdfOutcome::Written : PdfOutcome::Failed;
}

QString PdfFailureMessage()
{
    return QStringLiteral("PDFの保存が出来ません。\n保存先のﾃﾞｨｽｸを確認して下さい。");
}
