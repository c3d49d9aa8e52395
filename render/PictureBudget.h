#pragma once

#include <QtGlobal>

struct PartPicture;

// The memory limits of everything drawn from a file. A single picture (a decoded photo, a
// calendar or text picture, a page frame) may have at most kMaxPictureSide pixels on a side
// and kMaxPicturePixels pixels in all, as actually decoded; the part pictures of one page
// (photos, calendars, texts and their colour-keyed copies; not the frame, which the page
// setup bounds) share kPagePictureBytes. What does not fit is never allocated: it gets the
// error picture instead.

inline constexpr int kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 28;
inline constexpr qint64 kPagePictureBytes = qint64(256) << 20;
// The most a single picture can take: what a page frame may use.
inline constexpr qint64 kSinglePictureBytes = kMaxPicturePixels * 4;

// Bytes of a w x h picture at 4 bytes a pixel, twice that with a colour-keyed copy.
qint64 PictureBytes(qint64 width, qint64 height, bool keyed = false);
// Whether a w x h picture keeps to the single-picture limits and to `budget` bytes.
bool PictureFits(qint64 width, qint64 height, qint64 budget, bool keyed = false);
// Bytes a part picture holds (its image and its keyed copy).
qint64 PictureMemory(const PartPicture& picture);
