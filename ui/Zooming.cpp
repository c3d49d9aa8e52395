// The pages' zoom: the controls of the parts stand where the zoom shows their records, and
// those other than photos draw their part at the zoom through the page painter (texts as
// text, lines as rectangles); photos are decoded at the size they are shown. Records,
// drags and placement stay in page coordinates.

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "model/PageGeometry.h"
#include "render/PagePainter.h"
#include "render/PictureBudget.h"
#include "ui/PageZoom.h"
#include "ui/RenderPart.h"
#include "ui/PartControl.h"
#include "ui/TMain.h"

QRect TMain::controlBounds(const TPartRecord& rec) const
{
    // A damaged file may hold places and sizes no widget can take: the control clamps
    // them while the record keeps them.
    const QPoint place = rec.Kind == pkFrame
                             ? QPoint(0, 0)
                             : QPoint(ControlCoordinate(rec.Left), ControlCoordinate(rec.Top));
    const QSize size(ControlExtent(rec.Width), ControlExtent(rec.Height));
    const QRect bounds = ToScreen(QRect(place, size), Zoom);
    // Zoomed out, a part keeps at least one pixel to grab.
    const auto extent = [](int zoomed, int stored) {
        return stored > 0 ? std::max(1, ControlExtent(zoomed)) : 0;
    };
    return QRect(ControlCoordinate(bounds.x()), ControlCoordinate(bounds.y()),
                 extent(bounds.width(), size.width()), extent(bounds.height(), size.height()));
}

QPoint TMain::toPage(QPoint content) const
{
    return ToPage(content, Zoom);
}

double TMain::photoScale(const QWidget& widget) const
{
    return widget.devicePixelRatioF() * Zoom / 100.0;
}

void TMain::layoutPage(int page)
{
    for (int s = 0; s < PartCount(page); ++s)
        if (PartControl* part = slot(page, s)) {
            part->setGeometry(controlBounds(Doc.records[page][s]));
            part->update();
            ensurePhotoSize(*part);
        }
    updatePageExtent(page);
    updateSelectionOverlay(page);
}

void TMain::setZoom(int percent, std::optional<QPoint> anchor)
{
    percent = std::clamp(percent, kMinZoom, kMaxZoom);
    setStatusText(1, percent == 100 ? QString() : QStringLiteral("%1%").arg(percent));
    if (percent == Zoom) return;
    // The page point under the anchor stays where it is on every page.
    std::array<QPointF, kPageCount> held{};
    std::array<QPoint, kPageCount> at{};
    for (int p = 0; p < kPageCount; ++p) {
        const QScrollArea* area = pageArea(p);
        at[p] = anchor && p == activePage() ? *anchor : area->viewport()->rect().center();
        const QPoint scroll(area->horizontalScrollBar()->value(),
                            area->verticalScrollBar()->value());
        held[p] = QPointF(scroll + at[p]) * 100.0 / Zoom;
    }
    Zoom = percent;
    for (int p = 0; p < kPageCount; ++p) {
        layoutPage(p);
        const QScrollArea* area = pageArea(p);
        const QPointF scroll = held[p] * Zoom / 100.0 - QPointF(at[p]);
        area->horizontalScrollBar()->setValue(int(std::lround(scroll.x())));
        area->verticalScrollBar()->setValue(int(std::lround(scroll.y())));
    }
}

void TMain::zoomIn(std::optional<QPoint> anchor)
{
    setZoom(ZoomIn(Zoom), anchor);
}

void TMain::zoomOut(std::optional<QPoint> anchor)
{
    setZoom(ZoomOut(Zoom), anchor);
}

void TMain::zoomToFit()
{
    const int page = activePage();
    const RenderContext ctx = ScreenRenderContext();
    const QSize size = hasDocument() && PartCount(page) > 0
                           ? QSize(Doc.frame(page).Width, Doc.frame(page).Height)
                           : PageSizePixels(Doc.setup, ctx.dpiX, ctx.dpiY);
    QScrollArea* area = pageArea(page);
    setZoom(FitZoom(size, area->maximumViewportSize()));
    area->horizontalScrollBar()->setValue(0);
    area->verticalScrollBar()->setValue(0);
}

bool TMain::paintZoomed(const PartControl& part, QPainter& painter) const
{
    if (Zoom == 100 || part.Kind == pkImage) return false;
    if (part.Kind != pkCalendar && part.Kind != pkText && part.Kind != pkFrame) return false;
    TPartRecord rec = part.PartRec;
    if (rec.Kind == pkFrame) rec.Left = rec.Top = 0;
    const double scale = Zoom / 100.0;
    // Page coordinates onto the control: the page's origin lies at minus its position.
    painter.translate(-part.x(), -part.y());
    painter.scale(scale, scale);
    PagePaint options;
    options.cache = &Pictures;
    options.deviceScale = scale * part.devicePixelRatioF();
    // The page frame is bounded by the page setup; every other part shares the page.
    const qint64 budget =
        part.Tag == 0 && rec.Kind == pkFrame ? kSinglePictureBytes : PictureBudgetLeft(part);
    PaintPartOnDevice(painter, rec, ScreenRenderContext(), budget, options);
    return true;
}
