// Photos of image parts in the window: decoded at the size their control shows them (the
// part's size times the zoom and the screen's device pixel ratio), through the picture cache the
// outputs share. While a document opens they are decoded on the photo threads, the page shown
// first, and each control shows a light placeholder until its photo arrives; edits decode at once.

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "model/PartFields.h"
#include "render/Colors.h"
#include "render/PagePainter.h"
#include "render/PictureLoader.h"
#include "ui/RenderPart.h"
#include "ui/PartControl.h"
#include "ui/TMain.h"

namespace
{

PartPicture errorPicture()
{
    PartPicture picture;
    picture.image = ErrorPicture();
    return picture;
}

} // namespace

RenderContext TMain::photoContext() const
{
    RenderContext ctx = ScreenRenderContext();
    ctx.documentFolder = DocumentFolder;
    return ctx;
}

PagePaint TMain::photoOptions(const PartControl& part) const
{
    PagePaint options;
    options.cache = &Pictures;
    options.photoScale = photoScale(part);
    // A photo shown whole inside its frame has bars in its page's colour.
    const int page = pageOf(&part);
    if (page >= 0 && page < kPageCount)
        options.pageFill = ResolveColor(FrameFill(Doc.frame(page))).rgb();
    return options;
}

void TMain::drawPhoto(PartControl& part, const TPartRecord& rec, bool background)
{
    ++part.PhotoRequest; // a photo still on its way for an older record is not taken
    if (background) {
        part.showPending();
        requestPhoto(part, rec, pageOf(&part) == activePage() ? 1 : 0);
        return;
    }
    part.setPicture(
        MakePartPicture(rec, photoContext(), PictureBudgetLeft(part), photoOptions(part)));
}

void TMain::requestPhoto(PartControl& part, const TPartRecord& rec, int priority)
{
    const QPointer<PartControl> target(&part);
    const int request = part.PhotoRequest;
    const RenderContext ctx = photoContext();
    const PagePaint options = photoOptions(part);
    auto decode = [this, target, request, ctx, options, rec] {
        const PartPicture picture = MakePartPicture(rec, ctx, kPagePictureBytes, options);
        QMetaObject::invokeMethod(
            this, [this, target, request, picture] { photoArrived(target, request, picture); },
            Qt::QueuedConnection);
    };
    // The decoding starts once the window has painted what it has: on two cores it would
    // otherwise hold back the first paint of the page.
    if (QueuedPhotos.empty()) QTimer::singleShot(0, this, &TMain::startQueuedPhotos);
    QueuedPhotos.push_back({std::move(decode), priority});
}

void TMain::startQueuedPhotos()
{
    for (QueuedPhoto& queued : QueuedPhotos)
        PhotoPool.start(std::move(queued.decode), queued.priority);
    QueuedPhotos.clear();
}

void TMain::photoArrived(PartControl* part, int request, const PartPicture& picture)
{
    if (!part || part->PhotoRequest != request) return;
    // The photo shares the page's budget with the parts drawn meanwhile. A larger decode
    // (for a zoom or a resize) that does not fit leaves the photo shown so far in place.
    if (PictureMemory(picture) <= PictureBudgetLeft(*part)) {
        part->setPicture(picture);
        ensurePhotoSize(*part); // the zoom may have grown while it was decoded
    } else if (!part->picture().decodedAt.isValid()) {
        part->setPicture(errorPicture());
    }
}

void TMain::ensurePhotoSize(PartControl& part)
{
    if (part.Kind != pkImage || !part.picture().decodedAt.isValid()) return;
    const PhotoSource source =
        PhotoSourceOf(part.PartRec, photoContext(), photoScale(part), &Pictures);
    const QSize have = part.picture().decodedAt;
    // The picture drawn so far stays until the larger one arrives.
    if (source.decodeSize.width() > have.width() || source.decodeSize.height() > have.height()) {
        ++part.PhotoRequest;
        requestPhoto(part, part.PartRec, 1);
    }
}

bool TMain::photosLoading() const
{
    for (const PartControl* part : PartSlots)
        if (part && part->PhotoPending) return true;
    return !QueuedPhotos.empty() || PhotoPool.activeThreadCount() > 0;
}

void TMain::waitForPhotos()
{
    startQueuedPhotos();
    PhotoPool.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
