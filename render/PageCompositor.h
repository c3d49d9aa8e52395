#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include "render/PartPicture.h"

class QPainter;

// Composes one page: the frame's picture copied, then every part drawn in slot order at
// its page position. Image parts are scaled smoothly to their rectangle (nearest-neighbour
// only when enlarged both ways) and drawn opaque; colour-keyed pictures leave out their key colour;
// everything is clipped to the page.

// A rectangle in page coordinates held in 64 bits: positions and sizes read from a file
// may lie near the ends of int's range, where QRect's arithmetic would overflow.
struct PageRect {
    qint64 left = 0;
    qint64 top = 0;
    qint64 width = 0;
    qint64 height = 0;

    PageRect() = default;
    PageRect(qint64 left, qint64 top, qint64 width, qint64 height)
        : left(left), top(top), width(width), height(height)
    {
    }
    PageRect(const QRect& r) : left(r.x()), top(r.y()), width(r.width()), height(r.height()) {}
};

struct PageLayer {
    const PartPicture* picture = nullptr;
    PageRect rect;        // page coordinates; the size is the control's size
    bool isImage = false; // stretched to rect
};

// False (dest untouched) when there are no layers. On true dest holds exactly the page,
// at the frame's size, in Format_RGB32; dest's memory is reused when it already fits.
bool ComposePage(const PartPicture& frame, const QList<PageLayer>& layers, QImage& dest);

// Whether a picture drawn at `drawn` device pixels is enlarged in both directions: then it
// is stretched nearest-neighbour, otherwise smoothly.
bool DrawsEnlarged(const QSize& picture, const QSizeF& drawn);

// Draws one layer through a painter on a page: the step the page painter (PagePainter.h)
// takes for each part.
void DrawPageLayer(QPainter& painter, const PageLayer& layer);
