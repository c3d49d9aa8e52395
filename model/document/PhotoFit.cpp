/*
 * Works out which part of a photo a frame shows and how large it is drawn, and stores the fit and
 * trim choices in the part's extras. Trim values are read from the extras without range limits;
 * ClampedTrim applies those once the photo and frame sizes are known, and FillWindow calls it
 * itself. Sizes that are empty or not finite are turned away before any division.
 */
#include "model/document/PhotoFit.h"

#include <algorithm>
#include <cmath>

#include <QCborArray>
#include <QCborMap>

#include "model/document/PageGeometry.h"
#include "model/document/PartStrings.h"

namespace
{

const QLatin1String kFitKey("fit");
const QLatin1String kTrimKey("trim");

// NaN fails the comparisons with zero, so it is rejected along with zero, negative and infinite
// sides.
bool usable(const QSizeF& s)
{
    return s.width() > 0 && s.height() > 0 && std::isfinite(s.width()) && std::isfinite(s.height());
}

// The largest rectangle of the frame's shape that the photo holds, in photo pixels.
QSizeF largestWindow(const QSizeF& photo, const QSizeF& frame)
{
    // A 4000x3000 photo in a square frame would need a height of 4000 at full width, more than it
    // has, so the full height is used and the window is 3000x3000.
    const double byWidth = photo.width() * frame.height() / frame.width();
    if (byWidth <= photo.height()) return QSizeF(photo.width(), byWidth);
    return QSizeF(photo.height() * frame.width() / frame.height(), photo.height());
}

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace

PhotoFit PhotoFitOf(const PartRecord& rec)
{
    const qint64 v = rec.Extras.value(kFitKey).toInteger(0);
    // The stored number is compared, not cast to the enum, so an unknown one falls through to
    // Stretch.
    if (v == int(PhotoFit::Inside)) return PhotoFit::Inside;
    if (v == int(PhotoFit::Fill)) return PhotoFit::Fill;
    return PhotoFit::Stretch;
}

void SetPhotoFit(PartRecord& rec, PhotoFit fit)
{
    // A value this version reads as `fit` (one of a later version among them) stays.
    if (fit == PhotoFitOf(rec)) return;
    if (fit == PhotoFit::Stretch)
        rec.Extras.remove(kFitKey);
    else
        rec.Extras.insert(kFitKey, int(fit));
}

PhotoTrim PhotoTrimOf(const PartRecord& rec)
{
    PhotoTrim trim;
    const QCborArray a = rec.Extras.value(kTrimKey).toArray();
    // A missing key or a value that is no array gives an empty array here, and so the default
    // trim.
    if (a.size() != 3) return trim;
    trim.centreX = finiteOr(a.at(0).toDouble(0.5), 0.5);
    trim.centreY = finiteOr(a.at(1).toDouble(0.5), 0.5);
    trim.zoom = finiteOr(a.at(2).toDouble(1.0), 1.0);
    return trim;
}

void SetPhotoTrim(PartRecord& rec, const PhotoTrim& trim)
{
    // The trimming dialog closed with the window it opened on keeps a later version's value.
    if (trim == PhotoTrimOf(rec)) return;
    if (trim == PhotoTrim())
        rec.Extras.remove(kTrimKey);
    else
        rec.Extras.insert(kTrimKey, QCborArray{trim.centreX, trim.centreY, trim.zoom});
}

PhotoTrim ClampedTrim(const PhotoTrim& trim, const QSizeF& photo, const QSizeF& frame)
{
    PhotoTrim t;
    // finiteOr has to come first, because std::clamp would let a NaN through.
    t.zoom = std::clamp(finiteOr(trim.zoom, 1.0), 1.0, kMaxTrimZoom);
    t.centreX = finiteOr(trim.centreX, 0.5);
    t.centreY = finiteOr(trim.centreY, 0.5);
    if (!usable(photo) || !usable(frame)) return PhotoTrim{0.5, 0.5, t.zoom};
    const QSizeF window = largestWindow(photo, frame) / t.zoom;
    // Half the window as a fraction of the photo is the closest its centre may come to an edge.
    // For 4000x3000 and a square frame at zoom 1, halfX is 0.375, so centreX may run from 0.375 to
    // 0.625, while halfY is 0.5 and pins centreY to the middle.
    const double halfX = window.width() / photo.width() / 2;
    const double halfY = window.height() / photo.height() / 2;
    // The max keeps the upper bound from dropping below the lower one when rounding puts halfX
    // just over 0.5; std::clamp is undefined for such a range.
    t.centreX = std::clamp(t.centreX, halfX, std::max(halfX, 1.0 - halfX));
    t.centreY = std::clamp(t.centreY, halfY, std::max(halfY, 1.0 - halfY));
    return t;
}

QRectF FillWindow(const QSizeF& photo, const QSizeF& frame, const PhotoTrim& trim)
{
    if (!usable(photo) || !usable(frame)) return QRectF();
    const PhotoTrim t = ClampedTrim(trim, photo, frame);
    const QSizeF window = largestWindow(photo, frame) / t.zoom;
    QRectF r(QPointF(0, 0), window);
    r.moveCenter(QPointF(t.centreX * photo.width(), t.centreY * photo.height()));
    // Rounding aside the window is on the photo; keep it there exactly.
    r.moveLeft(std::clamp(r.left(), 0.0, std::max(0.0, photo.width() - r.width())));
    r.moveTop(std::clamp(r.top(), 0.0, std::max(0.0, photo.height() - r.height())));
    return r;
}

QRectF InsideRect(const QSizeF& photo, const QSizeF& frame)
{
    if (!usable(photo) || !usable(frame)) return QRectF();
    // The smaller ratio makes both sides fit: 4000x3000 in 200x200 scales by 0.05 to 200x150,
    // leaving 25 above and below.
    const double scale = std::min(frame.width() / photo.width(), frame.height() / photo.height());
    QRectF r(QPointF(0, 0), photo * scale);
    r.moveCenter(QPointF(frame.width() / 2, frame.height() / 2));
    return r;
}

QSizeF WholePhotoDrawnSize(const QSizeF& photo, const QSizeF& frame, PhotoFit fit,
                           const PhotoTrim& trim)
{
    if (fit == PhotoFit::Stretch || !usable(photo) || !usable(frame)) return frame;
    if (fit == PhotoFit::Inside) return InsideRect(photo, frame).size();
    const QRectF window = FillWindow(photo, frame, trim);
    // The window has the frame's shape, so the width alone gives the scale. A 3000-wide window in
    // a 300-wide frame gives 0.1, drawing a 4000x3000 photo at 400x300; zoom 2 doubles that.
    return photo * (frame.width() / window.width());
}

PartRecord ReplacedPhoto(const PartRecord& rec, const QString& path, QSize shown)
{
    PartRecord out = rec;
    SetImagePath(out, path);
    SetPhotoTrim(out, PhotoTrim());
    // The new path and the centred trim are already set, so the early returns from here on only
    // skip the resizing.
    if (PhotoFitOf(rec) != PhotoFit::Stretch || shown.isEmpty()) return out;
    const QSize box(rec.Width, rec.Height);
    if (box.isEmpty()) return out;
    const QSize size = FitInside(shown, box);
    out.Width = size.width();
    out.Height = size.height();
    // Centred in the old box (kept within 32 bits for a record placed far out).
    const auto centred = [](int32_t from, int boxSide, int side) {
        // Working in 64 bits keeps the sum from overflowing before the clamp. From 100, a side of
        // 300 in a box of 400 starts at 150.
        return int32_t(
            std::clamp<qint64>(qint64(from) + (qint64(boxSide) - side) / 2, INT32_MIN, INT32_MAX));
    };
    out.Left = centred(rec.Left, box.width(), size.width());
    out.Top = centred(rec.Top, box.height(), size.height());
    return out;
}
