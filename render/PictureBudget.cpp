/*
 * Works out what pictures cost in bytes and limits the memory that decodes hold at once. The size
 * functions are plain arithmetic; DecodingMemory objects share one mutex-guarded counter, waiting
 * for room when constructed and returning it when destroyed.
 */
#include "render/PictureBudget.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "render/PartPicture.h"

qint64 PictureBytes(qint64 width, qint64 height, bool keyed, int bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return 0;
    // Any side past this is refused anyway; saturating keeps the products below 2^63.
    constexpr qint64 kSide = qint64(1) << 24;
    width = std::min(width, kSide);
    height = std::min(height, kSide);
    // At the caps this is 2^24 * 2^24 * 16 * 2 = 2^53.
    return width * height * std::min(bytesPerPixel, 16) * (keyed ? 2 : 1);
}

bool PictureFits(qint64 width, qint64 height, qint64 budget, bool keyed, int bytesPerPixel)
{
    if (width <= 0 || height <= 0) return true; // nothing to allocate
    if (width > kMaxPictureSide || height > kMaxPictureSide) return false;
    if (width * height > kMaxPicturePixels) return false;
    // 8192 x 8192 at 4 bytes is exactly 256 MiB and fits the page budget; with a keyed copy it
    // doubles and does not.
    return PictureBytes(width, height, keyed, bytesPerPixel) <= budget;
}

qint64 PictureMemory(const PartPicture& picture)
{
    return picture.image.sizeInBytes() + picture.keyed.sizeInBytes();
}

namespace
{

struct Decoding {
    std::mutex mutex;
    std::condition_variable freed;
    qint64 held = 0;
    qint64 peak = 0;
};

Decoding& decoding()
{
    static Decoding d;
    return d;
}

} // namespace

// Clamped because a larger request could never be met and would wait forever.
DecodingMemory::DecodingMemory(qint64 bytes) : held(std::clamp<qint64>(bytes, 0, kDecodingBytes))
{
    Decoding& d = decoding();
    std::unique_lock lock(d.mutex);
    d.freed.wait(lock, [&] { return d.held + held <= kDecodingBytes; });
    d.held += held;
    d.peak = std::max(d.peak, d.held);
}

DecodingMemory::~DecodingMemory()
{
    Decoding& d = decoding();
    {
        const std::lock_guard lock(d.mutex);
        d.held -= held;
    }
    // Waiters want different amounts, so waking a single one might pick one that still does not
    // fit.
    d.freed.notify_all();
}

qint64 DecodingMemory::Peak()
{
    Decoding& d = decoding();
    const std::lock_guard lock(d.mutex);
    return d.peak;
}

void DecodingMemory::ResetPeak()
{
    Decoding& d = decoding();
    const std::lock_guard lock(d.mutex);
    // Bytes still held belong to the new peak too, so it does not restart at zero.
    d.peak = d.held;
}
