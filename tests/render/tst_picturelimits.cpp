#include <sys/resource.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <QPainter>

#include "PartRecords.h"
#include "model/document/Document.h"
#include "render/PagePainter.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"
#include "render/PictureLoader.h"

// What a picture may cost and what it may show: sizes beyond the limits give the error
// picture without being allocated, and BMP pixels come from the file or are zero (palette
// entry 0), never from whatever memory held before.

namespace
{

void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, qint64 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// A BMP file: file header, an info header of `headerSize` bytes (12: the OS/2 core form),
// the palette, then `pixels` as stored.
QByteArray bmpFile(int width, int height, int bits, int compression, const QByteArray& pixels,
                   const QList<QRgb>& palette = {}, int headerSize = 40)
{
    const int entry = headerSize == 12 ? 3 : 4;
    QByteArray b("BM");
    const int offset = 14 + headerSize + int(palette.size()) * entry;
    put32(b, offset + pixels.size());
    put32(b, 0);
    put32(b, offset);
    put32(b, headerSize);
    if (headerSize == 12) {
        put16(b, width);
        put16(b, height);
        put16(b, 1);
        put16(b, bits);
    } else {
        put32(b, width);
        put32(b, height);
        put16(b, 1);
        put16(b, bits);
        put32(b, compression);
        put32(b, pixels.size());
        put32(b, 2835);
        put32(b, 2835);
        put32(b, palette.size());
        put32(b, 0);
        b.append(QByteArray(14 + headerSize - b.size(), '\0'));
    }
    for (const QRgb c : palette) {
        b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (entry == 4) b.append('\0');
    }
    return b + pixels;
}

const QList<QRgb> kPalette16 = {
    qRgb(10, 20, 30),    qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(0, 0, 255),
    qRgb(200, 200, 0),   qRgb(0, 200, 200),   qRgb(200, 0, 200),   qRgb(90, 90, 90),
    qRgb(1, 2, 3),       qRgb(40, 50, 60),    qRgb(70, 80, 90),    qRgb(100, 110, 120),
    qRgb(130, 140, 150), qRgb(160, 170, 180), qRgb(190, 200, 210), qRgb(220, 230, 240)};

QList<QRgb> palette(int bits)
{
    QList<QRgb> p;
    for (int i = 0; i < (1 << bits); ++i)
        p.append(i < 16 ? kPalette16[i] : qRgb(i, 255 - i, i / 2));
    return p;
}

// Rows of non-zero pixel bytes, each padded to four bytes, bottom row first.
QByteArray storedRows(int width, int height, int bits)
{
    const int rowBytes = (width * bits + 7) / 8;
    const int stride = (rowBytes + 3) / 4 * 4;
    QByteArray rows;
    for (int y = 0; y < height; ++y) {
        QByteArray row(stride, '\0');
        for (int i = 0; i < rowBytes; ++i)
            row[i] = char(0x11 * (1 + (i + y) % 14) | (bits == 16 ? 0x80 : 0));
        rows += row;
    }
    return rows;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

long maxResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Picture refusals must come before any allocation: the process never grows by anything
// near what the refused picture would have taken.
constexpr long kGrowthLimitKb = 64 * 1024;

PartRecord calendar(int width, int height)
{
    return CalendarPartRecord(2024, 5,
                              {.place = {0, 0, width, height},
                               .dayFont = DefaultPartFont(),
                               .weekdayFont = DefaultPartFont()});
}

PartRecord text(int points, const char* letters)
{
    return TextPartRecord(QString::fromLatin1(letters), {.font = DefaultFontAt(points)});
}

} // namespace

Q_DECLARE_METATYPE(PartRecord)

class TestPictureLimits : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { RegisterFontSubstitutions(); }

    void partsBeyondTheLimits_data()
    {
        QTest::addColumn<PartRecord>("rec");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<bool>("drawn");
        const qint64 page = kPagePictureBytes;
        QTest::newRow("calendar 40000 x 40000") << calendar(40000, 40000) << page << false;
        QTest::newRow("calendar 33 million wide") << calendar(33554432, 8) << page << false;
        QTest::newRow("calendar one past the side") << calendar(16385, 4) << page << false;
        QTest::newRow("calendar at the side") << calendar(16384, 4) << page << true;
        QTest::newRow("text at 4000 pt") << text(4000, "Pelmora Pelmora") << page << false;
        QTest::newRow("text at 12 pt") << text(12, "Pelmora") << page << true;
        // A colour-keyed calendar needs its picture twice: 1000 x 1000 takes 8,000,000 bytes.
        QTest::newRow("calendar over what the page has left")
            << calendar(1000, 1000) << qint64(7999999) << false;
        QTest::newRow("calendar within what the page has left")
            << calendar(1000, 1000) << qint64(8000000) << true;
    }

    void partsBeyondTheLimits()
    {
        QFETCH(PartRecord, rec);
        QFETCH(qint64, budget);
        QFETCH(bool, drawn);
        const long before = maxResidentKb();
        const RenderedPart part = RenderPartPicture(rec, RenderContext{}, budget);
        QVERIFY(maxResidentKb() - before < kGrowthLimitKb);
        QVERIFY(part.redrawn);
        const bool isError = part.picture.image == ErrorPicture();
        QCOMPARE(!isError, drawn);
        if (drawn && rec.Kind == pkCalendar)
            QCOMPARE(part.picture.size(), QSize(rec.Width, rec.Height));
    }

    void photosBeyondTheLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QByteArray jpeg;
        {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(qRgb(1, 2, 3));
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "jpeg");
        }
        // 16000 x 16000 in the frame header of a 1 KB JPEG: a gigabyte once decoded.
        const qsizetype sof = jpeg.indexOf("\xFF\xC0");
        jpeg.replace(sof + 5, 4, QByteArray("\x3E\x80\x3E\x80", 4));
        QTest::newRow("JPEG declaring 16000 x 16000") << "big.jpg" << jpeg;
        const QByteArray runs = QByteArray(1000, '\0') + QByteArray("\x00\x01", 2);
        QTest::newRow("RLE8 BMP declaring 16000 x 16000")
            << "big.bmp" << bmpFile(16000, 16000, 8, 1, runs, palette(8));
        QTest::newRow("RLE8 BMP declaring 20000 x 20000")
            << "bigger.bmp" << bmpFile(20000, 20000, 8, 1, runs, palette(8));
        QTest::newRow("BMP one past the side")
            << "wide.bmp" << bmpFile(16385, 1, 24, 0, storedRows(16385, 1, 24));
        // Row size times row count of these would not fit in 64 bits.
        QTest::newRow("BMP declaring the extreme sizes")
            << "extreme.bmp" << bmpFile(INT_MAX, INT_MIN, 24, 0, QByteArray(8, '@'));
    }

    void photosBeyondTheLimits()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const long before = maxResidentKb();
        QVERIFY(LoadPartPicture(writeFile(dir, name, bytes)).isNull());
        QVERIFY(maxResidentKb() - before < kGrowthLimitKb);
    }

    void pictureBytes_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<int>("bytesPerPixel");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("fits"); // in a page's budget
        QTest::newRow("photo") << qint64(200) << qint64(150) << false << 4 << qint64(120000)
                               << true;
        QTest::newRow("keyed calendar")
            << qint64(300) << qint64(250) << true << 4 << qint64(600000) << true;
        QTest::newRow("16-bit PNG: 8 a pixel")
            << qint64(6000) << qint64(6000) << false << 8 << qint64(288000000) << false;
        QTest::newRow("the same at 8 bits")
            << qint64(6000) << qint64(6000) << false << 4 << qint64(144000000) << true;
        QTest::newRow("palette BMP: 1 a pixel")
            << qint64(8000) << qint64(8000) << false << 1 << qint64(64000000) << true;
        // Sizes a damaged document may hold: nothing is drawn, nothing counted.
        QTest::newRow("negative calendar")
            << qint64(-65536) << qint64(-65536) << true << 4 << qint64(0) << true;
        QTest::newRow("one side negative")
            << qint64(-65536) << qint64(65536) << true << 4 << qint64(0) << true;
        QTest::newRow("INT_MIN") << qint64(INT_MIN) << qint64(INT_MIN) << true << 4 << qint64(0)
                                 << true;
        QTest::newRow("zero wide") << qint64(0) << qint64(500) << false << 4 << qint64(0) << true;
        // Beyond any side a picture may have: more than any budget, without overflowing.
        QTest::newRow("INT_MAX") << qint64(INT_MAX) << qint64(INT_MAX) << true << 8
                                 << (qint64(1) << 52) << false;
    }

    void pictureBytes()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(bool, keyed);
        QFETCH(int, bytesPerPixel);
        QFETCH(qint64, bytes);
        QFETCH(bool, fits);
        QCOMPARE(PictureBytes(width, height, keyed, bytesPerPixel), bytes);
        QCOMPARE(PictureFits(width, height, kPagePictureBytes, keyed, bytesPerPixel), fits);
    }

    // On a printer, in a PDF or in a picture of more dots per inch, the page's photos share
    // its budget: together they are decoded smaller rather than some of them not at all, and
    // a part of negative size before them takes none of it.
    void photosOnAFinerDeviceShareThePageBudget_data()
    {
        QTest::addColumn<bool>("negativeCalendarFirst");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("three photos over the budget") << false << (qint64(1) << 20);
        QTest::newRow("behind a calendar of negative size") << true << (qint64(1) << 20);
    }

    void photosOnAFinerDeviceShareThePageBudget()
    {
        QFETCH(bool, negativeCalendarFirst);
        QFETCH(qint64, budget);
        Document doc = BlankDocument();
        const auto add = [&](const PartRecord& rec) { PutPart(doc, 0, rec); };
        if (negativeCalendarFirst) add(calendar(-65536, -65536));
        // Three photos of 400 x 300 (480,000 bytes each decoded whole) drawn at 4 device
        // pixels per page pixel: each would want all its pixels, 1.44 MB in all.
        for (int i = 0; i < 3; ++i) {
            QImage photo(400, 300, QImage::Format_RGB32);
            photo.fill(qRgb(40 * i, 100, 200));
            const QString path = dir.filePath(QStringLiteral("print%1.jpg").arg(i));
            QVERIFY(photo.save(path, "JPEG"));
            add(ImagePartRecord(path, QRect(10 + 110 * i, 10, 100, 75)));
        }
        const double scale = 4;
        const QList<PhotoRequest> photos =
            PagePhotoRequests(doc, 0, RenderContext{}, scale, budget);
        QCOMPARE(photos.size(), 3);
        qint64 total = 0;
        for (const PhotoRequest& p : photos) {
            total += PictureBytes(p.atMost.width(), p.atMost.height());
            // Brought down evenly: the photo's proportions stay.
            QVERIFY2(
                qAbs(p.atMost.width() * 3 - p.atMost.height() * 4) <= 4,
                qPrintable(QStringLiteral("%1x%2").arg(p.atMost.width()).arg(p.atMost.height())));
            QVERIFY(p.atMost.width() > 300); // the best the budget allows, not far less
        }
        QVERIFY(total <= budget);

        QImage device(64, 64, QImage::Format_RGB32);
        QPainter painter(&device);
        painter.scale(scale, scale);
        QStringList unloaded;
        PagePaint options;
        options.deviceScale = scale;
        options.pageBudget = budget;
        options.unloadedPictures = &unloaded;
        PaintPage(painter, doc, 0, RenderContext{}, options);
        QVERIFY2(unloaded.isEmpty(), qPrintable(unloaded.join(u',')));
    }

    void photoWithinWhatThePageHasLeft()
    {
        const QString path =
            writeFile(dir, "ok.bmp", bmpFile(100, 100, 24, 0, storedRows(100, 100, 24)));
        QCOMPARE(LoadPartPicture(path, 40000).size(), QSize(100, 100));
        QVERIFY(LoadPartPicture(path, 39999).isNull());
    }

    void bitmapsCutInTheirPadding_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("topDown");
        QTest::newRow("1 bit") << 1 << 9 << false;
        QTest::newRow("4 bits") << 4 << 5 << false;
        QTest::newRow("8 bits") << 8 << 7 << false;
        QTest::newRow("16 bits") << 16 << 3 << false;
        QTest::newRow("24 bits") << 24 << 3 << false;
        QTest::newRow("24 bits, 1 px") << 24 << 1 << false;
        QTest::newRow("24 bits, top-down") << 24 << 3 << true;
    }

    void bitmapsCutInTheirPadding()
    {
        QFETCH(int, bits);
        QFETCH(int, width);
        QFETCH(bool, topDown);
        const int height = 6;
        const QList<QRgb> colours = bits <= 8 ? palette(bits) : QList<QRgb>{};
        const QByteArray rows = storedRows(width, height, bits);
        const QByteArray whole = bmpFile(width, topDown ? -height : height, bits, 0, rows, colours);
        const int padding = (4 - (width * bits + 7) / 8 % 4) % 4;
        QVERIFY(padding > 0);

        const QImage expected = LoadPartPicture(writeFile(dir, "whole.bmp", whole));
        QCOMPARE(expected.size(), QSize(width, height));
        // The last stored row holds colours, so a row left unread cannot pass for it.
        const int lastRow = topDown ? height - 1 : 0;
        for (int x = 0; x < width; ++x)
            QVERIFY(expected.pixel(x, lastRow) != qRgb(0, 0, 0));

        const QImage cut = LoadPartPicture(writeFile(dir, "cut.bmp", whole.chopped(padding)));
        QCOMPARE(cut, expected);
        // One byte of pixels missing is more than padding: the file is refused.
        QVERIFY(LoadPartPicture(writeFile(dir, "short.bmp", whole.chopped(padding + 1))).isNull());
    }

    void unknownHeaders_data()
    {
        QTest::addColumn<int>("headerSize");
        QTest::addColumn<bool>("loads");
        QTest::newRow("OS/2 core, 12") << 12 << true;
        QTest::newRow("Windows 3, 40") << 40 << true;
        QTest::newRow("version 4, 108") << 108 << true;
        QTest::newRow("version 5, 124") << 124 << true;
        QTest::newRow("64") << 64 << false;
        QTest::newRow("20") << 20 << false;
        QTest::newRow("200") << 200 << false;
    }

    void unknownHeaders()
    {
        QFETCH(int, headerSize);
        QFETCH(bool, loads);
        const QByteArray bytes = bmpFile(3, 4, 24, 0, storedRows(3, 4, 24), {}, headerSize);
        QCOMPARE(!LoadPartPicture(writeFile(dir, "h.bmp", bytes)).isNull(), loads);
    }

    void runLengthBitmaps_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QByteArray>("runs");
        QTest::addColumn<QList<int>>("expected"); // palette indexes, top row first; -1: refused
        // 4 x 3: a run, the end of a row; a move right; literal pixels with their pad byte.
        const QByteArray rle8("\x04\x01\x00\x00"
                              "\x00\x02\x02\x00\x02\x02\x00\x00"
                              "\x00\x03\x01\x02\x03\x00",
                              18);
        const QList<int> picture8{1, 2, 3, 0, 0, 0, 2, 2, 1, 1, 1, 1};
        QTest::newRow("RLE8") << 8 << rle8 + QByteArray("\x00\x01", 2) << picture8;
        QTest::newRow("RLE8 without its end") << 8 << rle8 << QList<int>{-1};
        QTest::newRow("RLE8 cut in a literal run") << 8 << rle8.left(15) << QList<int>{-1};
        QTest::newRow("RLE8 ending at once") << 8 << QByteArray("\x00\x01", 2) << QList<int>(12, 0);
        // 4 x 2: a run of two alternating colours, the end of the row, three literal pixels.
        const QByteArray rle4("\x04\x12\x00\x00\x00\x03\x31\x20", 8);
        const QList<int> picture4{3, 1, 2, 0, 1, 2, 1, 2};
        QTest::newRow("RLE4") << 4 << rle4 + QByteArray("\x00\x01", 2) << picture4;
        QTest::newRow("RLE4 without its end") << 4 << rle4 << QList<int>{-1};
    }

    void runLengthBitmaps()
    {
        QFETCH(int, bits);
        QFETCH(QByteArray, runs);
        QFETCH(QList<int>, expected);
        const int height = bits == 8 ? 3 : 2;
        const QByteArray bytes = bmpFile(4, height, bits, bits == 8 ? 1 : 2, runs, palette(bits));
        const QImage image = LoadPartPicture(writeFile(dir, "r.bmp", bytes));
        if (expected == QList<int>{-1}) {
            QVERIFY(image.isNull());
            return;
        }
        QCOMPARE(image.size(), QSize(4, height));
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(image.pixel(i % 4, i / 4), kPalette16[expected[i]]);
    }
};

QTEST_MAIN(TestPictureLimits)
#include "tst_picturelimits.moc"
