#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include <QObject>
#include <QColor>
#include <QThreadPool>

#include "render/PictureCache.h"
#include "render/RenderContext.h"

class PartControl;
struct PartPicture;
struct PartRecord;

// Photos of image parts in the window: decoded at the size their control shows them (the
// part's size times the zoom and the screen's device pixel ratio), through the picture
// cache the window's outputs share. While a document opens they are decoded on the photo
// threads, the page shown first, and each control shows a light placeholder until its
// photo arrives; edits decode at once.
class PhotoLoader : public QObject
{
    Q_OBJECT
public:
    explicit PhotoLoader(QObject* parent = nullptr);
    ~PhotoLoader() override;

    // Part pictures kept across redraws, page copies, undo and output.
    PictureCache& cache() const { return Pictures; }

    // Shows the photo of `rec` on `part`: decoded now, or with `background` the placeholder
    // until the photo threads have decoded it (`priority` orders them: the page shown first).
    // A photo shown whole inside its frame has bars in `pageFill`, its page's colour.
    void draw(PartControl& part, const PartRecord& rec, const RenderContext& ctx, double scale,
              QRgb pageFill, bool background, int priority);
    // Decodes the photo again in the background when `part` now shows it larger than it was
    // decoded (after a zoom or a resize), or frames it again when the part, filled or showing
    // its photo inside, now has another size.
    void ensureSize(PartControl& part, const RenderContext& ctx, double scale, QRgb pageFill);
    // Photos asked for and not yet shown, and none dropped that is still being decoded.
    bool loading() const;
    // Waits until every photo asked for is decoded and shown.
    void waitForAll();
    // Photos still waiting (for a document being closed) are not decoded.
    void dropQueued();

private:
    void request(PartControl& part, const PartRecord& rec, const RenderContext& ctx, double scale,
                 QRgb pageFill, int priority);
    void startQueued();
    void arrived(PartControl* part, int request, const PartPicture& picture,
                 const RenderContext& ctx, double scale, QRgb pageFill);

    struct Queued {
        std::function<void()> decode;
        int priority = 0;
    };
    mutable PictureCache Pictures;
    QThreadPool Pool;            // both cores
    std::vector<Queued> Waiting; // started once the window has painted
    std::atomic<int> Posted = 0; // decoded, not yet taken by the window
};
