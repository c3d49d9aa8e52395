#pragma once

#include <QRect>
#include <QString>

#include "model/PartRecord.h"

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

// Each margin is truncate(dpi × mm × 1/25.4), measured from the printable area's edges.
PrintTarget PrintTargetRect(int printableWidth, int printableHeight, double dpiX, double dpiY,
                            const TPageSetup& setup);

// Title of the print job of a page, numbered from 1.
QString PrintJobTitle(int pageNumber);
