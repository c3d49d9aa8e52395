/*
 * Turns mouse positions over a part into a drag zone, and a drag in that zone into new bounds.
 * DragBounds gives the raw result of a move or resize; KeepReachable then takes that proposal with
 * the current bounds and corrects each axis separately. ProportionalBounds is a separate path for
 * corner drags, working from the bounds at the press. The functions keep no state, so the caller
 * must hold the press position and size for the length of a drag.
 */
#include "ui/DragZones.h"

#include <algorithm>
#include <cmath>

DragZone HitZone(bool imagePart, int w, int h, int x, int y)
{
    if (!imagePart) return dzMove;
    // Corners are tested before edges because a point such as (2, 2) also lies in the top and left
    // strips. On a part too small for separate strips, the earlier test wins.
    if (x < 4 && y < 4) return dzTopLeft;
    if (x >= w - 4 && y < 4) return dzTopRight;
    if (x < 4 && y >= h - 4) return dzBottomLeft;
    if (x >= w - 4 && y >= h - 4) return dzBottomRight;
    if (y < 4) return dzTop;
    if (y > h - 4) return dzBottom;
    if (x < 4) return dzLeft;
    if (x > w - 4) return dzRight;
    return dzMove;
}

QRect DragBounds(DragZone mode, const QRect& cur, int x, int y, int pressX, int pressY,
                 int pressWidth, int pressHeight)
{
    int left = cur.left(), top = cur.top(), width = cur.width(), height = cur.height();
    const int dx = x - pressX, dy = y - pressY;
    // Edges that move the origin work from the current bounds (the mouse coordinates
    // follow the moving origin); the bottom and right edges from the size at the press.
    const auto moveLeftEdge = [&] {
        // The step is capped so that one pixel remains: with width 50 and dx 80, d is 49, the left
        // edge moves by 49 and the width becomes 1. A negative dx widens the part, and left +
        // width stays the same throughout.
        const int d = std::min(dx, width - 1);
        left += d;
        width -= d;
    };
    const auto moveTopEdge = [&] {
        const int d = std::min(dy, height - 1);
        top += d;
        height -= d;
    };
    // The origin does not move here, so dx is the whole distance since the press and is added to
    // the size at the press. Adding it to the current width would count earlier movement again.
    const auto rightEdge = [&] { width = std::max(1, pressWidth + dx); };
    const auto bottomEdge = [&] { height = std::max(1, pressHeight + dy); };
    switch (mode) {
    case dzMove:
        left += dx;
        top += dy;
        break;
    case dzTop:
        moveTopEdge();
        break;
    case dzBottom:
        bottomEdge();
        break;
    case dzLeft:
        moveLeftEdge();
        break;
    case dzRight:
        rightEdge();
        break;
    case dzTopLeft:
        moveLeftEdge();
        moveTopEdge();
        break;
    case dzTopRight:
        rightEdge();
        moveTopEdge();
        break;
    case dzBottomLeft:
        moveLeftEdge();
        bottomEdge();
        break;
    case dzBottomRight:
        rightEdge();
        bottomEdge();
        break;
    case dzNone:
        break;
    }
    return QRect(left, top, width, height);
}

namespace
{

// How far an extent [start, start + size) falls short of showing min(band, size) pixels
// beyond 0.
int shortfall(int start, int size)
{
    // An extent from -40 of size 30 ends at -10 and falls short by 16 + 10 = 26. One of size 10
    // has to show completely, so it falls short as soon as its start is negative.
    return std::max(0, std::min(kReachableBand, size) - (start + size));
}

enum class AxisEdge { None, Both, Start, End };

// One axis of KeepReachable: `edge` says which ends of the extent the drag moves.
void keepAxis(AxisEdge edge, int curStart, int curSize, int& start, int& size)
{
    const int before = shortfall(curStart, curSize);
    // A proposal that is no further out than the current bounds passes unchanged, so a part stored
    // out of reach can be dragged back in stages.
    if (shortfall(start, size) <= before) return;
    if (before > 0) { // already out of reach: no further
        start = curStart;
        size = curSize;
        return;
    }
    const int end = start + size;
    switch (edge) {
    case AxisEdge::Both: // moved: it stops with the band still showing
        // With size 50 the start becomes 16 - 50 = -34, leaving the end at 16; with size 10 it
        // becomes 0.
        start = std::min(kReachableBand, size) - size;
        break;
    case AxisEdge::Start: // the far end stays; the near end may not pass 0
        // This arises only when the far end lies before the band. An extent from 0 to 10 pulled to
        // start at -5 gets size 15 and needs 15 pixels showing but has 10, so it returns to start
        // 0, size 10.
        start = 0;
        size = end;
        break;
    case AxisEdge::End: // the near end stays; the far end keeps the band showing
        // A shortfall implies a negative start, so the size comes out larger than the band: from
        // -20 it is 16 + 20 = 36, ending at 16.
        size = kReachableBand - start;
        break;
    case AxisEdge::None:
        start = curStart;
        size = curSize;
        break;
    }
}

} // namespace

QRect KeepReachable(DragZone mode, const QRect& current, const QRect& proposed)
{
    // An axis the mode does not move stays None, which restores its current extent if the proposal
    // would push it further out.
    AxisEdge horizontal = AxisEdge::None, vertical = AxisEdge::None;
    switch (mode) {
    case dzMove:
        horizontal = vertical = AxisEdge::Both;
        break;
    case dzTop:
    case dzBottom:
        vertical = mode == dzTop ? AxisEdge::Start : AxisEdge::End;
        break;
    case dzLeft:
    case dzRight:
        horizontal = mode == dzLeft ? AxisEdge::Start : AxisEdge::End;
        break;
    case dzTopLeft:
    case dzTopRight:
    case dzBottomLeft:
    case dzBottomRight:
        vertical = mode == dzTopLeft || mode == dzTopRight ? AxisEdge::Start : AxisEdge::End;
        horizontal = mode == dzTopLeft || mode == dzBottomLeft ? AxisEdge::Start : AxisEdge::End;
        break;
    case dzNone:
        break;
    }
    int left = proposed.left(), width = proposed.width();
    int top = proposed.top(), height = proposed.height();
    keepAxis(horizontal, current.left(), current.width(), left, width);
    keepAxis(vertical, current.top(), current.height(), top, height);
    return QRect(left, top, width, height);
}

Qt::CursorShape ZoneCursor(DragZone zone)
{
    switch (zone) {
    case dzMove:
        return Qt::PointingHandCursor;
    case dzTop:
    case dzBottom:
        return Qt::SizeVerCursor;
    case dzLeft:
    case dzRight:
        return Qt::SizeHorCursor;
    case dzTopLeft:
    case dzBottomRight:
        return Qt::SizeFDiagCursor;
    case dzTopRight:
    case dzBottomLeft:
        return Qt::SizeBDiagCursor;
    case dzNone:
        break;
    }
    return Qt::ArrowCursor;
}

QRect HandleRect(DragZone zone, int w, int h)
{
    // Handles are set inside the part: at width 100 the right one starts at 93 and the middle one
    // at 46.
    const int right = w - kHandleSize, bottom = h - kHandleSize;
    const int middleX = (w - kHandleSize) / 2, middleY = (h - kHandleSize) / 2;
    QPoint at;
    switch (zone) {
    case dzTopLeft:
        at = QPoint(0, 0);
        break;
    case dzTopRight:
        at = QPoint(right, 0);
        break;
    case dzBottomLeft:
        at = QPoint(0, bottom);
        break;
    case dzBottomRight:
        at = QPoint(right, bottom);
        break;
    case dzTop:
        at = QPoint(middleX, 0);
        break;
    case dzBottom:
        at = QPoint(middleX, bottom);
        break;
    case dzLeft:
        at = QPoint(0, middleY);
        break;
    case dzRight:
        at = QPoint(right, middleY);
        break;
    case dzMove:
    case dzNone:
        return QRect();
    }
    return QRect(at, QSize(kHandleSize, kHandleSize));
}

DragZone HandleZone(int w, int h, int x, int y)
{
    // The order matters on small parts, where handles overlap: at width 10 the middle one starts
    // at 1, within the corner handle covering 0 to 6.
    for (DragZone zone :
         {dzTopLeft, dzTopRight, dzBottomLeft, dzBottomRight, dzTop, dzBottom, dzLeft, dzRight})
        if (HandleRect(zone, w, h).contains(x, y)) return zone;
    return dzNone;
}

QRect ProportionalBounds(DragZone corner, const QRect& press, QPoint delta, QSize picture)
{
    // An empty picture size falls back to the size at the press, then to 1 x 1, so the ratio never
    // divides by zero.
    if (picture.isEmpty()) picture = press.size();
    if (picture.isEmpty()) picture = QSize(1, 1);
    const bool left = corner == dzTopLeft || corner == dzBottomLeft;
    const bool top = corner == dzTopLeft || corner == dzTopRight;
    const int width = std::max(1, press.width() + (left ? -delta.x() : delta.x()));
    const int height = std::max(1, press.height() + (top ? -delta.y() : delta.y()));
    const double ratio = double(picture.width()) / picture.height();
    QSize size(width, height);
    // For a 200 x 100 picture pressed at 100 x 50, dragging the bottom right corner by (30, 5)
    // gives 130 x 55. As 130 exceeds 55 * 2, the width leads and the height becomes 65.
    if (width > height * ratio)
        size.setHeight(std::max(1, int(std::lround(width / ratio))));
    else
        size.setWidth(std::max(1, int(std::lround(height * ratio))));
    // For a left corner, x is set back from the fixed right end: pressed at 10 with width 100, a
    // new width of 130 gives -20. left() + width() is used because QRect::right() is one less than
    // that sum.
    const int x = left ? press.left() + press.width() - size.width() : press.left();
    const int y = top ? press.top() + press.height() - size.height() : press.top();
    return QRect(QPoint(x, y), size);
}
