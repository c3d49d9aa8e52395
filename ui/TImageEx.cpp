/*
 * Shows one part's picture and turns mouse events into signals that carry the part itself, so one
 * receiver can serve many parts. GetPartRecord and SetPartRecord move a part's data between the
 * widget and a plain record.
 */
#include "ui/TImageEx.h"

#include <QMouseEvent>
#include <QPainter>

TImageEx::TImageEx(QWidget* parent) : QWidget(parent)
{
    // The constructor leaves the font style sets empty and the kind unassigned.
    PartRec.Font1.Style = 0;
    PartRec.Font2.Style = 0;
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, mouseMoved would be emitted only while a button is held.
    setMouseTracking(true);
}

void TImageEx::setPicture(const PartPicture& picture)
{
    Picture = picture;
    update();
}

void TImageEx::clearPicture()
{
    Picture = PartPicture();
    update();
}

void TImageEx::paintEvent(QPaintEvent*)
{
    if (Picture.image.isNull()) return;
    QPainter p(this);
    // With Stretch the picture is scaled to the widget; otherwise it is drawn unscaled from the
    // top left corner.
    if (Stretch)
        p.drawImage(rect(), Picture.drawable());
    else
        p.drawImage(0, 0, Picture.drawable());
}

void TImageEx::mousePressEvent(QMouseEvent* event)
{
    emit mousePressed(this, event);
}
void TImageEx::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(this, event);
}
void TImageEx::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseReleased(this, event);
}

void TImageEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit doubleClicked(this);
}

void GetPartRecord(const TImageEx& part, TPartRecord& out)
{
    CopyRecordFields(part.PartRec, out);
    // Size and kind come from the live widget, overriding whatever PartRec holds.
    out.Width = part.width();
    out.Height = part.height();
    out.Kind = part.Kind;
}

void SetPartRecord(TImageEx& part, const TPartRecord& rec)
{
    CopyRecordFields(rec, part.PartRec);
    part.resize(rec.Width, rec.Height);
    part.Kind = rec.Kind;
}
