/*
 * Runs the exporter as a separate process with --thumbnail and judges it by exit status, by the
 * files in the output folder and by single pixels of the picture. Test documents are built in
 * memory, saved to a temporary folder and passed by path or URI. Colours carry the proof: the page
 * colour tells which page was drawn, and a green picture tells that its parts were drawn too.
 * ThumbnailSize alone is called directly. The last test also measures the exporter's peak memory,
 * so its large photo is made by another process.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "MeasuredRun.h"
#include "PartRecords.h"
#include "ProgramRun.h"
#include "model/document/DocumentFile.h"
#include "model/document/PageGeometry.h"
#include "output/PageThumbnail.h"

// Thumbnails of documents as file managers ask pelmora-export for them: which page, the
// size, PNG whatever the name, nothing written for a damaged document, photos decoded small.

namespace
{

// QRgb is 0xAARRGGBB. The alpha must be FF, because QImage::pixel() reports opaque pixels that way
// and the tests compare whole values.
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kGreen = 0xFF00FF00;
const QSize kA4(793, 1122);

// Twelve pages framed in blue, or in yellow for page 3 (index 2).
Document framedDocument()
{
    // Document colours have red in the lowest byte, the reverse of QRgb: 0x00FF0000 here is kBlue,
    // and 0x0000FFFF below is kYellow.
    Document doc = BlankDocument({.frame = kA4, .fill = 0x00FF0000, .outline = 0x00FF0000});
    doc.setPageColours(2, 0x0000FFFF, 0x0000FFFF);
    return doc;
}

QString solidBmp(const QString& path, QRgb colour)
{
    // One flat colour in a lossless format stays exact at whatever size it is drawn, so pixels can
    // be compared for equality.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "BMP");
    return path;
}

// Runs the exporter as a file manager does: from a session whose platform names a display
// that a thumbnailer's sandbox does not have.
int runExporter(const QStringList& args)
{
    // The tests below expect 0 for a thumbnail written and 2 for bad arguments or an unreadable
    // document.
    return RunExporter(args, {.environment = EnvironmentWithoutDisplay(QStringLiteral("wayland"))})
        .exitCode;
}

// A green JPEG of width × height pixels, streamed row by row through cjpeg: a picture made
// here would count towards the memory the exporter is measured with, since a spawned child
// starts its peak from its parent's.
bool writeGreenPhoto(const QString& path, int width, int height)
{
    const QString cjpeg = QStandardPaths::findExecutable(QStringLiteral("cjpeg"));
    if (cjpeg.isEmpty()) {
        // The caller verifies the result, so a machine without cjpeg fails the memory test instead
        // of skipping it.
        qWarning("cjpeg is missing (package libjpeg-turbo-progs)");
        return false;
    }
    QProcess process;
    process.start(cjpeg, {"-quality", "90", "-outfile", path});
    if (!process.waitForStarted()) return false;
    // The header of a binary PPM: width, height and the highest sample value, followed by three
    // bytes per pixel in the order red, green, blue.
    process.write(QStringLiteral("P6\n%1 %2\n255\n").arg(width).arg(height).toLatin1());
    QByteArray row(qsizetype(width) * 3, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) { // green, with a little grain for the encoder
            // Red stays within 0 to 22, green within 230 to 254 and blue within 0 to 18, well
            // inside the limits the memory test checks.
            row[x * 3] = char((x * 7 + y * 3) % 23);
            row[x * 3 + 1] = char(230 + (x + y) % 25);
            row[x * 3 + 2] = char((x * 5 + y * 11) % 19);
        }
        process.write(row);
        // Waiting on each row keeps QProcess from queueing the picture in this process: 6000 ×
        // 4000 pixels would be 72 MB.
        if (!process.waitForBytesWritten(30000)) return false;
    }
    process.closeWriteChannel();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

// Holds what the tests share: one temporary folder for the saved documents and pictures, and the
// path of the green picture, which initTestCase() sets before any test adds it to a page.
class TestThumbnail : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString greenPath;

    // Returns the full path of the saved document, or an empty string if it could not be written.
    QString save(const Document& doc, const QString& name)
    {
        const QString path = dir.filePath(name);
        return WriteDocumentFile(path, EncodeDocument(doc)) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QFile::exists(ExporterPath()));
        greenPath = solidBmp(dir.filePath(QStringLiteral("緑.bmp")), kGreen);
    }

    void size_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<int>("side");
        QTest::addColumn<QSize>("expected");
        // The longer side gets the asked size and the other is rounded: 793 × 256 / 1122 = 180.9
        // gives 181, while 90.5 in the next row (90.47) gives 90.
        QTest::newRow("A4 portrait, 256") << kA4 << 256 << QSize(181, 256);
        QTest::newRow("A4 landscape, 128") << kA4.transposed() << 128 << QSize(128, 90);
        QTest::newRow("square") << QSize(500, 500) << 64 << QSize(64, 64);
        QTest::newRow("enlarged") << QSize(100, 50) << 1000 << QSize(1000, 500);
        // 3 × 100 / 2000 = 0.15 would round to 0, and a picture without height could not be drawn,
        // so the short side is at least 1.
        QTest::newRow("thin strip keeps a pixel") << QSize(2000, 3) << 100 << QSize(100, 1);
        QTest::newRow("one pixel") << kA4 << 1 << QSize(1, 1);
        // A page without area has no proportions to keep; the answer is an invalid QSize, not a
        // zero one.
        QTest::newRow("empty page") << QSize(0, 100) << 256 << QSize();
    }

    void size()
    {
        QFETCH(QSize, page);
        QFETCH(int, side);
        QFETCH(QSize, expected);
        QCOMPARE(ThumbnailSize(page, side), expected);
    }

    // The first page with parts is shown, whole and at the asked size; page 1 when none has
    // parts. The exporter writes a PNG whatever the output's name, and takes file:// URIs.
    void showsFirstPageWithParts_data()
    {
        // Page indexes count from 0, so 2 is page 3, the yellow one. Where two pages are listed,
        // the colour shows that the lower index won.
        QTest::addColumn<QList<int>>("pagesWithParts");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("uris");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QSize>("expectedSize");
        QTest::addColumn<QRgb>("pageColour");
        QTest::newRow("page 1") << QList<int>{0, 2} << false << 256 << false << "t.png"
                                << QSize(181, 256) << kBlue;
        QTest::newRow("page 3 first")
            << QList<int>{2, 5} << false << 128 << false << "t.png" << QSize(90, 128) << kYellow;
        QTest::newRow("no parts: page 1")
            << QList<int>{} << false << 64 << false << "t.png" << QSize(45, 64) << kBlue;
        QTest::newRow("landscape")
            << QList<int>{0} << true << 200 << false << "t.png" << QSize(200, 141) << kBlue;
        // The name says JPEG, but the test reads the file's first bytes and expects PNG all the
        // same.
        QTest::newRow("name without .png")
            << QList<int>{2} << false << 100 << false << "thumb.jpg" << QSize(71, 100) << kYellow;
        QTest::newRow("file URIs") << QList<int>{0} << false << 256 << true << "サム ネイル.png"
                                   << QSize(181, 256) << kBlue;
    }

    void showsFirstPageWithParts()
    {
        QFETCH(QList<int>, pagesWithParts);
        QFETCH(bool, landscape);
        QFETCH(int, side);
        QFETCH(bool, uris);
        QFETCH(QString, output);
        QFETCH(QSize, expectedSize);
        QFETCH(QRgb, pageColour);

        Document doc = framedDocument();
        if (landscape) {
            PageSetup setup;
            std::swap(setup.Width, setup.Height);
            QVERIFY(doc.applyPageSetup(setup, kA4.transposed()).ok());
            // Every page becomes blue here, page 3 included, so a landscape row can expect only
            // kBlue.
            for (int p = 0; p < kPageCount; ++p)
                doc.setPageColours(p, 0x00FF0000, 0x00FF0000);
        }
        // A green photo on the left half of the page, the page colour on the right.
        const QSize page = landscape ? kA4.transposed() : kA4;
        for (int p : pagesWithParts)
            QVERIFY(
                doc.add(p, ImagePartRecord(greenPath, QRect(QPoint(0, 0), QSize(page.width() / 2,
                                                                                page.height()))))
                    .ok());
        QTemporaryDir out;
        // The row's tag gives each document its own name in the shared folder. Japanese letters
        // and spaces make the URI row depend on correct percent-decoding.
        const QString docPath = save(doc, QStringLiteral("暦 %1.pmr").arg(QTest::currentDataTag()));
        const QString outPath = out.filePath(output);
        const QString docArg =
            uris ? QUrl::fromLocalFile(docPath).toString(QUrl::FullyEncoded) : docPath;
        const QString outArg =
            uris ? QUrl::fromLocalFile(outPath).toString(QUrl::FullyEncoded) : outPath;
        QCOMPARE(runExporter({"--thumbnail", QString::number(side), docArg, outArg}), 0);

        QFile file(outPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The eight-byte PNG signature. It is read directly because the file's name may claim
        // another format.
        QCOMPARE(file.read(8), QByteArray("\x89PNG\r\n\x1a\n"));
        const QImage thumbnail(outPath, "PNG");
        QCOMPARE(thumbnail.size(), expectedSize);
        // The photo ends at half the width. Sampling at a quarter and three quarters, 45 and 135
        // of 181 pixels, stays clear of the seam, where scaling may mix the colours.
        const QPoint right(thumbnail.width() * 3 / 4, thumbnail.height() / 2);
        QCOMPARE(thumbnail.pixel(right), pageColour);
        const QPoint left(thumbnail.width() / 4, thumbnail.height() / 2);
        QCOMPARE(thumbnail.pixel(left), pagesWithParts.isEmpty() ? pageColour : kGreen);
        // Hidden files are listed too, so a temporary file left beside the thumbnail would fail
        // the test.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(outPath).fileName()});
    }

    // A document that cannot be read gives status 2 and no file, and an older file of that
    // name is left as it was.
    void damagedDocumentWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("olderOutput");
        const QByteArray whole = EncodeDocument(framedDocument());
        // Empty content stands for no file at all: the test then skips writing the document.
        QTest::newRow("missing") << QByteArray() << false;
        // The smallest possible truncation: losing even the last byte must make the whole document
        // unreadable.
        QTest::newRow("one byte short") << whole.left(whole.size() - 1) << false;
        QTest::newRow("text file") << QByteArray("not a calendar\n") << false;
        QTest::newRow("one byte short, older thumbnail kept")
            << whole.left(whole.size() - 1) << true;
    }

    void damagedDocumentWritesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, olderOutput);
        QTemporaryDir out;
        const QString docPath = out.filePath(QStringLiteral("d.pmr"));
        if (!content.isEmpty()) {
            QFile file(docPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QString outPath = out.filePath(QStringLiteral("t.png"));
        if (olderOutput) {
            QFile older(outPath);
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("older");
        }
        // Taken after the inputs are made, so the same list afterwards proves that the run added
        // and removed nothing.
        const QStringList before = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(runExporter({"--thumbnail", "128", docPath, outPath}), 2);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), before);
        if (olderOutput) {
            QFile older(outPath);
            QVERIFY(older.open(QIODevice::ReadOnly));
            QCOMPARE(older.readAll(), QByteArray("older"));
        }
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        // DOC and OUT are placeholders, since the temporary folder does not exist until the test
        // itself runs. Each row must end in status 2 with the document unchanged.
        QTest::newRow("size 0") << QStringList{"--thumbnail", "0", "DOC", "OUT"};
        QTest::newRow("size 4097") << QStringList{"--thumbnail", "4097", "DOC", "OUT"};
        QTest::newRow("size word") << QStringList{"--thumbnail", "big", "DOC", "OUT"};
        // The option comes last, so no value follows it.
        QTest::newRow("no size") << QStringList{"DOC", "OUT", "--thumbnail"};
        QTest::newRow("no output") << QStringList{"--thumbnail", "128", "DOC"};
        QTest::newRow("with --page")
            << QStringList{"--thumbnail", "128", "--page", "2", "DOC", "OUT"};
        QTest::newRow("with --all") << QStringList{"--all", "--thumbnail", "128", "DOC", "OUT"};
        QTest::newRow("with --dpi")
            << QStringList{"--thumbnail", "128", "--dpi", "300", "DOC", "OUT"};
        QTest::newRow("with --info") << QStringList{"--info", "--thumbnail", "128", "DOC"};
        QTest::newRow("with --holidays") << QStringList{"--holidays", "2027", "--thumbnail", "128"};
        // The output names the input. Only the byte comparison at the end can tell that the
        // document was not overwritten, as the file list would look the same.
        QTest::newRow("onto the document") << QStringList{"--thumbnail", "128", "DOC", "DOC"};
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        Document doc = framedDocument();
        // The document is valid and has something to show, which leaves the arguments as the only
        // reason to fail.
        QVERIFY(doc.add(0, ImagePartRecord(greenPath, QRect(10, 10, 100, 100))).ok());
        QTemporaryDir out;
        const QString docPath = out.filePath(QStringLiteral("d.pmr"));
        QVERIFY(WriteDocumentFile(docPath, EncodeDocument(doc)));
        const QByteArray before = EncodeDocument(doc);
        args.replaceInStrings(QStringLiteral("DOC"), docPath);
        args.replaceInStrings(QStringLiteral("OUT"), out.filePath(QStringLiteral("t.png")));
        QCOMPARE(runExporter(args), 2);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"d.pmr"});
        QFile file(docPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // A page of four 24-megapixel photos: each is decoded at the thumbnail's size, not
    // whole (one whole photo alone would take 96 MB).
    void photoPageWithinMemory()
    {
        const QString photoPath = dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(writeGreenPhoto(photoPath, 6000, 4000));
        Document doc = framedDocument();
        // Two columns and two rows, with corners at 20 or 400 across and 20 or 560 down. At 360 ×
        // 520 each, the photos neither overlap nor leave the 793 × 1122 page.
        for (int i = 0; i < 4; ++i)
            QVERIFY(doc.add(0, ImagePartRecord(photoPath, QRect(20 + (i % 2) * 380,
                                                                20 + (i / 2) * 540, 360, 520)))
                        .ok());
        const QString docPath = save(doc, QStringLiteral("photos.pmr"));
        const QString outPath = dir.filePath(QStringLiteral("photos.png"));
        const MeasuredRun run =
            RunMeasured({ExporterPath(), "--thumbnail", "256", docPath, outPath});
        QCOMPARE(run.exitCode, 0);
        // AddressSanitizer's shadow memory would count against the exporter.
#ifndef __SANITIZE_ADDRESS__
        QVERIFY2(run.peakMb < 100, qPrintable(QStringLiteral("%1 MB").arg(run.peakMb)));
#endif
        const QImage thumbnail(outPath, "PNG");
        QCOMPARE(thumbnail.size(), QSize(181, 256));
        // One thumbnail pixel covers about 4.4 page pixels, so this is near (175, 263) on the
        // page, inside the first photo. Grain and JPEG loss rule out an exact comparison, hence
        // the ranges.
        const QRgb inPhoto = thumbnail.pixel(40, 60);
        QVERIFY(qGreen(inPhoto) > 200 && qRed(inPhoto) < 60 && qBlue(inPhoto) < 60);
    }
};

// No GUI application is created: QImage works without one, so the test itself needs no display
// either.
QTEST_GUILESS_MAIN(TestThumbnail)
#include "tst_thumbnail.moc"
