#pragma once

#include <QPointF>
#include <QRect>
#include <QTransform>
#include <QString>

#include "model/document/PartRecord.h"

// Where a page lands on the printer: the printable area less the four margins, in device
// pixels from the printable area's top-left corner.
struct PrintTarget {
    int left = 0;
    int top = 0;
    int right = 0;  // exclusive
    int bottom = 0; // exclusive

    // Margins that meet or cross leave nothing to print into.
    bool leavesNoRoom() const { return right <= left || bottom <= top; }
    QRect rect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
};

// Each margin is truncate(dpi × mm × 1/25.4), measured from the printable area's edges. A
// margin that is not finite or beyond an int's pixel count leaves no room.
PrintTarget PrintTargetRect(int printableWidth, int printableHeight, double dpiX, double dpiY,
                            const PageSetup& setup);

// Where a page of `page` pixels at 96 per inch (the screen's page) lands in a target on a
// device of dpiX x dpiY: enlarged alike each way, in inches, to the largest size that fits,
// and centred. The page then keeps its proportions whatever the margins; stretching it
// into the target would not.
struct PagePlacement {
    double scaleX = 0; // device pixels per page pixel
    double scaleY = 0;
    QPointF origin; // device position of the page's top-left corner

    bool isEmpty() const { return !(scaleX > 0 && scaleY > 0); }
    QTransform transform() const;
    QRectF rect(QSize page) const;
};
PagePlacement PlacePage(const PrintTarget& target, QSize page, double dpiX, double dpiY);

// Title of the print job of a page, numbered from 1.
QString PrintJobTitle(int pageNumber);
