#include "ui/PartTool.h"

#include "model/document/PartKinds.h"
#include "ui/PageView.h"
#include "ui/PageZoom.h"
#include "ui/PartCommands.h"
#include "ui/PartControl.h"
#include "ui/PartSelection.h"
#include "ui/CommandContext.h"

namespace
{
// The page view a control is on, or null.
PageView* viewOf(const PageViews& pages, const PartControl* part)
{
    for (int page = 0; page < kPageCount; ++page)
        if (pages.pageView(page)->slotOf(part) >= 0) return pages.pageView(page);
    return nullptr;
}
} // namespace

void PartTool::press(PartControl* part, Qt::MouseButton button, QPoint pos)
{
    PageView* view = viewOf(Pages, part);
    if (!view) return;
    const int s = view->slotOf(part);
    Selection.select(view->page(), s); // the click that starts a drag selects too
    if (button != Qt::LeftButton) return;
    // The record's bounds: a part may lie further out than its control can be placed.
    const Document& doc = Controller.document();
    PressBounds =
        doc.isPart(view->page(), s) ? RecordBounds(doc.part(view->page(), s)) : part->geometry();
    PressScreenPoint = part->pos() + pos;
    Drag = Hover;
    Controller.commitRun();
}

void PartTool::move(PartControl* part, QPoint pos, Qt::KeyboardModifiers modifiers)
{
    PageView* view = viewOf(Pages, part);
    const bool image = PhotoKind(part->kind());
    if (Drag == dzNone) {
        // The handles of a selected photo grab as its edges and corners do.
        const bool selected = view && Selection.slotOn(view->page()) == view->slotOf(part);
        const DragZone handle = image && selected
                                    ? HandleZone(part->width(), part->height(), pos.x(), pos.y())
                                    : dzNone;
        Hover = handle != dzNone ? handle
                                 : HitZone(image, part->width(), part->height(), pos.x(), pos.y());
        part->setCursor(ZoneCursor(Hover));
        return;
    }
    if (!view) return;
    const int page = view->page();
    const int s = view->slotOf(part);
    if (!Controller.document().isPart(page, s)) return;
    // The record holds where the part is, also beyond what a control can show.
    const QRect current = RecordBounds(Controller.document().part(page, s));
    const bool corner =
        Drag == dzTopLeft || Drag == dzTopRight || Drag == dzBottomLeft || Drag == dzBottomRight;
    // The mouse's way since the press, in page pixels: the new bounds come from the press,
    // so rounding at a zoom never adds up over a drag.
    const QPoint delta = ToPage(part->pos() + pos - PressScreenPoint, Pages.zoom());
    const QRect wanted =
        image && corner && (modifiers & Qt::ShiftModifier)
            ? ProportionalBounds(Drag, PressBounds, delta, part->picture().image.size())
            : DragBounds(Drag, PressBounds, delta.x(), delta.y(), 0, 0, PressBounds.width(),
                         PressBounds.height());
    const QRect bounds = KeepReachable(Drag, current, wanted);
    const QString name = Drag == dzMove ? QStringLiteral("移動") : QStringLiteral("ｻｲｽﾞ変更");
    Pages.edit([&](Document& doc) { return doc.setGeometry(page, s, bounds); }, {name, true});
}

void PartTool::release(PartControl* part, Qt::MouseButton)
{
    if (Drag != dzNone) {
        // The page grows with parts dragged beyond it once the drag is over, so the
        // view does not jump while the mouse is held.
        Drag = dzNone;
        Controller.commitRun();
        if (PageView* view = viewOf(Pages, part)) {
            view->updateExtent();
            view->ensurePhotoSize(*part);
        }
    }
    Drag = dzNone;
}

void PartTool::open(PartControl* part)
{
    PageView* view = viewOf(Pages, part);
    if (view) Parts.editPart(view->page(), view->slotOf(part));
    Hover = dzNone;
    Drag = dzNone;
}

void PartTool::selectNext(bool backwards)
{
    const int page = Pages.activePage();
    const int parts = Controller.document().count(page) - 1; // slots 1 .. count - 1
    if (parts < 1) return;
    const int current = Selection.slotOn(page);
    int next;
    if (current < 1)
        next = backwards ? parts : 1;
    else
        next = (current - 1 + (backwards ? parts - 1 : 1)) % parts + 1;
    Selection.select(page, next);
}

void PartTool::moveSelected(int dx, int dy)
{
    const int page = Pages.activePage();
    const int s = Selection.slotOn(page);
    if (!Controller.document().isPart(page, s)) return;
    const QRect current = RecordBounds(Controller.document().part(page, s));
    const QRect bounds = KeepReachable(dzMove, current, current.translated(dx, dy));
    Pages.edit([&](Document& doc) { return doc.setGeometry(page, s, bounds); },
               {QStringLiteral("移動"), true});
}

bool PartTool::key(int key, Qt::KeyboardModifiers modifiers)
{
    if (!Controller.exists() || Drag != dzNone) return false;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
        selectNext(key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier));
        return true;
    }
    const int page = Pages.activePage();
    const int s = Selection.slotOn(page);
    if (!Controller.document().isPart(page, s) || s < 1) return false;
    const int step = modifiers & Qt::ShiftModifier ? 10 : 1;
    switch (key) {
    case Qt::Key_Left:
        moveSelected(-step, 0);
        return true;
    case Qt::Key_Right:
        moveSelected(step, 0);
        return true;
    case Qt::Key_Up:
        moveSelected(0, -step);
        return true;
    case Qt::Key_Down:
        moveSelected(0, step);
        return true;
    case Qt::Key_Escape:
        Selection.clear();
        return true;
    case Qt::Key_Delete:
        Controller.commitRun();
        Parts.deleteSelected();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Controller.commitRun();
        open(Pages.pageView(page)->control(s));
        return true;
    default:
        return false;
    }
}
