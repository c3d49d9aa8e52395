#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include "output/Exporter.h"
#include "PartRecords.h"

// The one exporter's result: what it wrote, what it refused and why, and the problems of
// each page, for pictures, the PDF and the thumbnail alike.

namespace
{

Document threePages(const QString& missingPhoto)
{
    Document doc = BlankDocument();
    doc.add(0, TextPartRecord(QStringLiteral("一月"),
                              {.place = {40, 40, 1, 1}, .font = DefaultFontAt(20)}));
    doc.add(2, TextPartRecord(QStringLiteral("三月"),
                              {.place = {40, 40, 1, 1}, .font = DefaultFontAt(20)}));
    doc.add(2, ImagePartRecord(missingPhoto, {100, 100, 60, 40}));
    doc.add(4, TextPartRecord(QStringLiteral("五月"),
                              {.place = {40, 40, 1, 1}, .font = DefaultFontAt(20)}));
    return doc;
}

RenderContext contextIn(const QTemporaryDir& dir)
{
    RenderContext ctx;
    ctx.documentFolder = dir.path();
    return ctx;
}

QList<int> allPages()
{
    QList<int> pages;
    for (int p = 0; p < kPageCount; ++p)
        pages.append(p);
    return pages;
}

} // namespace

class TestExportDocument : public QObject
{
    Q_OBJECT

private slots:
    // Numbered pictures and a PDF of the pages with parts; a photo that cannot be loaded is
    // told with its page, drawn as the placeholder unless strict, and strict writes nothing.
    void pagesAndProblems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("pictures") << "cal.jpg" << false
                                  << QStringList{"cal-01.jpg", "cal-03.jpg", "cal-05.jpg"};
        QTest::newRow("pictures, strict") << "cal.jpg" << true << QStringList();
        QTest::newRow("pdf") << "cal.pdf" << false << QStringList{"cal.pdf"};
        QTest::newRow("pdf, strict") << "cal.pdf" << true << QStringList();
    }

    void pagesAndProblems()
    {
        QFETCH(QString, name);
        QFETCH(bool, strict);
        QFETCH(QStringList, written);
        QTemporaryDir dir;
        const QString gone = dir.filePath(QStringLiteral("gone.jpg"));
        ExportSettings settings;
        settings.pages = allPages();
        settings.numbered = true;
        settings.strict = strict;
        const ExportResult result =
            ExportDocument(threePages(gone), contextIn(dir), dir.filePath(name), settings);
        QCOMPARE(result.status, strict ? ExportStatus::Refused : ExportStatus::Written);
        QCOMPARE(result.refusal, strict ? ExportRefusal::PhotoMissing : ExportRefusal::None);
        QCOMPARE(result.missingPhotos(), QStringList{gone});
        // Found before anything was drawn when strict, on the third page otherwise.
        QCOMPARE(result.problems.first().page, strict ? -1 : 2);
        QStringList expected;
        for (const QString& w : written)
            expected.append(dir.filePath(w));
        QCOMPARE(result.written, expected);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), written);
    }

    // No numbered page may land on the document or a photo it uses: refused before the
    // first page is written, naming both files.
    void refusedOntoInput()
    {
        QTemporaryDir dir;
        const QString photo = dir.filePath(QStringLiteral("p-05.jpg"));
        QImage(8, 8, QImage::Format_RGB32).save(photo);
        const QByteArray before = [&] {
            QFile f(photo);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        Document doc = threePages(dir.filePath(QStringLiteral("gone.jpg")));
        doc.add(4, ImagePartRecord(photo, {0, 0, 20, 20}));
        ExportSettings settings;
        settings.pages = allPages();
        settings.numbered = true;
        settings.documentPaths = {dir.filePath(QStringLiteral("cal.pmr"))};
        const ExportResult result =
            ExportDocument(doc, contextIn(dir), dir.filePath(QStringLiteral("p.jpg")), settings);
        QCOMPARE(result.status, ExportStatus::Refused);
        QCOMPARE(result.refusal, ExportRefusal::OntoInput);
        QCOMPARE(result.file, photo);
        QCOMPARE(result.input, photo);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("p-01.jpg"))));
        QFile f(photo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // Settings the window and the exporter choose: one picture takes the first page given
    // with parts, the format may differ from the name, JPEG quality is passed on, a page
    // too large for the resolution is refused before anything is drawn, nothing to write
    // is said as such, and a thumbnail is a PNG whatever the name.
    void settingsChosen()
    {
        QTemporaryDir dir;
        const Document doc = threePages(dir.filePath(QStringLiteral("gone.jpg")));
        const RenderContext ctx = contextIn(dir);
        ExportSettings settings;
        settings.pages = {1, 4, 2};
        ExportResult r =
            ExportDocument(doc, ctx, dir.filePath(QStringLiteral("one.jpg")), settings);
        QVERIFY(r.ok());
        QCOMPARE(r.written, QStringList{dir.filePath(QStringLiteral("one.jpg"))});
        QCOMPARE(r.problems.size(), 0); // page 5, not page 3 with the missing photo

        settings.format = ExportFormat::Png;
        QVERIFY(ExportDocument(doc, ctx, dir.filePath(QStringLiteral("png.jpg")), settings).ok());
        QCOMPARE(QImageReader(dir.filePath(QStringLiteral("png.jpg"))).format(), "png");

        settings.format = ExportFormat::Jpeg;
        qint64 sizes[2] = {};
        for (int q : {20, 95}) {
            settings.quality = q;
            const QString path = dir.filePath(QStringLiteral("q%1.jpg").arg(q));
            QVERIFY(ExportDocument(doc, ctx, path, settings).ok());
            sizes[q == 95] = QFileInfo(path).size();
        }
        QVERIFY2(sizes[0] < sizes[1],
                 qPrintable(QStringLiteral("%1 %2").arg(sizes[0]).arg(sizes[1])));

        Document big = doc;
        big.setup.Width = big.setup.Height = 1200.0;
        settings.dpi = 600;
        r = ExportDocument(big, ctx, dir.filePath(QStringLiteral("big.jpg")), settings);
        QCOMPARE(r.refusal, ExportRefusal::TooLarge);
        QCOMPARE(r.page, -1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("big.jpg"))));

        settings = ExportSettings();
        settings.pages = {1, 3};
        QCOMPARE(
            ExportDocument(doc, ctx, dir.filePath(QStringLiteral("none.pdf")), settings).status,
            ExportStatus::NothingToWrite);

        settings.thumbnail = 64;
        r = ExportDocument(doc, ctx, dir.filePath(QStringLiteral("thumb.pdf")), settings);
        QVERIFY(r.ok());
        const QImage thumb(dir.filePath(QStringLiteral("thumb.pdf")), "png");
        QCOMPARE(std::max(thumb.width(), thumb.height()), 64);
    }

    // A PDF the progress callback stops is cancelled, and nothing is left behind.
    void pdfCancelled()
    {
        QTemporaryDir dir;
        ExportSettings settings;
        settings.pages = allPages();
        settings.progress = [](int done, int) { return done < 2; };
        const QString path = dir.filePath(QStringLiteral("cal.pdf"));
        const ExportResult r = ExportDocument(threePages(dir.filePath(QStringLiteral("gone.jpg"))),
                                              contextIn(dir), path, settings);
        QCOMPARE(r.status, ExportStatus::Cancelled);
        QVERIFY(r.written.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestExportDocument)
#include "tst_exportdocument.moc"
