// Moving parts with the left button and resizing image parts by their edges. A whole drag
// is one step in the undo history, and a drag never takes a part where the page cannot be
// scrolled to it. The zones under the mouse are the control's, in screen pixels at every
// zoom; the bounds a drag gives are page pixels.

#include "ui/PageZoom.h"
#include "ui/PartControl.h"
#include "ui/TMain.h"

void TMain::ImageMouseDown(PartControl* sender, Qt::MouseButton button, QPoint pos)
{
    CurrentPart = sender;
    if (button != Qt::LeftButton) return;
    // The record's bounds: a part may lie further out than its control can be placed.
    const int page = pageOf(sender);
    PressBounds = Doc.isPart(page, sender->Tag) ? RecordBounds(Doc.part(page, sender->Tag))
                                                : sender->geometry();
    PressScreenPoint = sender->pos() + pos;
    DragMode = HoverZone;
    DragMergeId = newMergeId();
    selectPart(sender); // the click that starts a drag selects too
}

void TMain::ImageMouseMove(PartControl* sender, QPoint pos, Qt::KeyboardModifiers modifiers)
{
    const bool image = sender->Kind == pkImage;
    if (DragMode == dzNone) {
        // The handles of a selected photo grab as its edges and corners do.
        const TDragZone handle =
            image && sender == Selected
                ? HandleZone(sender->width(), sender->height(), pos.x(), pos.y())
                : dzNone;
        HoverZone = handle != dzNone
                        ? handle
                        : HitZone(image, sender->width(), sender->height(), pos.x(), pos.y());
        sender->setCursor(ZoneCursor(HoverZone));
        return;
    }
    const int page = pageOf(sender);
    if (!Doc.isPart(page, sender->Tag)) return;
    // The record holds where the part is, also beyond what a control can show.
    const QRect current = RecordBounds(Doc.part(page, sender->Tag));
    const bool corner = DragMode == dzTopLeft || DragMode == dzTopRight ||
                        DragMode == dzBottomLeft || DragMode == dzBottomRight;
    // The mouse's way since the press, in page pixels: the new bounds come from the press,
    // so rounding at a zoom never adds up over a drag.
    const QPoint delta = ToPage(sender->pos() + pos - PressScreenPoint, zoom());
    const QRect wanted =
        image && corner && (modifiers & Qt::ShiftModifier)
            ? ProportionalBounds(DragMode, PressBounds, delta, sender->picture().image.size())
            : DragBounds(DragMode, PressBounds, delta.x(), delta.y(), 0, 0, PressBounds.width(),
                         PressBounds.height());
    const QRect bounds = KeepReachable(DragMode, current, wanted);
    const Step step{DragMode == dzMove ? QStringLiteral("移動") : QStringLiteral("ｻｲｽﾞ変更"),
                    DragMergeId};
    Edit([&](Document& doc) { return doc.setGeometry(page, sender->Tag, bounds); }, step);
}

void TMain::ImageMouseUp(PartControl* sender, Qt::MouseButton)
{
    if (DragMode != dzNone) {
        // The page grows with parts dragged beyond it once the drag is over, so the
        // view does not jump while the mouse is held.
        DragMode = dzNone;
        if (const int page = pageOf(sender); page >= 0) updatePageExtent(page);
        ensurePhotoSize(*sender);
    }
    DragMode = dzNone;
}

int TMain::pageOf(const PartControl* part) const
{
    for (int page = 0; page < kPageCount; ++page)
        if (part->parentWidget() == pageContent(page)) return page;
    return -1;
}
