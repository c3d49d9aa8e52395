#pragma once

#include <optional>

#include <QString>

#include "render/RenderContext.h"

class TImageEx;

// Redrawing part controls from their records, and where the program finds its files.

// The folder of the executable, where the help page and the shipped tables live.
QString ProgramFolder();
// Tests point the program at a folder of their own.
void SetProgramFolder(const QString& folder);

// The screen's logical resolution and the program folder.
RenderContext ScreenRenderContext();

// Redraws the control's picture from its PartRec by kind and sizes the control to the
// picture (image parts and unknown kinds are left alone). When a calendar cannot be
// drawn completely (a faulty holiday table) the grid drawn so far is kept and the text
// to show is returned.
std::optional<QString> RenderPart(TImageEx& part);
std::optional<QString> RenderPart(TImageEx& part, const RenderContext& ctx);
