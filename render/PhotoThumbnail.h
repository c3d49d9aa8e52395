#pragma once

#include <QImage>
#include <QString>

// Small pictures of photo files for lists (the calendar wizard's photo row). Made on any
// thread: they read the file once and touch no shared state.

// The photo at `path` within `side` × `side` pixels, proportions kept and turned as its
// orientation tag says: the camera's own preview when the JPEG carries one, otherwise
// the photo decoded small (a JPEG by libjpeg's scaling to an eighth, a quarter or a half,
// in the one pass that reads its header and preview; a WebP or TIFF straight to the
// thumbnail's size). A list shows what could be read of a
// damaged JPEG (grey where its data ended) and reads no further than its last row, where a
// page's picture judges the whole file. Colours are converted to sRGB from the photo's ICC
// profile, the camera's preview's too, as a page's picture is. Null when the file is no picture
// that can be read within the picture limits.
QImage PhotoThumbnail(const QString& path, int side);
