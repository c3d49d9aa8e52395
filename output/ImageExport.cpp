/*
 * Writes one page picture through a SafeFile and finds out whether an output would overwrite a
 * file the document uses. WritePicture opens the file, has EncodePicture fill its device and
 * commits only once that has succeeded. DocumentInputFiles gathers the document's paths and its
 * photos, and OverwrittenInput compares an output name with that list, so the list must be built
 * first.
 */
#include "output/ImageExport.h"

#include <algorithm>

#include <sys/stat.h>

#include <QFileInfo>
#include <QImageWriter>

#include "model/document/PartKinds.h"
#include "model/files/Cp932.h"
#include "model/files/FileNames.h"
#include "model/document/PartStrings.h"

namespace
{

// Qt writes 24-bit BMP and colour JPEG from RGB32 directly; any other format (alpha,
// grey, palette) would change the depth or the colour model of the file.
QImage asRgb32(const QImage& page)
{
    return page.format() == QImage::Format_RGB32 ? page
                                                 : page.convertToFormat(QImage::Format_RGB32);
}

// Catches hard links, whose paths differ though the file is one; false when either file does not
// exist, which leaves the answer to samePath.
bool sameInode(const QString& a, const QString& b)
{
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Two names for one place, also when neither exists yet.
bool samePath(const QString& a, const QString& b)
{
    const QFileInfo ia(a), ib(b);
    const QString ca = ia.canonicalFilePath(), cb = ib.canonicalFilePath();
    // A file that does not exist has an empty canonical path, so without the empty test two
    // different new files would count as one.
    if (!ca.isEmpty() && ca == cb) return true;
    return ia.absoluteFilePath() == ib.absoluteFilePath();
}

} // namespace

bool EncodePicture(const QImage& page, QIODevice& device, ExportFormat format, int quality)
{
    if (page.isNull() || !IsPicture(format)) return false;
    QImageWriter writer(&device, PictureWriterName(format));
    if (format == ExportFormat::Jpeg) {
        writer.setQuality(std::clamp(quality, 1, 100));
        writer.setOptimizedWrite(false);
        writer.setProgressiveScanWrite(false);
    }
    return writer.write(format == ExportFormat::Png ? page : asRgb32(page));
}

bool WritePicture(const QImage& page, const QString& path, ExportFormat format,
                  const WriteStage& stage, int quality)
{
    if (page.isNull() || !IsPicture(format)) return false;
    SafeFile file(path);
    if (!file.open(stage)) return false;
    if (!EncodePicture(page, file.device(), format, quality)) return false;
    return file.commit();
}

QString ExportFailureMessage()
{
    return QStringLiteral("画像の保存が出来ません。\n保存先のﾃﾞｨｽｸを確認しまくって下さい。");
}

QStringList DocumentInputFiles(const Document& doc, const QStringList& documentPaths,
                               const QString& documentFolder)
{
    QStringList files = documentPaths;
    for (int p = 0; p < kPageCount; ++p) {
        for (int s = 1; s < std::min(doc.count(p), kSlotsPerPage); ++s) {
            if (!PhotoKind(doc.part(p, s).Kind)) continue;
            const QString stored = ImagePath(doc.part(p, s));
            // The stored path and the one LocatePhoto gives are both listed when they differ, so
            // an output matching either is caught. Repeated photos stay in the list harmlessly.
            files.append(stored);
            const QString located = LocatePhoto(stored, documentFolder);
            if (located != stored) files.append(located);
        }
    }
    return files;
}

QString OverwrittenInput(const QString& output, const QStringList& inputs)
{
    for (const QString& input : inputs) {
        // A photo part can have an empty stored path, which names no file to compare.
        if (input.isEmpty()) continue;
        if (sameInode(output, input) || samePath(output, input)) return input;
    }
    return QString();
}

QString ExportOntoInputMessage()
{
    return QStringLiteral("画像の保存が出来ません。\n"
                          "保存先がｶﾚﾝﾀﾞｰﾌｧｲﾙか、ｶﾚﾝﾀﾞｰで使っている画像と同じﾌｧｲﾙです。");
}

QString NumberedPageName(const QString& path, int pageNumber)
{
    const QString extension = ExtensionOf(path);
    // The number is padded to two digits, so names sort in page order: "cal.png" with page 3 gives
    // "cal-03.png".
    return WithoutExtension(path) + QStringLiteral("-%1").arg(pageNumber, 2, 10, QLatin1Char('0')) +
           extension;
}
