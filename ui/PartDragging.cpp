// Moving parts with the left button and resizing image parts by their edges.

#include "ui/TImageEx.h"
#include "ui/TMain.h"

void TMain::ImageMouseDown(TImageEx* sender, Qt::MouseButton button, QPoint pos)
{
    CurrentPart = sender;
    if (button != Qt::LeftButton)
        return;
    PressX = pos.x();
    PressY = pos.y();
    PressWidth = sender->width();
    PressHeight = sender->height();
    DragMode = HoverZone;
}

void TMain::ImageMouseMove(TImageEx* sender, QPoint pos)
{
    if (DragMode == dzNone) {
        HoverZone = HitZone(sender->Kind == pkImage, sender->width(), sender->height(), pos.x(),
                            pos.y());
        sender->setCursor(ZoneCursor(HoverZone));
        return;
    }
    sender->setGeometry(DragBounds(DragMode, sender->geometry(), pos.x(), pos.y(), PressX, PressY,
                                   PressWidth, PressHeight));
    Modified = true;
}

void TMain::ImageMouseUp(TImageEx* sender, Qt::MouseButton)
{
    if (DragMode != dzNone) {
        // The page grows with parts dragged beyond it once the drag is over, so the
        // view does not jump while the mouse is held.
        for (int page = 0; page < kPageCount; ++page)
            if (sender->parentWidget() == pageContent(page))
                updatePageExtent(page);
    }
    DragMode = dzNone;
}
