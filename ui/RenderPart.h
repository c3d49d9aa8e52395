#pragma once

#include <stdexcept>

#include <QString>
#include <QtGlobal>

#include "render/RenderContext.h"

class TImageEx;

// Redrawing part controls from their records, and where the program finds its files.

// The folder of the executable, where the help page and the shipped tables live.
QString ProgramFolder();
// Tests point the program at a folder of their own.
void SetProgramFolder(const QString& folder);

// The screen's logical resolution and the program folder.
RenderContext ScreenRenderContext();

// Raised after the picture has been stored when a calendar cannot be drawn completely.
class RenderError : public std::runtime_error {
public:
    explicit RenderError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Bytes left of the page's picture budget for `part`: kPagePictureBytes less what the other
// part controls beside it (the frame aside) hold.
qint64 PictureBudgetLeft(const TImageEx& part);

// Redraws the control's picture from its PartRec by kind and sizes the control to the
// picture (image parts and unknown kinds are left alone). Throws RenderError when the
// holiday table is faulty; the grid drawn so far is kept.
void RenderPart(TImageEx& part);
void RenderPart(TImageEx& part, const RenderContext& ctx);
