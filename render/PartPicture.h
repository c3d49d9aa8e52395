#pragma once

#include <QImage>
#include <QRgb>

// The picture a part control shows: the image as drawn and, for colour-keyed pictures,
// a premultiplied copy whose key pixels are fully transparent, made once per redraw so
// painting and page composition need no masks.
struct PartPicture {
    QImage image; // as drawn (Format_RGB32); null for an empty picture
    bool transparent = false;
    QRgb transparentColor = 0xFFFFFFFF; // pixels of exactly this colour are left out
    QImage keyed;                       // valid when transparent
    QSize decodedAt; // a photo: the size it was decoded at, in the file's stored orientation
    // A photo filled into or shown inside its frame: the frame (page pixels) it was framed
    // for, whose shape it has; invalid for a photo stretched to any frame.
    QSize framedFor;

    // Rebuilds `keyed` from `image`, `transparent` and `transparentColor`.
    void updateKeyed();
    // The image to draw: the keyed copy when transparent, else the image.
    const QImage& drawable() const { return transparent ? keyed : image; }
    QSize size() const { return image.size(); }
};
