#include "ui/PageView.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "model/files/FileNames.h"
#include "model/owndays/OwnDays.h"
#include "model/document/PartFields.h"
#include "model/document/PartStrings.h"
#include "render/Colors.h"
#include "render/PagePainter.h"
#include "render/PartPainters.h"
#include "render/PartRenderers.h"
#include "render/PictureBudget.h"
#include "ui/DocumentController.h"
#include "ui/PageZoom.h"
#include "ui/PartKindUi.h"
#include "ui/PartControl.h"
#include "ui/PhotoLoader.h"
#include "ui/RenderPart.h"
#include "ui/SelectionOverlay.h"

namespace
{

// Records that differ at most in where they stand draw the same picture; an image part's
// picture is stretched to any size, so its size may differ too.
bool SamePicture(const PartRecord& a, const PartRecord& b)
{
    PartRecord x = a;
    x.Left = b.Left;
    x.Top = b.Top;
    if (PhotoKind(a.Kind)) {
        x.Width = b.Width;
        x.Height = b.Height;
    }
    return SameRecord(x, b);
}

} // namespace

PageView::PageView(int page, const DocumentController& document, PhotoLoader& photos,
                   QWidget* parent)
    : QScrollArea(parent), Page(page), Document_(document), Photos(photos)
{
    setObjectName(QStringLiteral("Sb%1").arg(page + 1, 2, 10, QLatin1Char('0')));
    // Darker than a white page, so a new page's edge shows before anything is on it.
    setBackgroundRole(QPalette::Mid);
    setWidgetResizable(false);
    // A narrow page (a postcard, a zoomed-out page) stands in the middle, not against the
    // left edge of a wide grey area.
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget(this);
    content->setObjectName(objectName() + QStringLiteral("Content"));
    content->resize(0, 0);
    setWidget(content);
    viewport()->setAcceptDrops(true); // photos from the file manager
}

PartControl* PageView::control(int slot) const
{
    return slot >= 0 && slot < kSlotsPerPage ? Controls[slot] : nullptr;
}

int PageView::slotOf(const PartControl* part) const
{
    if (!part) return -1;
    const int s = part->slot();
    return s >= 0 && s < kSlotsPerPage && Controls[s] == part ? s : -1;
}

PartSelection::SlotMap PageView::refresh(QString& firstError, bool dragging, bool background)
{
    const Document& doc = Document_.document();
    const RenderContext ctx = documentContext();
    const int count = doc.count(Page);
    PartSelection::SlotMap movedTo;
    movedTo.fill(-1);

    std::array<PartControl*, kSlotsPerPage> old{};
    std::swap(old, Controls);
    const auto takeOld = [&](int o, int s) {
        PartControl* part = old[o];
        old[o] = nullptr;
        movedTo[o] = s;
        return part;
    };
    // Unchanged records keep their controls, wherever they moved in the slot order; a
    // calendar drawing the document's days is drawn again (from the cache while they stay).
    // Its control is reused in its slot, so a selection on it stays.
    for (int s = 0; s < count; ++s) {
        const PartRecord& rec = doc.records[Page][s];
        if (ShowsDays(rec)) continue;
        if (old[s] && SameRecord(old[s]->record(), rec)) {
            Controls[s] = takeOld(s, s);
            continue;
        }
        for (int o = 0; o < kSlotsPerPage; ++o)
            if (old[o] && SameRecord(old[o]->record(), rec)) {
                Controls[s] = takeOld(o, s);
                break;
            }
    }
    // Changed records reuse the control of their slot when it shows the same kind. Controls
    // left over go first, so their pictures no longer count against the page's budget.
    std::array<bool, kSlotsPerPage> redraw{};
    for (int s = 0; s < count; ++s) {
        if (Controls[s]) continue;
        const int32_t kind = doc.records[Page][s].Kind;
        Controls[s] = old[s] && old[s]->kind() == kind ? takeOld(s, s) : createControl(kind);
        redraw[s] = true;
    }
    for (PartControl* gone : old)
        if (gone) destroyControl(gone);
    for (int s = 0; s < count; ++s) {
        if (!redraw[s]) continue;
        PartControl* part = Controls[s];
        part->setSlot(s); // the frame's slot decides its picture budget
        const PartRecord& rec = doc.records[Page][s];
        if (SamePicture(part->record(), rec) && !ShowsDays(rec) &&
            !part->picture().image.isNull()) {
            SetPartRecord(*part, rec);
            part->setGeometry(controlBounds(rec));
            // While a drag resizes a photo its picture is stretched; a larger one is
            // decoded once the drag is over.
            if (!dragging) ensurePhotoSize(*part);
        } else {
            drawControl(*part, rec, ctx, firstError, background);
        }
    }
    for (int s = 0; s < count; ++s) {
        Controls[s]->setSlot(s);
        // Where the zoom shows the record; a picture drawn for a text sized it at 100 %.
        Controls[s]->setGeometry(controlBounds(doc.records[Page][s]));
        Controls[s]->raise(); // stacking follows the slots
    }
    // A part being dragged grows its page only when the drag ends, so the view does not
    // jump while the mouse is held.
    if (!dragging) updateExtent();
    return movedTo;
}

PartControl* PageView::createControl(int32_t kind)
{
    auto* part = new PartControl(content());
    part->setKind(kind);
    part->setDrawsItself(
        [this](PartControl& p, QPainter& painter) { return paintZoomed(p, painter); });
    if (kind == pkFrame) {
        // The page frame moves nothing; a press on it ends the selection.
        connect(part, &PartControl::mousePressed, this, &PageView::pagePressed);
    } else {
        connect(part, &PartControl::mousePressed, this, &PageView::partPressed);
        connect(part, &PartControl::mouseMoved, this, &PageView::partMoved);
        connect(part, &PartControl::mouseReleased, this, &PageView::partReleased);
        connect(part, &PartControl::doubleClicked, this, &PageView::partDoubleClicked);
        part->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(part, &QWidget::customContextMenuRequested, this, [this, part](const QPoint& pos) {
            emit partMenuRequested(part, part->mapToGlobal(pos));
        });
    }
    part->show();
    return part;
}

void PageView::drawControl(PartControl& part, const PartRecord& rec, const RenderContext& ctx,
                           QString& firstError, bool background)
{
    SetPartRecord(part, rec);
    const bool photo = PhotoKind(rec.Kind);
    part.setStretch(photo);
    const PartKindUi* kindUi = FindPartKindUi(rec.Kind);
    part.setToolTip(PartHint(rec));
    part.setToolTipDuration(kindUi ? kindUi->hintDuration : 5000);
    part.setGeometry(controlBounds(rec));
    if (photo) {
        // The picture shares the page's budget with the other parts of the page; the page
        // shown is decoded first.
        const bool shown = isVisible();
        Photos.draw(part, rec, photoContext(), photoScale(part), pageFill(), background,
                    shown ? 1 : 0);
        return;
    }
    if (const auto error = RenderPart(part, ctx, &Photos.cache()); error && firstError.isEmpty())
        firstError = *error;
}

void PageView::destroyControl(PartControl* part)
{
    // The control may be the one whose event is being handled; it leaves the page now and
    // goes once that is over.
    if (!Discarded) {
        Discarded = new QWidget(this);
        Discarded->hide();
    }
    part->hide();
    part->setParent(Discarded);
    part->deleteLater();
}

void PageView::dropControls()
{
    for (PartControl*& part : Controls)
        if (part) {
            destroyControl(part);
            part = nullptr;
        }
    showSelection(-1);
}

void PageView::updateExtent()
{
    QRect extent(0, 0, 0, 0);
    for (int s = 0; s < Document_.document().count(Page); ++s)
        if (const PartControl* p = Controls[s]) extent |= p->geometry();
    content()->resize(std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
}

void PageView::showSelection(int slot)
{
    const PartControl* part = control(slot);
    auto* overlay = content()->findChild<SelectionOverlay*>(QString(), Qt::FindDirectChildrenOnly);
    if (!overlay && !part) return;
    if (!overlay) overlay = new SelectionOverlay(content());
    if (part)
        overlay->showSelection(part->geometry(), PhotoKind(part->kind()));
    else
        overlay->clearSelection();
}

QRect PageView::controlBounds(const PartRecord& rec) const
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

QPoint PageView::toPage(QPoint content) const
{
    return ToPage(content, Zoom);
}

QPoint PageView::scrollOffset() const
{
    return toPage(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

QRect PageView::visiblePageArea() const
{
    // The viewport's corners on the content widget, wherever the alignment put it.
    const QPoint topLeft = content()->mapFrom(viewport(), QPoint(0, 0));
    const QPoint bottomRight = topLeft + QPoint(viewport()->width(), viewport()->height());
    const QRect shown(toPage(topLeft), toPage(bottomRight) - QPoint(1, 1));
    const Document& doc = Document_.document();
    if (doc.count(Page) == 0) return shown;
    const QRect page(0, 0, doc.frame(Page).Width, doc.frame(Page).Height);
    if (page.isEmpty()) return shown;
    const QRect seen = shown & page;
    return seen.isEmpty() ? page : seen;
}

double PageView::photoScale(const QWidget& widget) const
{
    return widget.devicePixelRatioF() * Zoom / 100.0;
}

QRgb PageView::pageFill() const
{
    const Document& doc = Document_.document();
    return doc.count(Page) > 0 ? ResolveColor(FrameFill(doc.frame(Page))).rgb() : 0xFFFFFFFF;
}

RenderContext PageView::documentContext() const
{
    RenderContext ctx = ScreenRenderContext();
    ctx.days = DocumentDaysOf(Document_.document());
    return ctx;
}

RenderContext PageView::photoContext() const
{
    RenderContext ctx = ScreenRenderContext();
    ctx.documentFolder = Document_.folder();
    return ctx;
}

void PageView::ensurePhotoSize(PartControl& part)
{
    Photos.ensureSize(part, photoContext(), photoScale(part), pageFill());
}

void PageView::setZoom(int percent)
{
    Zoom = percent;
    const Document& doc = Document_.document();
    for (int s = 0; s < doc.count(Page); ++s)
        if (PartControl* part = Controls[s]) {
            part->setGeometry(controlBounds(doc.records[Page][s]));
            part->update();
            ensurePhotoSize(*part);
        }
    updateExtent();
}

bool PageView::paintZoomed(const PartControl& part, QPainter& painter) const
{
    // Photos keep their decoded picture, and a kind this program does not know is not drawn.
    const PartPainter* kind = PartPainterOf(part.kind());
    if (Zoom == 100 || !kind || kind->drawsPhoto()) return false;
    PartRecord rec = part.record();
    if (rec.Kind == pkFrame) rec.Left = rec.Top = 0;
    const double scale = Zoom / 100.0;
    // Page coordinates onto the control: the page's origin lies at minus its position.
    painter.translate(-part.x(), -part.y());
    painter.scale(scale, scale);
    PagePaint options;
    options.cache = &Photos.cache();
    options.deviceScale = scale * part.devicePixelRatioF();
    // The page frame is bounded by the page setup; every other part shares the page.
    const qint64 budget =
        part.slot() == 0 && rec.Kind == pkFrame ? kSinglePictureBytes : PictureBudgetLeft(part);
    PaintPartOnDevice(painter, rec, documentContext(), budget, options);
    return true;
}
