#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "PartRecords.h"
#include "PictureFiles.h"
#include "model/document/PhotoFit.h"
#include "output/DocumentPages.h"
#include "render/PagePainter.h"
#include "render/PictureCache.h"
#include "render/PictureLoader.h"

// A filled frame's photo decoded for its window alone: the same pixels as the whole photo
// decoded and cut, whatever its orientation tag and format; about as many pixels as the
// frame is drawn at; and each window its own picture.
class TestRegionDecode : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Gradients one way and the other with a checker of 32-pixel squares on them: a region
    // off by a few pixels, mirrored or turned the wrong way differs plainly.
    static QImage marked(QSize size, bool checker = true)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const int check = checker ? ((x / 32 + y / 32) % 2) * 60 : 0;
                line[x] = qRgb(20 + x * 160 / size.width() + check,
                               20 + y * 160 / size.height() + check, 200 - check);
            }
        }
        return image;
    }

    static QByteArray encoded(const QImage& image, const char* format)
    {
        return EncodedPicture(image, format, 92);
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        return path;
    }

    // Mean difference per channel of two pictures of one size.
    static double difference(const QImage& a, const QImage& b)
    {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                       std::abs(qBlue(p) - qBlue(q));
            }
        return sum / (3.0 * a.width() * a.height());
    }

    static Document documentWith(const QList<PartRecord>& parts)
    {
        Document doc = Document::Blank(PageSetup{}, QSize(793, 1122));
        for (const PartRecord& rec : parts)
            doc.add(0, rec);
        return doc;
    }

    static PartRecord filled(const QString& path, const QRect& frame, const PhotoTrim& trim)
    {
        PartRecord rec = ImagePartRecord(path, frame);
        SetPhotoFit(rec, PhotoFit::Fill);
        SetPhotoTrim(rec, trim);
        return rec;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void regionIsTheWholePhotoCut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("decodeSize"); // stored orientation; invalid: the stored size
        const QByteArray jpeg = encoded(marked(QSize(640, 480)), "JPEG");
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const QByteArray tagged = WithExifOrientation(jpeg, quint16(orientation));
            const QString name = QStringLiteral("o%1.jpg").arg(orientation);
            QTest::addRow("jpeg orientation %d, whole size", orientation)
                << name << tagged << QSize();
            QTest::addRow("jpeg orientation %d, a half", orientation)
                << name << tagged << QSize(320, 240);
            QTest::addRow("jpeg orientation %d, an eighth", orientation)
                << name << tagged << QSize(80, 60);
            QTest::addRow("jpeg orientation %d, a printer's size", orientation)
                << name << tagged << QSize(410, 307);
        }
        // Sides off libjpeg's blocks: the clip at the photo's edges is not whole blocks. Scaled,
        // a last row and column cover less of the photo, which the whole picture stretches
        // over it like the others: its pixels may lie up to one off the region's, which keeps to
        // the photo's geometry, so the gradients alone are compared.
        const QByteArray odd =
            WithExifOrientation(encoded(marked(QSize(645, 483), false), "JPEG"), 6);
        QTest::newRow("jpeg of odd size, whole") << "odd.jpg" << odd << QSize();
        QTest::newRow("jpeg of odd size, an eighth") << "odd.jpg" << odd << QSize(81, 61);
        const QByteArray png = encoded(marked(QSize(640, 480)), "PNG");
        QTest::newRow("png, whole") << "p.png" << png << QSize();
        QTest::newRow("png, smaller") << "p.png" << png << QSize(300, 225);
        QImage bmp = marked(QSize(640, 480));
        const QByteArray plain = encoded(bmp.convertToFormat(QImage::Format_RGB888), "BMP");
        QTest::newRow("bmp, whole") << "b.bmp" << plain << QSize();
        QTest::newRow("bmp, smaller") << "b.bmp" << plain << QSize(300, 225);
        QTest::newRow("run-length bmp, smaller")
            << "r.bmp" << RunLengthBmp(640, 480) << QSize(300, 225);
    }
    void regionIsTheWholePhotoCut()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, decodeSize);
        const QString path = write(name, bytes);
        QVERIFY(!path.isEmpty());
        // Off the centre every way, and reaching the bottom edge where the run-length
        // picture has its stripe.
        for (const QRectF region : {QRectF(0.13, 0.52, 0.41, 0.3), QRectF(0.6, 0.7, 0.4, 0.3)}) {
            const QImage whole = LoadPartPicture(path, kPagePictureBytes, decodeSize);
            QVERIFY(!whole.isNull());
            const auto edge = [](double at, int length) { return int(std::lround(at * length)); };
            const QRect cut(
                QPoint(edge(region.left(), whole.width()), edge(region.top(), whole.height())),
                QPoint(edge(region.right(), whole.width()) - 1,
                       edge(region.bottom(), whole.height()) - 1));
            const QImage part = LoadPartPicture(path, kPagePictureBytes, decodeSize, region);
            QCOMPARE(part.format(), QImage::Format_RGB32);
            QCOMPARE(part.size(), cut.size());
            QCOMPARE(RegionPictureSize(ReadPhotoHeader(path), decodeSize, region), cut.size());
            const double off = difference(part, whole.copy(cut));
            // A region taken from the wrong place differs by tens.
            QVERIFY2(off < 4, qPrintable(QString::number(off)));
        }
    }

    // A window zoomed in four times on a 4000 × 3000 photo, drawn at 400 × 300 on the screen
    // and at 300 dpi: decoded at about the drawn size (at most its own pixels), not as the
    // whole photo at its scale (2000 × 1500 for the screen, all 4000 × 3000 for the printer);
    // and drawn right.
    void windowDecodedAtItsDrawnSize_data()
    {
        QTest::addColumn<double>("deviceScale"); // 0: the screen's picture
        QTest::newRow("screen") << 0.0;
        QTest::newRow("300 dpi") << 300.0 / 96;
    }
    void windowDecodedAtItsDrawnSize()
    {
        QFETCH(double, deviceScale);
        static const QString path =
            write(QStringLiteral("large.jpg"), encoded(marked(QSize(4000, 3000)), "JPEG"));
        QVERIFY(!path.isEmpty());
        const QRect frame(50, 60, 400, 300);
        const PhotoTrim trim{0.3, 0.6, 4};
        const Document doc = documentWith({filled(path, frame, trim)});
        const double scale = deviceScale > 0 ? deviceScale : 1.0;
        QImage page(QSize(793, 1122) * scale, QImage::Format_RGB32);
        page.fill(Qt::white);
        PictureCache cache;
        PagePaint options;
        options.cache = &cache;
        options.deviceScale = deviceScale;
        qint64 decoded = 0; // pixels
        if (deviceScale > 0) {
            options.loadPhoto = [&](const PhotoRequest& request, qint64 budget) {
                const QImage image =
                    LoadPartPicture(request.path, budget, request.atMost, request.region);
                decoded += qint64(image.width()) * image.height();
                return image;
            };
        } else {
            // The screen keeps what it decodes: the cache holds that picture alone.
            MakePartPicture(doc.records[0][1], RenderContext{}, kPagePictureBytes, options);
            decoded = cache.bytes() / 4;
        }
        {
            QPainter painter(&page);
            painter.scale(scale, scale);
            PaintPage(painter, doc, 0, RenderContext{}, options);
        }
        // At most the window's own 1000 × 750 pixels.
        const double drawn = std::min(400 * 300 * scale * scale, 1000.0 * 750);
        QVERIFY2(decoded >= drawn * 0.9 && decoded <= drawn * 2,
                 qPrintable(QString::number(decoded)));
        // The frame shows the window: 1000 × 750 photo pixels around (1200, 1800).
        const QImage photo = marked(QSize(4000, 3000));
        for (const QPointF at : {QPointF(0.5, 0.5), QPointF(0.1, 0.1), QPointF(0.9, 0.85)}) {
            const QPoint onPhoto(int(700 + at.x() * 1000), int(1425 + at.y() * 750));
            const QPoint onPage(int((frame.x() + at.x() * frame.width()) * scale),
                                int((frame.y() + at.y() * frame.height()) * scale));
            const QColor want(photo.pixel(onPhoto));
            const QColor got(page.pixel(onPage));
            QVERIFY2(std::abs(want.red() - got.red()) < 30 &&
                         std::abs(want.green() - got.green()) < 30,
                     qPrintable(want.name() + QLatin1Char(' ') + got.name()));
        }
    }

    // Two frames on one photo, one on its red half and one on its blue half, on one page:
    // each draws its own window on the screen, at a printer's resolution through the cache
    // they share, and from the photos a PDF decodes ahead.
    void twoWindowsOnOnePhoto()
    {
        QImage halves(800, 600, QImage::Format_RGB32);
        halves.fill(QColor(0, 0, 255));
        QPainter(&halves).fillRect(0, 0, 400, 600, QColor(255, 0, 0));
        const QString path = write(QStringLiteral("halves.jpg"), encoded(halves, "JPEG"));
        const QRect left(100, 100, 100, 100);
        const QRect right(300, 100, 100, 100);
        const Document doc = documentWith({filled(path, left, PhotoTrim{0.1, 0.5, 3}),
                                           filled(path, right, PhotoTrim{0.9, 0.5, 3})});
        const auto check = [&](const QImage& page, double scale, const char* output) {
            const QColor a(page.pixelColor((left.center() * scale)));
            const QColor b(page.pixelColor((right.center() * scale)));
            QVERIFY2(a.red() > 200 && a.blue() < 60, output);
            QVERIFY2(b.blue() > 200 && b.red() < 60, output);
        };
        PictureCache cache;
        PagePaint options;
        options.cache = &cache;
        QImage screen(793, 1122, QImage::Format_RGB32);
        screen.fill(Qt::white);
        {
            QPainter painter(&screen);
            PaintPage(painter, doc, 0, RenderContext{}, options);
        }
        check(screen, 1, "screen");
        QCOMPARE(cache.made(), 2);
        const double scale = 300.0 / 96;
        check(DrawPageScaled(doc, 0, RenderContext{}, QSize(793, 1122) * scale, scale, options),
              scale, "300 dpi, cached");
        QCOMPARE(cache.made(), 4);
        const QList<PhotoRequest> requests = PagePhotoRequests(doc, 0, RenderContext{}, scale);
        QCOMPARE(requests.size(), 2);
        const PictureDecodingScope decoding;
        const DecodedPhotos photos = DecodePhotos(requests, 2);
        QCOMPARE(photos.size(), 2);
        PagePaint ahead;
        ahead.loadPhoto = PhotoLoaderOf(photos);
        check(DrawPageScaled(doc, 0, RenderContext{}, QSize(793, 1122) * scale, scale, ahead),
              scale, "300 dpi, decoded ahead");
    }
};

QTEST_MAIN(TestRegionDecode)
#include "tst_regiondecode.moc"
