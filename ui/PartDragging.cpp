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
    PressBounds = sender->geometry();
    PressPagePoint = sender->pos() + pos;
    DragMode = HoverZone;
    ++DragNumber;
    selectPart(sender); // the click that starts a drag selects too
}

void TMain::ImageMouseMove(TImageEx* sender, QPoint pos, Qt::KeyboardModifiers modifiers)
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
    const bool corner = DragMode == dzTopLeft || DragMode == dzTopRight ||
                        DragMode == dzBottomLeft || DragMode == dzBottomRight;
    const QRect bounds =
        image && corner && (modifiers & Qt::ShiftModifier)
            ? ProportionalBounds(DragMode, PressBounds, sender->pos() + pos - PressPagePoint,
                                 sender->picture().image.size())
            : DragBounds(DragMode, sender->geometry(), pos.x(), pos.y(), PressX, PressY, PressWidth,
                         PressHeight);
    const int page = pageOf(sender);
    const EditStep step{DragMode == dzMove ? QStringLiteral("移動") : QStringLiteral("ｻｲｽﾞ変更"),
                        QStringLiteral("drag %1").arg(DragNumber)};
    Edit([&](Document& doc) { return doc.setGeometry(page, sender->Tag, bounds); }, Mark::Modified,
         step);
}

void TMain::ImageMouseUp(TImageEx* sender, Qt::MouseButton)
{
    if (DragMode != dzNone) {
        // The page grows with parts dragged beyond it once the drag is over, so the
        // view does not jump while the mouse is held.
        DragMode = dzNone;
        if (const int page = pageOf(sender); page >= 0) updatePageExtent(page);
    }
    DragMode = dzNone;
}

int TMain::pageOf(const TImageEx* part) const
{
    for (int page = 0; page < kPageCount; ++page)
        if (part->parentWidget() == pageContent(page)) return page;
    return -1;
}
