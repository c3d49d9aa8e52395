// The selected part and what the keyboard does with it: arrow keys move it (Shift: ten
// pixels at a time), Delete asks to delete it, Enter opens its dialog, Tab and Shift+Tab
// go through the page's parts in slot order, Esc lets it go. Without a selection the keys
// keep their usual work (the arrow keys scroll the page).

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QScrollArea>

#include "ui/DragZones.h"
#include "ui/SelectionOverlay.h"
#include "ui/PartControl.h"
#include "ui/TMain.h"

namespace
{

// The new overlay is a child of `content`, which owns it and lets the next lookup find it. With
// `make` false the result may be null.
SelectionOverlay* overlayOf(QWidget* content, bool make)
{
    auto* overlay = content->findChild<SelectionOverlay*>(QString(), Qt::FindDirectChildrenOnly);
    if (!overlay && make) overlay = new SelectionOverlay(content);
    return overlay;
}

} // namespace

// `Selected` is changed before the overlays are refreshed, because updateSelectionOverlay reads
// it. Both the page left and the page entered are refreshed; when they are the same page this
// happens once.
void TMain::selectPart(PartControl* part)
{
    if (part == Selected) return;
    const PartControl* before = Selected;
    Selected = part;
    endKeyRun();
    for (int page = 0; page < kPageCount; ++page)
        if ((before && before->parentWidget() == pageContent(page)) ||
            (part && part->parentWidget() == pageContent(page)))
            updateSelectionOverlay(page);
}

void TMain::clearSelection()
{
    selectPart(nullptr);
}

void TMain::updateSelectionOverlay(int page)
{
    QWidget* content = pageContent(page);
    const bool here = Selected && Selected->parentWidget() == content;
    // An overlay is created only for the page that holds the selection; on other pages an existing
    // one is just cleared.
    SelectionOverlay* overlay = overlayOf(content, here);
    if (!overlay) return;
    if (here)
        overlay->showSelection(Selected->geometry(), Selected->Kind == pkImage);
    else
        overlay->clearSelection();
}

void TMain::selectNextPart(bool backwards)
{
    const int page = activePage();
    const int parts = PartCount(page) - 1; // slots 1 .. count - 1
    if (!hasDocument() || parts < 1) return;
    const int current = currentSelectedSlot();
    int next;
    // Without a selection on this page the walk starts at slot 1, or at the last slot when going
    // backwards. Otherwise it wraps: with 3 parts, forwards from slot 3 gives (2 + 1) % 3 + 1 = 1,
    // and backwards from slot 1 gives (0 + 2) % 3 + 1 = 3.
    if (current < 1)
        next = backwards ? parts : 1;
    else
        next = (current - 1 + (backwards ? parts - 1 : 1)) % parts + 1;
    selectPart(slot(page, next));
}

// Gives -1 also when the selected control belongs to a page other than the active one: its Tag may
// be a valid slot here too, so the control in that slot is compared with `Selected` itself.
int TMain::currentSelectedSlot() const
{
    const int page = activePage();
    if (!Selected || !Doc.isPart(page, Selected->Tag) || slot(page, Selected->Tag) != Selected)
        return -1;
    return Selected->Tag;
}

void TMain::moveSelectedPart(int dx, int dy)
{
    const int s = currentSelectedSlot();
    if (s < 0) return;
    const int page = activePage();
    // The move starts from the record's bounds, not the control's geometry, and KeepReachable may
    // adjust the target before it is stored.
    const QRect current = RecordBounds(Doc.part(page, s));
    const QRect bounds = KeepReachable(dzMove, current, current.translated(dx, dy));
    Edit([&](Document& doc) { return doc.setGeometry(page, s, bounds); },
         Step{QStringLiteral("移動"), KeyMergeId});
}

// True means the key was used up; pageEvent passes this on, and false leaves the key to its usual
// work. No key is taken while a mouse drag is under way.
bool TMain::partKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!hasDocument() || DragMode != dzNone) return false;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
        // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier; both go backwards.
        // The key is used up even when the page has no part to select.
        selectNextPart(key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier));
        return true;
    }
    if (currentSelectedSlot() < 0) return false;
    const int step = modifiers & Qt::ShiftModifier ? 10 : 1;
    switch (key) {
    case Qt::Key_Left:
        moveSelectedPart(-step, 0);
        return true;
    case Qt::Key_Right:
        moveSelectedPart(step, 0);
        return true;
    case Qt::Key_Up:
        moveSelectedPart(0, -step);
        return true;
    case Qt::Key_Down:
        moveSelectedPart(0, step);
        return true;
    case Qt::Key_Escape:
        clearSelection();
        return true;
    case Qt::Key_Delete:
        endKeyRun();
        // DeletePart takes no argument, so the selected part is made the current one first.
        CurrentPart = Selected;
        DeletePart();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        endKeyRun();
        ImageDblClick(Selected);
        return true;
    default:
        return false;
    }
}

bool TMain::pageEvent(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this) return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // While a dialog or a menu is open the keys belong to it, not to the selected part.
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return partKey(key->key(), key->modifiers());
    }
    case QEvent::MouseButtonPress: {
        // A press on the page around the parts lets the selection go.
        QScrollArea* area = pageArea(activePage());
        if (w == area->widget() || w == area->viewport()) clearSelection();
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        QScrollArea* area = pageArea(activePage());
        // Enter and move are accepted as well as the drop, since Qt delivers a drop only where the
        // drag was accepted. All three event classes derive from QDropEvent, which makes the cast
        // below valid.
        if (w != area->viewport()) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        if (!hasDocument() || !drop->mimeData()->hasUrls()) return false;
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            QStringList paths;
            for (const QUrl& url : drop->mimeData()->urls())
                if (url.isLocalFile()) paths.append(url.toLocalFile());
            // The drop position is relative to the viewport; mapping it into the content widget
            // adds the scroll offset. With the page scrolled down by 200, a drop at y = 50 becomes
            // y = 250 before toPage converts it.
            const QPoint at =
                toPage(area->widget()->mapFrom(area->viewport(), drop->position().toPoint()));
            dropPhotos(activePage(), at, paths);
        }
        return true;
    }
    default:
        return false;
    }
}
