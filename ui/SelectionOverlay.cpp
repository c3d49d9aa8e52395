/*
 * Paints the selection frame on a child widget stretched over its page. showSelection stores the
 * bounds and the handle flag that paintEvent reads, and clearSelection hides the widget again. A
 * filter on the page keeps both widgets the same size, so page coordinates serve for drawing
 * unchanged.
 */
#include "ui/SelectionOverlay.h"

#include <QEvent>
#include <QPainter>

#include "ui/DragZones.h"

SelectionOverlay::SelectionOverlay(QWidget* page) : QWidget(page)
{
    setObjectName(QStringLiteral("SelectionOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(page->rect());
    page->installEventFilter(this); // follows the page's size
    hide();
}

void SelectionOverlay::showSelection(const QRect& part, bool handles)
{
    Part = part;
    Handles = handles;
    setGeometry(parentWidget()->rect());
    show();
    // A sibling widget created or raised since the last call would otherwise cover the outline.
    raise();
    update();
}

void SelectionOverlay::clearSelection()
{
    // selectedBounds() then answers a null rectangle too, while Handles keeps its last value.
    Part = QRect();
    hide();
}

bool SelectionOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SelectionOverlay::paintEvent(QPaintEvent*)
{
    if (Part.isNull()) return;
    QPainter p(this);
    const QColor highlight = palette().color(QPalette::Highlight);
    p.setPen(QPen(highlight, 1));
    p.setBrush(Qt::NoBrush);
    // The outline runs just outside the part, so it hides none of its pixels.
    p.drawRect(Part.adjusted(-1, -1, 0, 0));
    if (!Handles) return;
    p.setBrush(Qt::white);
    for (DragZone zone :
         {dzTopLeft, dzTop, dzTopRight, dzRight, dzBottomRight, dzBottom, dzBottomLeft, dzLeft}) {
        // HandleRect gets only the part's size, so its squares must be moved to the part's corner.
        const QRect handle =
            HandleRect(zone, Part.width(), Part.height()).translated(Part.topLeft());
        p.drawRect(handle.adjusted(0, 0, -1, -1)); // a 1-pixel pen fills the square exactly
    }
}
