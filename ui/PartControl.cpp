/*
 * Shows one part as a widget and converts between its stored record and the widget's size.
 * SetPartRecord copies a record in and resizes the widget; GetPartRecord reads it back with the
 * size the widget has by then. The picture is set separately, and mouse events leave as signals
 * that carry the widget.
 */
#include "ui/PartControl.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "render/PageCompositor.h"

namespace
{
const QColor kPlaceholderColour(236, 236, 236);
} // namespace

PartControl::PartControl(QWidget* parent) : QWidget(parent)
{
    // The constructor leaves the font style sets empty and the kind unassigned.
    Record.Font1.Style = 0;
    Record.Font2.Style = 0;
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

void PartControl::setPicture(const PartPicture& picture)
{
    Picture = picture;
    PhotoPending = false;
    update();
}

void PartControl::clearPicture()
{
    Picture = PartPicture();
    PhotoPending = false;
    update();
}

void PartControl::showPending()
{
    Picture = PartPicture();
    PhotoPending = true;
    update();
}

void PartControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A hook that returns true ends the painting; on false the picture or the pending placeholder
    // is drawn with the same painter.
    if (Draws && Draws(*this, p)) return;
    if (Picture.image.isNull()) {
        if (PhotoPending) p.fillRect(rect(), kPlaceholderColour);
        return;
    }
    if (Stretch) {
        const qreal ratio = devicePixelRatioF();
        // The target is measured in device pixels: a widget 100 wide at ratio 1.5 counts as 150.
        p.setRenderHint(QPainter::SmoothPixmapTransform,
                        !DrawsEnlarged(Picture.size(), QSizeF(size()) * ratio));
        p.drawImage(rect(), Picture.drawable());
    } else {
        p.drawImage(0, 0, Picture.drawable());
    }
}

void PartControl::mousePressEvent(QMouseEvent* event)
{
    emit mousePressed(this, event);
}
void PartControl::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(this, event);
}
void PartControl::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseReleased(this, event);
}

void PartControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit doubleClicked(this);
}

int ControlCoordinate(int32_t stored)
{
    return std::clamp<int32_t>(stored, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

int ControlExtent(int32_t stored)
{
    return std::clamp<int32_t>(stored, 0, QWIDGETSIZE_MAX);
}

int32_t KeptOrControl(int32_t stored, int control, int (*made)(int32_t))
{
    // A stored width of 20000000 makes a control 16777215 wide; while the control keeps that
    // width, 20000000 is returned, so clamping alone does not alter the record. After a resize to
    // 300, the result is 300.
    return control == made(stored) ? stored : control;
}

void GetPartRecord(const PartControl& part, PartRecord& out)
{
    CopyRecordFields(part.record(), out);
    out.Width = KeptOrControl(part.record().Width, part.width(), ControlExtent);
    out.Height = KeptOrControl(part.record().Height, part.height(), ControlExtent);
    out.Kind = part.kind();
}

void SetPartRecord(PartControl& part, const PartRecord& rec)
{
    CopyRecordFields(rec, part.Record);
    part.resize(ControlExtent(rec.Width), ControlExtent(rec.Height));
    part.Kind = rec.Kind;
}
