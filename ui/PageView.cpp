// The window as a view of the document: the one edit path, and the part controls of a
// page rebuilt from its records. A control whose record is unchanged is kept (only its
// slot and stacking follow the records), so reordering or moving a part redraws nothing
// and the selected part stays selected; a changed record redraws its control.

#include <QMenu>
#include <QMouseEvent>

#include "model/PartStrings.h"
#include "model/FileNames.h"
#include "model/PartFields.h"
#include "render/PartRenderers.h"
#include "render/PagePainter.h"
#include "ui/RenderPart.h"
#include "ui/PartControl.h"
#include "ui/TMain.h"

namespace
{

QString hintOf(const TPartRecord& rec)
{
    switch (rec.Kind) {
    case pkText:
        return PartText(rec);
    case pkImage:
        return FileNameOf(ImagePath(rec));
    case pkCalendar:
        return QStringLiteral("%1年%2月").arg(CalendarYear(rec)).arg(CalendarMonth(rec));
    default:
        return QString();
    }
}

// Records that differ at most in where they stand draw the same picture; an image part's
// picture is stretched to any size, so its size may differ too.
bool SamePicture(const TPartRecord& a, const TPartRecord& b)
{
    TPartRecord x = a;
    x.Left = b.Left;
    x.Top = b.Top;
    if (a.Kind == pkImage) {
        x.Width = b.Width;
        x.Height = b.Height;
    }
    return SameRecord(x, b);
}

} // namespace

TMain::EditOutcome TMain::Edit(const std::function<EditResult(Document&)>& operation,
                               const Step& step)
{
    EditOutcome out;
    const Document before = Doc;
    out.result = operation(Doc);
    if (!out.result.ok()) return out;
    // Text parts take their size while their pages are refreshed, so the step is taken
    // from the document as it stands afterwards.
    refreshPages(out.result.changed, out.drawingError);
    if (step.name.isEmpty())
        History.clear(!Modified);
    else
        History.record(before, Doc, out.result.changed, step.name, step.mergeId);
    historyChanged();
    return out;
}

void TMain::refreshPages(PageSet pages, QString& firstError)
{
    for (int p = 0; p < kPageCount; ++p)
        if (pages.test(p)) refreshPage(p, firstError);
    updateCalendarHint();
}

void TMain::Undo()
{
    // A step cannot be taken back while the mouse still holds a part.
    if (DragMode != dzNone || !History.canUndo()) return;
    stepTo(History.undo(Doc));
}

void TMain::Redo()
{
    if (DragMode != dzNone || !History.canRedo()) return;
    stepTo(History.redo(Doc));
}

void TMain::stepTo(PageSet pages)
{
    QString error; // shown when the part was first drawn
    refreshPages(pages, error);
    if (pages.any() && !pages.test(activePage())) {
        int lowest = 0;
        while (!pages.test(lowest))
            ++lowest;
        setActivePage(lowest);
    }
    historyChanged();
}

void TMain::refreshPage(int page, QString& firstError)
{
    const RenderContext ctx = ScreenRenderContext();
    const int count = Doc.count(page);
    // A text part is as large as its text; its record says so, as the file keeps it.
    for (int s = 1; s < count; ++s)
        if (Doc.records[page][s].Kind == pkText) {
            const QSize size = MeasureText(Doc.records[page][s], ctx);
            Doc.records[page][s].Width = size.width();
            Doc.records[page][s].Height = size.height();
        }

    std::array<PartControl*, kSlotsPerPage> old{};
    for (int s = 0; s < kSlotsPerPage; ++s)
        std::swap(old[s], slot(page, s));
    const auto takeOld = [&](int s) {
        PartControl* part = old[s];
        old[s] = nullptr;
        return part;
    };
    // Unchanged records keep their controls, wherever they moved in the slot order.
    for (int s = 0; s < count; ++s) {
        const TPartRecord& rec = Doc.records[page][s];
        if (old[s] && SameRecord(old[s]->PartRec, rec)) {
            slot(page, s) = takeOld(s);
            continue;
        }
        for (int o = 0; o < kSlotsPerPage; ++o)
            if (old[o] && SameRecord(old[o]->PartRec, rec)) {
                slot(page, s) = takeOld(o);
                break;
            }
    }
    // Changed records reuse the control of their slot when it shows the same kind. Controls
    // left over go first, so their pictures no longer count against the page's budget.
    std::array<bool, kSlotsPerPage> redraw{};
    for (int s = 0; s < count; ++s) {
        if (slot(page, s)) continue;
        const int32_t kind = Doc.records[page][s].Kind;
        slot(page, s) = old[s] && old[s]->Kind == kind ? takeOld(s) : createControl(page, kind);
        redraw[s] = true;
    }
    for (PartControl* gone : old)
        if (gone) destroyControl(gone);
    for (int s = 0; s < count; ++s) {
        if (!redraw[s]) continue;
        PartControl* part = slot(page, s);
        part->Tag = s; // the frame's slot decides its picture budget
        const TPartRecord& rec = Doc.records[page][s];
        if (SamePicture(part->PartRec, rec) && !part->picture().image.isNull()) {
            SetPartRecord(*part, rec);
            part->setGeometry(controlBounds(rec));
            // While a drag resizes a photo its picture is stretched; a larger one is
            // decoded once the drag is over.
            if (DragMode == dzNone) ensurePhotoSize(*part);
        } else {
            drawControl(*part, rec, ctx, firstError);
        }
    }
    for (int s = 0; s < count; ++s) {
        slot(page, s)->Tag = s;
        // Where the zoom shows the record; a picture drawn for a text sized it at 100 %.
        slot(page, s)->setGeometry(controlBounds(Doc.records[page][s]));
        slot(page, s)->raise(); // stacking follows the slots
    }
    // A part being dragged grows its page only when the drag ends, so the view does not
    // jump while the mouse is held.
    if (DragMode == dzNone) updatePageExtent(page);
    updateSelectionOverlay(page);
}

PartControl* TMain::createControl(int page, int32_t kind)
{
    auto* part = new PartControl(pageContent(page));
    part->Kind = kind;
    part->DrawsItself = [this](PartControl& p, QPainter& painter) {
        return paintZoomed(p, painter);
    };
    if (kind != pkFrame) // the page frame moves nothing; a press on it ends the selection
        attachPartHandlers(part);
    else
        connect(part, &PartControl::mousePressed, this, [this] { clearSelection(); });
    part->show();
    return part;
}

void TMain::drawControl(PartControl& part, const TPartRecord& rec, const RenderContext& ctx,
                        QString& firstError)
{
    SetPartRecord(part, rec);
    part.Stretch = rec.Kind == pkImage;
    part.setToolTip(hintOf(rec));
    part.setToolTipDuration(rec.Kind == pkFrame ? -1 : 5000);
    part.setGeometry(controlBounds(rec));
    if (rec.Kind == pkImage) {
        // The picture shares the page's budget with the other parts of the page.
        drawPhoto(part, rec, PhotosInBackground);
        return;
    }
    if (const auto error = RenderPart(part, ctx, &Pictures); error && firstError.isEmpty())
        firstError = *error;
}

void TMain::destroyControl(PartControl* part)
{
    if (CurrentPart == part) CurrentPart = nullptr;
    if (Selected == part) clearSelection();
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

void TMain::dropControls()
{
    for (PartControl*& part : PartSlots)
        if (part) {
            destroyControl(part);
            part = nullptr;
        }
}

void TMain::attachPartHandlers(PartControl* part)
{
    connect(part, &PartControl::mousePressed, this, [this](PartControl* p, QMouseEvent* e) {
        ImageMouseDown(p, e->button(), e->position().toPoint());
    });
    connect(part, &PartControl::mouseMoved, this, [this](PartControl* p, QMouseEvent* e) {
        ImageMouseMove(p, e->position().toPoint(), e->modifiers());
    });
    connect(part, &PartControl::mouseReleased, this,
            [this](PartControl* p, QMouseEvent* e) { ImageMouseUp(p, e->button()); });
    connect(part, &PartControl::doubleClicked, this, [this](PartControl* p) { ImageDblClick(p); });
    part->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(part, &QWidget::customContextMenuRequested, this,
            [this, part](const QPoint& pos) { Pm->popup(part->mapToGlobal(pos)); });
}

void TMain::updatePageExtent(int page)
{
    // The scrolling area reaches as far right and down as the frame and the parts do.
    QWidget* content = pageContent(page);
    QRect extent(0, 0, 0, 0);
    for (int s = 0; s < PartCount(page); ++s)
        if (const PartControl* p = slot(page, s)) extent |= p->geometry();
    content->resize(std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
}
