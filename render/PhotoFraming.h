#pragma once

#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QSizeF>

#include "model/document/PhotoFit.h"

// Turns a decoded photo (shown orientation, at whatever size it was decoded) into the
// picture its frame shows in the part's fit mode, so that every output stretching the
// picture to the frame (the window, image export, printing, PDF) shows the same: filled,
// the trimmed window cut out; inside, the photo centred on bars of `pageFill`; stretched,
// the photo as it is. `holds` is the part of the photo (in fractions of it as shown) that
// `decoded` holds, null for the whole photo: a filled frame's photo is decoded for its window
// alone (LoadPartPicture's region), which then is the picture as it comes.
QImage FramePhoto(const QImage& decoded, const QSizeF& frame, PhotoFit fit, const PhotoTrim& trim,
                  QRgb pageFill, const QRectF& holds = QRectF());
