#include <cstring>

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ExifFiles.h"
#include "HeifFiles.h"
#include "PartRecords.h"
#include "PhotoColours.h"
#include "PictureFiles.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "maker/CalendarMaker.h"
#include "output/Exporter.h"
#include "render/JpegDecoder.h"
#include "render/PhotoThumbnail.h"
#include "render/PictureBudget.h"
#include "render/PictureLoader.h"
#include "ui/PictureFileDialog.h"

// HEIC and AVIF photos, written by libheif in the test, taken by every path that takes a
// photo: shown the right way round (the file's own rotation applied once, whatever its Exif
// tag says) at the right size, damaged or truncated ones drawn as the error picture with their
// problem said, a Display P3 profile converted to sRGB as a JPEG's is.

namespace
{

// A photo of four quarters, so that a turn or a mirror shows: red, green / blue, yellow.
const QList<QRgb> kQuarters = {qRgb(230, 20, 20), qRgb(20, 200, 40), qRgb(30, 40, 220),
                               qRgb(240, 230, 30)};
const QSize kStored(64, 48);
constexpr int kEnlarge = 5;  // the part shows the photo five times its size
const QPoint kPlace(40, 50); // where the part lies on the page, in page pixels

QImage quarterPicture(QSize size = kStored)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, kQuarters[(y >= h ? 2 : 0) + (x >= w ? 1 : 0)]);
    return image;
}

// What an Exif orientation (1 to 8) does, as Qt's reader says it.
QImageIOHandler::Transformations transformationsOf(int orientation)
{
    using T = QImageIOHandler;
    switch (orientation) {
    case 2:
        return T::TransformationMirror;
    case 3:
        return T::TransformationRotate180;
    case 4:
        return T::TransformationFlip;
    case 5:
        return T::TransformationFlipAndRotate90;
    case 6:
        return T::TransformationRotate90;
    case 7:
        return T::TransformationMirrorAndRotate90;
    case 8:
        return T::TransformationRotate270;
    default:
        return T::TransformationNone;
    }
}

// The colours at the centres of the four quarters of `area` on `image`.
QList<QRgb> quartersOf(const QImage& image, QRect area = QRect())
{
    if (area.isNull()) area = image.rect();
    QList<QRgb> out;
    for (int q = 0; q < 4; ++q) {
        const int x = area.x() + area.width() * (q % 2 ? 3 : 1) / 4;
        const int y = area.y() + area.height() * (q / 2 ? 3 : 1) / 4;
        out.append(image.valid(x, y) ? image.pixel(x, y) | 0xFF000000 : 0);
    }
    return out;
}

QString rgbText(const QList<QRgb>& colours)
{
    QStringList parts;
    for (const QRgb c : colours)
        parts.append(QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)));
    return parts.join(u' ');
}

// Whether `got` shows the quarters as the photo turned by `orientation` does (lossy coding
// moves the colours a little; a turn or mirror puts entirely other colours there).
bool showsQuarters(const QList<QRgb>& got, int orientation)
{
    const QList<QRgb> want = quartersOf(Oriented(quarterPicture(), transformationsOf(orientation)));
    if (got.size() != want.size()) return false;
    for (int i = 0; i < got.size(); ++i)
        if (!ColoursNear(got[i], want[i], 48)) return false;
    return true;
}

QSize shownSize(int orientation)
{
    return orientation >= 5 ? kStored.transposed() : kStored;
}

enum class Damage { None, Truncated, Damaged };

// The photo as a phone writes it: turned a quarter clockwise by its irot box, the Exif
// orientation tag saying the same, and a date taken.
QByteArray phonePhoto(HeifCodec codec, int orientation = 6, Damage damage = Damage::None)
{
    HeifBuild b;
    b.codec = codec;
    b.orientation = orientation;
    ExifBuild exif;
    exif.taken = QStringLiteral("2027:01:02 10:00:00");
    exif.orientation = orientation;
    b.exif = QByteArray("Exif\0\0", 6) + ExifTiff(exif);
    QByteArray bytes = EncodedHeif(quarterPicture(), b);
    if (bytes.isEmpty()) return bytes;
    const qsizetype data = bytes.indexOf("mdat");
    if (damage == Damage::Truncated) {
        // Cut in the middle of the coded picture, which the file's end holds.
        bytes.truncate(data + (bytes.size() - data) / 2);
    } else if (damage == Damage::Damaged) {
        // The codec's parameter sets and the start of the picture, overwritten.
        for (qsizetype i = data + 4; i < std::min(bytes.size(), data + 64); ++i)
            bytes[i] = char(0xFF);
        const qsizetype config = bytes.indexOf(codec == HeifCodec::Hevc ? "hvcC" : "av1C");
        for (qsizetype i = config + 4; i >= 4 && i < std::min(bytes.size(), config + 40); ++i)
            bytes[i] = char(0xFF);
    }
    return bytes;
}

const char* extensionOf(HeifCodec codec)
{
    return codec == HeifCodec::Hevc ? ".heic" : ".avif";
}

enum class Path { Preview, Drop, Wizard, New, Export, Pdf, Thumbnail };

} // namespace

Q_DECLARE_METATYPE(HeifCodec)
Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(Damage)

class TestHeifPhotos : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        return path;
    }

    // A page holding the photo five times its size as shown, exported as `settings` say.
    ExportResult exportPage(const QString& photo, QSize shown, const QString& name,
                            ExportSettings settings = {})
    {
        Document doc = BlankDocument();
        PutPart(doc, 0,
                ImagePartRecord(photo, {kPlace.x(), kPlace.y(), shown.width() * kEnlarge,
                                        shown.height() * kEnlarge}));
        settings.pages = {0};
        RenderContext ctx;
        ctx.documentFolder = dir.path();
        const QString out = dir.filePath(name);
        QFile::remove(out);
        return ExportDocument(doc, ctx, out, settings);
    }

    static QRect partArea(QSize shown, double scale = 1.0)
    {
        return QRect(
            QPoint(int(kPlace.x() * scale), int(kPlace.y() * scale)),
            QSize(int(shown.width() * kEnlarge * scale), int(shown.height() * kEnlarge * scale)));
    }

    // What a path made of the photo: the quarters it shows, or the message or error picture
    // it gave instead.
    struct Taken {
        QList<QRgb> quarters;
        QSize size; // the picture's size, where the path keeps it as shown
        bool errorShown = false;
        QString message;
    };

    Taken take(Path path, const QString& photo, QSize shown)
    {
        Taken t;
        switch (path) {
        case Path::Preview: {
            PictureFileDialog dialog(nullptr, QStringLiteral("画像"));
            dialog.showPreview(photo);
            const QPixmap pixmap = dialog.previewLabel()->pixmap();
            if (!pixmap.isNull()) {
                t.quarters = quartersOf(pixmap.toImage());
                t.size = pixmap.size();
            }
            t.message = dialog.previewLabel()->text();
            break;
        }
        case Path::Drop: {
            MainFixture f;
            f.main->parts().dropPhotos(0, QPoint(50, 60), {photo});
            f.main->photos().waitForAll();
            QApplication::processEvents();
            if (f.ui.count(ScriptedModalUi::Kind::Warning) > 0) {
                t.message = f.ui.calls.back().text;
                break;
            }
            const int count = f.main->document().count(0);
            if (count == 0) break;
            const QImage image = f.main->control(0, count - 1)->picture().image;
            t.errorShown = image.size() == ErrorPicture().size() && image == ErrorPicture();
            if (!t.errorShown) {
                t.quarters = quartersOf(image);
                t.size = image.size();
            }
            break;
        }
        case Path::Wizard: {
            if (!PhotosInFolder(QFileInfo(photo).absolutePath()).contains(photo)) break;
            const QImage image = PhotoThumbnail(photo, 40);
            if (!image.isNull()) {
                t.quarters = quartersOf(image);
                t.size = image.size();
            }
            break;
        }
        case Path::New: {
            // A new year's document from a folder of just this photo, then its first page
            // exported strictly: a photo that cannot be drawn stops it with a message.
            QTemporaryDir folder;
            QFile::copy(photo, folder.filePath(QFileInfo(photo).fileName()));
            const QString doc = folder.filePath(QStringLiteral("new.pmr"));
            QProcess made;
            made.start(ExporterPath(), {QStringLiteral("--new"), QStringLiteral("2027/1"),
                                        QStringLiteral("--template"), QStringLiteral("full-photo"),
                                        QStringLiteral("--photos"), folder.path(), doc});
            if (!made.waitForFinished(60000) || made.exitCode() != 0) break;
            QProcess page;
            const QString out = folder.filePath(QStringLiteral("page.png"));
            page.start(ExporterPath(), {QStringLiteral("--strict"), doc, out});
            page.waitForFinished(60000);
            t.message = QString::fromUtf8(page.readAllStandardError());
            if (page.exitCode() != 0) break;
            // The photo's part, as the document lists it: filled with the photo (cut evenly
            // on two sides, so its quarters show at the part's quarters).
            QProcess info;
            info.start(ExporterPath(), {QStringLiteral("--info"), doc});
            info.waitForFinished(60000);
            const QJsonArray parts = QJsonDocument::fromJson(info.readAllStandardOutput())
                                         .object()[QStringLiteral("pages")]
                                         .toArray()
                                         .at(0)[QStringLiteral("parts")]
                                         .toArray();
            for (const QJsonValue& part : parts) {
                if (part[QStringLiteral("kind")].toString() != u"image") continue;
                if (!part[QStringLiteral("path")].toString().endsWith(QFileInfo(photo).fileName()))
                    continue;
                const QRect area(
                    part[QStringLiteral("left")].toInt(), part[QStringLiteral("top")].toInt(),
                    part[QStringLiteral("width")].toInt(), part[QStringLiteral("height")].toInt());
                t.quarters = quartersOf(QImage(out), area);
                // Drawn filling the part: the photo's own proportions are not kept here.
                t.size = shown;
            }
            break;
        }
        case Path::Export:
        case Path::Pdf:
        case Path::Thumbnail: {
            ExportSettings settings;
            QString name = QStringLiteral("page.png");
            if (path == Path::Pdf) name = QStringLiteral("page.pdf");
            if (path == Path::Thumbnail) settings.thumbnail = 400;
            const ExportResult result = exportPage(photo, shown, name, settings);
            for (const ExportProblem& p : result.problems)
                t.message += p.text;
            if (!result.ok()) break;
            QImage page = path == Path::Pdf ? RasterisedPdf(dir.filePath(name),
                                                            dir.filePath(QStringLiteral("r")), 96)
                                            : QImage(dir.filePath(name));
            double scale = 1.0;
            if (path == Path::Thumbnail) {
                const ExportResult full = exportPage(photo, shown, QStringLiteral("full.png"));
                if (!full.ok()) break;
                scale =
                    double(page.width()) / QImage(dir.filePath(QStringLiteral("full.png"))).width();
            }
            const QRect area = partArea(shown, scale);
            t.quarters = quartersOf(page, area);
            t.size = shown;
            // The placeholder is white around a red disc: its centre is red, its corners white.
            t.errorShown = !result.problems.isEmpty();
            break;
        }
        }
        return t;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY2(!EncodedHeif(quarterPicture()).isEmpty(), "libheif encodes HEVC");
        HeifBuild av1;
        av1.codec = HeifCodec::Av1;
        QVERIFY2(!EncodedHeif(quarterPicture(), av1).isEmpty(), "libheif encodes AV1");
    }

    // A phone's photo (turned a quarter by its irot box, its Exif tag saying the same) comes
    // through every path turned once, at its size as shown; damaged or truncated, each path
    // shows the error picture or says what went wrong, and none crashes.
    void everyPath_data()
    {
        QTest::addColumn<HeifCodec>("codec");
        QTest::addColumn<Path>("path");
        QTest::addColumn<Damage>("damage");
        const std::pair<const char*, Path> paths[] = {
            {"preview", Path::Preview},    {"drop", Path::Drop},     {"wizard", Path::Wizard},
            {"--new", Path::New},          {"export", Path::Export}, {"PDF", Path::Pdf},
            {"thumbnail", Path::Thumbnail}};
        const std::pair<const char*, Damage> damages[] = {{"whole", Damage::None},
                                                          {"truncated", Damage::Truncated},
                                                          {"damaged", Damage::Damaged}};
        for (const HeifCodec codec : {HeifCodec::Hevc, HeifCodec::Av1})
            for (const auto& [pathName, path] : paths)
                for (const auto& [damageName, damage] : damages)
                    QTest::addRow("%s %s %s", codec == HeifCodec::Hevc ? "HEIC" : "AVIF", pathName,
                                  damageName)
                        << codec << path << damage;
    }
    void everyPath()
    {
        QFETCH(HeifCodec, codec);
        QFETCH(Path, path);
        QFETCH(Damage, damage);
        const QByteArray bytes = phonePhoto(codec, 6, damage);
        QVERIFY(!bytes.isEmpty());
        QDir().mkpath(dir.filePath(QStringLiteral("one")));
        const QString photo = write(QStringLiteral("one/photo") + extensionOf(codec), bytes);
        QVERIFY(!photo.isEmpty());
        const QSize shown = shownSize(6);

        const Taken t = take(path, photo, shown);
        if (damage == Damage::None) {
            QVERIFY2(showsQuarters(t.quarters, 6), qPrintable(rgbText(t.quarters)));
            if (path == Path::Preview || path == Path::Wizard) {
                // Within the pane or the list's square, proportions kept to the pixel.
                QVERIFY2(
                    std::abs(t.size.width() * shown.height() - t.size.height() * shown.width()) <=
                        std::max(shown.width(), shown.height()),
                    qPrintable(QStringLiteral("%1 x %2").arg(t.size.width()).arg(t.size.height())));
            } else {
                QCOMPARE(t.size, shown);
            }
            return;
        }
        QVERIFY2(!showsQuarters(t.quarters, 6), "a damaged photo is not drawn as if whole");
        switch (path) {
        case Path::Preview:
            QCOMPARE(t.message, QStringLiteral("ﾌﾟﾚﾋﾞｭｰを表示出来ません。"));
            break;
        case Path::Drop:
            QVERIFY2(t.errorShown || !t.message.isEmpty(), "the error picture or a warning");
            break;
        case Path::Wizard:
            QVERIFY(t.quarters.isEmpty());
            break;
        case Path::New:
            // Nothing written, and the photo named.
            QVERIFY2(t.message.contains(QStringLiteral("cannot load the picture")) &&
                         t.message.contains(QFileInfo(photo).fileName()),
                     qPrintable(t.message));
            break;
        case Path::Export:
        case Path::Pdf:
        case Path::Thumbnail:
            QVERIFY2(t.errorShown && t.message.contains(photo), qPrintable(t.message));
            break;
        }
        // The loader names the problem.
        QString problem;
        QVERIFY(LoadPartPicture(photo, kPagePictureBytes, QSize(), QRectF(), &problem).isNull());
        QVERIFY(!problem.isEmpty());
    }

    // Every orientation the file's irot and imir boxes can give is applied once, and an Exif
    // tag saying the same (as phones write it) does not turn or mirror it again; the header
    // gives the size as shown.
    void orientations_data()
    {
        QTest::addColumn<HeifCodec>("codec");
        QTest::addColumn<int>("orientation");
        for (const HeifCodec codec : {HeifCodec::Hevc, HeifCodec::Av1})
            for (int o = 1; o <= 8; ++o)
                QTest::addRow("%s %d", codec == HeifCodec::Hevc ? "HEIC" : "AVIF", o) << codec << o;
    }
    void orientations()
    {
        QFETCH(HeifCodec, codec);
        QFETCH(int, orientation);
        const QString photo =
            write(QStringLiteral("turned") + extensionOf(codec), phonePhoto(codec, orientation));
        QVERIFY(!photo.isEmpty());
        const PhotoHeader header = ReadPhotoHeader(photo);
        QCOMPARE(header.shown(), shownSize(orientation));
        const QImage image = LoadPartPicture(photo);
        QCOMPARE(image.size(), shownSize(orientation));
        QVERIFY2(showsQuarters(quartersOf(image), orientation),
                 qPrintable(rgbText(quartersOf(image))));
        // Drawn smaller, it is brought down to the size asked for, the same way round.
        const QSize half = shownSize(orientation) / 2;
        const QImage small = LoadPartPicture(photo, kPagePictureBytes, half);
        QCOMPARE(small.size(), half);
        QVERIFY(showsQuarters(quartersOf(small), orientation));
    }

    // A thumbnail the file carries stands in for the photo when it is at least as large as
    // the size drawn, and only then (this one is a picture of its own, to tell them apart); a
    // filled frame's window is cut from what was decoded.
    void thumbnails()
    {
        QImage green(QSize(40, 30), QImage::Format_RGB32);
        green.fill(qRgb(20, 200, 40));
        HeifBuild b;
        b.thumbnail = green;
        b.thumbnailSide = 32;
        const QString photo =
            write(QStringLiteral("thumbed.heic"), EncodedHeif(quarterPicture(), b));
        QVERIFY(!photo.isEmpty());
        QString problem;
        const QImage small =
            LoadPartPicture(photo, kPagePictureBytes, QSize(16, 12), QRectF(), &problem);
        QVERIFY2(small.size() == QSize(16, 12), qPrintable(problem));
        for (const QRgb c : quartersOf(small))
            QVERIFY2(ColoursNear(c, qRgb(20, 200, 40), 40), qPrintable(rgbText(quartersOf(small))));
        const QImage large = LoadPartPicture(photo, kPagePictureBytes, QSize(48, 36));
        QCOMPARE(large.size(), QSize(48, 36));
        QVERIFY(showsQuarters(quartersOf(large), 1));
        // The bottom-right quarter alone: yellow.
        const QImage window =
            LoadPartPicture(photo, kPagePictureBytes, QSize(), QRectF(0.5, 0.5, 0.5, 0.5));
        QCOMPARE(window.size(), QSize(32, 24));
        QVERIFY(ColoursNear(window.pixel(16, 12), kQuarters[3], 40));
    }

    // The decoded size is checked before anything is decoded: a photo whose coded size is
    // over the limits is refused with its problem named, holding no decoding memory.
    void oversizedRefused_data()
    {
        QTest::addColumn<quint32>("side");
        QTest::addRow("over a side") << quint32(kMaxPictureSide + 8);
        QTest::addRow("over the page's budget") << quint32(12000);
        QTest::addRow("vast") << quint32(0x7FFFFFF0);
    }
    void oversizedRefused()
    {
        QFETCH(quint32, side);
        QByteArray bytes = EncodedHeif(quarterPicture());
        // Every picture's: a grid's and its tiles'.
        int patched = 0;
        for (qsizetype ispe = bytes.indexOf("ispe"); ispe > 0 && ispe + 16 <= bytes.size();
             ispe = bytes.indexOf("ispe", ispe + 4), ++patched) {
            qToBigEndian(side, bytes.data() + ispe + 8);
            qToBigEndian(side, bytes.data() + ispe + 12);
        }
        QVERIFY(patched > 0);
        const QString photo = write(QStringLiteral("vast.heic"), bytes);
        DecodingMemory::ResetPeak();
        QString problem;
        QVERIFY(
            LoadPartPicture(photo, kPagePictureBytes, QSize(64, 48), QRectF(), &problem).isNull());
        QVERIFY(!problem.isEmpty());
        QCOMPARE(DecodingMemory::Peak(), 0);
        QVERIFY(PhotoThumbnail(photo, 64).isNull());
    }

    // A Display P3 profile in the colr box converts to sRGB as Little CMS does (within two
    // levels), in the exported page, the PDF and the wizard's thumbnail; the same photo
    // without the profile keeps its values.
    void displayP3_data()
    {
        QTest::addColumn<HeifCodec>("codec");
        QTest::addColumn<Path>("path");
        for (const HeifCodec codec : {HeifCodec::Hevc, HeifCodec::Av1})
            for (const auto& [name, path] :
                 {std::pair("export", Path::Export), std::pair("PDF", Path::Pdf),
                  std::pair("wizard", Path::Wizard)})
                QTest::addRow("%s %s", codec == HeifCodec::Hevc ? "HEIC" : "AVIF", name)
                    << codec << path;
    }
    void displayP3()
    {
        QFETCH(HeifCodec, codec);
        QFETCH(Path, path);
        HeifBuild b;
        b.codec = codec;
        b.quality = 100;
        const QString plain =
            write(QStringLiteral("plain") + extensionOf(codec), EncodedHeif(quarterPicture(), b));
        b.icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        QDir().mkpath(dir.filePath(QStringLiteral("p3")));
        const QString tagged = write(QStringLiteral("p3/tagged") + extensionOf(codec),
                                     EncodedHeif(quarterPicture(), b));
        QVERIFY(!plain.isEmpty() && !tagged.isEmpty());
        const QList<QRgb> raw = take(path, plain, kStored).quarters;
        QVERIFY2(showsQuarters(raw, 1), qPrintable(rgbText(raw)));
        const QList<QRgb> converted = take(path, tagged, kStored).quarters;
        const QList<QRgb> want = LittleCmsSrgb(b.icc, raw);
        QCOMPARE(converted.size(), want.size());
        for (int i = 0; i < want.size(); ++i)
            QVERIFY2(ColoursNear(converted[i], want[i], 2),
                     qPrintable(rgbText(converted) + QStringLiteral(" for ") + rgbText(want)));
    }

    // The wizard orders a folder of JPEG, HEIC and AVIF photos by the date each was taken.
    void mixedFolderByDate()
    {
        const QString folder = dir.filePath(QStringLiteral("mixed"));
        QVERIFY(QDir().mkpath(folder));
        const auto withDate = [](HeifCodec codec, const QString& taken) {
            ExifBuild exif;
            exif.taken = taken;
            exif.bigEndian = codec == HeifCodec::Av1;
            HeifBuild b;
            b.codec = codec;
            b.exif = QByteArray("Exif\0\0", 6) + ExifTiff(exif);
            return EncodedHeif(quarterPicture(), b);
        };
        ExifBuild jpegExif;
        jpegExif.taken = QStringLiteral("2027:02:01 09:00:00");
        const QString a = write(QStringLiteral("mixed/a.jpg"),
                                WithExif(EncodedPicture(quarterPicture(), "JPEG"), jpegExif));
        const QString b =
            write(QStringLiteral("mixed/b.HEIC"), withDate(HeifCodec::Hevc, "2027:03:01 09:00:00"));
        const QString c =
            write(QStringLiteral("mixed/c.avif"), withDate(HeifCodec::Av1, "2027:01:01 09:00:00"));
        const QStringList listed = PhotosInFolder(folder);
        QCOMPARE(listed.size(), 3);
        QCOMPARE(OrderPhotosByDate(listed), (QStringList{c, a, b}));
    }
};

QTEST_MAIN(TestHeifPhotos)
#include "tst_heifphotos.moc"
