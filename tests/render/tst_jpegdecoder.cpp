#include <csetjmp>
#include <cstdio>

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtTest>

#include <jpeglib.h>

#include "PictureFiles.h"
#include "render/JpegDecoder.h"
#include "render/PictureLoader.h"

// A JPEG photo is decoded once: the decode that draws it also judges it, reading each byte of
// the file at most once, for the whole photo and for a window alike; and a window decoded at
// the DCT scale has the pixels Qt's reader makes of the whole photo, cut.

namespace
{

// A file in memory that counts the bytes its reader takes and notes a step back.
class CountingDevice : public QIODevice
{
public:
    explicit CountingDevice(QByteArray bytes) : data(std::move(bytes)) { open(ReadOnly); }
    qint64 size() const override { return data.size(); }
    bool seek(qint64 to) override
    {
        if (to < pos()) steppedBack = true;
        return QIODevice::seek(to);
    }
    qint64 delivered = 0;
    bool steppedBack = false;

protected:
    qint64 readData(char* into, qint64 most) override
    {
        const qint64 n = std::min(most, data.size() - pos());
        if (n <= 0) return n < 0 ? -1 : 0;
        std::memcpy(into, data.constData() + pos(), size_t(n));
        delivered += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data;
};

// Gradients with a checker of 32-pixel squares and some noise: a window off by a few pixels,
// mirrored or turned differs plainly, and the entropy-coded data is of some size.
QImage marked(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator noise(3);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int check = ((x / 32 + y / 32) % 2) * 60;
            const int n = int(noise.bounded(8u));
            line[x] = qRgb(20 + x * 160 / size.width() + check + n,
                           20 + y * 160 / size.height() + check, 200 - check + n);
        }
    }
    return image;
}

QByteArray progressive(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

// `image` encoded by libjpeg itself: as an Adobe CMYK JPEG (inverted, as Photoshop writes
// it, which Qt's reader makes RGB of), or in grey as a progressive JPEG whose AC
// coefficients each come in a scan of their own and then `refinements` scans a bit at a
// time: 1 + 63 × (1 + refinements) valid scans.
QByteArray libjpegEncoded(const QImage& image, bool cmyk, int refinements = 0)
{
    struct Errors {
        jpeg_error_mgr pub;
        std::jmp_buf escape;
    };
    jpeg_compress_struct info{};
    Errors errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<Errors*>(c->err)->escape, 1);
    };
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int components = cmyk ? 4 : 1;
    std::vector<JSAMPLE> row(size_t(image.width()) * size_t(components));
    std::vector<jpeg_scan_info> script;
    if (!cmyk) {
        script.push_back({1, {0}, 0, 0, 0, 0});
        for (int k = 1; k < 64; ++k) {
            script.push_back({1, {0}, k, k, 0, refinements});
            for (int bit = refinements; bit > 0; --bit)
                script.push_back({1, {0}, k, k, bit, bit - 1});
        }
    }
    if (setjmp(errors.escape)) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return QByteArray();
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = components;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    if (!cmyk) {
        info.scan_info = script.data();
        info.num_scans = int(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const auto* line =
            reinterpret_cast<const QRgb*>(image.constScanLine(int(info.next_scanline)));
        for (int x = 0; x < image.width(); ++x) {
            if (cmyk) {
                // Inverted inks: 255 is none; no black.
                row[size_t(x) * 4 + 0] = JSAMPLE(qRed(line[x]));
                row[size_t(x) * 4 + 1] = JSAMPLE(qGreen(line[x]));
                row[size_t(x) * 4 + 2] = JSAMPLE(qBlue(line[x]));
                row[size_t(x) * 4 + 3] = 255;
            } else {
                row[size_t(x)] = JSAMPLE(qGray(line[x]));
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// Mean and largest difference per channel of two pictures of one size.
std::pair<double, int> difference(const QImage& a, const QImage& b)
{
    double sum = 0;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int d : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))}) {
                sum += d;
                most = std::max(most, d);
            }
        }
    return {sum / (3.0 * a.width() * a.height()), most};
}

// `jpeg` with `icc` in `pieces` APP2 segments just after its SOI, numbered as a writer numbers
// them, or all numbered 0 (which no reader takes).
QByteArray withIccSegments(const QByteArray& jpeg, const QByteArray& icc, int pieces,
                           bool misnumbered = false)
{
    QByteArray segments;
    const qsizetype piece = (icc.size() + pieces - 1) / pieces;
    for (int i = 0; i < pieces; ++i) {
        const QByteArray body = QByteArray("ICC_PROFILE\0", 12) + char(misnumbered ? 0 : i + 1) +
                                char(pieces) + icc.mid(i * piece, piece);
        const int length = int(body.size()) + 2;
        segments += QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + body;
    }
    return jpeg.left(2) + segments + jpeg.mid(2);
}

JpegDecoded decodedWhole(const QByteArray& jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    return DecodeJpeg(buffer, [](const JpegHeader&) { return JpegPlan{}; });
}

} // namespace

class TestJpegDecoder : public QObject
{
    Q_OBJECT

private slots:
    // Damage anywhere is found by the one decode that draws the photo, whole or a window of
    // it, scaled or not; no byte of the file is read twice, and the reader never goes back.
    void judgedInTheOneDecode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("decodeSize");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<bool>("whole");
        const QImage picture = marked(QSize(960, 640));
        const QByteArray photo = EncodedPicture(picture, "JPEG", 92);
        const qsizetype scan = photo.indexOf("\xFF\xDA");
        QVERIFY(scan > 0);
        const qsizetype middle = scan + (photo.size() - scan) / 2;
        const QByteArray cut = photo.left(middle);
        // Marker bytes in the middle of the entropy-coded data.
        QByteArray corrupt = photo;
        corrupt.replace(middle, 600, QByteArray(600, '\xFF'));
        // Near the end: below a window at the top of the photo.
        QByteArray corruptLate = photo;
        corruptLate.replace(photo.size() - 800, 300, QByteArray(300, '\xFF'));
        const QByteArray prog = progressive(picture);
        const QRectF top(0.1, 0.05, 0.4, 0.3);
        const QSize eighth(120, 80);
        const QSize half(480, 320);
        QTest::newRow("whole") << photo << QSize() << QRectF() << true;
        QTest::newRow("whole, an eighth") << photo << eighth << QRectF() << true;
        QTest::newRow("window, a half") << photo << half << top << true;
        QTest::newRow("progressive, window") << prog << half << top << true;
        QTest::newRow("cut short") << cut << QSize() << QRectF() << false;
        QTest::newRow("cut short, an eighth") << cut << eighth << QRectF() << false;
        QTest::newRow("cut short, window above the cut") << cut << half << top << false;
        QTest::newRow("corrupt in the middle") << corrupt << QSize() << QRectF() << false;
        QTest::newRow("corrupt in the middle, an eighth") << corrupt << eighth << QRectF() << false;
        QTest::newRow("corrupt near the end, window at the top")
            << corruptLate << half << top << false;
        QTest::newRow("progressive, cut short")
            << prog.left(prog.size() * 2 / 3) << half << top << false;
    }
    void judgedInTheOneDecode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, decodeSize);
        QFETCH(QRectF, region);
        QFETCH(bool, whole);
        CountingDevice device(bytes);
        QString problem;
        const QImage image =
            DecodeJpegPicture(device, kPagePictureBytes, decodeSize, region, &problem);
        QCOMPARE(!image.isNull(), whole);
        QCOMPARE(problem.isEmpty(), whole);
        if (whole) {
            const QSize photo = decodeSize.isValid() ? decodeSize : QSize(960, 640);
            const QRect cut = region.isNull() ? QRect(QPoint(), photo)
                                              : QRect(qRound(region.x() * photo.width()),
                                                      qRound(region.y() * photo.height()),
                                                      qRound(region.width() * photo.width()),
                                                      qRound(region.height() * photo.height()));
            QCOMPARE(image.size(), cut.size());
        }
        QVERIFY2(
            device.delivered <= bytes.size(),
            qPrintable(
                QStringLiteral("%1 bytes read of %2").arg(device.delivered).arg(bytes.size())));
        QVERIFY(!device.steppedBack);
    }

    // A window decoded at a DCT scale (and at a printer's size between them) has the pixels
    // Qt's reader makes of the whole photo at that size, turned as its tag says and cut: the
    // window maps through every orientation onto the stored picture, for colour, grey and
    // CMYK photos and progressive ones.
    void windowMatchesTheWholePhotoCut_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("decodeSize"); // stored orientation
        QTest::addColumn<QRectF>("region");    // shown orientation
        QTest::addColumn<double>("tolerance"); // mean difference per channel
        const QImage picture = marked(QSize(800, 608));
        const QByteArray colour = EncodedPicture(picture, "JPEG", 92);
        const QRectF window(0.23, 0.41, 0.37, 0.33);
        const QRectF corner(0.62, 0.7, 0.38, 0.3); // to the right and bottom edges
        for (const int tag : {1, 2, 3, 5, 6, 8}) {
            const QByteArray tagged = WithExifOrientation(colour, quint16(tag));
            QTest::addRow("orientation %d, whole size", tag) << tagged << QSize() << window << 1.5;
            QTest::addRow("orientation %d, a half", tag)
                << tagged << QSize(400, 304) << window << 1.5;
            QTest::addRow("orientation %d, a quarter", tag)
                << tagged << QSize(200, 152) << corner << 1.5;
            QTest::addRow("orientation %d, an eighth", tag)
                << tagged << QSize(100, 76) << window << 1.5;
        }
        // Between the DCT scales the window is brought down alone, its pixels a fraction of one
        // off the whole picture's.
        QTest::newRow("a printer's size") << colour << QSize(517, 393) << window << 4.0;
        const QByteArray grey =
            EncodedPicture(picture.convertToFormat(QImage::Format_Grayscale8), "JPEG", 92);
        QTest::newRow("grey, a quarter") << grey << QSize(200, 152) << window << 1.5;
        const QByteArray cmyk = libjpegEncoded(picture, true);
        QVERIFY(!cmyk.isEmpty());
        QTest::newRow("CMYK, whole size") << cmyk << QSize() << window << 1.5;
        QTest::newRow("CMYK, a half, turned")
            << WithExifOrientation(cmyk, 6) << QSize(400, 304) << corner << 1.5;
        QTest::newRow("progressive, a half")
            << progressive(picture) << QSize(400, 304) << window << 1.5;
    }
    void windowMatchesTheWholePhotoCut()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, decodeSize);
        QFETCH(QRectF, region);
        QFETCH(double, tolerance);
        // What Qt's reader makes of the whole photo, at the size asked for and turned.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(true);
        if (decodeSize.isValid()) reader.setScaledSize(decodeSize);
        const QImage whole = reader.read().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!whole.isNull());
        const auto edge = [](double at, int length) { return int(std::lround(at * length)); };
        const QRect cut(
            QPoint(edge(region.left(), whole.width()), edge(region.top(), whole.height())),
            QPoint(edge(region.right(), whole.width()) - 1,
                   edge(region.bottom(), whole.height()) - 1));

        QImage part = DecodePartPicture(bytes, false, kPagePictureBytes, decodeSize, region);
        QCOMPARE(part.format(), QImage::Format_RGB32);
        QCOMPARE(part.size(), cut.size());
        const double mean = difference(part, whole.copy(cut)).first;
        // A window from the wrong place, or turned the wrong way, differs by tens.
        QVERIFY2(mean < tolerance, qPrintable(QString::number(mean)));
        // And the whole photo decoded in one pass is Qt's (between the DCT scales brought
        // down from another of them).
        const QImage mine = DecodePartPicture(bytes, false, kPagePictureBytes, decodeSize);
        QCOMPARE(mine.size(), whole.size());
        const double wholeMean = difference(mine, whole).first;
        QVERIFY2(wholeMean < tolerance / 3, qPrintable(QString::number(wholeMean)));
    }

    // The orientation tag as Qt's reader reads it; what does not check out is no turn.
    void exifOrientation_data()
    {
        QTest::addColumn<QByteArray>("exif");
        QTest::addColumn<int>("transformation");
        const auto block = [](const QByteArray& tiff) { return QByteArray("Exif\0\0", 6) + tiff; };
        const QByteArray jpeg = EncodedPicture(marked(QSize(16, 16)), "JPEG");
        for (int tag = 1; tag <= 8; ++tag) {
            const QByteArray tagged = WithExifOrientation(jpeg, quint16(tag));
            const qsizetype length = uchar(tagged[4]) << 8 | uchar(tagged[5]);
            QBuffer buffer;
            buffer.setData(tagged);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "jpeg");
            QTest::addRow("tag %d", tag)
                << tagged.mid(6, length - 2) << int(reader.transformation());
        }
        // Big-endian, the entry second in its directory.
        QTest::newRow("Motorola order") << block(QByteArray("MM\0*\0\0\0\x08\0\x02"
                                                            "\x01\x0F\0\x02\0\0\0\x04"
                                                            "ABC\0"
                                                            "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
                                                            "\0\0\0\0",
                                                            38))
                                        << int(QImageIOHandler::TransformationRotate90);
        QTest::newRow("value 9") << block(QByteArray("II*\0\x08\0\0\0\x01\0"
                                                     "\x12\x01\x03\0\x01\0\0\0\x09\0\0\0"
                                                     "\0\0\0\0",
                                                     26))
                                 << int(QImageIOHandler::TransformationNone);
        QTest::newRow("not a SHORT") << block(QByteArray("II*\0\x08\0\0\0\x01\0"
                                                         "\x12\x01\x04\0\x01\0\0\0\x06\0\0\0"
                                                         "\0\0\0\0",
                                                         26))
                                     << int(QImageIOHandler::TransformationNone);
        QTest::newRow("directory past the end")
            << block(QByteArray("II*\0\xF0\0\0\0", 8)) << int(QImageIOHandler::TransformationNone);
        QTest::newRow("entries past the end")
            << block(QByteArray("II*\0\x08\0\0\0\xFF\x7F\x12\x01\x03\0", 14))
            << int(QImageIOHandler::TransformationNone);
        QTest::newRow("no TIFF") << block("XX") << int(QImageIOHandler::TransformationNone);
    }
    void exifOrientation()
    {
        QFETCH(QByteArray, exif);
        QFETCH(int, transformation);
        QCOMPARE(
            int(ExifOrientation(reinterpret_cast<const uchar*>(exif.constData()), exif.size())),
            transformation);
    }

    // A progressive file of more scans than any encoder writes is refused before its scans
    // are all decoded; one of fewer is a photo.
    void tooManyScans_data()
    {
        QTest::addColumn<int>("refinements");
        QTest::addColumn<bool>("loads");
        QTest::newRow("379 scans") << 5 << true;
        QTest::newRow("631 scans") << 9 << false;
    }
    void tooManyScans()
    {
        QFETCH(int, refinements);
        QFETCH(bool, loads);
        const QByteArray photo = libjpegEncoded(marked(QSize(64, 48)), false, refinements);
        QVERIFY(!photo.isEmpty());
        CountingDevice device(photo);
        QString problem;
        const QImage image =
            DecodeJpegPicture(device, kPagePictureBytes, QSize(), QRectF(), &problem);
        QCOMPARE(!image.isNull(), loads);
        if (loads) {
            QCOMPARE(image.size(), QSize(64, 48));
        } else {
            QVERIFY2(problem.contains(QString::number(kMaxJpegScans)), qPrintable(problem));
        }
    }

    // A profile is joined from its segments in the decode's one pass and the pixels converted
    // from it; one too large, or segments misnumbered, are passed over: the photo is drawn
    // with its own values, never refused.
    void iccProfileJoinedAndBounded_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<qsizetype>("padTo");
        QTest::addColumn<bool>("misnumbered");
        QTest::addColumn<bool>("used");
        QTest::newRow("one segment") << 1 << qsizetype(0) << false << true;
        QTest::newRow("three segments") << 3 << qsizetype(0) << false << true;
        QTest::newRow("at the limit") << 17 << kMaxIccProfileBytes << false << true;
        QTest::newRow("over the limit") << 17 << kMaxIccProfileBytes + 1 << false << false;
        QTest::newRow("misnumbered") << 3 << qsizetype(0) << true << false;
    }
    void iccProfileJoinedAndBounded()
    {
        QFETCH(int, pieces);
        QFETCH(qsizetype, padTo);
        QFETCH(bool, misnumbered);
        QFETCH(bool, used);
        QImage solid(16, 16, QImage::Format_RGB32);
        solid.fill(qRgb(30, 60, 200));
        const QByteArray plain = EncodedPicture(solid, "JPEG", 100);
        const JpegDecoded raw = decodedWhole(plain);
        QVERIFY(raw.header.icc.isEmpty());
        QVERIFY(!raw.image.isNull());

        // A profile may carry anything after its tags; its header says its own size.
        QByteArray icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
        if (padTo > icc.size()) icc += QByteArray(padTo - icc.size(), '\0');
        const JpegDecoded tagged = decodedWhole(withIccSegments(plain, icc, pieces, misnumbered));
        QVERIFY2(tagged.problem.isEmpty(), qPrintable(tagged.problem));
        QCOMPARE(tagged.image.size(), raw.image.size());
        QCOMPARE(tagged.header.icc, used ? icc : QByteArray());
        const QRgb before = raw.image.pixel(8, 8);
        const QRgb after = tagged.image.pixel(8, 8);
        if (used)
            QVERIFY2(std::abs(qRed(after) - qRed(before)) > 10 ||
                         std::abs(qGreen(after) - qGreen(before)) > 10,
                     "converted from Adobe RGB");
        else
            QCOMPARE(after, before);
    }
};

QTEST_MAIN(TestJpegDecoder)
#include "tst_jpegdecoder.moc"
