#pragma once

#include <QImage>
#include <QSize>
#include <QStringList>

#include "model/document/Document.h"
#include "render/RenderContext.h"

// Small pictures of a document for file managers: its first page with parts (page 1 when
// none has any) drawn whole through the one page painter, scaled so its longest side has
// the asked number of pixels, photos decoded at that size.

// The sizes a thumbnail may be asked for, in pixels of its longest side.
inline constexpr int kMinThumbnailSide = 1;
inline constexpr int kMaxThumbnailSide = 4096;

// The page (0..11) a thumbnail shows.
int ThumbnailPage(const Document& doc);

// The thumbnail's size for a page of `pageSize` pixels: `longestSide` along the longer side,
// the other in proportion, rounded, at least 1. Empty for an empty page size.
QSize ThumbnailSize(QSize pageSize, int longestSide);

// The thumbnail of `doc` with the longest side `longestSide` (kMinThumbnailSide to
// kMaxThumbnailSide); null when the page setup gives no drawable page. Problems of the
// calendars and photos go to `errors` and `unloadedPictures` as ComposeDocumentPage reports
// them; the picture is still drawn.
QImage DrawThumbnail(const Document& doc, const RenderContext& ctx, int longestSide,
                     QStringList* errors = nullptr, QStringList* unloadedPictures = nullptr);
