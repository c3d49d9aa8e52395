/*
 * Builds one stored document and its photos in a temporary folder, then checks it along two paths:
 * calling ComposeDocumentPage in this process and reading pixels, or running the exporter as a
 * child process and reading its files, output, errors and exit code. initTestCase fills the shared
 * fixture once; tests that need another document copy it, change the copy and store it under a
 * name of their own. The exit codes tell the outcomes apart: 0 for written or listed, 1 for a page
 * without parts, 2 for a refused request or unreadable input, 3 for an output that cannot be
 * saved, 4 for a photo refused under --strict. Table folders are passed explicitly where a listing
 * or drawing must not depend on the user's own holiday table.
 */
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "MeasuredRun.h"
#include "PartRecords.h"
#include "PictureFiles.h"
#include "ProgramRun.h"
#include "model/files/Cp932.h"
#include "model/document/DocumentFile.h"
#include "model/owndays/OwnDays.h"
#include "output/DocumentPages.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"

// Stored documents composed without a window, directly and through pelmora-export: the
// pages it writes, the listing it prints and its exit codes.

namespace
{

// These are QRgb values, alpha first and then red, green, blue, as QImage::pixel returns them. The
// document's records keep colours the other way round, with red in the lowest byte, so the same
// blue is 0xFF0000FF here and 0x00FF0000 in the fixture.
constexpr QRgb kPageBlue = 0xFF0000FF;
constexpr QRgb kOutlineRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kMagenta = 0xFFFF00FF;
constexpr QRgb kYellow = 0xFFFFFF00;

// Latin and Japanese in one string, so a slip in the stored encoding or in the UTF-8 of the
// listing shows up when the text is compared.
const QString kText = QStringLiteral("Pelmora 暦");

// Writes a 10 x 10 picture of one colour and hands the path back, so a call can stand where a path
// is wanted. BMP loses nothing, which lets the tests compare pixels for exact equality even after
// the picture is stretched.
QString solidPicture(const QString& path, QRgb colour)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "BMP");
    return path;
}

// The files live as long as this object: the temporary folder is removed with it, and the paths
// stored in the document point into that folder. Tests may add files to the folder, but under
// names that the fixture and the other tests do not use.
struct Fixture {
    QTemporaryDir dir;
    Document doc;
    QString documentPath;
    QString greenPath;
    QString badTables; // a folder whose holiday table cannot be built
};

// Fills page 1 with overlapping photos, a text and a missing photo, page 3 with a calendar and
// page 12 with a text; the other pages keep just their frame in slot 0. The order of the PutPart
// calls on page 1 fixes the slots the tests rely on: 1 green, 2 text, 3 missing, 4 magenta. A
// failing QVERIFY returns from this helper alone, so the caller has to ask whether the test has
// failed.
void makeFixture(Fixture& f)
{
    Document& d = f.doc;
    d = BlankDocument({.fill = 0x00FF0000, .outline = 0x000000FF}); // blue, outlined in red
    f.greenPath = solidPicture(f.dir.filePath(QStringLiteral("緑.bmp")), kGreen);
    const QString magenta = solidPicture(f.dir.filePath(QStringLiteral("m.bmp")), kMagenta);

    // Covers x 20 to 59 and y 30 to 59. The magenta photo put in later covers x 40 to 79 on the
    // same rows, so the two share columns 40 to 59, where the drawing order can be seen.
    PutPart(d, 0, ImagePartRecord(f.greenPath, QRect(20, 30, 40, 30)));
    // Text parts take their drawn size.
    const PartRecord text =
        TextPartRecord(kText, {.place = {100, 200, 1, 1},
                               .font = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 20, 0x000000),
                               .background = 0x0000FFFF}); // yellow
    PutPart(d, 0, text);
    // This file is never created. It gives page 1 one photo that cannot be loaded, which the
    // placeholder, warning and --strict tests build on.
    PutPart(d, 0,
            ImagePartRecord(f.dir.filePath(QStringLiteral("gone.jpg")), QRect(500, 600, 64, 64)));
    PutPart(d, 0, ImagePartRecord(magenta, QRect(40, 30, 40, 30)));

    // Page index 2 is page 3 to the exporter, whose page numbers start at 1. Page index 1 is left
    // without parts, so an export of several pages has a gap to skip.
    PutPart(d, 2,
            CalendarPartRecord(
                2024, 5,
                {.place = {50, 60, 300, 250},
                 .dayFont = DefaultPartFont(),
                 .weekdayFont = MakeFont(QStringLiteral("ＭＳ 明朝"), 9, kWindowTextColor),
                 .grid = true,
                 .red = true,
                 .blue = true}));

    // The same text moved near the corner of the last page, index 11, so that numbered output has
    // to reach 12 and not stop at the last page of an unbroken run.
    PartRecord late = text;
    late.Left = 10;
    late.Top = 10;
    PutPart(d, 11, late);

    f.documentPath = f.dir.filePath(QStringLiteral("暦.pmr"));
    QVERIFY(WriteDocumentFile(f.documentPath, EncodeDocument(d)));

    // The table goes into a subfolder and not into the fixture folder itself. Tests can therefore
    // pass the fixture folder as a table folder that holds no table, and this one when they want
    // the faulty row.
    f.badTables = f.dir.filePath(QStringLiteral("tables"));
    QVERIFY(QDir().mkpath(f.badTables));
    QFile table(QDir(f.badTables).filePath(QStringLiteral("祭日設定.tbl")));
    QVERIFY(table.open(QIODevice::WriteOnly));
    // Month 13 does not exist, so the row cannot become a holiday. The spaces after the commas are
    // kept on purpose: the error tests look for this exact text in the message. It is plain ASCII
    // and needs no conversion to cp932.
    table.write("13,1, 0, 0,x\r\n");
}

// Names a table folder and leaves the rest at its defaults. The document folder stays unset, so a
// photo is found by its stored path alone until a test sets the folder itself.
RenderContext context(const QString& tables)
{
    RenderContext ctx;
    ctx.tableFolder = tables;
    return ctx;
}

// Counts exact matches, alpha included; a blended edge pixel does not count. The area must lie
// inside the image, because QImage::pixel gives no usable value outside it. QRect's right and
// bottom are the last pixels inside, hence the <= in both loops: a width of 64 from 500 runs over
// 500 to 563.
int countColour(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// The first four bytes tell the format really written, whatever the file is called. A file that
// cannot be opened gives an empty array, which then fails the comparison with a signature.
QByteArray magicOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(4) : QByteArray();
}

// Gives an empty array when the file cannot be opened. A test comparing two reads must therefore
// know that the first one had content, or two failures would look equal.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs initTestCase before the other slots and their _data functions, wherever it is
// declared, so the fixture is ready for the slots written above it. The slots share this one
// object; a test that changed f.doc itself would change what the later tests see.
class TestExporter : public QObject
{
    Q_OBJECT

    Fixture f;

private slots:
    // A photo path naming a device, a FIFO or a link to a device: the exporter ends at once
    // with the error picture drawn, in a picture and in a PDF.
    void photosThatAreNoFiles_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("output");
        const QString fifo = f.dir.filePath(QStringLiteral("fifo.jpg"));
        // Opening a FIFO for reading waits until someone opens it for writing, and nobody does
        // here, so an exporter that simply opened the path would hang. The _data function runs
        // once for all its rows, so the FIFO is not made twice.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString link = f.dir.filePath(QStringLiteral("zero.jpg"));
        // /dev/zero can be opened but never ends, so reading it to the end would not finish.
        // Through the link the path looks like an ordinary photo name, and what it leads to has to
        // be examined.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), link));
        for (const char* output : {"special.png", "special.pdf"}) {
            QTest::addRow("/dev/zero to %s", output) << QStringLiteral("/dev/zero") << output;
            QTest::addRow("FIFO to %s", output) << fifo << output;
            QTest::addRow("link to /dev/zero to %s", output) << link << output;
        }
    }

    void photosThatAreNoFiles()
    {
        QFETCH(QString, photo);
        QFETCH(QString, output);
        Document doc = f.doc;
        // A count of 1 keeps the frame in slot 0 and drops the other parts, so the fixture's
        // photos and texts do not take part in this run. The next PutPart then fills slot 1.
        for (int p = 0; p < kPageCount; ++p)
            doc.partCount[p] = 1;
        PutPart(doc, 0, ImagePartRecord(photo, QRect(10, 10, 320, 320)));
        const QString document = f.dir.filePath(QStringLiteral("special.pmr"));
        QVERIFY(WriteDocumentFile(document, EncodeDocument(doc)));
        const QString out = f.dir.filePath(output);
        const ProgramRun run = RunExporter({document, out});
        // A photo that cannot be loaded is a warning: the output is still written and the run
        // succeeds. The message on the error stream is what both the picture and the PDF rows
        // check.
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QStringLiteral("cannot load the picture")), qPrintable(run.err));
        if (out.endsWith(QStringLiteral(".png"))) {
            // The error picture stretched over the part: its red disc, its white cross.
            const QImage page(out);
            // The part starts at (10, 10), so the added 10 turns a place inside the 320 x 320 part
            // into a page pixel. Offset (165, 45) lies on the disc above the cross, and (165, 165)
            // next to the part's middle, where the arms meet.
            QCOMPARE(page.pixel(10 + 165, 10 + 45), qRgb(255, 0, 0));
            QCOMPARE(page.pixel(10 + 165, 10 + 165), qRgb(255, 255, 255));
        }
    }

    // Eight parts of about 2600 page pixels on one small run-length BMP of 8000 x 8000: at
    // 300 dpi each would want the photo's every pixel, 256 MB apiece. The PDF keeps to the
    // page's budget: the exporter's peak stays within it and what the program needs beside.
    void pdfKeepsToThePageBudget()
    {
        const QString bmp = f.dir.filePath(QStringLiteral("runs.bmp"));
        {
            // The block closes the file before the exporter starts, so the child process reads all
            // of it and not just what has left the buffer.
            QFile file(bmp);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(RunLengthBmp(8000, 8000));
        }
        Document doc = f.doc;
        for (int p = 0; p < kPageCount; ++p)
            doc.partCount[p] = 1;
        // Each part has its own size, from 2600 x 2600 to 2607 x 2593, so a picture scaled for one
        // does not fit another. At 300 dpi the smallest side, 2593 page pixels at 96 dpi, becomes
        // about 8103, more than the photo's 8000, which is why no part could do with a reduced
        // photo.
        for (int i = 0; i < 8; ++i)
            PutPart(doc, 0, ImagePartRecord(bmp, QRect(i * 10, i * 10, 2600 + i, 2600 - i)));
        const QString document = f.dir.filePath(QStringLiteral("runs.pmr"));
        QVERIFY(WriteDocumentFile(document, EncodeDocument(doc)));
        const ProgramRun run = RunExporter({document, f.dir.filePath(QStringLiteral("runs.pdf"))});
        QCOMPARE(run.exitCode, 0);
        // A photo left out for lack of memory would also keep the peak low. The run must therefore
        // load every one of them, or the limit below would prove nothing.
        QVERIFY2(!run.err.contains(QStringLiteral("cannot load")), qPrintable(run.err));
        // The largest of the children waited for so far; the other runs are far smaller.
        rusage usage{};
        QCOMPARE(getrusage(RUSAGE_CHILDREN, &usage), 0);
        // Linux gives ru_maxrss in units of 1024 bytes. It is the largest peak among the finished
        // children and not their sum, so an earlier run can raise the value but never hide a large
        // one.
        const qint64 peak = qint64(usage.ru_maxrss) * 1024;
        // The allowance beside the page budget is 192 MiB. Eight full photos of 8000 x 8000 x 4
        // bytes would take about 2 GB, so the limit is missed by far if the budget is not kept.
        QVERIFY2(peak < kPagePictureBytes + (qint64(192) << 20),
                 qPrintable(QStringLiteral("peak %1 MB").arg(peak >> 20)));
    }

    // A photo file of 1 GiB - 1 byte (a sparse file): a JPEG's header and then zeros, or a
    // whole JPEG and then zeros. Every output keeps its memory to what the picture needs.
    void hugePhotoFileKeepsMemorySmall_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QStringList>("args"); // DOC and OUT stand for the files
        // The two kinds of file fail differently: after the header alone a decoder meets zeros
        // where picture data should be, while a whole JPEG is complete long before the file ends.
        // Each is tried in three outputs, giving six rows.
        for (const bool whole : {false, true}) {
            const char* photo = whole ? "whole JPEG" : "JPEG header";
            QTest::addRow("%s, page picture", photo) << whole << QStringList{"DOC", "OUT.png"};
            QTest::addRow("%s, PDF", photo) << whole << QStringList{"DOC", "OUT.pdf"};
            QTest::addRow("%s, thumbnail", photo)
                << whole << QStringList{"--thumbnail", "256", "DOC", "OUT.png"};
        }
    }

    void hugePhotoFileKeepsMemorySmall()
    {
        QFETCH(bool, whole);
        QFETCH(QStringList, args);
        // A folder for each row, so the photo of 1 GiB is gone before the next row makes its own.
        QTemporaryDir dir;
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(kGreen);
        const QByteArray jpeg = EncodedPicture(image, "JPEG");
        // FF DA is the JPEG marker that starts the scan, the compressed picture data. Cutting the
        // file behind its header leaves the picture's size and tables intact and removes the data.
        const qsizetype scan = jpeg.indexOf("\xFF\xDA");
        // Two bytes after the marker hold the header's length, high byte first. That length counts
        // itself but not the marker, hence the 2 added. With three colour components the bytes are
        // 00 0C, so 12 + 2 = 14 bytes are kept from the marker on.
        const int scanHeader = (uchar(jpeg[scan + 2]) << 8 | uchar(jpeg[scan + 3])) + 2;
        const QString photo = dir.filePath(QStringLiteral("huge.jpg"));
        {
            QFile file(photo);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(whole ? jpeg : jpeg.left(scan + scanHeader));
            // Growing the file leaves a hole that reads as zeros and takes hardly any disk space.
            // The size is 1,073,741,823 bytes, so a program that reads the whole file into memory
            // cannot stay below the 300 MB checked at the end.
            QVERIFY(file.resize(qint64(1024) * 1024 * 1024 - 1));
        }
        Document doc = f.doc;
        for (int p = 0; p < kPageCount; ++p)
            doc.partCount[p] = 1;
        // The same photo goes on pages 1 and 2. The picture rows draw one page, while the PDF row
        // has to deal with the huge file on both.
        PutPart(doc, 0, ImagePartRecord(photo, QRect(10, 10, 320, 240)));
        PutPart(doc, 1, ImagePartRecord(photo, QRect(10, 10, 320, 240)));
        const QString document = dir.filePath(QStringLiteral("huge.pmr"));
        QVERIFY(WriteDocumentFile(document, EncodeDocument(doc)));
        // The words are replaced inside the strings, so OUT.png becomes the folder's out.png with
        // its ending kept, and the ending still chooses the format.
        args.replaceInStrings(QStringLiteral("DOC"), document);
        args.replaceInStrings(QStringLiteral("OUT"), dir.filePath(QStringLiteral("out")));
        const MeasuredRun run = RunMeasured(QStringList{ExporterPath()} + args);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.peakMb < 300, qPrintable(QStringLiteral("peak %1 MB").arg(run.peakMb)));
    }

    void initTestCase()
    {
        // This comes before anything is drawn: the fixture's parts name Japanese fonts that need a
        // substitute where they are not installed, and the tests compose pages in this process
        // too.
        RegisterFontSubstitutions();
        makeFixture(f);
        // A QVERIFY that fails inside makeFixture leaves that function but not this one. Without
        // the question here the run would go on with a half-built fixture and report misleading
        // failures.
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(QFile::exists(ExporterPath()));
    }

    // Checks pixels on both sides of each part's edge. The errors list stays empty although
    // gone.jpg is missing, because photos that cannot be loaded are reported in a list of their
    // own, which this call does not ask for.
    void composesLayersInSlotOrder()
    {
        QImage page;
        QStringList errors;
        QVERIFY(ComposeDocumentPage(f.doc, 0, context(f.dir.path()), page, &errors));
        QVERIFY(errors.isEmpty());
        // The fixture's page is 210 mm wide: 210 / 25.4 * 96 = 793.7, cut to 793 and not rounded.
        // The last pixels are therefore 792 and 1121, where the outline has to be.
        QCOMPARE(page.size(), QSize(793, 1122));
        QCOMPARE(page.pixel(0, 0), kOutlineRed);
        QCOMPARE(page.pixel(792, 1121), kOutlineRed);
        QCOMPARE(page.pixel(5, 5), kPageBlue);
        QCOMPARE(page.pixel(25, 35), kGreen);   // stretched from 10 × 10
        QCOMPARE(page.pixel(50, 35), kMagenta); // the higher slot covers the lower
        // The magenta photo's last pixel, since 40 + 40 - 1 = 79 and 30 + 30 - 1 = 59. Column 80
        // in the next check is the first one outside, and row 60 is the first one below the green
        // photo.
        QCOMPARE(page.pixel(79, 59), kMagenta);
        QCOMPARE(page.pixel(80, 35), kPageBlue);
        QCOMPARE(page.pixel(25, 60), kPageBlue);

        // The text part has its drawn size whatever its record says, on its background.
        const QSize textSize = RenderText(f.doc.records[0][2], context(f.dir.path())).size();
        QVERIFY(textSize.width() > 50 && textSize.height() > 15);
        const QRect textRect(QPoint(100, 200), textSize);
        QVERIFY(countColour(page, textRect, kYellow) > textSize.width() * textSize.height() / 2);
        QCOMPARE(page.pixel(99, 200), kPageBlue);
        QCOMPARE(page.pixel(100 + textSize.width(), 200), kPageBlue);

        // The missing picture shows the placeholder's red disc at the stored size.
        const QRect missing(500, 600, 64, 64);
        // No page colour may show anywhere in the square, corners included, so the placeholder has
        // to fill the whole stored size and not just its disc.
        QVERIFY(countColour(page, missing, kPageBlue) == 0);
        int reddish = 0;
        for (int y = missing.top(); y <= missing.bottom(); ++y)
            for (int x = missing.left(); x <= missing.right(); ++x) {
                const QRgb p = page.pixel(x, y);
                // Scaling the placeholder blends its edges, so a range of reds is accepted here
                // and not one exact value. At least 820 of the 4096 pixels must qualify.
                reddish += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
            }
        QVERIFY(reddish > 64 * 64 / 5);
    }

    // False means there was nothing to draw, and the caller's image is then as it was. Page index
    // 1 has just its frame, which does not count as a part to draw; 12 and -1 lie outside the
    // twelve pages and give the same answer, not a crash.
    void pageWithoutPartsIsLeftAlone()
    {
        QImage page(3, 3, QImage::Format_RGB32);
        page.fill(Qt::black);
        // The copy shares its pixels with page until one of them is written to, and then they
        // separate, so a change made by the call would show in the comparison.
        const QImage before = page;
        QVERIFY(!ComposeDocumentPage(f.doc, 1, context(f.dir.path()), page));
        QCOMPARE(page, before);
        QVERIFY(!ComposeDocumentPage(f.doc, 12, context(f.dir.path()), page));
        QVERIFY(!ComposeDocumentPage(f.doc, -1, context(f.dir.path()), page));
    }

    void calendarOverPageColour()
    {
        QImage page;
        QStringList errors;
        QVERIFY(ComposeDocumentPage(f.doc, 2, context(f.dir.path()), page, &errors));
        QVERIFY(errors.isEmpty());
        const QRect area(50, 60, 300, 250);
        // White cells let the page colour through; Sundays and holidays come out red.
        QVERIFY(countColour(page, area, kPageBlue) > area.width() * area.height() / 2);
        QCOMPARE(countColour(page, area, 0xFFFFFFFF), 0);
        // The constant is named for the outline, but that runs along the page's edge and cannot
        // reach this area. The red counted here comes from the calendar's own digits.
        QVERIFY(countColour(page, area, kOutlineRed) > 20);
    }

    // The fault costs one message and not the page: composing still returns true and gives the
    // full size. The listing of holidays treats the same table more strictly and ends with exit
    // code 2.
    void faultyHolidayTableStillComposes()
    {
        QImage page;
        QStringList errors;
        QVERIFY(ComposeDocumentPage(f.doc, 2, context(f.badTables), page, &errors));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(page.size(), QSize(793, 1122));
    }

    // The size follows from the setup in millimetres, with fractions dropped: 100 / 25.4 * 96 =
    // 377.95 gives 377, and 148 / 25.4 * 96 = 559.4 gives 559. The outline has to move in with the
    // new corner, or pixel (376, 558) would be blue.
    void pageFollowsPageSetup()
    {
        Document doc = f.doc;
        doc.setup.Width = 100.0;
        doc.setup.Height = 148.0;
        QImage page;
        QVERIFY(ComposeDocumentPage(doc, 0, context(f.dir.path()), page));
        QCOMPARE(page.size(), QSize(377, 559));
        QCOMPARE(page.pixel(376, 558), kOutlineRed);
    }

    void help()
    {
        const ProgramRun run = RunExporter({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("--all"));
        QVERIFY(run.out.contains(".png"));
    }

    // Reads back through the listing what makeFixture stored, so it covers the writing of the
    // file, the reading and the JSON together. A change to the fixture's page 1 or page 3 needs
    // the matching change here.
    void infoListsWhatWasSaved()
    {
        const ProgramRun run = RunExporter({QStringLiteral("--info"), f.documentPath});
        QCOMPARE(run.exitCode, 0);
        QJsonParseError error;
        const QJsonObject info = QJsonDocument::fromJson(run.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(info[u"pageSetup"][u"width"].toDouble(), 210.0);
        QCOMPARE(info[u"pageSetup"][u"paperIndex"].toInt(), 1);
        const QJsonArray pages = info[u"pages"].toArray();
        // All twelve pages are listed, those without parts as well, so a page's place in the array
        // is its index in the document.
        QCOMPARE(pages.size(), 12);

        const QJsonArray first = pages[0][u"parts"].toArray();
        QCOMPARE(first.size(), 5);
        QCOMPARE(first[0][u"kind"].toString(), QStringLiteral("frame"));
        // Colours are printed in the byte order of the record, blue first: the blue fill reads
        // 0xFF0000 and the red outline 0x0000FF. Read as the usual web notation they would seem
        // swapped.
        QCOMPARE(first[0][u"fill"].toString(), QStringLiteral("0xFF0000"));
        QCOMPARE(first[0][u"outline"].toString(), QStringLiteral("0x0000FF"));
        QCOMPARE(first[1][u"kind"].toString(), QStringLiteral("image"));
        QCOMPARE(first[1][u"path"].toString(), f.greenPath);
        QCOMPARE(first[1][u"left"].toInt(), 20);
        QCOMPARE(first[1][u"top"].toInt(), 30);
        QCOMPARE(first[1][u"width"].toInt(), 40);
        QCOMPARE(first[1][u"height"].toInt(), 30);
        QCOMPARE(first[2][u"slot"].toInt(), 2);
        QCOMPARE(first[2][u"kind"].toString(), QStringLiteral("text"));
        QCOMPARE(first[2][u"text"].toString(), kText);
        QCOMPARE(first[2][u"font"][u"name"].toString(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(first[2][u"font"][u"size"].toInt(), 20);

        // A page without parts still lists one entry, its frame. That is also why the calendar of
        // page 3 stands at place 1 and not 0.
        QCOMPARE(pages[1][u"parts"].toArray().size(), 1);
        const QJsonObject cal = pages[2][u"parts"][1].toObject();
        QCOMPARE(cal[u"kind"].toString(), QStringLiteral("calendar"));
        QCOMPARE(cal[u"year"].toInt(), 2024);
        QCOMPARE(cal[u"month"].toInt(), 5);
        QCOMPARE(cal[u"grid"].toBool(), true);
        QCOMPARE(cal[u"english"].toBool(), false);
        QCOMPARE(cal[u"red"].toBool(), true);
        QCOMPARE(cal[u"blue"].toBool(), true);
        QCOMPARE(cal[u"weekdayFont"][u"name"].toString(), QStringLiteral("ＭＳ 明朝"));
        QCOMPARE(cal[u"dayFont"][u"name"].toString(), QStringLiteral("ＭＳ Ｐゴシック"));
    }

    void allWritesExactlyThePagesWithParts()
    {
        QTemporaryDir out;
        const ProgramRun run = RunExporter({QStringLiteral("--all"), QStringLiteral("--tables"),
                                            f.dir.path(), f.documentPath, out.filePath("cal.jpg")});
        QCOMPARE(run.exitCode, 0);
        // Numbers are page numbers with two digits, so the files sort in page order: indexes 0, 2
        // and 11 give 01, 03 and 12. Pages holding just a frame leave gaps and do not shift the
        // later numbers.
        const QStringList names{"cal-01.jpg", "cal-03.jpg", "cal-12.jpg"};
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), names);
        for (const QString& name : names) {
            // FF D8 FF opens a JPEG; the fourth byte varies between writers, so three are
            // compared.
            QCOMPARE(magicOf(out.filePath(name)).left(3), QByteArray("\xFF\xD8\xFF"));
            QCOMPARE(QImage(out.filePath(name)).size(), QSize(793, 1122));
        }
    }

    // Ties the two paths together: the file written by the child must equal, pixel for pixel, what
    // this process composes. BMP makes that possible as it loses nothing, and the capital ending
    // checks that the format is chosen without regard to case.
    void pageAsBmpMatchesTheComposedPage()
    {
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("p.BMP"));
        const ProgramRun run =
            RunExporter({QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--tables"),
                         f.dir.path(), f.documentPath, path});
        QCOMPARE(run.exitCode, 0);
        QImage expected;
        QVERIFY(ComposeDocumentPage(f.doc, 0, context(f.dir.path()), expected));
        // QImage's comparison fails for different pixel formats even when the colours agree, and
        // the format a loaded BMP gets need not be the one composed.
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), expected);
    }

    void pngOnlyForPngNames()
    {
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("p.png"));
        QCOMPARE(RunExporter({f.documentPath, path}).exitCode, 0);
        QCOMPARE(magicOf(path), QByteArray("\x89PNG"));
    }

    // Unlike a picture, a PDF takes every page with parts when no page is chosen, so the fixture
    // gives 3 pages with or without --all. Choosing a page without parts ends with exit code 1.
    void pdfOfThePagesWithParts_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("pages");
        QTest::newRow("every page with parts") << QStringList{} << "cal.pdf" << 0 << 3;
        QTest::newRow("--all is the same") << QStringList{"--all"} << "cal.pdf" << 0 << 3;
        QTest::newRow("any case") << QStringList{} << "cal.Pdf" << 0 << 3;
        QTest::newRow("one page") << QStringList{"--page", "3"} << "cal.pdf" << 0 << 1;
        QTest::newRow("a page without parts") << QStringList{"--page", "2"} << "cal.pdf" << 1 << 0;
    }
    void pdfOfThePagesWithParts()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, name);
        QFETCH(int, exitCode);
        QFETCH(int, pages);
        QTemporaryDir out;
        const QString path = out.filePath(name);
        const ProgramRun run = RunExporter(
            options + QStringList{QStringLiteral("--tables"), f.dir.path(), f.documentPath, path});
        QCOMPARE(run.exitCode, exitCode);
        // Zero pages stands for a run that must write nothing. The folder has to be empty, so a
        // PDF begun and then given up would be noticed, and there is no file to hand to pdfinfo.
        if (pages == 0) {
            QVERIFY(QDir(out.path()).isEmpty());
            return;
        }
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{name});
        // The page count comes from another program, pdfinfo, which has to be installed where the
        // tests run. The text looked for below depends on the spacing pdfinfo uses between label
        // and number.
        const ProgramRun info = RunProgram(QStringLiteral("pdfinfo"), {path}, {.timeoutMs = 30000});
        QVERIFY(info.finished);
        const QString text = QString::fromUtf8(info.out);
        QVERIFY2(text.contains(QStringLiteral("Pages:           %1\n").arg(pages)),
                 qPrintable(text));
    }

    void picturesAtFinerResolution()
    {
        QTemporaryDir out;
        const QString at300 = out.filePath(QStringLiteral("p300.png"));
        QCOMPARE(RunExporter({QStringLiteral("--dpi"), QStringLiteral("300"),
                              QStringLiteral("--tables"), f.dir.path(), f.documentPath, at300})
                     .exitCode,
                 0);
        // The size is scaled from the whole pixels of the 96 dpi page and not computed anew from
        // millimetres: 793 * 300 / 96 = 2478.1, while 210 mm taken directly would give 2480. The
        // height follows the same way, 1122 * 300 / 96 = 3506.25.
        QCOMPARE(QImage(at300).size(), QSize(2478, 3506));
        // --dpi 96 is the picture without the option, byte for byte.
        const QString plain = out.filePath(QStringLiteral("plain.bmp"));
        const QString at96 = out.filePath(QStringLiteral("p96.bmp"));
        QCOMPARE(RunExporter({f.documentPath, plain}).exitCode, 0);
        QCOMPARE(RunExporter({QStringLiteral("--dpi"), QStringLiteral("96"), f.documentPath, at96})
                     .exitCode,
                 0);
        QFile a(plain), b(at96);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());

        // A page beyond the picture limits at that resolution is refused, naming --dpi.
        Document big = f.doc;
        // A side of 1000 mm is 3779 pixels at 96 dpi and over 47,000 at 1200 dpi. The document can
        // be stored and read without trouble; it is the resolution asked for that makes the
        // picture too large.
        big.setup.Width = big.setup.Height = 1000;
        const QString bigPath = out.filePath(QStringLiteral("big.pmr"));
        QVERIFY(WriteDocumentFile(bigPath, EncodeDocument(big)));
        const QString tooBig = out.filePath(QStringLiteral("big.jpg"));
        const ProgramRun refused =
            RunExporter({QStringLiteral("--dpi"), QStringLiteral("1200"), bigPath, tooBig});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains(QStringLiteral("--dpi")), qPrintable(refused.err));
        QVERIFY(!QFile::exists(tooBig));
    }

    // Exit code 1 separates a page with nothing on it from a faulty request, which gives 2. The
    // error stream must say something, or the user would look for a file that was not written.
    void emptyPageWritesNothing()
    {
        QTemporaryDir out;
        const ProgramRun run = RunExporter(
            {QStringLiteral("--page"), QStringLiteral("2"), f.documentPath, out.filePath("p.jpg")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!run.err.isEmpty());
        QVERIFY(QDir(out.path()).isEmpty());
    }

    // The exporter's side of the faulty table: the complaint goes to the error stream, and the
    // page is written with exit code 0.
    void faultyHolidayTableStillWrites()
    {
        QTemporaryDir out;
        const ProgramRun run =
            RunExporter({QStringLiteral("--page"), QStringLiteral("3"), QStringLiteral("--tables"),
                         f.badTables, f.documentPath, out.filePath("p.jpg")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.err.isEmpty());
        QVERIFY(QFile::exists(out.filePath("p.jpg")));
    }

    void badArguments_data()
    {
        // DOC, OUT and NONE stand for paths that are known when the test runs. Every row has one
        // fault, so the word expected in the message shows which check answered. Number ranges are
        // tried just outside their ends: pages 0 and 13, years 0 and 10000, almanac years 1899 and
        // 2101, 95 and 1201 dpi.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("named"); // what the one line names
        const QString doc = QStringLiteral("DOC");
        const QString out = QStringLiteral("OUT");
        QTest::newRow("nothing") << QStringList{}
                                 << QStringLiteral("a document and an output file");
        QTest::newRow("no output")
            << QStringList{doc} << QStringLiteral("a document and an output file");
        QTest::newRow("page 13") << QStringList{"--page", "13", doc, out}
                                 << QStringLiteral("--page");
        QTest::newRow("page 0") << QStringList{"--page", "0", doc, out} << QStringLiteral("--page");
        QTest::newRow("page word")
            << QStringList{"--page", "one", doc, out} << QStringLiteral("--page");
        QTest::newRow("page without value")
            << QStringList{doc, out, "--page"} << QStringLiteral("--page");
        QTest::newRow("unknown option")
            << QStringList{"--bogus", doc, out} << QStringLiteral("--bogus");
        QTest::newRow("all and page")
            << QStringList{"--all", "--page", "2", doc, out} << QStringLiteral("--all");
        QTest::newRow("info with output")
            << QStringList{"--info", doc, out} << QStringLiteral("--info");
        QTest::newRow("three files") << QStringList{doc, out, out} << QStringLiteral("output file");
        QTest::newRow("holidays of year 0")
            << QStringList{"--holidays", "0"} << QStringLiteral("--holidays");
        QTest::newRow("holidays of year 10000")
            << QStringList{"--holidays", "10000"} << QStringLiteral("--holidays");
        QTest::newRow("holidays of a word")
            << QStringList{"--holidays", "next"} << QStringLiteral("--holidays");
        QTest::newRow("holidays with a document")
            << QStringList{"--holidays", "2027", doc} << QStringLiteral("--holidays");
        QTest::newRow("holidays with --info")
            << QStringList{"--holidays", "2027", "--info"} << QStringLiteral("--holidays");
        QTest::newRow("almanac of 1899")
            << QStringList{"--almanac", "1899"} << QStringLiteral("--almanac");
        QTest::newRow("almanac of 2101")
            << QStringList{"--almanac", "2101"} << QStringLiteral("--almanac");
        QTest::newRow("almanac of a word")
            << QStringList{"--almanac", "this"} << QStringLiteral("--almanac");
        QTest::newRow("almanac with a document")
            << QStringList{"--almanac", "2027", doc} << QStringLiteral("--almanac");
        QTest::newRow("almanac with holidays")
            << QStringList{"--almanac", "2027", "--holidays", "2027"}
            << QStringLiteral("--almanac");
        QTest::newRow("days of year 0")
            << QStringList{"--days", "0", doc} << QStringLiteral("--days");
        QTest::newRow("days without a document")
            << QStringList{"--days", "2027"} << QStringLiteral("--days");
        QTest::newRow("days with an output")
            << QStringList{"--days", "2027", doc, out} << QStringLiteral("--days");
        QTest::newRow("days with --info")
            << QStringList{"--days", "2027", "--info", doc} << QStringLiteral("--days");
        QTest::newRow("dpi 95") << QStringList{"--dpi", "95", doc, out} << QStringLiteral("--dpi");
        QTest::newRow("dpi 1201") << QStringList{"--dpi", "1201", doc, out}
                                  << QStringLiteral("--dpi");
        QTest::newRow("dpi word") << QStringList{"--dpi", "fine", doc, out}
                                  << QStringLiteral("--dpi");
        QTest::newRow("dpi with --info")
            << QStringList{"--info", "--dpi", "300", doc} << QStringLiteral("--dpi");
        // The ending is added to the word, so after the replacement the name ends in p.jpg.PDF.
        // The last ending counts, in capitals too, and a PDF does not take a resolution.
        QTest::newRow("dpi with a PDF")
            << QStringList{"--dpi", "300", doc, out + ".PDF"} << QStringLiteral("--dpi");
        QTest::newRow("page twice")
            << QStringList{"--page", "2", "--page", "3", doc, out} << QStringLiteral("--page");
        // Repeating an option is refused even when both values agree, so the check is on the
        // option being given twice and not on a conflict between values.
        QTest::newRow("page twice, the same")
            << QStringList{"--page", "2", doc, "--page", "2", out} << QStringLiteral("--page");
        QTest::newRow("dpi twice")
            << QStringList{"--dpi", "300", "--dpi", "200", doc, out} << QStringLiteral("--dpi");
        // A folder that is not there would silently give the built-in rows.
        QTest::newRow("missing tables folder")
            << QStringList{"--tables", "NONE", doc, out} << QStringLiteral("--tables");
        // The document stands in for the folder here. It exists, so a check for existence alone
        // would let this row through.
        QTest::newRow("tables folder is a file")
            << QStringList{"--tables", doc, doc, out} << QStringLiteral("--tables");
        QTest::newRow("holidays, missing tables folder")
            << QStringList{"--holidays", "2027", "--tables", "NONE"} << QStringLiteral("--tables");
        QTest::newRow("strict with --info")
            << QStringList{"--info", "--strict", doc} << QStringLiteral("--strict");
        QTest::newRow("strict with holidays")
            << QStringList{"--holidays", "2027", "--strict"} << QStringLiteral("--strict");
        // An option of another command is refused, not ignored.
        QTest::newRow("strict with almanac")
            << QStringList{"--almanac", "2027", "--strict"} << QStringLiteral("--strict");
        QTest::newRow("days with almanac")
            << QStringList{"--almanac", "2027", "--days", "2027"} << QStringLiteral("--days");
        QTest::newRow("days with holidays")
            << QStringList{"--holidays", "2027", "--days", "2027"} << QStringLiteral("--days");
        QTest::newRow("page with thumbnail")
            << QStringList{"--thumbnail", "64", "--page", "2", doc, out}
            << QStringLiteral("--page");
        QTest::newRow("force without --new")
            << QStringList{"--force", doc, out} << QStringLiteral("--force");
        QTest::newRow("template without --new")
            << QStringList{"--template", "writing", doc, out} << QStringLiteral("--template");
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        QTemporaryDir out;
        args.replaceInStrings(QStringLiteral("DOC"), f.documentPath);
        args.replaceInStrings(QStringLiteral("OUT"), out.filePath(QStringLiteral("p.jpg")));
        // Nothing creates this path, so it is missing in a folder that does exist. DOC, in
        // contrast, is a readable document, which keeps its rows from failing for another reason.
        args.replaceInStrings(QStringLiteral("NONE"), out.filePath(QStringLiteral("none")));
        const ProgramRun run = RunExporter(args);
        QCOMPARE(run.exitCode, 2);
        // One line that names the fault and points at --help, not the whole usage (Qt's
        // own notes about the session, such as a missing XDG_RUNTIME_DIR, aside).
        QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString& l) { return l.startsWith(u"QStandardPaths: "); });
        // Exactly one line, which the next checks take apart: it begins with the program's name,
        // names the fault and ends by pointing at the help. The output folder must still be empty,
        // so the arguments are checked before any file is made.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(u"pelmora-export: "), qPrintable(run.err));
        QVERIFY2(run.err.contains(named), qPrintable(run.err));
        QVERIFY2(run.err.trimmed().endsWith(u"see pelmora-export --help"), qPrintable(run.err));
        QVERIFY(!run.err.contains(u"Usage"));
        QVERIFY(QDir(out.path()).isEmpty());
    }

    // A document given as a URI of this machine, in any of its forms.
    void documentAsUri_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("file:///") << "file://";
        QTest::newRow("file://localhost/") << "file://localhost";
        QTest::newRow("FILE://LocalHost/") << "FILE://LocalHost";
    }
    void documentAsUri()
    {
        QFETCH(QString, prefix);
        QTemporaryDir out;
        const ProgramRun run = RunExporter({prefix + f.documentPath, out.filePath("p.png")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!QImage(out.filePath("p.png")).isNull());
    }

    void unreadableDocument_data()
    {
        QTest::addColumn<int>("size");
        // A size of -1 means that no file is made at all. The other row cuts the encoded document
        // just short of complete, so that nearly whole data is still refused and not drawn with
        // its end missing.
        QTest::newRow("missing") << -1;
        QTest::newRow("one byte short") << 186439;
    }

    void unreadableDocument()
    {
        QFETCH(int, size);
        QTemporaryDir out;
        const QString doc = out.filePath(QStringLiteral("d.pmr"));
        if (size >= 0) {
            QFile file(doc);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(EncodeDocument(f.doc).left(size));
        }
        // Exporting and listing must both fail in the same way, with the message on the error
        // stream and nothing on the output stream, which a script might otherwise take for a
        // result.
        for (const QStringList& args :
             {QStringList{doc, out.filePath("p.jpg")}, QStringList{"--info", doc}}) {
            const ProgramRun run = RunExporter(args);
            QCOMPARE(run.exitCode, 2);
            QVERIFY(run.err.contains(QStringLiteral("ﾌｧｲﾙの読み込みが出来ません。")));
            QVERIFY(run.out.isEmpty());
        }
        QVERIFY(!QFile::exists(out.filePath("p.jpg")));
    }

    // The almanac listing: one line a day, the columns the calendars' cells show.
    void almanacList()
    {
        const ProgramRun run = RunExporter({QStringLiteral("--almanac"), QStringLiteral("2033")});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
        // One line for each day of 2033, which is no leap year in the Gregorian calendar. Each
        // line ends with a line feed, and skipping empty parts drops the piece behind the last
        // one.
        QCOMPARE(lines.size(), 365);
        // The columns are the date, the lunar month and day, the day's name in the cycle of six,
        // the solar term and the moon's phase. The cycle follows from lunar month plus day modulo
        // 6: 12 + 1 = 13 leaves 1, 赤口, and 1 + 1 = 2 gives 先勝.
        QCOMPARE(lines.first(), QStringLiteral("2033-01-01\t12/1\t赤口\t\t新月"));
        QVERIFY(lines.contains(QStringLiteral("2033-01-31\t1/1\t先勝\t\t新月")));
        QVERIFY(lines.contains(QStringLiteral("2033-02-03\t1/4\t仏滅\t立春\t")));
        // A leap month takes part in the cycle with its plain number: 11 + 1 = 12 leaves 0, which
        // is 大安. The leap month of 2033 is a known hard case for lunar calendars, so this line
        // guards the choice of month.
        QVERIFY(lines.contains(QStringLiteral("2033-12-22\t閏11/1\t大安\t\t新月")));
        // Four tabs mean five columns on every line. An empty solar term or moon phase keeps its
        // tab, so a reader can split the line without counting what is present.
        for (const QString& line : lines)
            QCOMPARE(line.count(u'\t'), 4);
    }

    void holidayList()
    {
        // The shipped table: the law's days, in date order, UTF-8 with LF line ends.
        ProgramRun run = RunExporter({QStringLiteral("--holidays"), QStringLiteral("2027"),
                                      QStringLiteral("--tables"),
                                      QStringLiteral(PELMORA_SOURCE_DIR "/resources")});
        QCOMPARE(run.exitCode, 0);
        // March 21 is a Sunday in 2027, so March 22 follows as the substitute holiday. The whole
        // output is compared as bytes, which fixes the order, the encoding and the line ends at
        // once.
        QCOMPARE(run.out, QStringLiteral("2027-01-01\t元日\n2027-01-11\t成人の日\n"
                                         "2027-02-11\t建国記念の日\n2027-02-23\t天皇誕生日\n"
                                         "2027-03-21\t春分の日\n2027-03-22\t振替休日\n"
                                         "2027-04-29\t昭和の日\n2027-05-03\t憲法記念日\n"
                                         "2027-05-04\tみどりの日\n2027-05-05\tこどもの日\n"
                                         "2027-07-19\t海の日\n2027-08-11\t山の日\n"
                                         "2027-09-20\t敬老の日\n2027-09-23\t秋分の日\n"
                                         "2027-10-11\tスポーツの日\n2027-11-03\t文化の日\n"
                                         "2027-11-23\t勤労感謝の日\n")
                              .toUtf8());

        // A table of rows alone, as the calendars read it: own names, the first row's name
        // for a date, an empty name, a four-digit year.
        QTemporaryDir tables;
        QFile table(tables.filePath(QStringLiteral("祭日設定.tbl")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        // Table files are cp932 with CR LF, so the text is converted before writing. The rows are
        // out of date order, May 5 comes twice, and the last row has spaces for commas and no
        // name; the expected listing sorts them, keeps 子供 and prints July 7 with an empty name.
        table.write(*ToCp932(QStringLiteral("12,24,0,0,前夜\r\n5,5,0,0,子供\r\n5,5,0,0,二つ目\r\n"
                                            "7 7\r\n")));
        // Closing writes out the buffer. The file object lives on to the end of the test, so
        // without this the exporter could find an empty table.
        table.close();
        run = RunExporter({QStringLiteral("--holidays"), QStringLiteral("5"),
                           QStringLiteral("--tables"), tables.path()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("0005-05-05\t子供\n0005-07-07\t\n0005-12-24\t前夜\n"));

        // Without --tables, the user's own table comes first, as for the calendars.
        QTemporaryDir config;
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("Pelmora"))));
        QVERIFY(QFile::copy(tables.filePath(QStringLiteral("祭日設定.tbl")),
                            config.filePath(QStringLiteral("Pelmora/祭日設定.tbl"))));
        // Starts from the environment of the test run and replaces one variable, so the child
        // keeps whatever else it needs to start, such as its search path and session settings.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        run =
            RunExporter({QStringLiteral("--holidays"), QStringLiteral("5")}, {.environment = env});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith("0005-05-05\t"), run.out.constData());
    }

    void daysOfAYear()
    {
        // One line per date and entry, by date and then list order; a stay reaching into the
        // year from the one before shows on its days of this year.
        Document doc = f.doc;
        // No start date is set, just the last one, which still counts. The bits are Monday and
        // Thursday, so 2027 gets January 4, 7 and 11 and nothing later.
        OwnDay rubbish;
        rubbish.text = QStringLiteral("燃えるごみ");
        rubbish.repeat = DayRepeat::Weekly;
        rubbish.weekdays = (1 << 1) | (1 << 4);
        rubbish.last = QDate(2027, 1, 11);
        OwnDay trip;
        trip.text = QStringLiteral("家族旅行 ☕");
        trip.date = QDate(2026, 12, 30);
        // Four days from December 30 are December 30 and 31 and January 1 and 2. The first two
        // belong to 2026 and do not appear; the other two do, marked off in the third column.
        trip.span = 4;
        trip.off = true;
        OwnDay birthday;
        birthday.text = QStringLiteral("ゆいの誕生日");
        birthday.repeat = DayRepeat::Yearly;
        // The yearly entry starts in 2016 and returns on January 4. That is also a Monday in 2027,
        // so the date gets two lines, with the weekly entry first because it stands first in the
        // list.
        birthday.date = QDate(2016, 1, 4);
        SetDays(doc, {rubbish, trip, birthday});
        const QString document = f.dir.filePath(QStringLiteral("days.pmr"));
        QVERIFY(WriteDocumentFile(document, EncodeDocument(doc)));
        ProgramRun run = RunExporter({QStringLiteral("--days"), QStringLiteral("2027"), document});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("2027-01-01\t家族旅行 ☕\toff\n2027-01-02\t家族旅行 ☕\toff\n"
                                "2027-01-04\t燃えるごみ\t\n2027-01-04\tゆいの誕生日\t\n"
                                "2027-01-07\t燃えるごみ\t\n2027-01-11\t燃えるごみ\t\n"));
        // A day with more entries than a day lists: the first in list order, and a warning.
        OwnDayList busy;
        // All 105 entries fall on March 3, and the first three also run on to March 4. The limit
        // is 100 a day, so March 3 drops entries 100 to 104, while March 4 has three and loses
        // none.
        for (int i = 0; i < kMaxDayLines + 5; ++i) {
            OwnDay d;
            d.text = QStringLiteral("予定%1").arg(i);
            d.date = QDate(2027, 3, 3);
            d.span = i < 3 ? 2 : 1;
            busy << d;
        }
        // Replaces the earlier list and does not add to it; the three entries from above would
        // otherwise put lines of January before these.
        SetDays(doc, busy);
        QVERIFY(WriteDocumentFile(document, EncodeDocument(doc)));
        run = RunExporter({QStringLiteral("--days"), QStringLiteral("2027"), document});
        QCOMPARE(run.exitCode, 0);
        // Trimming removes the last line feed so that no empty line is counted. It also takes the
        // tab that ends the last line, which does no harm as the last line is not compared below.
        const QList<QByteArray> lines = run.out.trimmed().split('\n');
        // 100 lines for March 3 and 3 for March 4. The line at index 99 is therefore the last one
        // kept, entry 99, and index 100 begins the next day.
        QCOMPARE(lines.size(), kMaxDayLines + 3);
        QCOMPARE(lines[kMaxDayLines - 1], QByteArray("2027-03-03\t予定99\t"));
        QCOMPARE(lines[kMaxDayLines], QByteArray("2027-03-04\t予定0\t"));
        QVERIFY2(run.err.contains(QStringLiteral("5 entries are left out on 1 days of 2027 with "
                                                 "more than 100 (the first 100 of each day are "
                                                 "listed)")),
                 qPrintable(run.err));
        // A document without days lists nothing.
        run = RunExporter({QStringLiteral("--days"), QStringLiteral("2027"), f.documentPath});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.isEmpty());
    }

    // Here the table is what the user asked about, so a row that cannot be read makes exit code 2,
    // and the message quotes the row. No row is left to list, so the output is empty.
    void holidayListOfFaultyTable()
    {
        const ProgramRun run = RunExporter({QStringLiteral("--holidays"), QStringLiteral("2027"),
                                            QStringLiteral("--tables"), f.badTables});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(QStringLiteral("\"13,1, 0, 0,x\"")), qPrintable(run.err));
    }

    void holidayListOfOwnRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("listed");
        // 2028-12-31 is a Sunday: its substitute is 2029-01-01, and 2028 stays whole.
        const QString yearEnd = QStringLiteral("12,31,0,0,大晦日\r\n");
        QTest::newRow("Sunday December 31") << yearEnd << 2028 << 0 << "2028-12-31\t大晦日\n";
        // The list for a year has to look at the year before as well: the table holds no row for
        // January 1, and the holiday there comes from the Sunday of 2028. December 31, 2029 is a
        // Monday and brings no substitute.
        QTest::newRow("the year after")
            << yearEnd << 2029 << 0 << "2029-01-01\t振替休日\n2029-12-31\t大晦日\n";
        // February 30 matches no date, so that row is reported while the good one is still listed.
        // The exit code is 2 all the same, so a script can tell that the list may be incomplete.
        QTest::newRow("a bad row costs only itself")
            << QStringLiteral("5,5,0,0,子供\r\n2,30,0,0,x\r\n") << 2027 << 2
            << "2027-05-05\t子供\n";
    }

    void holidayListOfOwnRows()
    {
        QFETCH(QString, table);
        QFETCH(int, year);
        QFETCH(int, exitCode);
        QFETCH(QString, listed);
        QTemporaryDir tables;
        QFile file(tables.filePath(QStringLiteral("祭日設定.tbl")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(*ToCp932(table));
        file.close();
        const ProgramRun run = RunExporter({QStringLiteral("--holidays"), QString::number(year),
                                            QStringLiteral("--tables"), tables.path()});
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(QString::fromUtf8(run.out), listed);
        // Ties the message to the exit code in both directions: the bad row is quoted when the run
        // fails and not mentioned when the table is fine.
        QCOMPARE(run.err.contains(QStringLiteral("\"2,30,0,0,x\"")), exitCode != 0);
    }

    // The warning gives the page as the user counts it, from 1, and the path as stored, so the
    // photo can be looked for. Without an option for pages the picture is that of page 1.
    void missingPhotoIsNamed()
    {
        QTemporaryDir out;
        const ProgramRun run = RunExporter({f.documentPath, out.filePath("p.jpg")});
        QCOMPARE(run.exitCode, 0); // the page is still written, with the placeholder
        QVERIFY(QFile::exists(out.filePath("p.jpg")));
        const QString gone = f.dir.filePath(QStringLiteral("gone.jpg"));
        QVERIFY2(
            run.err.contains(QStringLiteral("warning: page 1: cannot load the picture ") + gone),
            qPrintable(run.err));
        QVERIFY(!run.err.contains(f.greenPath)); // pictures that load are not named
    }

    // A photo whose file name was lost with a damaged extension block is named by its part
    // and page, in every output and with --strict.
    void photoWithoutAFileNameIsNamedByItsPart_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Part 2 is the slot: the frame holds slot 0, the text slot 1 and the photo slot 2. Page
        // index 2 is written as page 3. The text is shared by the rows, which differ in what
        // stands before and after it.
        const QString part = QStringLiteral("cannot load the picture of part 2 on page 3 (no "
                                            "file name in the document); ");
        QTest::newRow("page") << QStringList{"--page", "3"} << "p.png" << 0
                              << "warning: page 3: " + part + "the placeholder";
        QTest::newRow("PDF") << QStringList{} << "p.pdf" << 0 << "warning: PDF: " + part;
        QTest::newRow("thumbnail")
            << QStringList{"--thumbnail", "64"} << "t.png" << 0 << "warning: thumbnail: " + part;
        QTest::newRow("strict") << QStringList{"--strict", "--page", "3"} << "p.png" << 4
                                << part + "nothing written (--strict)";
    }

    void photoWithoutAFileNameIsNamedByItsPart()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir out;
        Document doc = BlankDocument();
        // The text takes slot 1, so the photo does not sit in the first slot after the frame and
        // the number in the message cannot be right by chance.
        PutPart(doc, 2, TextPartRecord(QStringLiteral("写真"), {.place = {5, 5, 40, 20}}));
        // The path has no cp932 form: only the extension block holds it.
        PutPart(doc, 2,
                ImagePartRecord(f.dir.filePath(QStringLiteral("☕.bmp")), {0, 0, 20, 20},
                                Stored::Exact));
        QByteArray bytes = EncodeDocument(doc);
        // The extension block makes the file longer than the fixed size, so the last byte belongs
        // to the block and not to the records. Without this check the next line might damage
        // something else.
        QVERIFY(bytes.size() > kDocumentSize);
        // One flipped bit is enough to make the block unusable, while the records before it stay
        // whole. The document therefore still opens and the photo part is still there, but its
        // file name is not.
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1); // the checksum fails
        const QString docPath = out.filePath(QStringLiteral("d.pmr"));
        QVERIFY(WriteDocumentFile(docPath, bytes));
        const ProgramRun run = RunExporter(options + QStringList{docPath, out.filePath(output)});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    // --strict: a photo that is missing or cannot be read stops the run before anything is
    // written, for one page, every page and a PDF alike; without it the placeholder is drawn.
    void strictRefusesMissingPhotos_data()
    {
        // The missing photo is on page 1, which all of these outputs include. With --all the other
        // pages could be drawn, yet the folder must stay empty, so the photos of all the pages are
        // checked before the first file is written.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("output");
        QTest::newRow("page 1") << QStringList{} << "p.jpg";
        QTest::newRow("all pages") << QStringList{"--all"} << "p.png";
        QTest::newRow("at 300 dpi") << QStringList{"--dpi", "300"} << "p.bmp";
        QTest::newRow("PDF") << QStringList{} << "p.pdf";
        QTest::newRow("thumbnail") << QStringList{"--thumbnail", "64"} << "t.png";
    }

    // The message names the photo that is missing and none that loads, so the user knows what to
    // put right. Exit code 4 belongs to this refusal and differs from the 3 of an output that
    // cannot be saved.
    void strictRefusesMissingPhotos()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, output);
        QTemporaryDir out;
        const ProgramRun run =
            RunExporter(options + QStringList{"--strict", f.documentPath, out.filePath(output)});
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.err.contains(f.dir.filePath(QStringLiteral("gone.jpg"))), qPrintable(run.err));
        QVERIFY(!run.err.contains(f.greenPath));
        QVERIFY(QDir(out.path()).isEmpty());
    }

    // A photo whose file is there but is no picture counts as unreadable; pages whose
    // photos all load are written as usual.
    void strictOnReadablePages()
    {
        QTemporaryDir out;
        const QString notPicture = out.filePath(QStringLiteral("not.jpg"));
        QFile junk(notPicture);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Written and closed before the document refers to it. The file exists and has the ending
        // of a picture, so a check of the path alone would pass it; it has to be read to be found
        // unusable.
        junk.write("this is no picture");
        junk.close();
        Document doc = f.doc;
        PutPart(doc, 5, ImagePartRecord(notPicture, QRect(0, 0, 20, 20)));
        const QString docPath = out.filePath(QStringLiteral("d.pmr"));
        QVERIFY(WriteDocumentFile(docPath, EncodeDocument(doc)));
        const QString broken = out.filePath(QStringLiteral("six.jpg"));
        ProgramRun run = RunExporter({"--strict", "--page", "6", docPath, broken});
        QCOMPARE(run.exitCode, 4);
        QVERIFY(run.err.contains(notPicture));
        // Looks for the one output and not for an empty folder, since the document and the junk
        // file lie in the same folder here.
        QVERIFY(!QFile::exists(broken));
        const QString fine = out.filePath(QStringLiteral("three.png"));
        // The same document, with bad photos on pages 1 and 6, passes under --strict when page 3
        // is asked for. The check covers the pages being written and not the whole document.
        run = RunExporter({"--strict", "--page", "3", docPath, fine});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(magicOf(fine), QByteArray("\x89PNG"));
    }

    void photoFoundBesideMovedDocument()
    {
        // The document names its photo by a path on another machine; the photo travelled
        // with it into the same folder.
        QTemporaryDir moved;
        Document doc = f.doc;
        // Overwrites slot 1, the green photo, and does not add a part, so the other slots and the
        // pixel checked below keep their meaning. The separators are backslashes, so the file name
        // has to be split off by Windows rules even here.
        doc.records[0][1] = ImagePartRecord(QStringLiteral("C:\\Users\\someone\\写真\\緑.bmp"),
                                            QRect(20, 30, 40, 30));
        const QString docPath = moved.filePath(QStringLiteral("暦.pmr"));
        QVERIFY(WriteDocumentFile(docPath, EncodeDocument(doc)));
        QVERIFY(QFile::copy(f.greenPath, moved.filePath(QStringLiteral("緑.bmp"))));
        const QString out = moved.filePath(QStringLiteral("p.bmp"));
        const ProgramRun run = RunExporter({docPath, out});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.err.contains(QStringLiteral("緑.bmp")));
        // Pixel (25, 35) lies in the green photo and left of the magenta one, so green there
        // proves that this very file was found and drawn.
        QCOMPARE(QImage(out).pixel(25, 35), kGreen);

        // The photo read is an input: exporting onto it is refused and leaves it whole.
        const QString beside = moved.filePath(QStringLiteral("緑.bmp"));
        const QByteArray photoBefore = readAll(beside);
        const ProgramRun onto = RunExporter({docPath, beside});
        QCOMPARE(onto.exitCode, 2);
        QVERIFY2(onto.err.contains(QStringLiteral("画像の保存が出来ません。")),
                 qPrintable(onto.err));
        QCOMPARE(readAll(beside), photoBefore);

        // Composed directly, the document's folder comes from the context.
        RenderContext ctx = context(f.dir.path());
        QImage page;
        QStringList unloaded;
        QVERIFY(ComposeDocumentPage(doc, 0, ctx, page, nullptr, &unloaded));
        QVERIFY(page.pixel(25, 35) != kGreen);
        QCOMPARE(unloaded.size(), 2); // the moved photo and gone.jpg
        ctx.documentFolder = moved.path();
        // The list is cleared so that the second count holds the second call's photos alone.
        unloaded.clear();
        QVERIFY(ComposeDocumentPage(doc, 0, ctx, page, nullptr, &unloaded));
        QCOMPARE(page.pixel(25, 35), kGreen);
        QCOMPARE(unloaded, QStringList{f.dir.filePath(QStringLiteral("gone.jpg"))});
    }

    void userTablesComeFirst()
    {
        // A faulty holiday table in the user's configuration folder is the one read...
        QTemporaryDir config;
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("Pelmora"))));
        // The faulty table serves as a marker: its complaint shows that this file was read, and
        // silence shows that another source was used.
        QVERIFY(QFile::copy(QDir(f.badTables).filePath(QStringLiteral("祭日設定.tbl")),
                            config.filePath(QStringLiteral("Pelmora/祭日設定.tbl"))));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        QTemporaryDir out;
        // The three runs share one argument list and write to the same file. An output that
        // already exists is replaced without complaint, so the later runs still end with exit code
        // 0.
        const QStringList page3{QStringLiteral("--page"), QStringLiteral("3"), f.documentPath,
                                out.filePath("p.jpg")};
        ProgramRun run = RunExporter(page3, {.environment = env});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QStringLiteral("13,1, 0, 0,x")), qPrintable(run.err));
        // ...but --tables names the one folder to read from.
        run = RunExporter(QStringList{QStringLiteral("--tables"), f.dir.path()} + page3,
                          {.environment = env});
        QCOMPARE(run.exitCode, 0);
        // Warnings about this page's drawing begin with its number. The run may say other things
        // on the error stream, so the test asks for the absence of that prefix and not for
        // silence.
        QVERIFY2(!run.err.contains(QStringLiteral("page 3:")), qPrintable(run.err));
        // Without a user table, the program's own table draws without complaint.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), out.filePath(QStringLiteral("none")));
        run = RunExporter(page3, {.environment = env});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.err.contains(QStringLiteral("page 3:")), qPrintable(run.err));
    }

    // The folders in the path are missing, and the exporter does not create them. Exit code 3
    // marks a fault in saving, after arguments and document were accepted.
    void unwritableOutput()
    {
        QTemporaryDir out;
        const ProgramRun run = RunExporter({f.documentPath, out.filePath("no/such/p.jpg")});
        QCOMPARE(run.exitCode, 3);
        QVERIFY(run.err.contains(QStringLiteral("画像の保存が出来ません。")));
    }
};

// Supplies main with the Qt application object that drawing text needs, then runs the slots. The
// class is declared in a source file and not a header, so the moc output has to be included after
// it for the slots to be found.
QTEST_MAIN(TestExporter)
#include "tst_exporter.moc"
