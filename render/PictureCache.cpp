#include "render/PictureCache.h"

#include <QDateTime>
#include <QFileInfo>

#include "render/PictureBudget.h"

namespace
{

void appendFile(QByteArray& key, const QString& path)
{
    const QFileInfo info(path);
    key += path.toUtf8();
    key += '\0';
    key += QByteArray::number(info.exists() ? info.size() : -1);
    key += '\0';
    key += QByteArray::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0);
    key += '\0';
}

} // namespace

QByteArray PictureCache::KeyOf(const TPartRecord& rec, const RenderContext& ctx,
                               const QString& photoPath)
{
    QByteArray key = EncodeRecord(rec);
    key += QByteArray::number(ctx.dpiX, 'g', 17) + ',' + QByteArray::number(ctx.dpiY, 'g', 17);
    key += '\0';
    if (rec.Kind == pkImage) appendFile(key, photoPath);
    // A calendar reads the holiday table each time it is drawn: an edited table draws anew.
    if (rec.Kind == pkCalendar) appendFile(key, ctx.holidayTablePath());
    return key;
}

std::optional<PartPicture> PictureCache::find(const QByteArray& key)
{
    const auto it = index.find(key);
    if (it == index.end()) return std::nullopt;
    order.splice(order.begin(), order, it.value());
    return it.value()->picture;
}

void PictureCache::insert(const QByteArray& key, const PartPicture& picture)
{
    const qint64 bytes = PictureMemory(picture) + key.size();
    if (bytes > budget) return;
    if (const auto it = index.find(key); it != index.end()) {
        used -= it.value()->bytes;
        order.erase(it.value());
        index.erase(it);
    }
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
    order.clear();
    index.clear();
    used = 0;
}
