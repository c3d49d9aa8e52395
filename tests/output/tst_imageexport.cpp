/*
 * Writes generated pictures through ExportFormatOf and WritePicture into a temporary folder and
 * judges the result from the file itself. The first bytes show which format was written, header
 * fields at fixed offsets give the BMP depth, and parseJpeg walks the JPEG segments so that frame
 * type, component count and quantisation table can be compared with values worked out here. Pixels
 * are then read back: BMP must match exactly, JPEG within a mean of two levels. NumberedPageName
 * and ExportFailureMessage are checked as plain text, without a file. The slots share no state, so
 * their order does not matter.
 */
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "model/files/Cp932.h"
#include "output/ImageExport.h"

// Page images as files, written as the exporter writes them (the format worked out by
// ExportFormatOf, then WritePicture): the format by extension, the BMP depth, the JPEG
// settings, and the messages and names around them. The files are inspected byte by byte.

namespace
{

// Red rises with x, green with y, and blue is noise from a fixed seed, so repeated runs see the
// same picture. A row of 97 pixels takes 291 bytes at 24 bits, which BMP pads to 292, so the
// default size covers row padding too.
QImage samplePage(int w = 97, int h = 61)
{
    QImage page(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(42);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            page.setPixel(x, y, qRgb((x * 255) / w, (y * 255) / h, int(rng.bounded(256u))));
    return page;
}

// Smooth colours: JPEG keeps them within a few levels, so a colour mix-up shows.
QImage smoothPage(int w, int h)
{
    QImage page(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            page.setPixel(x, y, qRgb((x * 255) / w, (y * 255) / h, 255 - (x * 255) / w));
    return page;
}

// A file that cannot be opened gives an empty array, which then fails the magic and marker checks.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The uchar casts keep bytes from 0x80 up from turning negative where char is signed. Hex bytes 18
// 00 give 24; `at + 1` must lie inside the array.
int u16le(const QByteArray& b, int at)
{
    return uchar(b[at]) | (uchar(b[at + 1]) << 8);
}
int u16be(const QByteArray& b, int at)
{
    return (uchar(b[at]) << 8) | uchar(b[at + 1]);
}

// Markers of a JPEG header up to the start of scan, and its first quantisation table.
struct JpegHeader {
    QList<int> markers;
    int components = 0;
    QList<int> lumaTable; // zigzag order, as stored
};

// A segment is FF, a marker byte and a big-endian length that counts itself but not the marker,
// hence the step of 2 + length. Data that does not begin with FF D8 gives an empty header: no
// markers, 0 components.
JpegHeader parseJpeg(const QByteArray& b)
{
    JpegHeader h;
    if (b.size() < 4 || uchar(b[0]) != 0xFF || uchar(b[1]) != 0xD8) return h;
    int at = 2;
    while (at + 4 <= b.size() && uchar(b[at]) == 0xFF) {
        const int marker = uchar(b[at + 1]);
        const int length = u16be(b, at + 2);
        h.markers.append(marker);
        const int body = at + 4;
        // The frame header's body holds precision (1 byte), height and width (2 each), then the
        // component count at offset 5. C0 is baseline, C1 extended sequential, C2 progressive.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) h.components = uchar(b[body + 5]);
        if (marker == 0xDB) {
            // One segment may carry several tables, each an id byte and 64 values: a length of 67
            // gives one round, 132 gives two.
            for (int t = body; t < at + 2 + length; t += 65) {
                // The low four bits are the table's number, the high four its precision, where 0
                // means 8-bit values.
                if ((uchar(b[t]) & 0x0F) == 0 && (uchar(b[t]) >> 4) == 0)
                    for (int k = 0; k < 64; ++k)
                        h.lumaTable.append(uchar(b[t + 1 + k]));
            }
        }
        // Compressed data follows the scan header, with no lengths to step by.
        if (marker == 0xDA) break;
        at += 2 + length;
    }
    return h;
}

// The standard luminance table scaled to quality 90 (scale 20 %), in zigzag order.
QList<int> quality90LumaTable()
{
    static const int base[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                 58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                 22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                 77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                 103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
    // Maps a zigzag position to its index in the row-by-row table above: position 2 is index 8,
    // the start of the second row.
    static const int natural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    QList<int> table;
    // Adding 50 before dividing rounds to the nearest: 16 gives 370 / 100 = 3, 11 and 12 give 2,
    // so the table starts 3, 2, 2. The scale is 200 - 2 × 90, as libjpeg computes it.
    for (int k = 0; k < 64; ++k)
        table.append(std::clamp((base[natural[k]] * 20 + 50) / 100, 1, 255));
    return table;
}

// `page` written to `path` in the format the window's picture dialog gives its name.
bool writePicture(const QImage& page, const QString& path)
{
    return WritePicture(page, path, ExportFormatOf(path, FormatChoice::Picture));
}

// Mean absolute difference per channel, in levels: red off by 3 throughout, with green and blue
// exact, gives 1.0. The loops follow the size of `a`, so `b` must be at least as large and `a` not
// empty; the caller compares sizes first.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

class TestImageExport : public QObject
{
    Q_OBJECT

private slots:
    void formatFollowsExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("magic");
        const QByteArray bmp("BM"), jpeg("\xFF\xD8\xFF"), png("\x89PNG");
        QTest::newRow(".bmp") << "page.bmp" << bmp;
        QTest::newRow(".BMP") << "page.BMP" << bmp;
        QTest::newRow(".Bmp") << "page.Bmp" << bmp;
        QTest::newRow("Japanese name") << "カレンダー.bmp" << bmp;
        QTest::newRow(".jpg") << "page.jpg" << jpeg;
        QTest::newRow(".jpeg") << "page.jpeg" << jpeg;
        QTest::newRow(".png") << "page.png" << png;
        QTest::newRow(".PNG") << "page.PNG" << png;
        QTest::newRow("no extension") << "page" << jpeg;
        QTest::newRow("last extension counts") << "page.bmp.txt" << jpeg;
        QTest::newRow("dot in folder only") << "d.bmp/page" << jpeg;
        QTest::newRow(".pdf is no picture format") << "page.pdf" << jpeg;
    }

    void formatFollowsExtension()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, magic);
        QTemporaryDir dir;
        // The "d.bmp/page" row needs this folder, since writing into a missing one fails.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("d.bmp")));
        const QString path = dir.filePath(name);
        QVERIFY(writePicture(samplePage(), path));
        QVERIFY(readAll(path).startsWith(magic));
    }

    void bmpIs24BitAndExact_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32);
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
        QTest::newRow("RGB888") << int(QImage::Format_RGB888);
    }

    void bmpIs24BitAndExact()
    {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.bmp"));
        const QImage page = samplePage().convertToFormat(QImage::Format(format));
        QVERIFY(writePicture(page, path));
        const QByteArray bytes = readAll(path);
        // Offset 28 is the 14-byte file header plus 14 bytes into the info header.
        QCOMPARE(u16le(bytes, 28), 24); // biBitCount
        QCOMPARE(u16le(bytes, 30), 0);  // uncompressed
        const QImage back(path);
        QCOMPARE(back.size(), page.size());
        // The loaded picture may have another pixel format than the one written, so both sides go
        // to RGB32 before comparing. The sample is opaque, so its ARGB32 form loses nothing.
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32),
                 page.convertToFormat(QImage::Format_RGB32));
    }

    void jpegIsBaselineColourQuality90_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32);
        // Grey input must still give three components and the same table.
        QTest::newRow("grey page") << int(QImage::Format_Grayscale8);
    }

    void jpegIsBaselineColourQuality90()
    {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.jpg"));
        const QImage page = smoothPage(793, 1122).convertToFormat(QImage::Format(format));
        QVERIFY(writePicture(page, path));
        const JpegHeader h = parseJpeg(readAll(path));
        QVERIFY(h.markers.contains(0xC0));
        QVERIFY(!h.markers.contains(0xC2));
        QVERIFY(!h.markers.contains(0xC1));
        QCOMPARE(h.components, 3);
        QCOMPARE(h.lumaTable, quality90LumaTable());

        const QImage back(path);
        QCOMPARE(back.size(), page.size());
        // Red and blue swapped on the colour page would be about 127 levels off in two channels, a
        // mean near 85, far above this limit.
        QVERIFY(meanDifference(back, page.convertToFormat(QImage::Format_RGB32)) < 2.0);
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bmp") << "missing/p.bmp";
        QTest::newRow("jpeg") << "missing/p.jpg";
    }

    void failuresAreReported()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(!writePicture(samplePage(), dir.filePath(name)));
        // Folder and name are usable here, so the null picture alone has to cause the failure.
        QVERIFY(!writePicture(QImage(), dir.filePath(QStringLiteral("null.jpg"))));
    }

    void numberedNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("expected");
        QTest::newRow("jpg") << "cal.jpg" << 1 << "cal-01.jpg";
        QTest::newRow("folder, page 12") << "/tmp/x/cal.BMP" << 12 << "/tmp/x/cal-12.BMP";
        // The dot in the folder name must not count as the start of an extension, so the number
        // goes at the very end.
        QTest::newRow("no extension") << "/tmp/v1.0/cal" << 3 << "/tmp/v1.0/cal-03";
        QTest::newRow("two dots") << "a.b.png" << 7 << "a.b-07.png";
    }

    void numberedNames()
    {
        QFETCH(QString, path);
        QFETCH(int, page);
        QFETCH(QString, expected);
        QCOMPARE(NumberedPageName(path, page), expected);
    }

    void failureMessage()
    {
        // Comparing encoded bytes pins the message exactly, so a single changed character fails.
        QCOMPARE(ToCp932(ExportFailureMessage())->toHex(),
                 QByteArray("89e6919c82cc95db91b682aa8f6f978882dc82b982f181420a95db91b690e682ccc3"
                            "dea8bdb882f08a6d944682b582dc82ad82c182c489ba82b382a28142"));
    }
};

// No GUI application is needed, as QImage reads, writes and converts without one.
QTEST_GUILESS_MAIN(TestImageExport)
#include "tst_imageexport.moc"
