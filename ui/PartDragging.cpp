// Moving parts with the left button and resizing image parts by their edges. A whole drag
// is one step in the undo history, and a drag never takes a part where the page cannot be
// scrolled to it.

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
    DragMergeId = newMergeId();
}

void TMain::ImageMouseMove(TImageEx* sender, QPoint pos)
{
    if (DragMode == dzNone) {
        HoverZone =
            HitZone(sender->Kind == pkImage, sender->width(), sender->height(), pos.x(), pos.y());
        sender->setCursor(ZoneCursor(HoverZone));
        return;
    }
    const int page = pageOf(sender);
    if (!Doc.isPart(page, sender->Tag)) return;
    const TPartRecord& rec = Doc.part(page, sender->Tag);
    // The record holds where the part is, also beyond what a control can show.
    const QRect current(rec.Left, rec.Top, rec.Width, rec.Height);
    const QRect wanted =
        DragBounds(DragMode, current, pos.x(), pos.y(), PressX, PressY, PressWidth, PressHeight);
    const QRect bounds = KeepReachable(DragMode, current, wanted);
    const Step step{DragMode == dzMove ? QStringLiteral("移動") : QStringLiteral("ｻｲｽﾞ変更"),
                    DragMergeId};
    Edit([&](Document& doc) { return doc.setGeometry(page, sender->Tag, bounds); }, step);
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
