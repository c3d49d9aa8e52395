#include <cmath>

#include <QTest>

#include "PartRecords.h"
#include "model/document/DocumentFile.h"
#include "model/document/PartStrings.h"
#include "model/document/PhotoFit.h"

class TestPhotoFit : public QObject
{
    Q_OBJECT
private slots:
    // The filled window has the frame's shape, lies on the photo and never gets wider
    // than the photo allows, whatever trim is asked for.
    void fillWindowStaysOnThePhoto_data()
    {
        QTest::addColumn<QSizeF>("photo");
        QTest::addColumn<QSizeF>("frame");
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("cy");
        QTest::addColumn<double>("zoom");
        QTest::newRow("4:3 into 3:2 centred")
            << QSizeF(400, 300) << QSizeF(300, 200) << 0.5 << 0.5 << 1.0;
        QTest::newRow("4:3 into tall") << QSizeF(400, 300) << QSizeF(100, 400) << 0.5 << 0.5 << 1.0;
        QTest::newRow("pushed past the corner")
            << QSizeF(400, 300) << QSizeF(100, 100) << -3.0 << 9.0 << 2.0;
        QTest::newRow("zoom below one")
            << QSizeF(300, 400) << QSizeF(200, 100) << 0.9 << 0.1 << 0.2;
        QTest::newRow("zoom far in") << QSizeF(300, 400) << QSizeF(200, 100) << 1.0 << 1.0 << 500.0;
        QTest::newRow("not a number")
            << QSizeF(300, 400) << QSizeF(200, 100) << qQNaN() << qInf() << qQNaN();
    }
    void fillWindowStaysOnThePhoto()
    {
        QFETCH(QSizeF, photo);
        QFETCH(QSizeF, frame);
        QFETCH(double, cx);
        QFETCH(double, cy);
        QFETCH(double, zoom);
        const QRectF w = FillWindow(photo, frame, PhotoTrim{cx, cy, zoom});
        QVERIFY(w.left() >= -1e-9 && w.top() >= -1e-9);
        QVERIFY(w.right() <= photo.width() + 1e-9 && w.bottom() <= photo.height() + 1e-9);
        QVERIFY(std::abs(w.width() / w.height() - frame.width() / frame.height()) < 1e-9);
        // Zoom 1 reaches two edges of the photo; a larger zoom is never below that.
        const double widest =
            std::min(photo.width(), photo.height() * frame.width() / frame.height());
        QVERIFY(w.width() <= widest + 1e-9);
        QVERIFY(w.width() >= widest / kMaxTrimZoom - 1e-9);
    }

    // Each value is set and cleared on its own; the other stays.
    void valuesAreIndependent()
    {
        PartRecord rec = ImagePartRecord(QStringLiteral("/tmp/p.jpg"), 0, 0, 10, 10);
        SetPhotoFit(rec, PhotoFit::Inside);
        SetPhotoTrim(rec, PhotoTrim{0.1, 0.2, 3});
        SetPhotoTrim(rec, PhotoTrim());
        QCOMPARE(PhotoFitOf(rec), PhotoFit::Inside);
        SetPhotoTrim(rec, PhotoTrim{0.1, 0.2, 3});
        SetPhotoFit(rec, PhotoFit::Stretch);
        QCOMPARE(PhotoTrimOf(rec), (PhotoTrim{0.1, 0.2, 3}));
        // A new photo path keeps them too.
        SetImagePath(rec, QStringLiteral("/tmp/other.jpg"));
        QCOMPARE(PhotoTrimOf(rec), (PhotoTrim{0.1, 0.2, 3}));
    }

    void insideKeepsProportions()
    {
        const QRectF r = InsideRect(QSizeF(400, 300), QSizeF(300, 300));
        QCOMPARE(r, QRectF(0, 37.5, 300, 225));
    }

    // The whole photo is decoded for a fill so that the window gets the frame's pixels.
    void wholeDrawnSizeFollowsTheWindow()
    {
        const QSizeF photo(4000, 3000), frame(300, 300);
        QCOMPARE(WholePhotoDrawnSize(photo, frame, PhotoFit::Stretch, {}), frame);
        QCOMPARE(WholePhotoDrawnSize(photo, frame, PhotoFit::Inside, {}), QSizeF(300, 225));
        QCOMPARE(WholePhotoDrawnSize(photo, frame, PhotoFit::Fill, {}), QSizeF(400, 300));
        QCOMPARE(WholePhotoDrawnSize(photo, frame, PhotoFit::Fill, PhotoTrim{0.5, 0.5, 2}),
                 QSizeF(800, 600));
    }

    // Mode and trim survive a save and an open; a part back at stretch and centred stores
    // nothing, so the file is the fixed layout alone as before.
    void documentRoundTrip()
    {
        Document doc = BlankDocument();
        PartRecord rec = ImagePartRecord(QStringLiteral("/tmp/p.jpg"), 10, 10, 300, 200);
        SetPhotoFit(rec, PhotoFit::Fill);
        SetPhotoTrim(rec, PhotoTrim{0.25, 0.75, 1.5});
        QVERIFY(doc.add(3, rec).ok());
        const DecodedDocument back = DecodeDocument(EncodeDocument(doc));
        QVERIFY(back.doc);
        const PartRecord& read = back.doc->part(3, 1);
        QCOMPARE(PhotoFitOf(read), PhotoFit::Fill);
        QCOMPARE(PhotoTrimOf(read), (PhotoTrim{0.25, 0.75, 1.5}));

        SetPhotoFit(rec, PhotoFit::Stretch);
        SetPhotoTrim(rec, PhotoTrim());
        QVERIFY(rec.Extras.isEmpty());
        QVERIFY(doc.replace(3, 1, rec).ok());
        QCOMPARE(EncodeDocument(doc).size(), 186440);
    }
};

QTEST_GUILESS_MAIN(TestPhotoFit)
#include "tst_photofit.moc"
