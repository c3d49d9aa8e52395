#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include "render/PartPicture.h"

// Composes one page: the frame's picture copied, then every part drawn in slot order at
// its page position. Image parts are scaled nearest-neighbour to their rectangle and
// drawn opaque; colour-keyed pictures leave out their key colour; everything is clipped
// to the page.

struct PageLayer {
    const PartPicture* picture = nullptr;
    QRect rect;           // page coordinates; the size is the control's size
    bool isImage = false; // stretched to rect
};

// False (dest untouched) when there are no layers. On true dest holds exactly the page,
// at the frame's size, in Format_RGB32; dest's memory is reused when it already fits.
bool ComposePage(const PartPicture& frame, const QList<PageLayer>& layers, QImage& dest);
