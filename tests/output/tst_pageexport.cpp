/*
 * Exports small documents through ExportDocument and checks both the returned ExportResult and the
 * file on disk. Most slots go through exportPage, which settles the format as a picture;
 * formatByName fills in ExportSettings itself so that it can also leave the format unset. Exports
 * that are refused or have nothing to write must report why and leave no file behind. The slots
 * build their own document and temporary folder, so they do not depend on each other.
 */
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include "model/files/Cp932.h"
#include "model/document/PartFields.h"
#include "output/Exporter.h"
#include "output/PageExport.h"
#include "render/PartFonts.h"
#include "PartRecords.h"
#include "PictureShades.h"

// Pages written as pictures through the one exporter of the window and pelmora-export: the
// format by name, the resolution, smooth text above 96 dpi, the limits, and --strict's
// missing photos.

namespace
{

// Four bytes cover the longest magic compared here, PNG's and PDF's. A file that cannot be opened
// gives an empty array, which fails the check.
QByteArray magicOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(4) : QByteArray();
}

// The text goes on page 0 alone, at 40, 40. resolution() crops around that spot, and
// emptyAndTooLarge() relies on page 1 staying blank, so moving the text affects both.
Document pageWithText()
{
    Document doc = BlankDocument();
    doc.add(0, TextPartRecord(QStringLiteral("Pelmora 暦"),
                              {.place = {40, 40, 1, 1}, .font = DefaultFontAt(24)}));
    return doc;
}

// Page `page` of `doc` written to `path` as the window's 画像で保存 writes it.
ExportResult exportPage(const Document& doc, int page, const QString& path, int dpi = 96,
                        bool strict = false)
{
    ExportSettings settings;
    settings.pages = {page};
    // Settled here as a picture, so a .pdf name passed to this helper would yield a JPEG.
    settings.format = ExportFormatOf(path, FormatChoice::Picture);
    settings.dpi = dpi;
    settings.strict = strict;
    return ExportDocument(doc, RenderContext(), path, settings);
}

} // namespace

class TestPageExport : public QObject
{
    Q_OBJECT

private slots:
    void formatByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("choice");
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QByteArray>("magic");
        const QByteArray png("\x89PNG"), bmp("BM"), jpeg("\xFF\xD8\xFF"), pdf("%PDF");
        // The choice travels through the table as an int and is cast back in the test.
        const int byName = int(FormatChoice::ByName), picture = int(FormatChoice::Picture);
        QTest::newRow("png") << "p.png" << byName << ExportFormat::Png << png;
        QTest::newRow("PNG") << "p.PNG" << byName << ExportFormat::Png << png;
        QTest::newRow("bmp") << "p.Bmp" << byName << ExportFormat::Bmp << bmp;
        QTest::newRow("jpg") << "p.jpg" << byName << ExportFormat::Jpeg << jpeg;
        QTest::newRow("none") << "p" << byName << ExportFormat::Jpeg << jpeg;
        // The last extension alone decides: .txt is no known format, so the .png before it does
        // not count and JPEG is the fallback.
        QTest::newRow("png.txt") << "p.png.txt" << byName << ExportFormat::Jpeg << jpeg;
        QTest::newRow("pdf") << "p.pdf" << byName << ExportFormat::Pdf << pdf;
        QTest::newRow("PDF") << "p.PDF" << byName << ExportFormat::Pdf << pdf;
        QTest::newRow("pdf.jpg") << "p.pdf.jpg" << byName << ExportFormat::Jpeg << jpeg;
        // The picture dialog writes pictures whatever the name.
        QTest::newRow("picture: pdf") << "p.pdf" << picture << ExportFormat::Jpeg << jpeg;
        QTest::newRow("picture: png") << "p.png" << picture << ExportFormat::Png << png;
        QTest::newRow("picture: BMP") << "p.BMP" << picture << ExportFormat::Bmp << bmp;
        // An explicit PDF choice outranks the name, so p.jpg holds a PDF here.
        QTest::newRow("pdf chosen: jpg")
            << "p.jpg" << int(FormatChoice::Pdf) << ExportFormat::Pdf << pdf;
    }

    void formatByName()
    {
        QFETCH(QString, name);
        QFETCH(int, choice);
        QFETCH(ExportFormat, format);
        QFETCH(QByteArray, magic);
        // The naming rule is checked on its own first. The export below gets the expected format
        // from the table, so a failure there points at the writing and not at the rule.
        QCOMPARE(ExportFormatOf(name, FormatChoice(choice)), format);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        ExportSettings settings;
        settings.pages = {0};
        settings.format = format;
        const ExportResult result = ExportDocument(pageWithText(), RenderContext(), path, settings);
        QCOMPARE(result.status, ExportStatus::Written);
        QCOMPARE(result.format, format);
        QCOMPARE(result.written, QStringList{path});
        QVERIFY(magicOf(path).startsWith(magic));
        // Without a format given, the exporter goes by the name alone.
        if (FormatChoice(choice) == FormatChoice::ByName) {
            // Without this removal the last check could pass on the file left by the first export.
            QVERIFY(QFile::remove(path));
            // Leaving the format unset suits the ByName rows alone: the "picture: pdf" row expects
            // JPEG, while p.pdf taken by its name is a PDF.
            settings.format.reset();
            QCOMPARE(ExportDocument(pageWithText(), RenderContext(), path, settings).format,
                     format);
            QVERIFY(magicOf(path).startsWith(magic));
        }
    }

    // The offered resolutions give the page's pixel size times dpi/96, and above 96 dpi
    // letters have smooth (grey) edges, while 96 dpi keeps the crisp screen picture.
    void resolution_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("size");
        QTest::newRow("96") << 96 << QSize(793, 1122);
        // 793 × 150 / 96 = 1239.06 and 1122 × 150 / 96 = 1753.1, rounded to whole pixels; at 300
        // dpi 2478.1 and 3506.25 give the next row.
        QTest::newRow("150") << 150 << QSize(1239, 1753);
        QTest::newRow("300") << 300 << QSize(2478, 3506);
    }

    void resolution()
    {
        QFETCH(int, dpi);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.png"));
        QCOMPARE(exportPage(pageWithText(), 0, path, dpi).status, ExportStatus::Written);
        const QImage written(path);
        QCOMPARE(written.size(), size);
        // The crop follows the text as the page is scaled: at 300 dpi it starts at 125, 125 and
        // measures 625 × 125. Multiplying before dividing matters, as dpi / 96 in integers would
        // be 3 instead of 3.125.
        const QImage text =
            written.copy(QRect(QPoint(40, 40) * dpi / 96, QSize(200, 40) * dpi / 96));
        if (dpi == 96)
            QCOMPARE(GreyPixels(text), 0);
        else
            QVERIFY(GreyPixels(text) > 20);
    }

    void emptyAndTooLarge()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.jpg"));
        // A blank page is reported with a status of its own, not as a refusal.
        QCOMPARE(exportPage(pageWithText(), 1, path).status, ExportStatus::NothingToWrite);
        QVERIFY(!QFile::exists(path));
        Document big = pageWithText();
        big.setup.Width = big.setup.Height = 1200.0;
        // The check made beforehand and the export itself must agree that this page is too large
        // at 600 dpi.
        QVERIFY(!PageFitsAtDpi(big, RenderContext(), 600));
        const ExportResult result = exportPage(big, 0, path, 600);
        QCOMPARE(result.status, ExportStatus::Refused);
        QCOMPARE(result.refusal, ExportRefusal::TooLarge);
        QVERIFY(!QFile::exists(path));
    }

    // Strict: a missing photo or a file that is no picture stops the export; the
    // placeholder is drawn otherwise.
    void strictPhotos_data()
    {
        QTest::addColumn<bool>("strict");
        QTest::addColumn<int>("dpi");
        QTest::newRow("lenient") << false << 96;
        QTest::newRow("strict") << true << 96;
        QTest::newRow("strict at 300 dpi") << true << 300;
    }

    void strictPhotos()
    {
        QFETCH(bool, strict);
        QFETCH(int, dpi);
        QTemporaryDir dir;
        // Never created, so this photo is missing, while junk.bmp exists but holds plain text.
        const QString gone = dir.filePath(QStringLiteral("gone.jpg"));
        const QString junk = dir.filePath(QStringLiteral("junk.bmp"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no picture");
        // Closing flushes the buffered text, so the file has its contents before the photos are
        // checked.
        f.close();
        Document doc = pageWithText();
        QVERIFY(doc.add(0, ImagePartRecord(gone, QRect(0, 0, 30, 30))).ok());
        QVERIFY(doc.add(2, ImagePartRecord(junk, QRect(0, 0, 30, 30))).ok());
        // Both kinds of bad photo are listed, in page order. Page 1 has no photo, so asking for it
        // alone gives an empty list.
        QCOMPARE(UnreadablePhotos(doc, {0, 1, 2}, dir.path()), (QStringList{gone, junk}));
        QCOMPARE(UnreadablePhotos(doc, {1}, dir.path()), QStringList());

        const QString path = dir.filePath(QStringLiteral("p.jpg"));
        const ExportResult result = exportPage(doc, 0, path, dpi, strict);
        QCOMPARE(result.status, strict ? ExportStatus::Refused : ExportStatus::Written);
        QCOMPARE(result.refusal, strict ? ExportRefusal::PhotoMissing : ExportRefusal::None);
        // The missing photo is reported in the lenient run as well, although the page is written.
        // The junk file is on page 2, which is not exported, so it does not appear.
        QCOMPARE(result.missingPhotos(), QStringList{gone});
        QCOMPARE(QFile::exists(path), !strict);
    }
};

// Unlike the picture file tests, these draw text, and fonts need a GUI application.
QTEST_MAIN(TestPageExport)
#include "tst_pageexport.moc"
