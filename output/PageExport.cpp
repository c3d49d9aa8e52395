/*
 * Decides whether a page fits the picture limits at a resolution and which photos cannot be read,
 * and words the messages for both. Photos are looked for from slot 1 up to the page's part count
 * or kSlotsPerPage, whichever is smaller, so slot 0 never counts as one. UnnamedPhoto supplies the
 * text that stands in where a part stores no file name.
 */
#include "output/PageExport.h"

#include <algorithm>

#include "model/document/PartKinds.h"
#include "model/files/FileNames.h"
#include "model/document/PartStrings.h"
#include "output/DocumentPages.h"
#include "output/ImageExport.h"
#include "render/PictureBudget.h"
#include "render/PictureLoader.h"

bool PageFitsAtDpi(const Document& doc, const RenderContext& ctx, int dpi)
{
    const QSize size = PageSizeAtDpi(doc.setup, ctx, dpi);
    return PictureFits(size.width(), size.height(), kSinglePictureBytes);
}

QString PageTooLargeMessage()
{
    return QStringLiteral("この解像度では画像が大きすぎて保存できません。\n"
                          "解像度を下げて下さい。");
}

QString UnnamedPhoto(int page, int slot)
{
    return QStringLiteral("of part %1 on page %2 (no file name in the document)")
        .arg(slot)
        .arg(page + 1);
}

// n goes down only at photo parts without a name: with such photos in slots 2 and 5, n = 1 gives
// slot 5.
QString UnnamedPhotoOn(const Document& doc, int page, int n)
{
    if (page >= 0 && page < kPageCount)
        for (int s = 1; s < std::min(doc.count(page), kSlotsPerPage); ++s)
            if (PhotoKind(doc.part(page, s).Kind) && ImagePath(doc.part(page, s)).isEmpty() &&
                n-- == 0)
                return UnnamedPhoto(page, s);
    return QStringLiteral("of a part on page %1 (no file name in the document)").arg(page + 1);
}

QStringList UnreadablePhotos(const Document& doc, const QList<int>& pages,
                             const QString& documentFolder)
{
    QStringList unreadable;
    for (int p : pages) {
        if (p < 0 || p >= kPageCount) continue;
        for (int s = 1; s < std::min(doc.count(p), kSlotsPerPage); ++s) {
            if (!PhotoKind(doc.part(p, s).Kind)) continue;
            const QString stored = ImagePath(doc.part(p, s));
            if (stored.isEmpty()) {
                unreadable.append(UnnamedPhoto(p, s));
                continue;
            }
            // A path already found unreadable is not probed again; a readable one is read at each
            // use.
            if (unreadable.contains(stored)) continue;
            if (!ReadPhotoHeader(LocatePhoto(stored, documentFolder)).isValid())
                unreadable.append(stored);
        }
    }
    return unreadable;
}
