#include <limits>

#include <QtTest>

#include "PartRecords.h"
#include "model/files/Cp932.h"
#include "model/document/PartFields.h"
#include "model/document/DocumentFile.h"
#include "output/ImageExport.h"
#include "TestSupport.h"
#include "ui/PartControl.h"

// The window with files that could hurt it: a page image saved onto the document or onto
// a photo it uses, a document whose page setup gives no page, and parts stored at the
// ends of int's range, which must come back byte for byte when saved again.

using Kind = ScriptedModalUi::Kind;

namespace
{

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Document documentWith(const PartRecord& part)
{
    Document d = BlankDocument(); // A4 at 96 pixels per inch, as the window draws it
    PutPart(d, 0, part);
    return d;
}

} // namespace

class TestFileSafety : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }

    void exportOntoInputsIsRefused_data()
    {
        QTest::addColumn<QString>("onto");
        QTest::newRow("the document opened") << "open";
        QTest::newRow("the document saved") << "save";
        QTest::newRow("a photo on a page") << "photo";
        // The stored path is gone; the photo is read from beside the document.
        QTest::newRow("a moved photo found beside the document") << "moved";
    }

    void exportOntoInputsIsRefused()
    {
        QFETCH(QString, onto);
        MainFixture f;
        const QString photo = f.path(QStringLiteral("photo.bmp"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(photo, "BMP"));
        const QString document = f.path(QStringLiteral("d.pmr"));
        const QString stored = onto == u"moved" ? f.path(QStringLiteral("gone/photo.bmp")) : photo;
        QVERIFY(WriteDocumentFile(
            document, EncodeDocument(documentWith(ImagePartRecord(stored, 5, 5, 40, 40)))));
        // Opened through 開く's file dialog, or opened and then saved under its name by
        // 名前を付けて保存: either way the dialogs remember the document's name.
        f.ui.files.push_back(document);
        if (onto == u"save") {
            QVERIFY(f.main->documents().openFile(document));
            f.main->documents().save(true);
        } else {
            f.main->documents().open();
        }
        QCOMPARE(f.main->controller().path(), QFileInfo(document).absoluteFilePath());
        const QString target = onto == u"photo" || onto == u"moved" ? photo : document;
        const QByteArray before = readAll(target);

        f.main->output().savePageImage(0, target);
        QCOMPARE(f.ui.count(Kind::Warning), 1);
        QCOMPARE(f.ui.last(Kind::Warning)->text, ExportOntoInputMessage());
        QCOMPARE(readAll(target), before);

        // Any other name is written.
        f.main->output().savePageImage(0, f.path(QStringLiteral("page.jpg")));
        QCOMPARE(f.ui.count(Kind::Warning), 1);
        QVERIFY(QFile::exists(f.path(QStringLiteral("page.jpg"))));
    }

    void unusablePageSetupIsRefusedOnOpen_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("zero") << 0.0;
        QTest::newRow("5000 mm") << 5000.0;
        QTest::newRow("1e308") << 1e308;
    }

    void unusablePageSetupIsRefusedOnOpen()
    {
        QFETCH(double, width);
        MainFixture f;
        Document d = documentWith(ImagePartRecord(f.path("x.jpg"), 0, 0, 10, 10));
        d.setup.Width = width;
        const QString document = f.path(QStringLiteral("bad.pmr"));
        QVERIFY(WriteDocumentFile(document, EncodeDocument(d)));
        const PageSetup before = f.main->document().setup;
        QVERIFY(!f.main->documents().openFile(document));
        QCOMPARE(f.ui.count(Kind::Error), 1);
        QVERIFY(f.ui.last(Kind::Error)->text.contains(QStringLiteral("ﾍﾟｰｼﾞ設定")));
        QVERIFY(f.main->document().setup == before);
        QCOMPARE(f.main->document().count(0), 1);
    }

    void extremePositionsSurviveOpenAndSave_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        constexpr int max = std::numeric_limits<int>::max();
        constexpr int min = std::numeric_limits<int>::min();
        QTest::newRow("largest") << max << max;
        QTest::newRow("smallest, negative size") << min << min;
        QTest::newRow("ordinary") << 100 << 50;
    }

    void extremePositionsSurviveOpenAndSave()
    {
        QFETCH(int, left);
        QFETCH(int, width);
        MainFixture f;
        const QString document = f.path(QStringLiteral("far.pmr"));
        const QByteArray bytes = EncodeDocument(
            documentWith(ImagePartRecord(f.path("x.jpg"), left, left, width, width)));
        QVERIFY(WriteDocumentFile(document, bytes));
        QVERIFY(f.main->documents().openFile(document));
        QImage page;
        QVERIFY(f.main->output().renderPage(0, page));
        const QString again = f.path(QStringLiteral("again.pmr"));
        QVERIFY(f.main->documents().saveTo(again));
        QCOMPARE(readAll(again), bytes);
    }
};

QTEST_MAIN(TestFileSafety)
#include "tst_filesafety.moc"
