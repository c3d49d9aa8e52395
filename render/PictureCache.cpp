/*
 * Keeps finished pictures in a list ordered by last use, with a hash from key to list position,
 * and evicts from the back to stay within a byte budget. Callers build a key from everything that
 * affects the pixels, then look it up or let findOrMake fill the gap. One mutex guards all the
 * shared state, but making a picture and reading a header happen outside it, so slow work on one
 * key does not block the others.
 */
#include "render/PictureCache.h"

#include <condition_variable>

#include <QCborValue>
#include <QDateTime>
#include <QFileInfo>

#include "render/PictureBudget.h"

namespace
{

// Headers kept before the list starts afresh: far more photos than a document holds.
constexpr int kMaxHeaders = 4096;

// A missing file gets size -1, which keeps it apart from an empty one, so a file that appears
// later has a new identity.
QByteArray fileIdentity(const QString& path)
{
    const QFileInfo info(path);
    QByteArray key = path.toUtf8();
    key += '\0';
    key += QByteArray::number(info.exists() ? info.size() : -1);
    key += '\0';
    key += QByteArray::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0);
    key += '\0';
    return key;
}

} // namespace

// Shared by the maker and its waiters, so it outlives its removal from the pending table. Its
// fields are guarded by the cache's mutex.
struct PictureCache::Pending {
    std::condition_variable done;
    bool finished = false;
    Made result;
};

QByteArray PictureCache::KeyOf(const PartRecord& rec, const RenderContext& ctx)
{
    QByteArray key = EncodeRecord(rec);
    // Texts with the same cp932 form differ in their exact text, kept with the extras.
    if (!rec.Extras.isEmpty()) key += QCborValue(rec.Extras).toCbor();
    // 17 significant digits tell any two different doubles apart.
    key += QByteArray::number(ctx.dpiX, 'g', 17) + ',' + QByteArray::number(ctx.dpiY, 'g', 17);
    key += '\0';
    // A calendar reads the holiday table each time it is drawn: an edited table draws anew.
    if (rec.Kind == pkCalendar) key += fileIdentity(ctx.holidayTablePath());
    // A calendar drawing the document's days is drawn anew when they change.
    if (ShowsDays(rec) && ctx.days) key += '\0' + ctx.days->digest;
    return key;
}

QByteArray PictureCache::PhotoKeyOf(const QString& path, const QSize& decodeSize,
                                    const QRectF& region)
{
    return QByteArrayLiteral("photo\0") + fileIdentity(path) + DecodeKeyOf(decodeSize, region);
}

QByteArray PictureCache::DecodeKeyOf(const QSize& decodeSize, const QRectF& region)
{
    // A whole photo at 800 by 600 gives "800x600"; the region (0, 0.25, 1, 0.5) makes it "800x600
    // 0 0.25 1 0.5".
    QByteArray key =
        QByteArray::number(decodeSize.width()) + 'x' + QByteArray::number(decodeSize.height());
    // Exact: parts with the same window compute the same numbers.
    if (!region.isNull())
        for (const double v : {region.x(), region.y(), region.width(), region.height()})
            key += ' ' + QByteArray::number(v, 'g', 17);
    return key;
}

std::optional<PartPicture> PictureCache::find(const QByteArray& key)
{
    const std::lock_guard lock(mutex);
    return findLocked(key);
}

void PictureCache::insert(const QByteArray& key, const PartPicture& picture)
{
    const std::lock_guard lock(mutex);
    insertLocked(key, picture);
}

PictureCache::Made PictureCache::findOrMake(const QByteArray& key,
                                            const std::function<Made()>& make)
{
    std::unique_lock lock(mutex);
    if (std::optional<PartPicture> kept = findLocked(key)) return Made{std::move(*kept), false};
    if (const auto it = pending.find(key); it != pending.end()) {
        const std::shared_ptr<Pending> other = it.value();
        // Waiting releases the mutex, which the maker needs to publish its result. A failure is
        // handed to the waiters as well.
        other->done.wait(lock, [&] { return other->finished; });
        return other->result;
    }
    const auto mine = std::make_shared<Pending>();
    pending.insert(key, mine);
    ++makes;
    // Unlocked so that other keys can be served meanwhile. The maker must not ask for this same
    // key, or it would wait for itself.
    lock.unlock();
    Made result = make();
    lock.lock();
    // A failed or null picture is not kept, so the next request after this one tries again.
    if (!result.failed && !result.picture.image.isNull()) insertLocked(key, result.picture);
    mine->result = result;
    mine->finished = true;
    // Done under the same lock as the insert above, so no caller can find the key neither kept nor
    // pending and make the picture twice.
    pending.remove(key);
    mine->done.notify_all();
    return result;
}

PhotoHeader PictureCache::header(const QString& path)
{
    const QByteArray id = fileIdentity(path);
    {
        const std::lock_guard lock(mutex);
        if (const auto it = headers.constFind(id); it != headers.cend()) return it.value();
    }
    // Two threads that both miss may each read the file; the second insert then just replaces the
    // first. An invalid header is kept too, until the file's identity changes.
    const PhotoHeader read = ReadPhotoHeader(path);
    const std::lock_guard lock(mutex);
    if (headers.size() >= kMaxHeaders) headers.clear();
    headers.insert(id, read);
    return read;
}

std::optional<PartPicture> PictureCache::findLocked(const QByteArray& key)
{
    const auto it = index.find(key);
    if (it == index.end()) return std::nullopt;
    // Splicing relinks the node without copying it, so the iterator stored in the index stays
    // valid.
    order.splice(order.begin(), order, it.value());
    return it.value()->picture;
}

void PictureCache::insertLocked(const QByteArray& key, const PartPicture& picture)
{
    const qint64 bytes = PictureMemory(picture) + key.size();
    // Refused before anything is evicted: a picture larger than the whole budget would otherwise
    // empty the cache for nothing.
    if (bytes > budget) return;
    if (const auto it = index.find(key); it != index.end()) {
        // The old entry goes first, so its bytes are not counted against its own replacement.
        used -= it.value()->bytes;
        order.erase(it.value());
        index.erase(it);
    }
    // With a budget of 100 and 90 used, adding 30 evicts from the back until at most 70 remain.
    while (!order.empty() && used + bytes > budget) {
        used -= order.back().bytes;
        index.remove(order.back().key);
        order.pop_back();
    }
    order.push_front(Entry{key, picture, bytes});
    index.insert(key, order.begin());
    used += bytes;
}

void PictureCache::clear()
{
    // Pictures still being made are left alone and are inserted when they finish; the count of
    // makes is not reset.
    const std::lock_guard lock(mutex);
    order.clear();
    index.clear();
    headers.clear();
    used = 0;
}

qint64 PictureCache::bytes() const
{
    const std::lock_guard lock(mutex);
    return used;
}

int PictureCache::size() const
{
    const std::lock_guard lock(mutex);
    return int(order.size());
}

int PictureCache::made() const
{
    const std::lock_guard lock(mutex);
    return makes;
}
