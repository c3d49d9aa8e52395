// Photos dropped from the file manager onto a page, and the size a new photo takes: a
// picture larger than the page is brought down to the largest size that fits the page
// with its proportions; a smaller one keeps its own size.

#include <vector>

#include <QDir>
#include <QFileInfo>

#include "model/FileNames.h"
#include "model/PageGeometry.h"
#include "model/PartFields.h"
#include "model/RegularFile.h"
#include "model/PartStrings.h"
#include "render/PictureLoader.h"
#include "ui/TMain.h"

namespace
{

bool isPictureName(const QString& path)
{
    const QString ext = ExtensionOf(path);
    for (const char* known : {".jpg", ".jpeg", ".png", ".bmp"})
        if (ext.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

QSize TMain::newPhotoSize(int page, QSize shown) const
{
    const TPartRecord& frame = Doc.frame(page);
    return FitInside(shown, QSize(frame.Width, frame.Height));
}

bool TMain::storablePicturePath(const QString& path)
{
    // The document keeps any path exactly (a path the fixed record cannot hold goes to the
    // part's extras); only one longer than the system itself allows is refused.
    if (path.toUtf8().size() > kMaxPathBytes) {
        Ui->showWarning(this, QStringLiteral("ﾌｧｲﾙ名が長すぎるため、この画像は使えません。\n"
                                             "ﾌｫﾙﾀﾞｰとﾌｧｲﾙ名を合わせて4096ﾊﾞｲﾄ以内にして下さい。"));
        return false;
    }
    return true;
}

void TMain::dropPhotos(int page, QPoint at, const QStringList& paths)
{
    if (paths.size() == 1 && isPictureName(paths.first()) && IsRegularFile(paths.first()) &&
        Pictures.header(paths.first()).isValid() && replacePhotoAt(page, at, paths.first()))
        return;
    QStringList refused;
    std::vector<TPartRecord> records;
    bool overLimit = false;
    for (const QString& path : paths) {
        // Judged by content too: only a regular file whose header reads as a picture of the
        // kind its name gives is a photo (a FIFO or device is never opened to find out).
        const PhotoHeader header =
            isPictureName(path) && IsRegularFile(path) ? Pictures.header(path) : PhotoHeader();
        if (!header.isValid()) {
            refused.append(FileNameOf(QDir::toNativeSeparators(path)));
            continue;
        }
        if (PartCount(page) + int(records.size()) >= kSlotsPerPage) {
            overLimit = true;
            break;
        }
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (!storablePicturePath(absolute)) continue;
        const QSize size = newPhotoSize(page, header.shown());
        TPartRecord rec;
        SetImagePath(rec, absolute);
        rec.Kind = pkImage;
        const int step = 10 * int(records.size());
        rec.Left = at.x() + step;
        rec.Top = at.y() + step;
        rec.Width = size.width();
        rec.Height = size.height();
        records.push_back(rec);
    }
    if (!records.empty()) {
        // One step for the whole drop.
        Edit(
            [&](Document& doc) {
                EditResult all;
                for (const TPartRecord& rec : records) {
                    const EditResult one = doc.add(page, rec);
                    if (!one.ok()) return one;
                    all.changed |= one.changed;
                    all.slot = one.slot;
                }
                return all;
            },
            Step{QStringLiteral("画像追加")});
        PictureFolder = FolderOf(QFileInfo(paths.first()).absoluteFilePath());
    }
    if (overLimit) FindFreeSlot(page, -1); // says the page is full
    if (!refused.isEmpty())
        Ui->showWarning(this, QStringLiteral("次のﾌｧｲﾙは画像ではないため追加できません。\n%1\n"
                                             "追加できるのはJPEG、PNG、BMPのﾌｧｲﾙです。")
                                  .arg(refused.join(QStringLiteral("、"))));
}
