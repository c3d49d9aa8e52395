#pragma once

#include <QImage>
#include <QRgb>
#include <QSizeF>

#include "model/PhotoFit.h"

// Turns a decoded photo (shown orientation, at whatever size it was decoded) into the
// picture its frame shows in the part's fit mode, so that every output stretching the
// picture to the frame (the window, image export, printing, PDF) shows the same: filled,
// the trimmed window cut out; inside, the photo centred on bars of `pageFill`; stretched,
// the photo as it is.
QImage FramePhoto(const QImage& decoded, const QSizeF& frame, PhotoFit fit, const PhotoTrim& trim,
                  QRgb pageFill);
