/*
 * Lets the user pick the part of a photo that a frame shows, by moving and zooming a window over
 * it. Drags, wheel turns and slider moves each change a copy of the trim and hand it to setTrim,
 * which clamps it, brings the slider into line and repaints. The view holds no trim of its own: it
 * asks the dialog for the window at each paint, so the picture follows whatever setTrim stored
 * last.
 */
#include "ui/TrimDialog.h"

#include <algorithm>
#include <cmath>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace
{
constexpr int kViewSide = 480;
} // namespace

double ZoomAtSlider(int position)
{
    // Step 0 gives zoom 1, step 500 the square root of kMaxTrimZoom and step 1000 kMaxTrimZoom
    // itself. Positions outside the range count as the nearer end.
    const double travel = double(std::clamp(position, 0, kZoomSliderSteps)) / kZoomSliderSteps;
    return std::pow(kMaxTrimZoom, travel);
}

int SliderAtZoom(double zoom)
{
    if (!(zoom > 1)) return 0; // also NaN
    if (zoom >= kMaxTrimZoom) return kZoomSliderSteps;
    // Inverts ZoomAtSlider and rounds to a whole step. The two returns above keep the ratio of
    // logarithms between 0 and 1.
    return int(std::lround(std::log(zoom) / std::log(kMaxTrimZoom) * kZoomSliderSteps));
}

// Draws the photo fitted into the view, dims what lies outside the window, and turns drags
// and wheel turns into moves and zooms of the dialog's trim.
class TrimDialog::View final : public QWidget
{
public:
    explicit View(TrimDialog& owner) : QWidget(&owner), Owner(owner)
    {
        setObjectName(QStringLiteral("TrimView"));
        setMinimumSize(kViewSide, kViewSide);
        setCursor(Qt::OpenHandCursor);
    }
    double scale() const
    {
        const QSizeF photo = Owner.Photo.size();
        if (photo.isEmpty()) return 1;
        // The smaller ratio keeps the whole photo in sight: 960 x 640 in a 480 x 480 view gives
        // min(0.5, 0.75) = 0.5, so it is shown as 480 x 320 and origin() is (0, 80).
        return std::min(width() / photo.width(), height() / photo.height());
    }
    QPointF origin() const
    {
        const QSizeF shown = QSizeF(Owner.Photo.size()) * scale();
        return QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const double s = scale();
        const QRectF photo(origin(), QSizeF(Owner.Photo.size()) * s);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(photo, Owner.Photo);
        const QRectF w = Owner.window();
        const QRectF lit(origin() + w.topLeft() * s, w.size() * s);
        QPainterPath dim;
        dim.addRect(photo);
        dim.addRect(lit);
        // A painter path fills by the odd-even rule unless told otherwise, so the inner rectangle
        // stays a hole and only the photo around the window darkens.
        p.fillPath(dim, QColor(0, 0, 0, 140));
        p.setPen(QPen(Qt::white, 2));
        p.drawRect(lit);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        Last = e->position();
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton)) return;
        Owner.dragBy(e->position() - Last);
        // dragBy takes the distance since the last event, so the start point must advance too, or
        // earlier distance would be added again.
        Last = e->position();
    }
    void mouseReleaseEvent(QMouseEvent*) override { setCursor(Qt::OpenHandCursor); }
    void wheelEvent(QWheelEvent* e) override
    {
        // An ordinary wheel notch reports 120. One notch up takes zoom 2 to 2.2, one down divides
        // by 1.1, and finer wheels give fractions of a step.
        const double steps = e->angleDelta().y() / 120.0;
        Owner.setZoom(Owner.Trim.zoom * std::pow(1.1, steps));
    }

private:
    TrimDialog& Owner;
    QPointF Last;
};

TrimDialog::TrimDialog(QWidget* parent, const QImage& photo, const QSizeF& frame,
                       const PhotoTrim& trim)
    : QDialog(parent), Photo(photo), Frame(frame)
{
    setObjectName(QStringLiteral("TrimDialog"));
    setWindowTitle(QStringLiteral("ﾄﾘﾐﾝｸﾞ"));
    Canvas = new View(*this);
    ZoomSlider = new QSlider(Qt::Horizontal, this);
    ZoomSlider->setObjectName(QStringLiteral("ZoomSlider"));
    ZoomSlider->setRange(0, kZoomSliderSteps);
    // An arrow key is about 3 % more or less, a page step about a third.
    ZoomSlider->setSingleStep(10);
    ZoomSlider->setPageStep(100);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("OkButton"));
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(new QLabel(QStringLiteral("拡大"), this));
    zoomRow->addWidget(ZoomSlider, 1);
    auto* all = new QVBoxLayout(this);
    all->addWidget(
        new QLabel(QStringLiteral("ドラッグで位置、ホイールかスライダーで大きさ"), this));
    all->addWidget(Canvas, 1);
    all->addLayout(zoomRow);
    all->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ZoomSlider, &QSlider::valueChanged, this, [this](int v) { setZoom(ZoomAtSlider(v)); });
    // Comes last because setTrim uses both ZoomSlider and Canvas. The trim passed in is clamped
    // here like any later one.
    setTrim(trim);
}

QRectF TrimDialog::window() const
{
    return FillWindow(Photo.size(), Frame, Trim);
}

void TrimDialog::dragBy(QPointF delta)
{
    // The window follows the hand.
    const double s = Canvas->scale();
    // Keeps the divisions below from dividing by zero.
    if (Photo.isNull() || s <= 0) return;
    PhotoTrim t = Trim;
    // The centre is a fraction of the photo: at scale 0.5 a drag of 50 view pixels is 100 photo
    // pixels, which moves the centre of a 1000 pixel wide photo by 0.1.
    t.centreX += delta.x() / s / Photo.width();
    t.centreY += delta.y() / s / Photo.height();
    setTrim(t);
}

void TrimDialog::setZoom(double zoom)
{
    PhotoTrim t = Trim;
    t.zoom = zoom;
    setTrim(t);
}

void TrimDialog::setTrim(const PhotoTrim& trim)
{
    Trim = ClampedTrim(trim, Photo.size(), Frame);
    // Without the blocker, setValue would call setZoom with the zoom of a whole slider step and so
    // replace the exact zoom that a wheel turn has just set.
    const QSignalBlocker block(ZoomSlider);
    ZoomSlider->setValue(SliderAtZoom(Trim.zoom));
    Canvas->update();
}
