#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

#include "render/RenderContext.h"

class QWidget;
class PartControl;
class PictureCache;

// Redrawing part controls from their records, and where the program finds its files.

// The folder of the help page and the shipped tables (see ProgramDataFolder).
QString ProgramFolder();
// Tests point the program at a folder of their own.
void SetProgramFolder(const QString& folder);

// The screen's logical resolution and the program folder.
RenderContext ScreenRenderContext();

// Bytes left of the page's picture budget for `part`: kPagePictureBytes less what the other
// part controls beside it (the frame aside) hold.
qint64 PictureBudgetLeft(const PartControl& part);
// The same for a part about to join `page` (the content widget of a page) in place of
// `replaced` (null for a new part).
qint64 PictureBudgetLeft(const QWidget& page, const PartControl* replaced);

// Redraws the control's picture from its PartRec by kind and sizes the control to the
// picture (image parts and unknown kinds are left alone). When a calendar cannot be
// drawn completely (a faulty holiday table) the grid drawn so far is kept and the text
// to show is returned.
std::optional<QString> RenderPart(PartControl& part);
// With a cache, a picture made before from the same record is used again.
std::optional<QString> RenderPart(PartControl& part, const RenderContext& ctx,
                                  PictureCache* cache = nullptr);
