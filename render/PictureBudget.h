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

// Bytes of a w x h picture at `bytesPerPixel` (4 for the pictures parts keep), twice that
// with a colour-keyed copy. A side of zero or less is an empty picture: no bytes. Sides
// beyond what any picture may have count as more than any budget, without overflowing.
qint64 PictureBytes(qint64 width, qint64 height, bool keyed = false, int bytesPerPixel = 4);
// Whether a w x h picture keeps to the single-picture limits and to `budget` bytes.
bool PictureFits(qint64 width, qint64 height, qint64 budget, bool keyed = false,
                 int bytesPerPixel = 4);
// Bytes a part picture holds (its image and its keyed copy).
qint64 PictureMemory(const PartPicture& picture);

// Decoding a picture whole before it is scaled down to the size it is drawn at takes memory
// for a moment that no page's budget shows. Such decodes, on every thread, together hold at
// most kDecodingBytes: a DecodingMemory waits until its bytes are free and gives them back
// when it goes, so a PDF, a print or the window loading photos on several threads never
// decodes more than this at once beside the pictures the pages keep.
inline constexpr qint64 kDecodingBytes = kPagePictureBytes;

class DecodingMemory
{
public:
    // Waits for `bytes` (at most kDecodingBytes are asked for) to be free, and holds them.
    explicit DecodingMemory(qint64 bytes);
    ~DecodingMemory();
    DecodingMemory(const DecodingMemory&) = delete;
    DecodingMemory& operator=(const DecodingMemory&) = delete;

    // The most that was held at once since the last ResetPeak.
    static qint64 Peak();
    static void ResetPeak();

private:
    qint64 held;
};
