#include "output/ImageExport.h"

#include <QImageWriter>

#include "model/FileNames.h"

namespace
{

// Qt writes 24-bit BMP and colour JPEG from RGB32 directly; any other format (alpha,
// grey, palette) would change the depth or the colour model of the file.
QImage asRgb32(const QImage& page)
{
    return page.format() == QImage::Format_RGB32 ? page
                                                 : page.convertToFormat(QImage::Format_RGB32);
}

} // namespace

bool WritePageImage(const QImage& page, const QString& path)
{
    if (page.isNull()) return false;
    const QImage image = asRgb32(page);
    if (HasBmpExtension(path)) {
        QImageWriter writer(path, "bmp");
        return writer.write(image);
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(kJpegQuality);
    writer.setOptimizedWrite(false);
    writer.setProgressiveScanWrite(false);
    return writer.write(image);
}

QString ExportFailureMessage()
{
    return QStringLiteral("画像の保存が出来ません。\n保存先のﾃﾞｨｽｸを確認しまくって下さい。");
}

QString NumberedPageName(const QString& path, int pageNumber)
{
    const QString extension = ExtensionOf(path);
    return WithoutExtension(path) + QStringLiteral("-%1").arg(pageNumber, 2, 10, QLatin1Char('0')) +
           extension;
}
