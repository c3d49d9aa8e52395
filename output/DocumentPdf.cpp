#include "output/DocumentPdf.h"

#include <algorithm>

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "model/PageGeometry.h"
#include "output/DocumentPages.h"
#include "output/PrintGeometry.h"
#include "render/PagePainter.h"

namespace
{

PagePlacement placeOnDevice(const Document& doc, const RenderContext& ctx,
                            const PrintDevice& device)
{
    const PrintTarget target = PrintTargetRect(device.printable.width(), device.printable.height(),
                                               device.dpiX, device.dpiY, doc.setup);
    return PlacePage(target, PageSizePixels(doc.setup, ctx.dpiX, ctx.dpiY), device.dpiX,
                     device.dpiY);
}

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
                      const PrintDevice& device, QStringList* errors,
                      QStringList* unloadedPictures)
{
    const PagePlacement placed = placeOnDevice(doc, ctx, device);
    if (placed.isEmpty()) return false;
    // Photos follow the device's resolution across their printed size, or the cap.
    double photoScale = std::min(placed.scaleX, placed.scaleY);
    const double deviceDpi = std::min(device.dpiX, device.dpiY);
    if (device.photoDpi > 0 && deviceDpi > device.photoDpi)
        photoScale *= device.photoDpi / deviceDpi;
    painter.save();
    painter.setTransform(placed.transform(), true);
    PagePaint options;
    options.errors = errors;
    options.unloadedPictures = unloadedPictures;
    options.photoScale = photoScale;
    PaintPage(painter, doc, page, ctx, options);
    painter.restore();
    return true;
}

PdfOutcome WriteDocumentPdf(const Document& doc, const QList<int>& pages,
                            const RenderContext& ctx, const QString& path,
                            const PdfProgress& progress, const WriteStage& stage,
                            QStringList* errors, QStringList* unloadedPictures)
{
    if (pages.isEmpty()) return PdfOutcome::NoPages;
    const QPageLayout layout = PdfPageLayout(doc.setup);
    PrintDevice device;
    device.printable = layout.fullRectPixels(kPdfResolution).size();
    device.dpiX = device.dpiY = kPdfResolution;
    device.photoDpi = kPdfPhotoDpi;
    if (placeOnDevice(doc, ctx, device).isEmpty()) return PdfOutcome::NoRoom;

    const int total = int(pages.size());
    SafeFile file(path);
    if (!file.open(stage)) return PdfOutcome::Failed;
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
            PaintPrintedPage(painter, doc, pages[i], ctx, device, errors, unloadedPictures);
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
