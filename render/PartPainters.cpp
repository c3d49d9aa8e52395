/*
 * Maps a part's kind number to the object that measures and draws parts of that kind. Concrete
 * painters pass their number to the base constructor, override just the steps that differ from the
 * base, and forward to the free drawing functions. PartPainterOf builds the table on its first
 * call and from then on just reads it.
 */
#include "render/PartPainters.h"

#include <memory>
#include <vector>

#include <QPainter>

namespace
{

// Overrides nothing, so a photo gets the base answers: the record's stored size, an empty result
// not marked redrawn, and no drawing.
class PhotoPainter final : public PartPainter
{
public:
    PhotoPainter() : PartPainter(pkImage) {}
};

class TextPainter final : public PartPainter
{
public:
    TextPainter() : PartPainter(pkText) {}
    QSize pictureSize(const PartRecord& rec, const RenderContext& ctx) const override
    {
        return MeasureText(rec, ctx);
    }
    RenderedPart render(const PartRecord& rec, const RenderContext& ctx,
                        qint64 budget) const override
    {
        RenderedPart out;
        out.picture = RenderText(rec, ctx, budget);
        out.redrawn = true;
        return out;
    }
    std::optional<QString> paint(QPainter& painter, const PartRecord& rec, const RenderContext& ctx,
                                 PaintTarget target) const override
    {
        PaintText(painter, rec, ctx, target);
        return std::nullopt;
    }
};

class CalendarPainter final : public PartPainter
{
public:
    CalendarPainter() : PartPainter(pkCalendar) {}
    RenderedPart render(const PartRecord& rec, const RenderContext& ctx,
                        qint64 budget) const override
    {
        // A holiday table problem does not suppress the picture: both travel in the result, and it
        // counts as redrawn either way.
        CalendarPicture calendar = RenderCalendar(rec, ctx, budget);
        RenderedPart out;
        out.picture = std::move(calendar.picture);
        out.error = std::move(calendar.error);
        out.redrawn = true;
        return out;
    }
    std::optional<QString> paint(QPainter& painter, const PartRecord& rec, const RenderContext& ctx,
                                 PaintTarget target) const override
    {
        return PaintCalendar(painter, rec, ctx, target);
    }
};

class FramePainter final : public PartPainter
{
public:
    FramePainter() : PartPainter(pkFrame) {}
    RenderedPart render(const PartRecord& rec, const RenderContext&, qint64 budget) const override
    {
        RenderedPart out;
        out.picture = RenderFrame(rec, budget);
        out.redrawn = true;
        return out;
    }
    std::optional<QString> paint(QPainter& painter, const PartRecord& rec, const RenderContext&,
                                 PaintTarget) const override
    {
        PaintFrame(painter, rec);
        return std::nullopt;
    }
};

// Kind numbers are small, so the painters are found by one index.
using Painters = std::vector<std::unique_ptr<const PartPainter>>;

Painters makePainters()
{
    Painters out;
    const auto add = [&out](std::unique_ptr<const PartPainter> painter) {
        // Read before the move below empties the pointer. The add calls may come in any order:
        // number 5 arriving at three slots grows the list to six, leaving 3 and 4 null until
        // filled.
        const auto number = size_t(painter->kind().number);
        if (number >= out.size()) out.resize(number + 1);
        out[number] = std::move(painter);
    };
    add(std::make_unique<TextPainter>());
    add(std::make_unique<PhotoPainter>());
    add(std::make_unique<CalendarPainter>());
    add(std::make_unique<FramePainter>());
    return out;
}

} // namespace

PartPainter::PartPainter(PartKind number) : Kind(FindPartKind(number))
{
    // kind() dereferences this pointer unchecked, so a subclass must pass a number that
    // FindPartKind knows.
    Q_ASSERT(Kind);
}

QSize PartPainter::pictureSize(const PartRecord& rec, const RenderContext&) const
{
    return QSize(rec.Width, rec.Height);
}

RenderedPart PartPainter::render(const PartRecord&, const RenderContext&, qint64) const
{
    return RenderedPart();
}

std::optional<QString> PartPainter::paint(QPainter&, const PartRecord&, const RenderContext&,
                                          PaintTarget) const
{
    return std::nullopt;
}

const PartPainter* PartPainterOf(int32_t number)
{
    // Initialised once even when threads race for the first call, and kept until the program
    // exits; callers may hold the pointer but do not own it.
    static const Painters painters = makePainters();
    if (number < 0 || size_t(number) >= painters.size()) return nullptr;
    // A gap between kind numbers holds null, the same answer as a number out of range.
    return painters[size_t(number)].get();
}
