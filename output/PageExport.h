#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "model/document/Document.h"
#include "render/RenderContext.h"

// What the picture export of a page needs around the exporter (ExportDocument): the
// resolutions offered, the picture limits at a resolution, and the photos that cannot be
// read, named for messages.

// The resolutions the window offers for pictures; the first is the default.
inline constexpr int kOfferedPictureDpis[] = {96, 150, 300, 600};

// Whether the page would fit the picture limits at `dpi`.
bool PageFitsAtDpi(const Document& doc, const RenderContext& ctx, int dpi);

// The warning the window shows when the page is too large at the chosen resolution.
QString PageTooLargeMessage();

// The photos of `pages` that cannot be loaded: missing where the document reads them
// (LocatePhoto), no regular file, or with a header that cannot be read. Each path once, as
// stored in the document; a photo the document names no file for (its name was lost with
// a damaged extension block) by UnnamedPhoto.
QStringList UnreadablePhotos(const Document& doc, const QList<int>& pages,
                             const QString& documentFolder);

// What stands for the path of the photo at `page`, `slot` when the document holds no file
// name for it: its part and page (numbered as the user sees them), for messages.
QString UnnamedPhoto(int page, int slot);
// The same for the `n`-th photo part of `page` without a file name (in slot order).
QString UnnamedPhotoOn(const Document& doc, int page, int n);
