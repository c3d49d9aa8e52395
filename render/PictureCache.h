#pragma once

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QRectF>
#include <QSize>
#include <QString>

#include "model/document/PartRecord.h"
#include "render/PartPicture.h"
#include "render/PictureLoader.h"
#include "render/RenderContext.h"

// The bytes the window, image export, printing and the exporter keep of decoded photos and
// drawn part pictures.
inline constexpr qint64 kPictureCacheBytes = qint64(256) << 20;

// Keeps the pictures made from part records so that drawing the same record again (a
// redraw, a page copy, an undo, printing after the screen, the next page of an export)
// neither decodes a photo nor draws a calendar again. A photo is found by its file (path,
// size, modification time) and the size it was decoded at, so the same file on many parts
// or pages is decoded once for each size it is drawn at, and a changed file is read again;
// a filled frame's window is found by its region as well.
// Other pictures are found by the record's bytes, the context's resolution and folders
// and, for a calendar, the holiday table file. Only pictures made without failure are
// kept; the least recently used go first once the pictures together would pass the byte
// budget. Safe to use from several threads: a picture being made by one is waited for by
// the others that ask for it, not made twice. Photo headers are kept too, by file.
class PictureCache
{
public:
    explicit PictureCache(qint64 byteBudget = kPictureCacheBytes) : budget(byteBudget) {}

    // The key of `rec` drawn in `ctx` (not for photos, see PhotoKeyOf).
    static QByteArray KeyOf(const PartRecord& rec, const RenderContext& ctx);
    // The key of the photo at `path` decoded at `decodeSize`, only `region` of it when that is
    // not null (see LoadPartPicture): two windows on one photo are two pictures.
    static QByteArray PhotoKeyOf(const QString& path, const QSize& decodeSize,
                                 const QRectF& region = QRectF());
    // The part of that key that tells the decode: the size and the region.
    static QByteArray DecodeKeyOf(const QSize& decodeSize, const QRectF& region);

    std::optional<PartPicture> find(const QByteArray& key);
    void insert(const QByteArray& key, const PartPicture& picture);

    // What a maker hands back: the picture and whether it stands for a failure.
    struct Made {
        PartPicture picture;
        bool failed = false;
    };
    // The picture kept under `key`, or the one `make` makes, kept when it did not fail.
    // While one caller makes it, others asking for the same key wait and get the same.
    Made findOrMake(const QByteArray& key, const std::function<Made()>& make);

    // The header of the photo at `path`, read once while the file stays the same.
    PhotoHeader header(const QString& path);

    void clear();

    qint64 bytes() const;
    int size() const;
    // How many pictures findOrMake has made (decoded or drawn) so far.
    int made() const;

private:
    struct Entry {
        QByteArray key;
        PartPicture picture;
        qint64 bytes = 0;
    };
    struct Pending;
    std::optional<PartPicture> findLocked(const QByteArray& key);
    void insertLocked(const QByteArray& key, const PartPicture& picture);

    mutable std::mutex mutex;
    qint64 budget;
    qint64 used = 0;
    int makes = 0;
    std::list<Entry> order; // most recently used first
    QHash<QByteArray, std::list<Entry>::iterator> index;
    QHash<QByteArray, std::shared_ptr<Pending>> pending;
    QHash<QByteArray, PhotoHeader> headers; // by file identity
};
