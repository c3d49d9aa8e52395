// Moving parts with the left button and resizing image parts by their edges.

#include "ui/TImageEx.h"
#include "ui/TMain.h"

void TMain::ImageMouseDown(TImageEx* sender, Qt::MouseButton button, QPoint pos)
{
    CurrentPart = sender;
    if (button != Qt::LeftButton) return;
    PressX = pos.x();
    PressY = pos.y();
    PressWidth = sender->width();
    PressHeight = sender->height();
    DragMode = HoverZone;
}

void TMain::ImageMouseMove(TImageEx* sender, QPoint pos)
{
    if (DragMode == dzNone) {
        HoverZone =
            HitZone(sender->Kind == pkImage, sender->width(), sender->height(), pos.x(), pos.y());
        sender->setCursor(ZoneCursor(HoverZone));
        return;
    }
    const QRect bounds = DragBounds(DragMode, sender->geometry(), pos.x(), pos.y(), PressX, PressY,
                                    PressWidth, PressHeight);
    const int page = pageOf(sender);
    Edit([&](Document& doc) { return doc.setGeometry(page, sender->Tag, bounds); });
}

void TMain::ImageMouseUp(TImageEx* sender, Qt::MouseButton)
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

int TMain::pageOf(const TImageEx* part) const
{
    for (int page = 0; page < kPageCount; ++page)
        if (part->parentWidget() == pageContent(page)) return page;
    return -1;
}
