#pragma once

#include <QDialog>
#include <QImage>

#include "model/document/PhotoFit.h"

class QSlider;

// The zoom slider runs from 0 (zoom 1, the largest window) to kZoomSliderSteps (zoom
// kMaxTrimZoom) on a logarithmic scale: equal steps of the slider are equal ratios of zoom,
// so its travel is as fine near the whole photo as far in.
inline constexpr int kZoomSliderSteps = 1000;
double ZoomAtSlider(int position);
// The slider position nearest to `zoom` (ends for zooms beyond them or not a number).
int SliderAtZoom(double zoom);

// The "ﾄﾘﾐﾝｸﾞ" dialog: the whole photo with the window its frame shows lit and the rest
// dimmed. Dragging moves the window, the wheel or the slider zooms it (never wider than the
// photo allows for the frame's shape); the window never leaves the photo. Takes the photo
// as shown, the frame's size and a trim in; hands the trim out.
class TrimDialog final : public QDialog
{
    Q_OBJECT
public:
    TrimDialog(QWidget* parent, const QImage& photo, const QSizeF& frame, const PhotoTrim& trim);

    PhotoTrim trim() const { return Trim; }
    // The window on the photo, in the photo's pixels.
    QRectF window() const;
    // Moves the window by `delta` pixels of the view (as a drag does).
    void dragBy(QPointF delta);
    void setZoom(double zoom);

private:
    class View;
    void setTrim(const PhotoTrim& trim);

    QImage Photo;
    QSizeF Frame;
    PhotoTrim Trim;
    View* Canvas;
    QSlider* ZoomSlider;
};
