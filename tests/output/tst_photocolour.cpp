#include <QColorSpace>
#include <QtEndian>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "ExifFiles.h"
#include "PartRecords.h"
#include "PhotoColours.h"
#include "PictureFiles.h"
#include "ProgramRun.h"
#include "output/Exporter.h"
#include "render/PhotoThumbnail.h"

// Photos carrying an ICC profile (Adobe RGB from a camera, Display P3 from a phone) come out
// of a PNG export, the PDF and the wizard's thumbnail in sRGB, as Little CMS converts them; a
// photo without one, or with one that cannot be read, keeps its pixels.

namespace
{

// Patches of 32 x 32 (whole JPEG blocks, so each decodes to one colour): saturated
// primaries that lie outside sRGB in the wide spaces, a skin tone, a sky, a grey.
const QList<QRgb> kPatches = {qRgb(0, 255, 0),     qRgb(220, 30, 40),   qRgb(224, 172, 140),
                              qRgb(100, 160, 220), qRgb(128, 128, 128), qRgb(30, 60, 200)};
constexpr int kPatch = 32;
const QPoint kPlace(40, 50); // where the photo's part lies on the page, in page pixels

QImage patchPicture()
{
    QImage image(kPatch * int(kPatches.size()), kPatch, QImage::Format_RGB32);
    for (int i = 0; i < kPatches.size(); ++i)
        for (int y = 0; y < kPatch; ++y)
            for (int x = 0; x < kPatch; ++x)
                image.setPixel(i * kPatch + x, y, kPatches[i]);
    return image;
}

QPoint patchCentre(int i)
{
    return QPoint(i * kPatch + kPatch / 2, kPatch / 2);
}

enum class Profile { None, AdobeRgb, DisplayP3, Broken };

QByteArray iccOf(Profile profile)
{
    switch (profile) {
    case Profile::AdobeRgb:
        return QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    case Profile::DisplayP3:
    case Profile::Broken:
        return QColorSpace(QColorSpace::DisplayP3).iccProfile();
    case Profile::None:
        break;
    }
    return QByteArray();
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The PNG `png` with its iCCP chunk (which Qt's writer puts there) holding `icc` instead;
// empty when it has none.
QByteArray withIccChunk(const QByteArray& png, const QByteArray& icc)
{
    const qsizetype type = png.indexOf("iCCP");
    if (type < 4) return QByteArray();
    const qsizetype start = type - 4;
    const quint32 length = qFromBigEndian<quint32>(png.constData() + start);
    QByteArray body = QByteArrayLiteral("iCCP") + QByteArray("ICC\0\0", 5) + qCompress(icc).mid(4);
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(body.size() - 4), chunk.data());
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    chunk += crc;
    return png.left(start) + chunk + png.mid(start + 12 + qsizetype(length));
}

// The patches saved as `format` with `profile` embedded by Qt's writer (which the file is
// checked for); a broken profile has its signature spoiled, so no reader takes it.
QByteArray photoFile(const QByteArray& format, Profile profile)
{
    QImage image = patchPicture();
    QByteArray icc = iccOf(profile);
    if (!icc.isEmpty()) image.setColorSpace(QColorSpace::fromIccProfile(icc));
    QByteArray bytes = EncodedPicture(image, format.constData(), 100);
    if (icc.isEmpty()) return bytes;
    if (profile == Profile::Broken) icc.replace(36, 4, "xxxx"); // its "acsp" signature
    if (format == "PNG") return withIccChunk(bytes, icc);       // stored compressed
    const qsizetype at = bytes.indexOf(icc.left(36));
    if (at < 0) return QByteArray(); // the writer did not embed it
    bytes.replace(at, icc.size(), icc);
    return bytes;
}

RenderContext contextIn(const QTemporaryDir& dir)
{
    RenderContext ctx;
    ctx.documentFolder = dir.path();
    return ctx;
}

} // namespace

Q_DECLARE_METATYPE(Profile)

class TestPhotoColour : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // A page holding the photo as large as it is, exported to `name` (its format by its
    // extension); the file written, or empty.
    QString exportPage(const QString& photo, const QString& name)
    {
        Document doc = BlankDocument();
        const QImage picture = patchPicture();
        PutPart(
            doc, 0,
            ImagePartRecord(photo, {kPlace.x(), kPlace.y(), picture.width(), picture.height()}));
        ExportSettings settings;
        settings.pages = {0};
        settings.strict = true;
        const QString out = dir.filePath(name);
        QFile::remove(out);
        return ExportDocument(doc, contextIn(dir), out, settings).ok() ? out : QString();
    }

    // The patches' colours on a page picture.
    static QList<QRgb> pagePatches(const QImage& page)
    {
        if (page.isNull()) return {};
        QList<QRgb> colours;
        for (int i = 0; i < kPatches.size(); ++i)
            colours.append(page.pixel(kPlace + patchCentre(i)) | 0xFF000000);
        return colours;
    }

    // The photo's patches as the exporter writes them in a PNG page at 96 dpi.
    QList<QRgb> exported(const QString& photo)
    {
        const QString out = exportPage(photo, QStringLiteral("page.png"));
        return out.isEmpty() ? QList<QRgb>() : pagePatches(QImage(out));
    }

    // The same in the PDF, as poppler draws it at 96 dpi.
    QList<QRgb> pdf(const QString& photo)
    {
        const QString out = exportPage(photo, QStringLiteral("page.pdf"));
        if (out.isEmpty()) return {};
        const QString prefix = dir.filePath(QStringLiteral("raster"));
        const QImage page = RasterisedPdf(out, prefix, 96);
        return page.isNull() ? QList<QRgb>() : pagePatches(page);
    }

    QList<QRgb> thumbnail(const QString& photo)
    {
        const QImage image = PhotoThumbnail(photo, patchPicture().width());
        if (image.size() != patchPicture().size()) return {};
        QList<QRgb> colours;
        for (int i = 0; i < kPatches.size(); ++i)
            colours.append(image.pixel(patchCentre(i)) | 0xFF000000);
        return colours;
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        return path;
    }

private slots:
    // Each photo beside the same photo without a profile: the raw values, as written; with an
    // Adobe RGB or Display P3 profile, those values as Little CMS takes them to sRGB (within
    // two levels each way), in the exported page, the PDF and the thumbnail alike; with a broken
    // profile, the raw values again.
    void exportedInSrgb_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<Profile>("profile");
        for (const char* format : {"JPEG", "PNG"}) {
            const QByteArray f(format);
            QTest::newRow((f + " Adobe RGB").constData()) << f << Profile::AdobeRgb;
            QTest::newRow((f + " Display P3").constData()) << f << Profile::DisplayP3;
            QTest::newRow((f + " broken profile").constData()) << f << Profile::Broken;
        }
    }
    void exportedInSrgb()
    {
        QFETCH(QByteArray, format);
        QFETCH(Profile, profile);
        const QString ext = format == "PNG" ? QStringLiteral(".png") : QStringLiteral(".jpg");
        const QString plain =
            write(QStringLiteral("plain") + ext, photoFile(format, Profile::None));
        const QByteArray bytes = photoFile(format, profile);
        QVERIFY2(!bytes.isEmpty(), "Qt's writer embeds the profile");
        const QString tagged = write(QStringLiteral("tagged") + ext, bytes);
        QVERIFY(!plain.isEmpty() && !tagged.isEmpty());

        // Without a profile: the values written (a JPEG of solid blocks at quality 100 keeps
        // them within a level or two).
        const QList<QRgb> raw = exported(plain);
        QCOMPARE(raw.size(), kPatches.size());
        for (int i = 0; i < raw.size(); ++i)
            QVERIFY2(ColoursNear(raw[i], kPatches[i], 2),
                     qPrintable(QStringLiteral("patch %1: %2 for %3")
                                    .arg(i)
                                    .arg(RgbText(raw[i]), RgbText(kPatches[i]))));

        const QList<QRgb> expected =
            profile == Profile::Broken ? raw : LittleCmsSrgb(iccOf(profile), raw);
        QList<QList<QRgb>> outputs = {exported(tagged), thumbnail(tagged), pdf(tagged)};
        QStringList names = {QStringLiteral("export"), QStringLiteral("thumbnail"),
                             QStringLiteral("pdf")};
        if (format == "JPEG") {
            // A camera's preview is in the photo's colours too: the list shows it converted.
            const QString previewed =
                write(QStringLiteral("previewed.jpg"),
                      WithExif(bytes, {.preview = EncodedPicture(patchPicture(), "JPEG", 100)}));
            outputs.append(thumbnail(previewed));
            names.append(QStringLiteral("camera preview"));
        }
        for (int o = 0; o < outputs.size(); ++o) {
            const QList<QRgb>& got = outputs[o];
            QCOMPARE(got.size(), expected.size());
            for (int i = 0; i < got.size(); ++i)
                QVERIFY2(
                    ColoursNear(got[i], expected[i], 2),
                    qPrintable(QStringLiteral("%1, patch %2: %3, Little CMS %4 (raw %5)")
                                   .arg(names[o])
                                   .arg(i)
                                   .arg(RgbText(got[i]), RgbText(expected[i]), RgbText(raw[i]))));
        }
        // The sky and the blue are far from their sRGB values: a conversion that did
        // nothing fails.
        if (profile != Profile::Broken) {
            QVERIFY(!ColoursNear(expected[3], raw[3], 10));
            QVERIFY(!ColoursNear(expected[5], raw[5], 10));
        }
    }
};

QTEST_MAIN(TestPhotoColour)
#include "tst_photocolour.moc"
