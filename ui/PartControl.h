#pragma once

#include <functional>

#include <QWidget>

#include "model/document/PartRecord.h"
#include "render/PartPicture.h"

// The on-page control of one part: holds the part's picture, its kind, its own copy of
// the part record and its slot (`slot`). Paints the picture at its own size, stretched
// when `stretch` is on (smoothly, unless enlarged both ways), leaving out the key colour of
// transparent pictures; a photo still loading shows as a light placeholder. Mouse events
// are passed on as signals to whoever handles dragging.
class QPainter;

class PartControl : public QWidget
{
    Q_OBJECT
public:
    explicit PartControl(QWidget* parent = nullptr);

    int32_t kind() const { return Kind; }
    void setKind(int32_t kind) { Kind = kind; }
    const PartRecord& record() const { return Record; }
    int slot() const { return Slot; }
    void setSlot(int slot) { Slot = slot; }
    bool stretch() const { return Stretch; }
    void setStretch(bool stretch) { Stretch = stretch; }
    // An image part whose photo is being decoded in the background shows a light
    // placeholder until it arrives; only the latest request's photo is taken.
    bool photoPending() const { return PhotoPending; }
    int photoRequest() const { return PhotoRequest; }
    // A new request: a photo still on its way for an older one is not taken.
    int nextPhotoRequest() { return ++PhotoRequest; }
    // Asked first on every paint: draws the part itself in place of its picture (a page
    // shown at another scale than its pictures') and says so; false paints the picture.
    using DrawsItself = std::function<bool(PartControl&, QPainter&)>;
    void setDrawsItself(DrawsItself draws) { Draws = std::move(draws); }

    void setPicture(const PartPicture& picture);
    // Drops the picture and shows the placeholder until the photo arrives.
    void showPending();
    void clearPicture();
    const PartPicture& picture() const { return Picture; }
    bool Transparent() const { return Picture.transparent; }

signals:
    void mousePressed(PartControl* part, QMouseEvent* event);
    void mouseMoved(PartControl* part, QMouseEvent* event);
    void mouseReleased(PartControl* part, QMouseEvent* event);
    void doubleClicked(PartControl* part);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend void SetPartRecord(PartControl& part, const PartRecord& rec);

    PartPicture Picture;
    int32_t Kind = pkNone;
    PartRecord Record;
    int Slot = 0;
    bool Stretch = false;
    bool PhotoPending = false;
    int PhotoRequest = 0;
    DrawsItself Draws;
};

// A part's position as a control can take it. A damaged file may store positions near the
// ends of int's range, where the widget's rectangle arithmetic would overflow; controls
// stay within the largest widget size either way, and records keep what was stored.
int ControlCoordinate(int32_t stored);
// What a control makes of a stored width or height (0 to the largest widget size).
int ControlExtent(int32_t stored);
// The stored value when the control still has what it made of it, else the control's.
int32_t KeptOrControl(int32_t stored, int control, int (*made)(int32_t));

// Copy a record out of / into a part control (padding bytes never copied). Get takes
// width and height from the control (the stored ones when the control only clamped them)
// and kind from its kind; Set sizes the control to the record and sets kind, without
// moving or redrawing it.
void GetPartRecord(const PartControl& part, PartRecord& out);
void SetPartRecord(PartControl& part, const PartRecord& rec);
