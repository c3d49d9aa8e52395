#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include "model/document/PartRecord.h"

// How an image part's photo fills its frame, and where a trimmed photo's window lies on
// it. Both are the part's extras ("fit" and "trim", see docs/file-format.md): a part
// without them stretches its photo to the frame, as documents always did.

enum class PhotoFit {
    Stretch = 0, // 引き伸ばす: the whole photo, stretched to the frame
    Inside = 1,  // 全体を表示: the whole photo, proportions kept, bars in the page colour
    Fill = 2,    // 枠いっぱい: the frame filled, proportions kept, the photo cropped
};

// The window of a filled frame on its photo: its centre in fractions of the photo's shown
// width and height, and how far it is zoomed in from the largest window of the frame's
// shape that the photo holds (1: that window; never below it).
struct PhotoTrim {
    double centreX = 0.5;
    double centreY = 0.5;
    double zoom = 1.0;

    bool operator==(const PhotoTrim&) const = default;
};

// The most a window may be zoomed in: a twentieth of the photo each way.
inline constexpr double kMaxTrimZoom = 20.0;

PhotoFit PhotoFitOf(const PartRecord& rec);
// Stretch removes the key, so a part back at stretch is stored as it always was. The
// setters change nothing when the part already reads as the value given, so a value of a
// later version read as the default stays as it came.
void SetPhotoFit(PartRecord& rec, PhotoFit fit);
PhotoTrim PhotoTrimOf(const PartRecord& rec);
// A centred window of zoom 1 removes the key.
void SetPhotoTrim(PartRecord& rec, const PhotoTrim& trim);

// The trim with every value in range: the zoom 1 to kMaxTrimZoom, the centre where the
// window stays on the photo (non-finite values read as the centred default).
PhotoTrim ClampedTrim(const PhotoTrim& trim, const QSizeF& photo, const QSizeF& frame);

// The part of `photo` (in its pixels, shown orientation) that a filled `frame` shows: the
// frame's shape, wholly on the photo. Empty when either size is empty.
QRectF FillWindow(const QSizeF& photo, const QSizeF& frame, const PhotoTrim& trim);

// Where the whole photo lies in `frame` (in the frame's coordinates) when shown inside it:
// centred, as large as its proportions allow.
QRectF InsideRect(const QSizeF& photo, const QSizeF& frame);

// The size the whole photo is drawn at for a frame of `frame` device pixels in `fit`
// mode: the scale a decode must reach so the part shows as many pixels as it covers (a
// filled frame's photo is decoded only for its window, at this scale).
QSizeF WholePhotoDrawnSize(const QSizeF& photo, const QSizeF& frame, PhotoFit fit,
                           const PhotoTrim& trim);

// `rec` showing the picture at `path` (of `shown` pixels as shown) in place of its own, as
// 変更 and a drop onto the photo both make it: the frame, the fit and every other value of
// the part stay and the trimming is centred again on the new picture. Only a stretched
// photo, which would be distorted in a frame of another shape, is fitted with its own
// proportions inside the frame it had (never enlarged), centred there. An empty `shown`
// keeps the frame.
PartRecord ReplacedPhoto(const PartRecord& rec, const QString& path, QSize shown);
