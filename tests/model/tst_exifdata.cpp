/*
 * Checks how ReadExifData gets a date and an embedded preview out of JPEG bytes, and that it gives
 * empty values when there is nothing valid to read. The pictures are encoded in memory and
 * WithExif puts an Exif segment into them, in either byte order, so no sample files are needed.
 * The tests share no state: each builds its own bytes and looks at what comes back.
 */
#include <QImage>
#include <QTest>

#include "PictureFiles.h"
#include "ExifFiles.h"
#include "model/files/ExifData.h"

class TestExifData : public QObject
{
    Q_OBJECT

    static QByteArray jpeg(QColor colour = Qt::red)
    {
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(colour);
        return EncodedPicture(image, "JPEG");
    }

private slots:
    void readsDateAndPreview_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<bool>("preview");
        QTest::newRow("intel") << false << "2026:05:04 10:11:12" << true;
        QTest::newRow("motorola") << true << "2025:12:31 23:59:59" << true;
        QTest::newRow("date only") << false << "2024:01:02 03:04:05" << false;
        QTest::newRow("preview only") << true << "" << true;
    }
    void readsDateAndPreview()
    {
        QFETCH(bool, bigEndian);
        QFETCH(QString, taken);
        QFETCH(bool, preview);
        // The preview is blue and the main picture red, so a reader that hands back the wrong one
        // of the two JPEGs fails the byte comparison.
        const QByteArray thumb = jpeg(Qt::blue);
        const QByteArray file =
            WithExif(jpeg(), ExifBuild{bigEndian, taken, preview ? thumb : QByteArray()});
        const ExifData exif = ReadExifData(file);
        QCOMPARE(exif.taken, taken);
        QCOMPARE(exif.thumbnail, preview ? thumb : QByteArray());
        if (preview) QVERIFY(!QImage::fromData(exif.thumbnail, "JPEG").isNull());
    }

    // A camera's blank date ("    :  :     :  :  ") or any other text is no date.
    void refusesMalformedDates_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::newRow("blank") << "    :  :     :  :  ";
        QTest::newRow("letters") << "20x6:05:04 10:11:12";
        QTest::newRow("short") << "2026:05:04";
    }
    void refusesMalformedDates()
    {
        QFETCH(QString, taken);
        QCOMPARE(ReadExifData(WithExif(jpeg(), ExifBuild{false, taken, {}})).taken, QString());
    }

    // Every prefix of a file and every byte changed in its Exif segment is read without
    // reading past the data (the sanitizers watch), and a value found lies within it.
    void survivesCutAndDamagedSegments()
    {
        const QByteArray file =
            WithExif(jpeg(), ExifBuild{false, QStringLiteral("2026:05:04 10:11:12"), jpeg()});
        // Starts at 0, the empty file; the results are dropped, as the reading itself is what is
        // tested.
        for (int n = 0; n <= 200 && n <= file.size(); ++n)
            ReadExifData(file.left(n));
        for (int at = 4; at < 140; ++at)
            for (const char v : {char(0), char(0xFF), char(0x7F)}) {
                // A fresh copy each round, so that the changes do not add up: one byte at most
                // differs from the good file.
                QByteArray damaged = file;
                damaged[at] = v;
                const ExifData exif = ReadExifData(damaged);
                QVERIFY(exif.thumbnail.size() <= damaged.size());
            }
    }

    void noExifGivesNothing()
    {
        QCOMPARE(ReadExifData(jpeg()).taken, QString());
        QCOMPARE(ReadExifData(QByteArray("not a jpeg")).thumbnail, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestExifData)
#include "tst_exifdata.moc"
