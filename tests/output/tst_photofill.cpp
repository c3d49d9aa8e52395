#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <QBuffer>

#include "PartRecords.h"
#include "PictureFiles.h"
#include "ProgramRun.h"
#include "model/document/DocumentFile.h"
#include "model/document/PhotoFit.h"
#include "output/DocumentPages.h"
#include "output/DocumentPdf.h"
#include "render/PagePainter.h"
#include "render/PictureCache.h"

// A photo of a yellow circle on blue, in a frame of any shape, drawn by every output: the
// circle stays a circle when the photo fills its frame or shows whole inside it.
class TestPhotoFill : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    const QRect frameAt{100, 100, 0, 0};

    QString circlePhoto(QSize size)
    {
        const QString path =
            dir.filePath(QStringLiteral("circle-%1x%2.png").arg(size.width()).arg(size.height()));
        if (QFile::exists(path)) return path;
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 0));
        const double d = std::min(size.width(), size.height()) / 4.0;
        p.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), d / 2, d / 2);
        p.end();
        image.save(path);
        return path;
    }

    Document documentWith(const PartRecord& rec)
    {
        Document doc = BlankDocument();
        doc.add(0, rec);
        return doc;
    }

    // The yellow pixels' bounding box.
    static QRect yellow(const QImage& image)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qRed(row[x]) > 200 && qGreen(row[x]) > 200 && qBlue(row[x]) < 80)
                    box |= QRect(x, y, 1, 1);
        }
        return box;
    }

    static RenderContext context()
    {
        RenderContext ctx;
        ctx.dpiX = ctx.dpiY = 96;
        return ctx;
    }

    QImage screen(const Document& doc)
    {
        QImage page(793, 1122, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        PaintPage(p, doc, 0, context());
        return page;
    }

    QImage png300(const Document& doc)
    {
        QImage page;
        ComposeDocumentPageAt(doc, 0, context(), 300, page);
        const QString path = dir.filePath(QStringLiteral("page.png"));
        page.save(path);
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    QImage pdf(const Document& doc)
    {
        const QString path = dir.filePath(QStringLiteral("page.pdf"));
        if (WriteDocumentPdf(doc, {0}, context(), path).status != ExportStatus::Written) return {};
        const QString prefix = dir.filePath(QStringLiteral("raster"));
        return RasterisedPdf(path, prefix, 150).convertToFormat(QImage::Format_RGB32);
    }

    // Printing at 300 dpi onto an A4 sheet's printable area, through a cache as the window
    // prints.
    QImage printed(const Document& doc)
    {
        PrintDevice device;
        device.printable = QSize(2480, 3508);
        device.dpiX = device.dpiY = 300;
        QImage sheet(device.printable, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        PictureCache cache;
        QPainter p(&sheet);
        if (!PaintPrintedPage(p, doc, 0, context(), device, nullptr, nullptr, &cache)) return {};
        return sheet;
    }

    // The bounding box of the pixels `match` takes.
    template <typename Match> static QRect boxOf(const QImage& image, const Match& match)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (match(row[x])) box |= QRect(x, y, 1, 1);
        }
        return box;
    }

    // Where a point of a photo shown `shown` lies on the photo as stored, for each Exif
    // orientation (the tag says how the stored picture is turned and mirrored to be shown).
    static QPointF storedPoint(QPointF p, QSizeF shown, int orientation)
    {
        const double w = shown.width();
        const double h = shown.height();
        switch (orientation) {
        case 2:
            return {w - p.x(), p.y()};
        case 3:
            return {w - p.x(), h - p.y()};
        case 4:
            return {p.x(), h - p.y()};
        case 5:
            return {p.y(), p.x()};
        case 6:
            return {p.y(), w - p.x()};
        case 7:
            return {h - p.y(), w - p.x()};
        case 8:
            return {h - p.y(), p.x()};
        default:
            return p;
        }
    }

private slots:
    void circleStaysRound_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("fit");
        QTest::addColumn<double>("zoom");
        const QSize shapes[] = {QSize(300, 100), QSize(100, 300), QSize(200, 200), QSize(300, 200)};
        for (const QSize photo : {QSize(800, 600), QSize(600, 900)})
            for (const QSize frame : shapes)
                for (const int fit : {int(PhotoFit::Inside), int(PhotoFit::Fill)})
                    QTest::addRow("%dx%d in %dx%d %s", photo.width(), photo.height(), frame.width(),
                                  frame.height(), fit == 1 ? "inside" : "fill")
                        << photo << frame << fit << 1.0;
        QTest::newRow("fill zoomed")
            << QSize(800, 600) << QSize(300, 100) << int(PhotoFit::Fill) << 1.6;
    }
    void circleStaysRound()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, frame);
        QFETCH(int, fit);
        QFETCH(double, zoom);
        PartRecord rec = ImagePartRecord(circlePhoto(photo), QRect(frameAt.topLeft(), frame));
        SetPhotoFit(rec, PhotoFit(fit));
        SetPhotoTrim(rec, PhotoTrim{0.5, 0.5, zoom});
        const Document doc = documentWith(rec);
        const struct {
            const char* name;
            QImage image;
        } outputs[] = {{"screen", screen(doc)}, {"png 300 dpi", png300(doc)}, {"pdf", pdf(doc)}};
        for (const auto& out : outputs) {
            QVERIFY2(!out.image.isNull(), out.name);
            const QRect box = yellow(out.image);
            QVERIFY2(box.width() > 8, out.name);
            // Within two device pixels and three per cent: rounding, smoothing.
            const double tolerance = 2.0 + 0.03 * box.width();
            QVERIFY2(std::abs(box.width() - box.height()) <= tolerance,
                     qPrintable(QStringLiteral("%1: %2 x %3")
                                    .arg(QLatin1String(out.name))
                                    .arg(box.width())
                                    .arg(box.height())));
        }
    }

    // Without a fit mode the photo stretches to its frame as it always has: the circle
    // takes the frame's proportions, the document stores no extras.
    void withoutModeStretchesAsBefore()
    {
        const PartRecord rec = ImagePartRecord(circlePhoto(QSize(800, 600)),
                                               QRect(frameAt.topLeft(), QSize(300, 100)));
        const Document doc = documentWith(rec);
        QCOMPARE(EncodeDocument(doc).size(), 186440);
        const QRect box = yellow(screen(doc));
        // 150 × 150 photo pixels of circle, at 300/800 across and 100/600 down.
        QVERIFY(std::abs(box.width() - 56) <= 2);
        QVERIFY(std::abs(box.height() - 25) <= 2);
    }

    // Shown whole, the bars beside the photo have the page's colour.
    void insideBarsTakeThePageColour()
    {
        PartRecord rec = ImagePartRecord(circlePhoto(QSize(800, 600)),
                                         QRect(frameAt.topLeft(), QSize(300, 100)));
        SetPhotoFit(rec, PhotoFit::Inside);
        Document doc = documentWith(rec);
        doc.setPageColours(0, 0x0000FF00, 0x00000000); // green page
        const QImage page = screen(doc);
        QCOMPARE(QColor(page.pixel(frameAt.x() + 5, frameAt.y() + 50)), QColor(0, 255, 0));
        QCOMPARE(QColor(page.pixel(frameAt.x() + 100, frameAt.y() + 50)), QColor(0, 0, 255));
    }

    // A photo its Exif tag turns a quarter is placed as shown: stored 800 × 600, shown
    // 600 × 800, it fills a 150 × 200 frame whole, without bars, in every output.
    void exifOrientationIsHonoured()
    {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        const QByteArray jpeg = EncodedPicture(image, "JPEG", 95);
        const QString path = dir.filePath(QStringLiteral("turned.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(WithExifOrientation(jpeg, 6));
        file.close();
        for (const PhotoFit fit : {PhotoFit::Inside, PhotoFit::Fill}) {
            PartRecord rec = ImagePartRecord(path, QRect(frameAt.topLeft(), QSize(150, 200)));
            SetPhotoFit(rec, fit);
            const Document doc = documentWith(rec);
            const QImage shown = screen(doc);
            const QColor top(shown.pixel(frameAt.x() + 75, frameAt.y() + 3));
            QVERIFY2(top.blue() > 200 && top.red() < 60, qPrintable(top.name()));
            const QImage fine = png300(doc);
            const double k = 300.0 / 96.0;
            const QColor fineTop(
                fine.pixel(int((frameAt.x() + 75) * k), int((frameAt.y() + 3) * k)));
            QVERIFY2(fineTop.blue() > 200 && fineTop.red() < 60, qPrintable(fineTop.name()));
        }
    }

    // A window off the photo's centre, on a JPEG in each of the orientations its tag can
    // give: the screen, a picture at 300 dpi, printing and the PDF all show the circle where
    // the window puts it in the frame, at the size it has there.
    void trimmedWindowInEveryOutput_data()
    {
        QTest::addColumn<int>("orientation");
        for (int o = 1; o <= 8; ++o)
            QTest::addRow("orientation %d", o) << o;
    }
    void trimmedWindowInEveryOutput()
    {
        QFETCH(int, orientation);
        const QSizeF shown(800, 600);
        const QPointF centre(300, 220);
        const double radius = 60;
        QImage image(orientation >= 5 ? QSize(600, 800) : QSize(800, 600), QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 0));
            p.drawEllipse(storedPoint(centre, shown, orientation), radius, radius);
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 95);
        const QString path = dir.filePath(QStringLiteral("window%1.jpg").arg(orientation));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(WithExifOrientation(jpeg, quint16(orientation)));
        file.close();

        const QSizeF frame(300, 200);
        const PhotoTrim trim{0.4, 0.4, 2};
        PartRecord rec = ImagePartRecord(path, QRect(frameAt.topLeft(), frame.toSize()));
        SetPhotoFit(rec, PhotoFit::Fill);
        SetPhotoTrim(rec, trim);
        const Document doc = documentWith(rec);
        // Where the circle lies in the frame, in fractions of it.
        const QRectF window = FillWindow(shown, frame, trim);
        const QPointF wantCentre((centre.x() - window.x()) / window.width(),
                                 (centre.y() - window.y()) / window.height());
        const double wantWidth = 2 * radius / window.width();

        const struct {
            const char* name;
            QImage image;
        } outputs[] = {{"screen", screen(doc)},
                       {"png 300 dpi", png300(doc)},
                       {"print", printed(doc)},
                       {"pdf", pdf(doc)}};
        for (const auto& out : outputs) {
            QVERIFY2(!out.image.isNull(), out.name);
            const QRect circle = yellow(out.image);
            // The photo's blue and the circle make up the frame.
            const QRect shownFrame =
                boxOf(out.image,
                      [](QRgb c) { return qBlue(c) > 180 && qRed(c) < 80 && qGreen(c) < 80; }) |
                circle;
            QVERIFY2(circle.width() > 8 && shownFrame.width() > 100, out.name);
            const QPointF got((circle.center().x() + 0.5 - shownFrame.x()) / shownFrame.width(),
                              (circle.center().y() + 0.5 - shownFrame.y()) / shownFrame.height());
            const double gotWidth = double(circle.width()) / shownFrame.width();
            const QString seen = QStringLiteral("%1: centre %2, %3 width %4")
                                     .arg(QLatin1String(out.name))
                                     .arg(got.x())
                                     .arg(got.y())
                                     .arg(gotWidth);
            QVERIFY2(std::abs(got.x() - wantCentre.x()) < 0.02, qPrintable(seen));
            QVERIFY2(std::abs(got.y() - wantCentre.y()) < 0.02, qPrintable(seen));
            QVERIFY2(std::abs(gotWidth - wantWidth) < 0.03, qPrintable(seen));
        }
    }

    // A trimmed window off the centre shows that part of the photo: here the left edge,
    // where the photo is blue, so the circle is out of the frame.
    void trimmedWindowShowsItsPart()
    {
        PartRecord rec = ImagePartRecord(circlePhoto(QSize(800, 600)),
                                         QRect(frameAt.topLeft(), QSize(100, 100)));
        SetPhotoFit(rec, PhotoFit::Fill);
        SetPhotoTrim(rec, PhotoTrim{0.0, 0.5, 3.0});
        QVERIFY(yellow(screen(documentWith(rec))).isEmpty());
        SetPhotoTrim(rec, PhotoTrim{0.5, 0.5, 3.0});
        QVERIFY(!yellow(screen(documentWith(rec))).isEmpty());
    }
};

QTEST_MAIN(TestPhotoFill)
#include "tst_photofill.moc"
