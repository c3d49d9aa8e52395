#include "ui/PartTool.h"

#include "model/document/PartKinds.h"
#include "ui/PageView.h"
#include "ui/PageZoom.h"
#include "ui/PartCommands.h"
#include "ui/PartControl.h"
#include "ui/PartSelection.h"
#include "ui/MainWindow.h"

namespace
{
// The page view a control is on, or null.
PageView* viewOf(MainWindow& window, const PartControl* part)
{
    for (int page = 0; page < kPageCount; ++page)
        if (window.pageView(page)->slotOf(part) >= 0) return window.pageView(page);
    return nullptr;
}
} // namespace

void PartTool::press(PartControl* part, Qt::MouseButton button, QPoint pos)
{
    PageView* view = viewOf(Window, part);
    if (!view) return;
    const int s = view->slotOf(part);
    Window.selection().select(view->page(), s); // the click that starts a drag selects too
    if (button != Qt::LeftButton) return;
    // The record's bounds: a part may lie further out than its control can be placed.
    const Document& doc = Window.document();
    PressBounds =
        doc.isPart(view->page(), s) ? RecordBounds(doc.part(view->page(), s)) : part->geometry();
    PressScreenPoint = part->pos() + pos;
    Drag = Hover;
    Window.controller().commitRun();
}

void PartTool::move(PartControl* part, QPoint pos, Qt::KeyboardModifiers modifiers)
{
    PageView* view = viewOf(Window, part);
    const bool image = PhotoKind(part->kind);
    if (Drag == dzNone) {
        // The handles of a selected photo grab as its edges and corners do.
        const bool selected = view && Window.selection().slotOn(view->page()) == view->slotOf(part);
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
    if (!Window.document().isPart(page, s)) return;
    // The record holds where the part is, also beyond what a control can show.
    const QRect current = RecordBounds(Window.document().part(page, s));
    const bool corner =
        Drag == dzTopLeft || Drag == dzTopRight || Drag == dzBottomLeft || Drag == dzBottomRight;
    // The mouse's way since the press, in page pixels: the new bounds come from the press,
    // so rounding at a zoom never adds up over a drag.
    const QPoint delta = ToPage(part->pos() + pos - PressScreenPoint, Window.zoom());
    const QRect wanted =
        image && corner && (modifiers & Qt::ShiftModifier)
            ? ProportionalBounds(Drag, PressBounds, delta, part->picture().image.size())
            : DragBounds(Drag, PressBounds, delta.x(), delta.y(), 0, 0, PressBounds.width(),
                         PressBounds.height());
    const QRect bounds = KeepReachable(Drag, current, wanted);
    const QString name = Drag == dzMove ? QStringLiteral("移動") : QStringLiteral("ｻｲｽﾞ変更");
    Window.edit([&](Document& doc) { return doc.setGeometry(page, s, bounds); }, {name, true});
}

void PartTool::release(PartControl* part, Qt::MouseButton)
{
    if (Drag != dzNone) {
        // The page grows with parts dragged beyond it once the drag is over, so the
        // view does not jump while the mouse is held.
        Drag = dzNone;
        Window.controller().commitRun();
        if (PageView* view = viewOf(Window, part)) {
            view->updateExtent();
            view->ensurePhotoSize(*part);
        }
    }
    Drag = dzNone;
}

void PartTool::open(PartControl* part)
{
    PageView* view = viewOf(Window, part);
    if (view) Window.parts().editPart(view->page(), view->slotOf(part));
    Hover = dzNone;
    Drag = dzNone;
}

void PartTool::selectNext(bool backwards)
{
    const int page = Window.activePage();
    const int parts = Window.document().count(page) - 1; // slots 1 .. count - 1
    if (parts < 1) return;
    const int current = Window.selection().slotOn(page);
    int next;
    if (current < 1)
        next = backwards ? parts : 1;
    else
        next = (current - 1 + (backwards ? parts - 1 : 1)) % parts + 1;
    Window.selection().select(page, next);
}

void PartTool::moveSelected(int dx, int dy)
{
    const int page = Window.activePage();
    const int s = Window.selection().slotOn(page);
    if (!Window.document().isPart(page, s)) return;
    const QRect current = RecordBounds(Window.document().part(page, s));
    const QRect bounds = KeepReachable(dzMove, current, current.translated(dx, dy));
    Window.edit([&](Document& doc) { return doc.setGeometry(page, s, bounds); },
                {QStringLiteral("移動"), true});
}

bool PartTool::key(int key, Qt::KeyboardModifiers modifiers)
{
    if (!Window.hasDocument() || Drag != dzNone) return false;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
        selectNext(key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier));
        return true;
    }
    const int page = Window.activePage();
    const int s = Window.selection().slotOn(page);
    if (!Window.document().isPart(page, s) || s < 1) return false;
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
        Window.selection().clear();
        return true;
    case Qt::Key_Delete:
        Window.controller().commitRun();
        Window.parts().deleteSelected();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Window.controller().commitRun();
        open(Window.pageView(page)->control(s));
        return true;
    default:
        return false;
    }
}
