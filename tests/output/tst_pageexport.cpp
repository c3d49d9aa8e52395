#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include "model/files/Cp932.h"
#include "model/document/PartFields.h"
#include "output/PageExport.h"
#include "render/PartFonts.h"
#include "PartRecords.h"
#include "PictureShades.h"

// The one page export of the window and the exporter: the format by name, the resolution,
// smooth text above 96 dpi, the limits, and --strict's missing photos.

namespace
{

QByteArray magicOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(4) : QByteArray();
}

Document pageWithText()
{
    Document doc = BlankDocument();
    doc.add(0, TextPartRecord(QStringLiteral("Pelmora 暦"),
                              {.place = {40, 40, 1, 1}, .font = DefaultFontAt(24)}));
    return doc;
}

} // namespace

class TestPageExport : public QObject
{
    Q_OBJECT

private slots:
    void formatByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("png") << "p.png" << QByteArray("png") << QByteArray("\x89PNG");
        QTest::newRow("PNG") << "p.PNG" << QByteArray("png") << QByteArray("\x89PNG");
        QTest::newRow("bmp") << "p.Bmp" << QByteArray("bmp") << QByteArray("BM");
        QTest::newRow("jpg") << "p.jpg" << QByteArray("jpeg") << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("none") << "p" << QByteArray("jpeg") << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("png.txt") << "p.png.txt" << QByteArray("jpeg") << QByteArray("\xFF\xD8\xFF");
    }

    void formatByName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, magic);
        QCOMPARE(PictureFormatOf(name), format);
        QTemporaryDir dir;
        QImage bitmap;
        const QString path = dir.filePath(name);
        QCOMPARE(ExportPageImage(pageWithText(), 0, RenderContext(), path, bitmap),
                 PageExportOutcome::Written);
        QVERIFY(magicOf(path).startsWith(magic));
    }

    // The offered resolutions give the page's pixel size times dpi/96, and above 96 dpi
    // letters have smooth (grey) edges, while 96 dpi keeps the crisp screen picture.
    void resolution_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("size");
        QTest::newRow("96") << 96 << QSize(793, 1122);
        QTest::newRow("150") << 150 << QSize(1239, 1753);
        QTest::newRow("300") << 300 << QSize(2478, 3506);
    }

    void resolution()
    {
        QFETCH(int, dpi);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.png"));
        QImage bitmap;
        PageExport options;
        options.dpi = dpi;
        QCOMPARE(ExportPageImage(pageWithText(), 0, RenderContext(), path, bitmap, options),
                 PageExportOutcome::Written);
        const QImage written(path);
        QCOMPARE(written.size(), size);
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
        QImage bitmap;
        QCOMPARE(ExportPageImage(pageWithText(), 1, RenderContext(), path, bitmap),
                 PageExportOutcome::EmptyPage);
        Document big = pageWithText();
        big.setup.Width = big.setup.Height = 1200.0;
        PageExport options;
        options.dpi = 600;
        QVERIFY(!PageFitsAtDpi(big, RenderContext(), 600));
        QCOMPARE(ExportPageImage(big, 0, RenderContext(), path, bitmap, options),
                 PageExportOutcome::TooLarge);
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
        const QString gone = dir.filePath(QStringLiteral("gone.jpg"));
        const QString junk = dir.filePath(QStringLiteral("junk.bmp"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no picture");
        f.close();
        Document doc = pageWithText();
        QVERIFY(doc.add(0, ImagePartRecord(gone, QRect(0, 0, 30, 30))).ok());
        QVERIFY(doc.add(2, ImagePartRecord(junk, QRect(0, 0, 30, 30))).ok());
        QCOMPARE(UnreadablePhotos(doc, {0, 1, 2}, dir.path()), (QStringList{gone, junk}));
        QCOMPARE(UnreadablePhotos(doc, {1}, dir.path()), QStringList());

        const QString path = dir.filePath(QStringLiteral("p.jpg"));
        QImage bitmap;
        QStringList unloaded;
        PageExport options;
        options.strict = strict;
        options.dpi = dpi;
        options.unloadedPictures = &unloaded;
        QCOMPARE(ExportPageImage(doc, 0, RenderContext(), path, bitmap, options),
                 strict ? PageExportOutcome::PhotoMissing : PageExportOutcome::Written);
        QCOMPARE(unloaded, QStringList{gone});
        QCOMPARE(QFile::exists(path), !strict);
    }
};

QTEST_MAIN(TestPageExport)
#include "tst_pageexport.moc"
