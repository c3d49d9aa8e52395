#pragma once

// Part records as tests place them on their pages.

#include <QRect>
#include <QString>

#include "model/Cp932.h"
#include "model/PartFields.h"
#include "model/PartRecord.h"

// An image part showing the picture at `path` (which must be cp932), at (left, top) and
// width × height on its page.
inline TPartRecord ImagePartRecord(const QString& path, int32_t left, int32_t top, int32_t width,
                                   int32_t height)
{
    TPartRecord r;
    r.Kind = pkImage;
    r.Left = left;
    r.Top = top;
    r.Width = width;
    r.Height = height;
    SetPathAreaBytes(r, ToCp932(path).value());
    return r;
}

inline TPartRecord ImagePartRecord(const QString& path, const QRect& rect)
{
    return ImagePartRecord(path, rect.left(), rect.top(), rect.width(), rect.height());
}
