#pragma once

#include <array>

#include <QScrollArea>

#include "model/document/Document.h"
#include "render/RenderContext.h"
#include "ui/PartSelection.h"

class DocumentController;
class PartControl;
class PhotoLoader;
class QMouseEvent;
class QPainter;

// One page of the document in its tab: a scrolling area ("Sb01".."Sb12") whose content
// widget holds one control per part record, placed where the zoom shows the record, and
// the selection outline over them. Controls are rebuilt from the page's records, never the
// other way round; a control whose record is unchanged is kept (only its slot and stacking
// follow the records), so reordering or moving a part redraws nothing. Parts other than
// photos are drawn at the zoom through the page painter; photos come from the photo loader.
// Mouse events on the parts are passed on as signals. A page narrower than the view stands
// in the middle of it.
class PageView : public QScrollArea
{
    Q_OBJECT
public:
    PageView(int page, const DocumentController& document, PhotoLoader& photos,
             QWidget* parent = nullptr);

    int page() const { return Page; }
    QWidget* content() const { return widget(); }
    PartControl* control(int slot) const;
    // The slot of `part` on this page, or -1 when it is none of this page's controls.
    int slotOf(const PartControl* part) const;

    // Rebuilds the controls from the page's records, reusing a control whose record is
    // unchanged; a drawing error is kept in `firstError` when that is still empty. While
    // `dragging` the page keeps its extent and photos their decode size. With `background`
    // photos are decoded on the photo threads. Says where each control's old slot went.
    PartSelection::SlotMap refresh(QString& firstError, bool dragging, bool background);
    // Removes every part control; the next refresh builds them all afresh.
    void dropControls();

    int zoom() const { return Zoom; }
    // Places the controls at `percent` and sizes the page (the scroll position is the
    // caller's).
    void setZoom(int percent);
    // Where the control of a part with record `rec` stands on the content widget.
    QRect controlBounds(const PartRecord& rec) const;
    // A point of the content widget in page coordinates.
    QPoint toPage(QPoint content) const;
    // The page point at the top-left of the visible area.
    QPoint scrollOffset() const;
    // The part of the page the user sees, in page coordinates: the visible area within the
    // page's frame (the whole frame when none of it shows).
    QRect visiblePageArea() const;
    // The scrolling area reaches as far right and down as the frame and the parts do.
    void updateExtent();
    // Outlines the part in `slot` (-1: none), with handles on a photo.
    void showSelection(int slot);

    // Device pixels per page pixel that a photo shown on `widget` is decoded for.
    double photoScale(const QWidget& widget) const;
    // The screen's context with the document's own days, for drawing the page's parts.
    RenderContext documentContext() const;
    // The screen's context with the document's folder, where photos are looked for.
    RenderContext photoContext() const;
    // The page's colour, which a photo shown whole inside its frame has as bars.
    QRgb pageFill() const;
    // Decodes the photo of `part` again when it is now shown larger than it was decoded.
    void ensurePhotoSize(PartControl& part);

signals:
    void partPressed(PartControl* part, QMouseEvent* event);
    void partMoved(PartControl* part, QMouseEvent* event);
    void partReleased(PartControl* part, QMouseEvent* event);
    void partDoubleClicked(PartControl* part);
    void partMenuRequested(PartControl* part, QPoint globalPos);
    // A press on the page frame or around the parts.
    void pagePressed();

private:
    PartControl* createControl(int32_t kind);
    void drawControl(PartControl& part, const PartRecord& rec, const RenderContext& ctx,
                     QString& firstError, bool background);
    void destroyControl(PartControl* part);
    // A control of a part other than a photo, drawn at the zoom through the page painter;
    // false at 100 %, where its picture shows.
    bool paintZoomed(const PartControl& part, QPainter& painter) const;

    const int Page;
    const DocumentController& Document_;
    PhotoLoader& Photos;
    std::array<PartControl*, kSlotsPerPage> Controls{};
    int Zoom = 100;
    QWidget* Discarded = nullptr; // holds removed controls until they are deleted
};
