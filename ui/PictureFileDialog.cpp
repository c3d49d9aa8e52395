#include "ui/PictureFileDialog.h"

#include <algorithm>

#include <QBuffer>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>

#include "model/files/FileNames.h"
#include "model/files/PhotoFormats.h"
#include "model/files/RegularFile.h"
#include "render/JpegDecoder.h"
#include "render/PhotoThumbnail.h"

namespace
{
constexpr int kPaneSide = 180;
// A preview needs no more than this; larger files are skipped rather than read whole.
constexpr qint64 kMaxPreviewBytes = qint64(256) * 1024 * 1024;
} // namespace

PictureFileDialog::PictureFileDialog(QWidget* parent, const QString& title)
    : QFileDialog(parent, title)
{
    // Only Qt's own dialog can take a pane of ours.
    setOption(QFileDialog::DontUseNativeDialog, true);
    Preview = new QLabel(this);
    Preview->setObjectName(QStringLiteral("PicturePreview"));
    Preview->setFixedSize(kPaneSide, kPaneSide);
    Preview->setAlignment(Qt::AlignCenter);
    Preview->setFrameShape(QFrame::StyledPanel);
    Preview->setFrameShadow(QFrame::Sunken);
    Preview->setWordWrap(true);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(Preview, 1, grid->columnCount(), grid->rowCount() - 1, 1, Qt::AlignTop);
    connect(this, &QFileDialog::currentChanged, this, &PictureFileDialog::showPreview);
}

void PictureFileDialog::showPreview(const QString& path)
{
    Preview->clear();
    const QSize pane = Preview->contentsRect().size() - QSize(4, 4);
    const PhotoFormat format = PhotoFormatOf(path);
    if (format == PhotoFormat::Webp || format == PhotoFormat::Tiff || format == PhotoFormat::Heif) {
        // Decoded by the page's own decoders straight to the pane's size, turned and in sRGB:
        // a scan of hundreds of megabytes is never read whole for its preview, and Qt has no
        // reader of its own for HEIF.
        const QImage image = IsRegularFile(path)
                                 ? PhotoThumbnail(path, std::min(pane.width(), pane.height()))
                                 : QImage();
        if (image.isNull())
            Preview->setText(QStringLiteral("ﾌﾟﾚﾋﾞｭｰを表示出来ません。"));
        else
            Preview->setPixmap(QPixmap::fromImage(image));
        return;
    }
    // Only a regular file is read, without blocking: a FIFO or a device named in the
    // dialog would otherwise freeze it or fill memory.
    RegularFileRead file = ReadRegularFile(path, kMaxPreviewBytes);
    if (!file.ok()) return;
    QBuffer buffer(&file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid()) {
        if (full.width() > pane.width() || full.height() > pane.height())
            reader.setScaledSize(full.scaled(pane, Qt::KeepAspectRatio)); // JPEG decodes small
    }
    QImage image = reader.read();
    if (image.isNull()) {
        Preview->setText(QStringLiteral("ﾌﾟﾚﾋﾞｭｰを表示出来ません。"));
        return;
    }
    // In the colours the page will show: from the photo's own profile to sRGB.
    const QColorSpace space = PhotoColorSpace(image.colorSpace().iccProfile());
    if (space.isValid())
        image = ConvertedToSrgb(image.convertToFormat(QImage::Format_RGB32), space);
    Preview->setPixmap(QPixmap::fromImage(image));
}
