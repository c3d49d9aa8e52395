/*
 * Feeds hostile documents and awkward output paths to the page exporter and checks that it gives
 * the right exit code and leaves existing files as they were. initTestCase first builds one
 * document with a photo and a noise picture, in memory and on disk, and tests that change it work
 * on a copy. Some tests run the exporter and read its exit code and error text, others call
 * ComposeDocumentPage directly and look at pixels, and the page setup test does both. A slot
 * ending in _data supplies the rows for the slot of the same name.
 */
#include <cmath>
#include <limits>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "PartRecords.h"
#include "ProgramRun.h"
#include "model/document/DocumentFile.h"
#include "model/files/SafeFile.h"
#include "output/DocumentPages.h"
#include "render/PartFonts.h"
#include "render/PictureLoader.h"

// The exporter with files that could hurt it: outputs that are its own inputs, page setups
// that give no page, a disk that fills near the end of the picture, positions and sizes at
// the ends of int's range, and pages whose pictures share one memory budget.

namespace
{

// The alpha byte must be FF, because QImage::pixel() reports RGB32 pixels as opaque and the tests
// compare the whole value.
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A file that cannot be opened reads as empty, so a missing file and an empty one compare equal.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// BMP keeps colours exactly, so a drawn pixel can be compared with the colour given here. The path
// is returned so that the call can stand where a path is needed.
QString solidBmp(const QString& path, QRgb colour, int size = 10)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "BMP");
    return path;
}

// Blue pages, their frames left without a size.
Document blankDocument()
{
    // Blue sits in the high byte of these colours, the reverse of QRgb, where 0x00FF0000 would be
    // red.
    return BlankDocument({.frame = QSize(0, 0), .fill = 0x00FF0000, .outline = 0x00FF0000});
}

int countColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace

// One object serves the whole run, so anything a test changes in a member or leaves in dir is seen
// by the tests after it.
class TestExportSafety : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString photo;
    QString document;
    // Changed only in initTestCase, so it keeps matching the file that document names.
    Document doc = blankDocument();

private slots:
    void initTestCase()
    {
        RegisterFontSubstitutions();
        photo = solidBmp(dir.filePath(QStringLiteral("photo.bmp")), kGreen);
        PutPart(doc, 0, ImagePartRecord(photo, 10, 10, 300, 200));
        // Noise keeps every format of the page well above the sizes a full disk cuts off.
        QImage noise(200, 200, QImage::Format_RGB32);
        // The fixed seed gives the same noise in each run, so the sizes of the exported files do
        // not vary by chance.
        QRandomGenerator rng(3);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                noise.setPixel(x, y, rng.generate() | 0xFF000000u);
        const QString noisy = dir.filePath(QStringLiteral("noise.bmp"));
        QVERIFY(noise.save(noisy, "BMP"));
        PutPart(doc, 0, ImagePartRecord(noisy, 100, 500, 200, 200));
        document = dir.filePath(QStringLiteral("d.pmr"));
        QVERIFY(WriteDocumentFile(document, EncodeDocument(doc)));
        // A second name for the same file: comparing path texts alone would not show that the two
        // are one.
        QVERIFY(QFile::link(document, dir.filePath(QStringLiteral("link.pmr"))));
    }

    void outputOntoAnInputIsRefused_data()
    {
        // The capital words are placeholders that the test swaps for real paths.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("the document") << QStringList{"DOC", "DOC"};
        QTest::newRow("the document through a link") << QStringList{"DOC", "LINK"};
        QTest::newRow("the picture of a part") << QStringList{"--page", "1", "DOC", "PHOTO"};
        QTest::newRow("every page, numbered onto the picture")
            << QStringList{"--all", "DOC", "PHOTO_STEM.bmp"};
    }

    void outputOntoAnInputIsRefused()
    {
        QFETCH(QStringList, args);
        // --all writes page 1 to "<stem>-01.bmp": name the photo so.
        const QString numbered = dir.filePath(QStringLiteral("photo-01.bmp"));
        Document d = doc;
        // QFile::copy does not overwrite, so the copy left by the row before has to go first.
        QFile::remove(numbered);
        QVERIFY(QFile::copy(photo, numbered));
        // Same place and size as the photo in the shared document, but read from the numbered
        // copy, which makes that copy an input of this document.
        d.records[0][1] = ImagePartRecord(numbered, 10, 10, 300, 200);
        const QString numberedDoc = dir.filePath(QStringLiteral("n.pmr"));
        QVERIFY(WriteDocumentFile(numberedDoc, EncodeDocument(d)));
        const bool all = args.contains(QStringLiteral("--all"));

        // Only the --all row needs the document that uses photo-01.bmp. The other rows aim at the
        // shared document or its photo.
        args.replaceInStrings(QStringLiteral("DOC"), all ? numberedDoc : document);
        args.replaceInStrings(QStringLiteral("LINK"), dir.filePath(QStringLiteral("link.pmr")));
        // Has to come before PHOTO, since substrings are replaced: the other way round,
        // PHOTO_STEM.bmp would become photo.bmp_STEM.bmp.
        args.replaceInStrings(QStringLiteral("PHOTO_STEM"), dir.filePath(QStringLiteral("photo")));
        args.replaceInStrings(QStringLiteral("PHOTO"), photo);
        const QByteArray documentBefore = readAll(document);
        const QByteArray photoBefore = readAll(photo);
        const QByteArray numberedBefore = readAll(numbered);

        const ProgramRun run = RunExporter(args);
        // These tests expect 2 when the request itself is refused and 3 when writing fails. The
        // message below also appears when the disk fills, so the code tells the two apart.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("画像の保存が出来ません。")));
        QCOMPARE(readAll(document), documentBefore);
        QCOMPARE(readAll(photo), photoBefore);
        QCOMPARE(readAll(numbered), numberedBefore);
    }

    void unusablePageSetupNamesThePageSetup_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("zero width") << 0.0 << 297.0;
        QTest::newRow("negative height") << 210.0 << -297.0;
        // Every ordered comparison with NaN is false, so a plain "too small or too large" test
        // would let it through.
        QTest::newRow("NaN") << kNaN << 297.0;
        QTest::newRow("infinite") << 210.0 << kInf;
        // Finite, so a check for infinity passes it, but doubling it already overflows a double.
        QTest::newRow("1e308") << 1e308 << 1e308;
        QTest::newRow("5000 x 5000 mm") << 5000.0 << 5000.0;
        QTest::newRow("just above 1200 mm") << 1200.01 << 297.0;
        QTest::newRow("less than a pixel") << 0.01 << 297.0;
    }

    void unusablePageSetupNamesThePageSetup()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        Document d = doc;
        d.setup.Width = width;
        d.setup.Height = height;
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("bad.pmr"));
        QVERIFY(WriteDocumentFile(path, EncodeDocument(d)));
        QImage page;
        // Checks the composer by itself first, then the whole program below. A refused page must
        // leave the image null.
        QVERIFY(!ComposeDocumentPage(d, 0, RenderContext{}, page));
        QVERIFY(page.isNull());

        const ProgramRun run = RunExporter({path, out.filePath(QStringLiteral("p.jpg"))});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("ﾍﾟｰｼﾞ設定")));
        // The error has to blame the page setup and not the disk, which would send the user
        // looking in the wrong place.
        QVERIFY(!run.err.contains(QStringLiteral("ﾃﾞｨｽｸ")));
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("p.jpg"))));
    }

    void absurdMarginsLeaveNoRoomOnThePdf_data()
    {
        QTest::addColumn<double>("margin");
        QTest::newRow("NaN") << kNaN;
        QTest::newRow("infinite") << kInf;
        QTest::newRow("1e308") << 1e308;
        // Subtracting this margin from the width would add room, yet it must be refused as well.
        QTest::newRow("-1e308") << -1e308;
    }

    void absurdMarginsLeaveNoRoomOnThePdf()
    {
        QFETCH(double, margin);
        Document d = doc;
        d.setup.LeftMargin = margin;
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("margins.pmr"));
        QVERIFY(WriteDocumentFile(path, EncodeDocument(d)));
        const ProgramRun run = RunExporter({path, out.filePath(QStringLiteral("p.pdf"))});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("leave no room")), qPrintable(run.err));
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("p.pdf"))));
    }

    // An OUTPUT that is not a regular file stays what it is: a device is written into, a
    // FIFO that nobody reads fails at once, a folder or a dangling link is refused.
    void specialOutputsAreNeverReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("exitCode");
        for (const char* name : {"p.jpg", "p.pdf"}) {
            QTest::addRow("device node, %s", name) << "device" << name << 0;
            QTest::addRow("symlink to /dev/null, %s", name) << "link" << name << 0;
            QTest::addRow("FIFO without a reader, %s", name) << "FIFO" << name << 3;
            QTest::addRow("folder, %s", name) << "folder" << name << 3;
            QTest::addRow("dangling symlink, %s", name) << "dangling" << name << 3;
        }
    }

    void specialOutputsAreNeverReplaced()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(int, exitCode);
        QTemporaryDir out;
        const QString path = out.filePath(name);
        // The POSIX calls below need the name in the file system's 8-bit encoding.
        const QByteArray native = QFile::encodeName(path);
        if (kind == u"device") {
            // On Linux, major 1 and minor 3 are the null device, so writes succeed and vanish.
            // Making a node needs privileges, so the row is skipped without them.
            if (::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("no right to make device nodes here");
        } else if (kind == u"link") {
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        } else if (kind == u"FIFO") {
            // A blocking open for writing would wait here until a reader came, and the run would
            // hang.
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            // The target is never created. An exporter that wrote through the link would make it,
            // and the folder listing at the end would show it.
            QVERIFY(QFile::link(out.filePath(QStringLiteral("gone")), path));
        }
        struct stat before {
        }, after{};
        // lstat looks at the link itself. stat would follow it to /dev/null, and would fail on the
        // dangling one.
        QCOMPARE(::lstat(native.constData(), &before), 0);
        const ProgramRun run = RunExporter({document, path});
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(::lstat(native.constData(), &after), 0);
        // The mode includes the file type, and a new inode would show that the entry was replaced
        // even by one of the same type.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        // QDir::System is needed to list FIFOs, devices and broken links. The single name also
        // proves that no temporary file stayed behind.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{name});
    }

    // JSON has no NaN or infinity, so these values are expected as strings while finite ones stay
    // numbers. --info must succeed even on a page setup that cannot be exported.
    void infoKeepsNonFiniteNumbers()
    {
        Document d = doc;
        d.setup.Width = kNaN;
        d.setup.Height = kInf;
        d.setup.TopMargin = -kInf;
        d.setup.LeftMargin = 12.5;
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("nan.pmr"));
        QVERIFY(WriteDocumentFile(path, EncodeDocument(d)));
        const ProgramRun run = RunExporter({QStringLiteral("--info"), path});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject setup =
            QJsonDocument::fromJson(run.out).object()[u"pageSetup"].toObject();
        QCOMPARE(setup[u"width"].toString(), QStringLiteral("NaN"));
        QCOMPARE(setup[u"height"].toString(), QStringLiteral("Infinity"));
        QCOMPARE(setup[u"topMargin"].toString(), QStringLiteral("-Infinity"));
        QCOMPARE(setup[u"leftMargin"].toDouble(), 12.5);
    }

    void diskFullNearTheEndKeepsTheOldPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("missing"); // bytes short of the whole picture
        for (const char* name : {"p.jpg", "p.bmp", "p.png"}) {
            QTest::addRow("%s, last 2 KB", name) << QString::fromLatin1(name) << 2048;
            QTest::addRow("%s, last 16 KB", name) << QString::fromLatin1(name) << 16384;
            // A negative value is a divisor, not a byte count: -4 means a quarter of the file.
            QTest::addRow("%s, last quarter", name) << QString::fromLatin1(name) << -4;
        }
    }

    void diskFullNearTheEndKeepsTheOldPicture()
    {
        QFETCH(QString, name);
        QFETCH(int, missing);
        QTemporaryDir out;
        const QString path = out.filePath(name);
        // An unlimited run first, to learn how large the whole picture is.
        QCOMPARE(RunExporter({document, path}).exitCode, 0);
        const QByteArray complete = readAll(path);
        // For a 400,000 byte picture, -4 gives 100,000 missing bytes and a limit of 300,000.
        if (missing < 0) missing = int(complete.size() / -missing);
        // Leaves room for more than 1 KB, so that the limit is hit after writing has begun and not
        // at the first bytes.
        QVERIFY(complete.size() > missing + 1024);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old picture");
        f.close();

        const ProgramRun run =
            RunExporter({document, path}, {.fileLimitBytes = complete.size() - missing});
        QCOMPARE(run.exitCode, 3);
        QVERIFY(run.err.contains(QStringLiteral("画像の保存が出来ません。")));
        QCOMPARE(readAll(path), QByteArray("old picture"));
        // The unfinished temporary file has to be removed too, not only kept away from the old
        // picture.
        QVERIFY(!QFile::exists(SafeFile::temporaryName(path)));
    }

    void positionsAtTheEndsOfInt_data()
    {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qint64>("top");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<bool>("coversPage");
        constexpr qint64 max = std::numeric_limits<int32_t>::max();
        constexpr qint64 min = std::numeric_limits<int32_t>::min();
        // Left plus width is 4,294,967,294, which would wrap to -2 in 32 bits and put the right
        // edge before the left one.
        QTest::newRow("at the largest position") << max << max << max << max << false;
        // The far edge comes to -1, just short of the page.
        QTest::newRow("at the smallest position") << min << min << max << max << false;
        // The edges run from -1,000,000,000 to 1,000,000,000, so the page is a tiny piece from the
        // middle of the stretched picture.
        QTest::newRow("from far left and top over the page")
            << qint64(-1000000000) << qint64(-1000000000) << qint64(2000000000)
            << qint64(2000000000) << true;
        QTest::newRow("the largest size from the origin")
            << qint64(0) << qint64(0) << max << max << true;
        // The smallest int has no positive counterpart in 32 bits, so code that flips a negative
        // size would overflow.
        QTest::newRow("negative sizes") << qint64(5) << qint64(5) << min << min << false;
    }

    void positionsAtTheEndsOfInt()
    {
        QFETCH(qint64, left);
        QFETCH(qint64, top);
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(bool, coversPage);
        Document d = blankDocument();
        PutPart(
            d, 0,
            ImagePartRecord(photo, int32_t(left), int32_t(top), int32_t(width), int32_t(height)));
        // A second kind of part at the same extreme position, which must not make composing fail
        // either.
        PutPart(d, 0,
                CalendarPartRecord(2024, 1, {.place = {int32_t(left), int32_t(top), 70, 60}}));
        const PartRecord stored = d.records[0][1];

        QImage page;
        QVERIFY(ComposeDocumentPage(d, 0, RenderContext{}, page));
        // 210 x 297 mm at 96 dots per inch is 793.7 x 1122.5 pixels, with the fractions dropped.
        QCOMPARE(page.size(), QSize(793, 1122));
        const int green = countColour(page, kGreen);
        // The page has 889,746 pixels and more than 800,771 must be green. The tenth left over
        // allows for the calendar, 70 x 60 or 4,200 pixels, when it lies at the origin.
        if (coversPage)
            QVERIFY(green > 793 * 1122 * 9 / 10);
        else
            QCOMPARE(green, 0);
        // The record is not touched by drawing: saving writes what was stored.
        QVERIFY(SameRecord(d.records[0][1], stored));
    }

    void pagePicturesShareOneBudget()
    {
        Document d = blankDocument();
        // Each 100 x 100 photo takes 40,000 bytes decoded; the page may hold two of them.
        for (int i = 0; i < 3; ++i) {
            const QString path =
                solidBmp(dir.filePath(QStringLiteral("s%1.bmp").arg(i)), kGreen, 100);
            // The left edges are 10, 130 and 250, so x = 60, 180 and 300 below fall in the middle
            // of the three pictures.
            PutPart(d, 0, ImagePartRecord(path, 10 + 120 * i, 10, 100, 100));
        }
        QImage page;
        // Exactly two pictures' worth, so a budget that is just used up still counts as enough.
        // The page succeeds although one picture is left out.
        QVERIFY(ComposeDocumentPage(d, 0, RenderContext{}, page, nullptr, nullptr, 80000));
        QCOMPARE(page.pixel(60, 60), kGreen);
        QCOMPARE(page.pixel(180, 60), kGreen);
        // The third is the error picture, stretched to its place: red disc, white corners.
        QCOMPARE(page.pixel(251, 11), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(300, 20), qRgb(255, 0, 0));
        // Room for exactly three. The budget starts afresh with each call, so what the first one
        // used does not count.
        QVERIFY(ComposeDocumentPage(d, 0, RenderContext{}, page, nullptr, nullptr, 120000));
        QCOMPARE(page.pixel(300, 20), kGreen);
    }
};

QTEST_MAIN(TestExportSafety)
#include "tst_exportsafety.moc"
