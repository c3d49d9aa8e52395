#pragma once

#include <list>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QString>

#include "model/PartRecord.h"
#include "render/PartPicture.h"
#include "render/RenderContext.h"

// Keeps the pictures made from part records so that drawing the same record again (a
// redraw, a page copy, an undo, printing after the screen) neither decodes a photo nor
// draws a calendar again. An entry is found by the record's bytes, the context's
// resolution and folders and, for a photo or a calendar, the path, size and modification
// time of the file it was made from, so a changed file is read again. Only pictures made
// without failure are kept; the least recently used go first once the pictures together
// would pass the byte budget.
class PictureCache
{
public:
    explicit PictureCache(qint64 byteBudget = qint64(128) << 20) : budget(byteBudget) {}

    // The key of `rec` drawn in `ctx`; `photoPath` is the file an image part is read from.
    static QByteArray KeyOf(const TPartRecord& rec, const RenderContext& ctx,
                            const QString& photoPath = QString());

    std::optional<PartPicture> find(const QByteArray& key);
    void insert(const QByteArray& key, const PartPicture& picture);
    void clear();

    qint64 bytes() const { return used; }
    int size() const { return int(order.size()); }

private:
    struct Entry {
        QByteArray key;
        PartPicture picture;
        qint64 bytes = 0;
    };
    qint64 budget;
    qint64 used = 0;
    std::list<Entry> order; // most recently used first
    QHash<QByteArray, std::list<Entry>::iterator> index;
};
