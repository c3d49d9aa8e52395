#include <QtTest>

#include <QLabel>

#include "PartRecords.h"
#include "PhotoEncoders.h"
#include "PictureFiles.h"
#include "TestSupport.h"
#include "model/document/PartStrings.h"
#include "render/PictureLoader.h"
#include "ui/PictureFileDialog.h"

// WebP and TIFF photos in the window, beside JPEG, PNG and BMP: dropped on a page, chosen in
// the picture dialog (its filter lists them, its preview shows them turned), and drawn on
// the page, turned by their orientation; a damaged one is drawn as the error picture.

using Kind = ScriptedModalUi::Kind;

namespace
{

// 60 x 30 stored: red on the left half, blue on the right.
QImage halves()
{
    QImage image(60, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 30 ? qRgb(220, 30, 40) : qRgb(30, 60, 200));
    return image;
}

// The photo `name` in `f`'s folder, turned a quarter clockwise by its tag (orientation 6)
// where the format has one.
QString writeTurned(MainFixture& f, const QString& name)
{
    const QString path = f.path(name);
    const QImage image = halves();
    QByteArray bytes;
    if (name.endsWith(u".webp")) {
        bytes = WebpFile(image, {.lossless = name.contains(u"lossless"), .exif = ExifTiffBlock(6)});
    } else if (name.endsWith(u".tif") || name.endsWith(u".tiff")) {
        TiffOptions o;
        o.layout = name.contains(u"tiles") ? TiffLayout::RgbaTiles : TiffLayout::RgbStrips;
        o.orientation = 6;
        return WriteTiffFile(path, image, o) ? path : QString();
    } else if (name.endsWith(u".jpg")) {
        bytes = WithExifOrientation(EncodedPicture(image, "JPEG", 95), 6);
    } else {
        bytes = EncodedPicture(image, name.endsWith(u".png") ? "PNG" : "BMP");
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

bool turnedByTag(const QString& name)
{
    return !name.endsWith(u".png") && !name.endsWith(u".bmp");
}

// Whether `image` shows the halves as the tag turns them: red on top and blue below when
// turned, red left and blue right when not.
bool showsHalves(const QImage& image, bool turned)
{
    if (image.isNull()) return false;
    const QPoint first = turned ? QPoint(image.width() / 2, image.height() / 4)
                                : QPoint(image.width() / 4, image.height() / 2);
    const QPoint second = turned ? QPoint(image.width() / 2, image.height() * 3 / 4)
                                 : QPoint(image.width() * 3 / 4, image.height() / 2);
    const QColor a = image.pixelColor(first), b = image.pixelColor(second);
    return a.red() > 180 && a.blue() < 90 && b.blue() > 160 && b.red() < 90;
}

} // namespace

class TestPhotoDrops : public QObject
{
    Q_OBJECT

private slots:
    // Each format dropped on a page: a part of its shown size (turned by its tag), drawn
    // turned; and the same file in the picture dialog's preview, turned too.
    void droppedAndPreviewedTurned_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"a.jpg", "a.png", "a.bmp", "lossy.webp", "lossless.webp", "strips.tif", "tiles.tiff"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void droppedAndPreviewedTurned()
    {
        QFETCH(QString, name);
        MainFixture f;
        const QString photo = writeTurned(f, name);
        QVERIFY(!photo.isEmpty());
        const bool turned = turnedByTag(name);
        f.main->parts().dropPhotos(0, QPoint(30, 40), {photo});
        QCOMPARE(f.ui.count(Kind::Warning), 0);
        QCOMPARE(f.main->document().count(0), 2);
        const PartRecord& rec = f.main->document().part(0, 1);
        QCOMPARE(QSize(rec.Width, rec.Height), turned ? QSize(30, 60) : QSize(60, 30));
        f.main->photos().waitForAll();
        const QImage drawn = f.main->control(0, 1)->picture().image;
        QVERIFY(drawn != ErrorPicture());
        QVERIFY2(showsHalves(drawn, turned), "the page shows the photo turned by its tag");

        PictureFileDialog dialog(nullptr, QStringLiteral("画像"));
        dialog.showPreview(photo);
        auto* preview = dialog.findChild<QLabel*>(QStringLiteral("PicturePreview"));
        QVERIFY(preview);
        const QImage shown = preview->pixmap().toImage();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.width() < shown.height(), turned);
        QVERIFY2(showsHalves(shown, turned), "the preview shows the photo turned by its tag");
    }

    // A WebP or TIFF whose header reads but whose data is lost is added and drawn as the
    // error picture; one whose header cannot be read is refused by name, as other formats
    // are; the dialog's preview says it cannot show either.
    void damagedWebpAndTiff_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("headerReads");
        QTest::newRow("WebP, data cut short") << "d.webp" << true;
        QTest::newRow("WebP, header cut short") << "c.webp" << false;
        QTest::newRow("TIFF, strips lost") << "d.tif" << true;
        QTest::newRow("TIFF, directory lost") << "c.tif" << false;
    }
    void damagedWebpAndTiff()
    {
        QFETCH(QString, name);
        QFETCH(bool, headerReads);
        MainFixture f;
        const QString photo = f.path(name);
        const QImage image = halves().scaled(600, 300);
        QByteArray bytes;
        if (name.endsWith(u".webp")) {
            // A lossy WebP whose data ends early still has its header.
            bytes = WebpFile(image, {.quality = 80});
            bytes.truncate(headerReads ? bytes.size() * 6 / 10 : 20);
        } else {
            QVERIFY(WriteTiffFile(photo, image, {.layout = TiffLayout::RgbOneStrip}));
            QFile file(photo);
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
            if (headerReads) {
                // The directory (written last) still reads; its one strip lies past the end.
                const qsizetype directory = qFromLittleEndian<quint32>(bytes.constData() + 4);
                const int entries = qFromLittleEndian<quint16>(bytes.constData() + directory);
                for (int i = 0; i < entries; ++i) {
                    char* entry = bytes.data() + directory + 2 + 12 * i;
                    if (qFromLittleEndian<quint16>(entry) == 273) // StripOffsets
                        qToLittleEndian(quint32(bytes.size() + 100), entry + 8);
                }
            } else {
                bytes.truncate(bytes.size() / 2);
            }
        }
        QFile out(photo);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();

        f.main->parts().dropPhotos(0, QPoint(30, 40), {photo});
        if (headerReads) {
            QCOMPARE(f.ui.count(Kind::Warning), 0);
            QCOMPARE(f.main->document().count(0), 2);
            f.main->photos().waitForAll();
            QCOMPARE(f.main->control(0, 1)->picture().image, ErrorPicture());
        } else {
            QCOMPARE(f.main->document().count(0), 1);
            QCOMPARE(f.ui.count(Kind::Warning), 1);
            QVERIFY(f.ui.last(Kind::Warning)->text.contains(name));
            QVERIFY(f.ui.last(Kind::Warning)->text.contains(QStringLiteral("WebP")));
        }
        PictureFileDialog dialog(nullptr, QStringLiteral("画像"));
        dialog.showPreview(photo);
        auto* preview = dialog.findChild<QLabel*>(QStringLiteral("PicturePreview"));
        QVERIFY(preview);
        QVERIFY(preview->pixmap().isNull());
        QCOMPARE(preview->text(), QStringLiteral("ﾌﾟﾚﾋﾞｭｰを表示出来ません。"));
    }

    // The picture dialog of 画像 lists every format in its first entry and one entry each;
    // the file chosen becomes the part.
    void pictureDialogListsEveryFormat()
    {
        MainFixture f;
        const QString photo = writeTurned(f, QStringLiteral("chosen.tif"));
        f.ui.files.push_back(photo);
        f.main->parts().editImage(0, -1);
        const ScriptedModalUi::Call* asked = f.ui.last(Kind::File);
        QVERIFY(asked);
        const QString first = asked->file.filter.section(u'|', 1, 1);
        for (const char* pattern :
             {"*.jpg", "*.jpeg", "*.png", "*.bmp", "*.webp", "*.tif", "*.tiff"})
            QVERIFY2(first.split(u';').contains(QLatin1String(pattern)), pattern);
        QVERIFY(asked->file.filter.contains(QStringLiteral("WebPｲﾒｰｼﾞ (*.webp)|*.webp")));
        QVERIFY(asked->file.filter.contains(QStringLiteral("TIFFｲﾒｰｼﾞ (*.tif)|*.tif;*.tiff")));
        QCOMPARE(f.main->document().count(0), 2);
        QCOMPARE(ImagePath(f.main->document().part(0, 1)), photo);
    }
};

QTEST_MAIN(TestPhotoDrops)
#include "tst_photodrops.moc"
