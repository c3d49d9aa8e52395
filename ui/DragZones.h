#pragma once

#include <QRect>

// Which part of a part control a press would grab, and the bounds a drag gives it.

enum DragZone {
    dzNone = 0,
    dzMove = 1,
    dzTop = 2,
    dzBottom = 3,
    dzLeft = 4,
    dzRight = 5,
    dzTopLeft = 6,
    dzTopRight = 7,
    dzBottomLeft = 8,
    dzBottomRight = 9,
};

// The zone under (x, y) of a part of `width` x `height`; only image parts have edges.
DragZone HitZone(bool imagePart, int width, int height, int x, int y);

// New bounds of a part whose current bounds are `current` during a drag in `mode`, with
// the mouse at (x, y) in the part's own coordinates and the press state given. A resize
// never makes the part smaller than one pixel; the opposite edge stays put.
QRect DragBounds(DragZone mode, const QRect& current, int x, int y, int pressX, int pressY,
                 int pressWidth, int pressHeight);

// How much of a part a drag leaves inside the page's scrolling area, which starts at the
// page's top-left corner and grows to the right and down: min(kReachableBand, side).
inline constexpr int kReachableBand = 16;
// `proposed` bounds of a drag in `mode` from `current`, held back so that the part stays
// where the page can be scrolled to it. On an axis where `current` is already out of reach
// (a part stored so), any bounds that are no further out are taken as they are.
QRect KeepReachable(DragZone mode, const QRect& current, const QRect& proposed);

Qt::CursorShape ZoneCursor(DragZone zone);

// The square handles of a selected image part, in its own coordinates: one per corner and
// edge middle, inside the part, kHandleSize pixels on screen whatever the part's size.
inline constexpr int kHandleSize = 7;
QRect HandleRect(DragZone zone, int width, int height);
// The zone of the handle under (x, y), corners first; dzNone off every handle.
DragZone HandleZone(int width, int height, int x, int y);

// Bounds of an image part resized by `corner` with its picture's proportions kept: the
// opposite corner stays where it was at the press (`pressBounds`), the mouse has moved by
// `delta` since, and the side that grew more decides the size.
QRect ProportionalBounds(DragZone corner, const QRect& pressBounds, QPoint delta, QSize picture);
