#pragma once

#include <optional>

#include <QSize>
#include <QString>

#include "model/document/PartKinds.h"
#include "render/PartRenderers.h"

class QPainter;

// One painter per kind of part, behind one interface: the page painter, the picture makers
// and the window look a part's painter up once and ask it, instead of asking the kind.
class PartPainter
{
public:
    explicit PartPainter(PartKind number);
    virtual ~PartPainter() = default;
    PartPainter(const PartPainter&) = delete;
    PartPainter& operator=(const PartPainter&) = delete;

    // The kind's row in the kind table.
    const PartKindInfo& kind() const { return *Kind; }
    // A photo is decoded from its file at the size it is drawn at, by the page painter's
    // photo plan (within the page's budget, shared with the other photos), and stretched
    // opaque to its stored size; the other kinds are drawn from their record alone.
    bool drawsPhoto() const { return Kind->charge == PictureCharge::Photo; }
    // Whether the part's picture keeps a colour-keyed copy, which its budget also counts.
    bool keyed(const PartRecord& rec) const { return Kind->keyed && Kind->keyed(rec); }

    // The size of the part's picture, which is the size it covers on the page: the record's
    // own size unless the kind measures its content.
    virtual QSize pictureSize(const PartRecord& rec, const RenderContext& ctx) const;
    // The part's picture, drawn from its record within `budget` bytes; a photo's is not
    // made here (`redrawn` false).
    virtual RenderedPart render(const PartRecord& rec, const RenderContext& ctx,
                                qint64 budget) const;
    // Draws the part in its own pixel coordinates onto `painter` (see PaintTarget); returns
    // the problem a calendar's holiday table had. A photo draws nothing here.
    virtual std::optional<QString> paint(QPainter& painter, const PartRecord& rec,
                                         const RenderContext& ctx, PaintTarget target) const;

private:
    const PartKindInfo* Kind;
};

// The painter of a kind; null for a number no kind has (such a part is not drawn and takes
// nothing of its page's budget).
const PartPainter* PartPainterOf(int32_t number);
