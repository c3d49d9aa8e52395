/*
 * Writes whole, cut, mislabelled, oversized and endless files into one temporary folder and checks
 * what the picture loader, the header reader and the JPEG decoder make of them. Most tests put
 * bytes on disk, load them by path and look at the size, the format and a few well-placed pixels;
 * a refusal is seen as a null image. The folder, a sample JPEG and the image reader's starting
 * limit are shared, and initTestCase sets them up before other tests run. The memory tests read
 * counters that belong to the whole process, so each resets its counter just before the load it
 * measures.
 */
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "TestFiles.h"
#include "PictureFiles.h"
#include "render/JpegDecoder.h"
#include "render/PhotoThumbnail.h"
#include "render/PictureLoader.h"

namespace
{

// A picture with a distinct colour in each quarter, easy to recognise after JPEG.
QImage quarters(int w, int h)
{
    // Red is top left, blue bottom left, green top right and yellow bottom right, so a turn or a
    // flip moves a known colour. At 64 x 48 the red quarter covers x 0 to 31 and y 0 to 23.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         x < w / 2 ? (y < h / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255))
                                   : (y < h / 2 ? qRgb(0, 255, 0) : qRgb(255, 255, 0)));
    return img;
}

// Random pixels compress badly, which keeps the encoded file long: a cut at half its length then
// falls in the pixel data, not in the header.
QImage noise(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on each call of the same size, so a failing row can be
    // repeated exactly.
    QRandomGenerator gen(42);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, gen.generate() | 0xFF000000u);
    return img;
}

// The most memory this process has held since the last ResetPeakMemory, in bytes.
qint64 PeakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The kernel gives this line in kB, hence the shift: 2048 kB becomes 2,097,152 bytes. The 6
    // skips the label "VmHWM:".
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() << 10;
    // -1 means no reading, here because the line is absent and above because the file did not
    // open.
    return -1;
}

// Starts PeakMemory afresh from the memory held now.
bool ResetPeakMemory()
{
    // Writing 5 to this file makes Linux set the peak back to the memory resident now. The byte is
    // flushed at the latest when refs is destroyed on return, before the caller can take its
    // baseline.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// JPEG is lossy, so colours are compared channel by channel: a difference of 23 passes and 24
// fails. Alpha is not compared.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 24 && qAbs(qGreen(a) - qGreen(b)) < 24 &&
           qAbs(qBlue(a) - qBlue(b)) < 24;
}

} // namespace

// Qt Test runs initTestCase first and then the slots in the order declared here. A slot with a
// partner ending in _data runs once for each row the partner adds.
class TestPictureLoader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bitmap();
    void jpegByName_data();
    void jpegByName();
    void wrongContent_data();
    void wrongContent();
    void damagedFiles_data();
    void damagedFiles();
    void png();
    void exifOrientation();
    void largePhoto();
    void decodeSizeFollowsTheDrawnSize_data();
    void decodeSizeFollowsTheDrawnSize();
    void decodedScaled();
    void errorPicture();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void jpegJudgedByLibjpeg_data();
    void jpegJudgedByLibjpeg();
    void wholeDecodesAreCounted_data();
    void wholeDecodesAreCounted();
    void hugeFilesAreReadAsFarAsNeeded_data();
    void hugeFilesAreReadAsFarAsNeeded();

private:
    // Removed with its contents when the test object is destroyed. Tests reuse names in it, so
    // each writes its file anew before reading it.
    QTemporaryDir dir;
    // The 64 x 48 quarters, encoded once; jpegByName writes it unchanged under each name. Some
    // functions have a local of the same name that hides it.
    QByteArray jpeg;
    // The limit is static in QImageReader and so holds for the whole process; damagedFiles
    // compares against this value after its refusals.
    int defaultLimit = 0;
};

void TestPictureLoader::initTestCase()
{
    QVERIFY(dir.isValid());
    // Must be read before the first load, or a limit left changed by the loader would be taken for
    // the default.
    defaultLimit = QImageReader::allocationLimit();
    jpeg = EncodedPicture(quarters(64, 48), "jpeg");
    // FF D8 opens any JPEG. If the encoder gave nothing, the run stops here and not in some later
    // test with a puzzling message.
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
}

void TestPictureLoader::bitmap()
{
    const QImage source = quarters(40, 30);
    // The case of the extension must not matter. A name not recognised as BMP would be read as
    // another format and refused, as wrongContent shows for a BMP named .jpg.
    for (const char* name : {"a.BMP", "b.bmp", "c.Bmp"}) {
        const QString path = dir.filePath(QLatin1String(name));
        QVERIFY(source.save(path, "BMP"));
        const QImage img = LoadPartPicture(path);
        QCOMPARE(img.format(), QImage::Format_RGB32);
        QCOMPARE(img, source); // lossless
    }
}

void TestPictureLoader::jpegByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow(".jpg") << "photo.jpg";
    QTest::newRow(".JPEG") << "photo.JPEG";
    // A name without an extension is read as JPEG.
    QTest::newRow("no extension") << "photo";
    // Only the file's own name may be searched for a dot; the last dot of the whole path would
    // give the extension "d/photo".
    QTest::newRow("dot in folder only") << "x.bmp.d/photo";
}

void TestPictureLoader::jpegByName()
{
    QFETCH(QString, name);
    const QString path = dir.filePath(name);
    // Needed for the row with a folder in its name; for the others the folder exists and mkpath
    // changes nothing.
    QDir().mkpath(QFileInfo(path).path());
    WriteTestFile(path, jpeg);
    const QImage img = LoadPartPicture(path);
    QCOMPARE(img.size(), QSize(64, 48));
    QCOMPARE(img.format(), QImage::Format_RGB32);
    // Both points lie well inside their quarters, away from the borders at x 32 and y 24, where
    // JPEG blends the colours.
    QVERIFY(near(img.pixel(8, 8), qRgb(255, 0, 0)));
    QVERIFY(near(img.pixel(56, 40), qRgb(255, 255, 0)));
}

// The name decides which format is expected, and content of another format is refused rather than
// detected. The first four rows hold whole pictures, so only the mismatch can make them fail.
void TestPictureLoader::wrongContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QImage image = quarters(16, 16);
    QTest::newRow("BMP named .jpg") << "bmp.jpg" << EncodedPicture(image, "bmp");
    QTest::newRow("PNG named .jpg") << "png.jpg" << EncodedPicture(image, "png");
    QTest::newRow("JPEG named .bmp") << "jpeg.bmp" << EncodedPicture(image, "jpeg");
    QTest::newRow("JPEG named .png") << "jpeg.png" << EncodedPicture(image, "jpeg");
    QTest::newRow("text named .jpg") << "text.jpg" << QByteArray("not a picture");
}

void TestPictureLoader::wrongContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = dir.filePath(name);
    WriteTestFile(path, bytes);
    QVERIFY(LoadPartPicture(path).isNull());
}

void TestPictureLoader::damagedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray photo = EncodedPicture(noise(200, 150), "jpeg");
    // A progressive file stores coarse scans of the whole picture first. Cut in half it may still
    // give a full-size, blurred image, which must be refused all the same.
    const QByteArray progressive = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        writer.write(noise(200, 150));
        return bytes;
    }();
    const QByteArray bmp = EncodedPicture(noise(200, 150), "bmp");
    QTest::newRow("JPEG cut in its scan") << "cut.jpg" << photo.left(photo.size() * 6 / 10);
    // The last two bytes are the end marker, so the pixel data is complete here and the file is
    // still refused.
    QTest::newRow("JPEG without its end marker") << "noend.jpg" << photo.left(photo.size() - 2);
    QTest::newRow("JPEG cut in its header") << "head.jpg" << photo.left(100);
    QTest::newRow("JPEG start marker only") << "soi.jpg" << photo.left(2);
    QTest::newRow("progressive JPEG cut") << "prog.jpg" << progressive.left(progressive.size() / 2);
    // Bytes 700 to 1299 are overwritten and the length stays as it was, so a check for a missing
    // end would not notice this damage.
    QTest::newRow("JPEG scan data scrambled")
        << "scrambled.jpg" << photo.left(700) + QByteArray(600, '\xFF') + photo.mid(1300);
    QTest::newRow("BMP cut") << "cut.bmp" << bmp.left(bmp.size() / 2);
    // 20 bytes hold the 14-byte file header and only 6 bytes of the info header.
    QTest::newRow("BMP header only") << "head.bmp" << bmp.left(20);
    QTest::newRow("empty file") << "empty.jpg" << QByteArray();
    QByteArray huge = EncodedPicture(quarters(16, 16), "jpeg");
    // Claim 60000 x 60000 pixels in the frame header: far beyond what memory may hold.
    const qsizetype sof = huge.indexOf("\xFF\xC0");
    // After the marker (2 bytes), the segment length (2) and the precision (1) come height and
    // width, two bytes each, high byte first. EA 60 is 60000, so at 4 bytes a pixel the picture
    // would take 14.4 GB.
    huge[sof + 5] = char(0xEA);
    huge[sof + 6] = char(0x60);
    huge[sof + 7] = char(0xEA);
    huge[sof + 8] = char(0x60);
    QTest::newRow("JPEG claiming 60000 x 60000") << "huge.jpg" << huge;
}

void TestPictureLoader::damagedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = dir.filePath(name);
    WriteTestFile(path, bytes);
    QVERIFY(LoadPartPicture(path).isNull());

    // Missing files and folders are no pictures either.
    QVERIFY(LoadPartPicture(dir.filePath("missing.jpg")).isNull());
    QVERIFY(LoadPartPicture(dir.path()).isNull());
    QVERIFY(LoadPartPicture(QString()).isNull());
    // The reader's limit is left as it was for everyone else.
    QCOMPARE(QImageReader::allocationLimit(), defaultLimit);
}

void TestPictureLoader::png()
{
    // Lossless in any case of the name; see-through pixels come out as white paper.
    QImage source(30, 20, QImage::Format_ARGB32);
    source.fill(qRgb(0, 128, 255));
    // Fully transparent black: dropping the alpha would leave a black pixel, so the white expected
    // below proves that it was laid over paper.
    source.setPixel(3, 4, qRgba(0, 0, 0, 0));
    for (const char* name : {"a.png", "b.PNG"}) {
        const QString path = dir.filePath(QLatin1String(name));
        QVERIFY(source.save(path, "PNG"));
        const QImage img = LoadPartPicture(path);
        QCOMPARE(img.format(), QImage::Format_RGB32);
        QCOMPARE(img.size(), QSize(30, 20));
        QCOMPARE(img.pixel(0, 0), qRgb(0, 128, 255));
        QCOMPARE(img.pixel(3, 4), qRgb(255, 255, 255));
        QCOMPARE(ReadPhotoHeader(path).shown(), QSize(30, 20));
        // Asked for at a smaller size, as a part printed smaller does.
        QCOMPARE(LoadPartPicture(path, kPagePictureBytes, QSize(15, 40)).size(), QSize(15, 20));
    }
}

void TestPictureLoader::exifOrientation()
{
    // Orientation 6: the stored 40 x 20 picture is shown turned a quarter clockwise.
    const QByteArray plain = EncodedPicture(quarters(40, 20), "jpeg");
    const QByteArray tagged = WithExifOrientation(plain, 6);
    const QString path = dir.filePath("turned.jpg");
    WriteTestFile(path, tagged);
    const QImage img = LoadPartPicture(path);
    // A stored pixel (x, y) is shown at (19 - y, x), so the sides change places.
    QCOMPARE(img.size(), QSize(20, 40));
    QCOMPARE(ReadPhotoHeader(path).shown(), QSize(20, 40)); // from the header, turned as shown
    // The stored top-left (red) quarter is now at the top right.
    QVERIFY(near(img.pixel(15, 5), qRgb(255, 0, 0)));
    // Shown (5, 5) comes from stored (5, 14), in the blue bottom left quarter. A turn the other
    // way would put other colours at both points.
    QVERIFY(near(img.pixel(5, 5), qRgb(0, 0, 255)));
}

void TestPictureLoader::largePhoto()
{
    // 6000 x 6000 decodes to 144 MB, more than the reader allows by default.
    QImage big(6000, 6000, QImage::Format_RGB32);
    big.fill(qRgb(30, 60, 90));
    const QString path = dir.filePath("big.jpg");
    QVERIFY(big.save(path, "JPEG", 50));
    // Frees the 144 MB of the source before the decode needs as much again.
    big = QImage();
    const QImage img = LoadPartPicture(path);
    QCOMPARE(img.size(), QSize(6000, 6000));
    QVERIFY(near(img.pixel(3000, 3000), qRgb(30, 60, 90)));
}

void TestPictureLoader::decodeSizeFollowsTheDrawnSize_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<bool>("jpeg");
    QTest::addColumn<QSizeF>("drawn");
    QTest::addColumn<QSize>("decoded");
    const QSize photo(6000, 4000);
    // A JPEG is decoded at the smallest of 1/8, 1/4, 1/2 or whole that covers the drawn size both
    // ways. For 6000 x 4000 these are 750 x 500, 1500 x 1000, 3000 x 2000 and the photo itself.
    QTest::newRow("1/8 covers 700 x 467")
        << photo << false << true << QSizeF(700, 467) << QSize(750, 500);
    QTest::newRow("1/8 exactly") << photo << false << true << QSizeF(750, 500) << QSize(750, 500);
    QTest::newRow("a pixel more: 1/4")
        << photo << false << true << QSizeF(751, 500) << QSize(1500, 1000);
    // 750.2 must not be rounded down to 750 before the comparison, or the photo would be slightly
    // enlarged when drawn.
    QTest::newRow("a fraction more: 1/4")
        << photo << false << true << QSizeF(750.2, 400) << QSize(1500, 1000);
    // Half size is 3000 wide, one short of 3001, so the width alone forces the whole photo
    // although 10 rows need very little.
    QTest::newRow("one way wide: whole") << photo << false << true << QSizeF(3001, 10) << photo;
    QTest::newRow("never more than the photo")
        << photo << false << true << QSizeF(9000, 6000) << photo;
    // 6001 / 8 is 750.125 and 4001 / 8 is 500.125; both are rounded up.
    QTest::newRow("odd sizes round up")
        << QSize(6001, 4001) << false << true << QSizeF(700, 467) << QSize(751, 501);
    QTest::newRow("empty part: smallest")
        << photo << false << true << QSizeF(0, 0) << QSize(750, 500);
    // Stored 6000 x 4000, shown 4000 x 6000: the drawn size is turned back.
    QTest::newRow("turned, upright part")
        << photo << true << true << QSizeF(467, 700) << QSize(750, 500);
    // Turned back, 700 x 467 is 467 x 700 in stored terms. 1/8 gives only 500 rows, so 1/4 with
    // its 1000 is taken.
    QTest::newRow("turned, wide part")
        << photo << true << true << QSizeF(700, 467) << QSize(1500, 1000);
    // Other formats are decoded whole and brought down to the drawn size at once.
    QTest::newRow("BMP: the drawn size")
        << photo << false << false << QSizeF(700, 467) << QSize(700, 467);
    QTest::newRow("BMP: fractions round up")
        << photo << false << false << QSizeF(699.2, 466.5) << QSize(700, 467);
    // Each side is limited separately, so the proportions are not kept: 9000 comes down to 6000
    // and 300 stays.
    QTest::newRow("BMP: never more than the picture")
        << photo << false << false << QSizeF(9000, 300) << QSize(6000, 300);
}

void TestPictureLoader::decodeSizeFollowsTheDrawnSize()
{
    QFETCH(QSize, stored);
    QFETCH(bool, turned);
    QFETCH(bool, jpeg);
    QFETCH(QSizeF, drawn);
    QFETCH(QSize, decoded);
    // The header is filled in by hand because the choice rests on these three fields, so no file
    // of this size has to be made.
    PhotoHeader header;
    header.stored = stored;
    header.turned = turned;
    header.jpeg = jpeg;
    QCOMPARE(PhotoDecodeSize(header, drawn), decoded);
}

void TestPictureLoader::decodedScaled()
{
    // The header gives the size as stored and as shown, without decoding.
    const QString turnedPath = dir.filePath("turned-scaled.jpg");
    const QByteArray plain = EncodedPicture(quarters(40, 20), "jpeg");
    WriteTestFile(turnedPath, WithExifOrientation(plain, 6));
    const PhotoHeader header = ReadPhotoHeader(turnedPath);
    QCOMPARE(header.stored, QSize(40, 20));
    QCOMPARE(header.shown(), QSize(20, 40));
    QVERIFY(header.jpeg);
    QVERIFY(!ReadPhotoHeader(dir.filePath("missing.jpg")).isValid());

    // Shown 10 x 20: decoded at half the stored size, then turned.
    const QSize decodeSize = PhotoDecodeSize(header, QSizeF(10, 20));
    // Drawn 10 x 20 is 20 x 10 as stored. 1/4 would give 10 x 5, too small, and 1/2 fits exactly.
    QCOMPARE(decodeSize, QSize(20, 10));
    // The size passed in is in stored orientation, while the picture returned is already turned:
    // 20 x 10 goes in and 10 x 20 comes out.
    const QImage img = LoadPartPicture(turnedPath, kPagePictureBytes, decodeSize);
    QCOMPARE(img.size(), QSize(10, 20));
    QVERIFY(near(img.pixel(8, 2), qRgb(255, 0, 0)));
    QVERIFY(near(img.pixel(2, 2), qRgb(0, 0, 255)));

    // Damaged files stay damaged at any size.
    const QByteArray photo = EncodedPicture(noise(400, 300), "jpeg");
    const QString cut = dir.filePath("cut-scaled.jpg");
    WriteTestFile(cut, photo.left(photo.size() / 2));
    // 50 x 38 is 400 x 300 at 1/8, with 37.5 rounded up.
    QVERIFY(LoadPartPicture(cut, kPagePictureBytes, QSize(50, 38)).isNull());
    // 60000 x 60000 would need only 7500 x 7500 at 1/8, but no photo that large is decoded.
    QByteArray huge = EncodedPicture(quarters(16, 16), "jpeg");
    const qsizetype sof = huge.indexOf("\xFF\xC0");
    huge.replace(sof + 5, 4, QByteArray("\xEA\x60\xEA\x60", 4));
    const QString hugePath = dir.filePath("huge-scaled.jpg");
    WriteTestFile(hugePath, huge);
    // The header is still reported as the file states it; the refusal comes only when the picture
    // is loaded.
    QCOMPARE(ReadPhotoHeader(hugePath).stored, QSize(60000, 60000));
    QVERIFY(LoadPartPicture(hugePath, kPagePictureBytes, QSize(7500, 7500)).isNull());
}

void TestPictureLoader::errorPicture()
{
    const QImage img = ErrorPicture();
    QCOMPARE(img.size(), QSize(32, 32));
    QCOMPARE(img.format(), QImage::Format_RGB32);
    QCOMPARE(img.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(img.pixel(31, 31), qRgb(255, 255, 255));
    // 12 pixels from the centre, straight up and then straight left, lies between the arms of the
    // cross. The arms run diagonally, as the points (12, 12) and (20, 12) below show.
    QCOMPARE(img.pixel(16, 4), qRgb(255, 0, 0)); // the disc
    QCOMPARE(img.pixel(4, 16), qRgb(255, 0, 0));
    QCOMPARE(img.pixel(16, 16), qRgb(255, 255, 255)); // the cross
    QCOMPARE(img.pixel(12, 12), qRgb(255, 255, 255));
    QCOMPARE(img.pixel(20, 12), qRgb(255, 255, 255));
}

void TestPictureLoader::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("path");
    // mkfifo takes a path in the file system's encoding, not a QString.
    const QByteArray fifo = QFile::encodeName(dir.filePath("fifo.jpg"));
    QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
    const QByteArray fifoBmp = QFile::encodeName(dir.filePath("fifo.bmp"));
    QVERIFY(::mkfifo(fifoBmp.constData(), 0600) == 0);
    // Links with picture extensions lead each format's reader to a device that never ends, so
    // looking at the name alone is not enough.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath("zero.jpg")));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath("zero.png")));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath("zero.bmp")));
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero");
    QTest::newRow("a .jpg symlink to /dev/zero") << dir.filePath("zero.jpg");
    QTest::newRow("a .png symlink to /dev/zero") << dir.filePath("zero.png");
    QTest::newRow("a .bmp symlink to /dev/zero") << dir.filePath("zero.bmp");
    QTest::newRow("a FIFO named .jpg") << dir.filePath("fifo.jpg");
    QTest::newRow("a FIFO named .bmp") << dir.filePath("fifo.bmp");
    QTest::newRow("a folder") << dir.path();
}

void TestPictureLoader::onlyRegularFilesAreRead()
{
    // Reading on would block for ever (a FIFO without a writer) or until memory runs out.
    QFETCH(QString, path);
    // All three calls have to return promptly; a test that hangs here is as much a failure as a
    // wrong result.
    QVERIFY(LoadPartPicture(path).isNull());
    QVERIFY(LoadPartPicture(path, kPagePictureBytes, QSize(100, 100)).isNull());
    QVERIFY(!ReadPhotoHeader(path).isValid());
}

void TestPictureLoader::jpegJudgedByLibjpeg_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("decodeSize");
    QTest::addColumn<bool>("loads");
    const QByteArray photo = EncodedPicture(noise(400, 300), "jpeg");
    // FF DA starts the scan, so what lies before it is header and what follows the scan's own
    // header is pixel data.
    const qsizetype scan = photo.indexOf("\xFF\xDA");
    QVERIFY(scan > 0);
    QTest::newRow("whole") << photo << QSize() << true;
    QTest::newRow("whole, scaled") << photo << QSize(50, 38) << true;
    // Cut in its scan with an end marker put back: libjpeg meets the marker too soon.
    const QByteArray cut = photo.left(scan + (photo.size() - scan) / 2) + "\xFF\xD9";
    // A check of the last two bytes alone would accept this file, since it ends in a proper end
    // marker.
    QTest::newRow("cut short, end marker appended") << cut << QSize() << false;
    QTest::newRow("cut short, end marker appended, scaled") << cut << QSize(50, 38) << false;
    QTest::newRow("cut short") << photo.left(photo.size() - 200) << QSize() << false;
    // A few KB that claim 8192 x 8192: the data runs out long before the picture does.
    QByteArray claims = photo;
    const qsizetype sof = claims.indexOf("\xFF\xC0");
    // 20 00 is 8192, for the height and the width. The size asked for below, 1024 x 1024, is that
    // at 1/8.
    claims.replace(sof + 5, 4, QByteArray("\x20\x00\x20\x00", 4));
    QTest::newRow("small file claiming 8192 x 8192") << claims << QSize(1024, 1024) << false;
    // Stray bytes before a marker: libjpeg skips them with a warning and decodes it all.
    QByteArray padded = photo;
    // The zeros go directly in front of the scan's marker, between two segments, so no segment is
    // damaged.
    padded.insert(scan, QByteArray(3, '\0'));
    QTest::newRow("3 stray bytes before the scan") << padded << QSize() << true;
    QTest::newRow("3 stray bytes before the scan, scaled") << padded << QSize(50, 38) << true;
}

void TestPictureLoader::jpegJudgedByLibjpeg()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, decodeSize);
    QFETCH(bool, loads);
    const QString path = dir.filePath(QStringLiteral("judged.jpg"));
    WriteTestFile(path, bytes);
    const QImage image = LoadPartPicture(path, kPagePictureBytes, decodeSize);
    QCOMPARE(!image.isNull(), loads);
    // An invalid size, as QSize() is, asks for the picture whole, hence 400 x 300.
    if (loads) QCOMPARE(image.size(), decodeSize.isValid() ? decodeSize : QSize(400, 300));
}

void TestPictureLoader::wholeDecodesAreCounted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("decodeSize");
    QTest::addColumn<qint64>("wholeBytes"); // held for a moment beside the picture kept
    const QImage picture = quarters(300, 200);
    // The PNG writer keeps 16 bits a channel for this format, which makes the decoded picture 8
    // bytes a pixel instead of 4.
    QImage deep = picture.convertToFormat(QImage::Format_RGBA64);
    // The whole decode and the reduced copy are held together before the conversion to RGB32:
    // 480,000 + 4,800 = 484,800 bytes.
    QTest::newRow("16-bit PNG: 8 bytes a pixel, whole and brought down")
        << "deep.png" << EncodedPicture(deep, "png") << QSize(30, 20)
        << qint64(300 * 200 * 8 + 30 * 20 * 8);
    QTest::newRow("8-bit PNG: 4 bytes a pixel")
        << "plain.png" << EncodedPicture(picture, "png") << QSize(30, 20)
        << qint64(300 * 200 * 4 + 30 * 20 * 4);
    // Counted as the 4 bytes a pixel of the decoded picture, 240,000 in all, not the 3 bytes
    // stored in the file.
    QTest::newRow("24-bit BMP: RGB32")
        << "plain.bmp" << EncodedPicture(picture, "bmp") << QSize(30, 20) << qint64(300 * 200 * 4);
    // The one-byte picture and its RGB32 copy are held at the same time: 60,000 + 240,000 =
    // 300,000 bytes.
    QTest::newRow("palette BMP: a byte a pixel, then RGB32")
        << "palette.bmp" << EncodedPicture(picture.convertToFormat(QImage::Format_Indexed8), "bmp")
        << QSize(30, 20) << qint64(300 * 200 * (1 + 4));
    // Decoded a row at a time: 8000 x 8000 never exists whole.
    QTest::newRow("run-length BMP: nothing whole")
        << "runs.bmp" << RunLengthBmp(8000, 8000) << QSize(200, 150) << qint64(0);
    // libjpeg scales while it decodes, so there is no larger picture beside the one returned.
    QTest::newRow("JPEG: decoded at its size")
        << "scaled.jpg" << EncodedPicture(picture, "jpeg") << QSize(30, 20) << qint64(0);
}

void TestPictureLoader::wholeDecodesAreCounted()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, decodeSize);
    QFETCH(qint64, wholeBytes);
    const QString path = dir.filePath(name);
    WriteTestFile(path, bytes);
    // The peak covers everything since the last reset, so without this an earlier row's larger
    // decode would be reported.
    DecodingMemory::ResetPeak();
    const QImage image = LoadPartPicture(path, kPagePictureBytes, decodeSize);
    QCOMPARE(image.size(), decodeSize);
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(DecodingMemory::Peak(), wholeBytes);
}

// A photo file of 1 GiB - 1 byte, a picture's header and then zeros (a sparse file): each
// reader takes what its decoder asks for, so memory follows the picture, not the file.
void TestPictureLoader::hugeFilesAreReadAsFarAsNeeded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("loads"); // what follows the head is harmless to its format
    const QByteArray jpeg = EncodedPicture(noise(400, 300), "JPEG");
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    // The two bytes after the marker give the segment's length, high byte first, counting
    // themselves but not the marker, hence the + 2. A length of 12 means 14 bytes, and the head
    // then ends just where the pixel data would begin.
    const int scanHeader = (uchar(jpeg[scan + 2]) << 8 | uchar(jpeg[scan + 3])) + 2;
    QTest::newRow("JPEG header, then zeros") << "big.jpg" << jpeg.left(scan + scanHeader) << false;
    // Decoding stops at the JPEG's own end marker, so the zeros after it are never needed.
    QTest::newRow("whole JPEG, then zeros") << "tail.jpg" << jpeg << true;
    const QByteArray png = EncodedPicture(noise(400, 300), "PNG");
    // 33 bytes are the 8-byte signature and the 25-byte IHDR chunk: length 4, type 4, data 13 and
    // checksum 4.
    QTest::newRow("PNG header, then zeros") << "big.png" << png.left(33) << false;
    QTest::newRow("BMP, then zeros") << "big.bmp" << EncodedPicture(noise(400, 300), "BMP") << true;
    const QByteArray rle = RunLengthBmp(400, 300);
    // In run-length data a pair of zeros ends a row, so the zeros that follow hold no pixels and
    // never form the end marker 00 01.
    QTest::newRow("run-length BMP header, then zeros")
        << "rle.bmp" << rle.left(14 + 40 + 8) << false;
}

void TestPictureLoader::hugeFilesAreReadAsFarAsNeeded()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, head);
    QFETCH(bool, loads);
    const QString path = dir.filePath(name);
    WriteTestFile(path, head);
    {
        QFile file(path);
        // Growing the file fills it with zeros that take no disk blocks on file systems with
        // sparse files. One byte under the limit keeps the size alone from being the reason for a
        // refusal.
        QVERIFY(file.resize(kMaxPhotoFileBytes - 1));
    }
    // Has to follow the encoding and writing above: a peak left by an earlier test, such as the
    // 144 MB of largePhoto, would hide any growth here.
    QVERIFY2(ResetPeakMemory(), "the kernel does not reset the peak of memory held");
    const qint64 before = PeakMemory();
    QCOMPARE(!LoadPartPicture(path, kPagePictureBytes, QSize(100, 75)).isNull(), loads);
    // The cut PNG gives no size although its IHDR is complete, while the other files report theirs
    // even when the picture itself is refused.
    QCOMPARE(ReadPhotoHeader(path).stored, name == u"big.png" ? QSize() : QSize(400, 300));
    // The thumbnail is not looked at; it is made so that its memory counts towards the peak.
    PhotoThumbnail(path, 64);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Judged whole at the smallest size libjpeg makes, as a page's decode judges it.
    const JpegDecoded judged = DecodeJpeg(file, [](const JpegHeader&) {
        // The plan callback picks the output size once the header is known. 1 x 1 asks for the
        // least, yet the data must still be read to its end to be judged.
        return JpegPlan{QSize(1, 1), QRect()};
    });
    // DecodeJpeg looks at the content only, so the PNG and BMP files must give a null image here
    // even where LoadPartPicture loads them.
    QCOMPARE(!judged.image.isNull(), loads && name.endsWith(u".jpg"));
    QFile::remove(path);
    // A picture of 400 x 300 and the decoders' buffers: far from the file's gigabyte.
    const qint64 held = PeakMemory() - before;
    // 400 x 300 at 4 bytes is 480,000 bytes, so 32 MiB leaves ample room for buffers, while
    // reading in the whole file would take 1024 MiB.
    QVERIFY2(held < (qint64(32) << 20), qPrintable(QString::number(held >> 20) + " MB held"));
}

// Supplies main and the Qt application object. The .moc include after it is needed because a class
// with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
