#include "ui/PhotoLoader.h"

#include <algorithm>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "model/document/PartKinds.h"
#include "render/PagePainter.h"
#include "render/PictureLoader.h"
#include "ui/PartControl.h"
#include "ui/RenderPart.h"

namespace
{

PartPicture errorPicture()
{
    PartPicture picture;
    picture.image = ErrorPicture();
    return picture;
}

} // namespace

PhotoLoader::PhotoLoader(QObject* parent) : QObject(parent) {}

PhotoLoader::~PhotoLoader()
{
    Waiting.clear();
    Pool.clear();
    Pool.waitForDone();
}

void PhotoLoader::draw(PartControl& part, const PartRecord& rec, const RenderContext& ctx,
                       double scale, QRgb pageFill, bool background, int priority)
{
    part.nextPhotoRequest(); // a photo still on its way for an older record is not taken
    if (background) {
        part.showPending();
        request(part, rec, ctx, scale, pageFill, priority);
        return;
    }
    PagePaint options;
    options.cache = &Pictures;
    options.photoScale = scale;
    options.pageFill = pageFill;
    part.setPicture(MakePartPicture(rec, ctx, PictureBudgetLeft(part), options));
}

void PhotoLoader::request(PartControl& part, const PartRecord& rec, const RenderContext& ctx,
                          double scale, QRgb pageFill, int priority)
{
    const QPointer<PartControl> target(&part);
    const int request = part.photoRequest();
    PagePaint options;
    options.cache = &Pictures;
    options.photoScale = scale;
    options.pageFill = pageFill;
    auto decode = [this, target, request, ctx, scale, pageFill, options, rec] {
        const PartPicture picture = MakePartPicture(rec, ctx, kPagePictureBytes, options);
        ++Posted;
        QMetaObject::invokeMethod(
            this,
            [this, target, request, picture, ctx, scale, pageFill] {
                arrived(target, request, picture, ctx, scale, pageFill);
            },
            Qt::QueuedConnection);
    };
    // The decoding starts once the window has painted what it has: on two cores it would
    // otherwise hold back the first paint of the page.
    if (Waiting.empty()) QTimer::singleShot(0, this, &PhotoLoader::startQueued);
    Waiting.push_back({std::move(decode), priority});
}

void PhotoLoader::startQueued()
{
    for (Queued& queued : Waiting)
        Pool.start(std::move(queued.decode), queued.priority);
    Waiting.clear();
}

void PhotoLoader::dropQueued()
{
    Waiting.clear();
    Pool.clear();
}

void PhotoLoader::arrived(PartControl* part, int request, const PartPicture& picture,
                          const RenderContext& ctx, double scale, QRgb pageFill)
{
    --Posted;
    if (!part || part->photoRequest() != request) return;
    // The photo shares the page's budget with the parts drawn meanwhile. A larger decode
    // (for a zoom or a resize) that does not fit leaves the photo shown so far in place.
    if (PictureMemory(picture) <= PictureBudgetLeft(*part)) {
        part->setPicture(picture);
        ensureSize(*part, ctx, scale, pageFill); // the zoom may have grown while it was decoded
    } else if (!part->picture().decodedAt.isValid()) {
        part->setPicture(errorPicture());
    }
}

void PhotoLoader::ensureSize(PartControl& part, const RenderContext& ctx, double scale,
                             QRgb pageFill)
{
    if (!PhotoKind(part.kind()) || !part.picture().decodedAt.isValid()) return;
    const PhotoSource source = PhotoSourceOf(part.record(), ctx, scale, &Pictures);
    const QSize have = part.picture().decodedAt;
    // A frame resized to another shape shows another window of its photo, or other bars.
    const QSize framedFor = part.picture().framedFor;
    const bool reframe =
        framedFor.isValid() &&
        framedFor != QSize(std::max(0, part.record().Width), std::max(0, part.record().Height));
    // The picture drawn so far stays until the larger or reframed one arrives.
    if (source.decodeSize.width() > have.width() || source.decodeSize.height() > have.height() ||
        reframe) {
        part.nextPhotoRequest();
        request(part, part.record(), ctx, scale, pageFill, 1);
    }
}

bool PhotoLoader::loading() const
{
    return !Waiting.empty() || Pool.activeThreadCount() > 0 || Posted > 0;
}

void PhotoLoader::waitForAll()
{
    startQueued();
    Pool.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
