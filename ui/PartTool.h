#pragma once

#include <QPoint>
#include <QRect>

#include "ui/DragZones.h"

class DocumentController;
class PageViews;
class PartCommands;
class PartControl;
class PartSelection;

// What the mouse and the keys do with parts on the page: a left press selects a part (a
// right press too, for its pop-up menu) and starts a drag in the zone under the mouse;
// moving drags the part or an edge of a photo (with Shift a corner keeps the picture's
// proportions); the release ends the drag, which is one step. The arrow keys move the
// selected part (Shift: ten pixels), a row of presses being one step; Tab and Shift+Tab go
// through the page's parts, Delete asks to delete, Enter opens the dialog and Esc lets go.
// A drag never takes a part where the page cannot be scrolled to it; the zones are the
// control's, in screen pixels at every zoom, the bounds page pixels.
class PartTool
{
public:
    // `parts` opens a part's dialog and deletes the selected part.
    PartTool(DocumentController& controller, PartSelection& selection, PageViews& pages,
             PartCommands& parts)
        : Controller(controller), Selection(selection), Pages(pages), Parts(parts)
    {
    }

    void press(PartControl* part, Qt::MouseButton button, QPoint pos);
    // With Shift held, a corner drag keeps the picture's proportions.
    void move(PartControl* part, QPoint pos, Qt::KeyboardModifiers modifiers = {});
    void release(PartControl* part, Qt::MouseButton button);
    // A key pressed in the window; true when it acted on the parts.
    bool key(int key, Qt::KeyboardModifiers modifiers);
    // A double click, or Enter: the part's dialog.
    void open(PartControl* part);

    bool dragging() const { return Drag != dzNone; }
    DragZone hoverZone() const { return Hover; }
    // Forgets a drag in progress (a new document).
    void reset() { Drag = Hover = dzNone; }

private:
    void moveSelected(int dx, int dy);
    void selectNext(bool backwards);

    DocumentController& Controller;
    PartSelection& Selection;
    PageViews& Pages;
    PartCommands& Parts;
    QRect PressBounds;       // the pressed part's page bounds at the press
    QPoint PressScreenPoint; // where the press was on the page's content widget (screen)
    DragZone Drag = dzNone;
    DragZone Hover = dzNone;
};
