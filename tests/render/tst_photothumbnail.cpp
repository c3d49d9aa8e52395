#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "render/PhotoThumbnail.h"
#include "ExifFiles.h"
#include "PictureFiles.h"

// The photo row's thumbnails: the camera's preview when there is one, otherwise the photo
// decoded small, turned as its tag says; what could be read of a damaged JPEG; nothing for
// what is no picture.

namespace
{

QImage filled(QSize size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

} // namespace

class TestPhotoThumbnail : public QObject
{
    Q_OBJECT

private slots:
    void thumbnails_data()
    {
        const QByteArray red = EncodedPicture(filled(QSize(800, 600), Qt::red), "JPEG");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("camera preview")
            << "p.jpg"
            << WithExif(red, {false, {}, EncodedPicture(filled(QSize(160, 120), Qt::blue), "JPEG")})
            << QSize(96, 72) << qRgb(0, 0, 255);
        // Held upside down: the preview is stored as the photo is, and turned with it.
        QImage halves(160, 120, QImage::Format_RGB32);
        halves.fill(Qt::blue);
        for (int y = 60; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                halves.setPixel(x, y, qRgb(255, 255, 0));
        QTest::newRow("camera preview, upside down")
            << "p.jpg" << WithExif(red, {false, {}, EncodedPicture(halves, "JPEG"), 3})
            << QSize(96, 72) << qRgb(255, 255, 0);
        QTest::newRow("decoded small") << "p.jpg" << red << QSize(96, 72) << qRgb(255, 0, 0);
        QTest::newRow("turned by its tag")
            << "p.jpg" << WithExifOrientation(red, 6) << QSize(72, 96) << qRgb(255, 0, 0);
        QTest::newRow("png") << "p.png" << EncodedPicture(filled(QSize(300, 100), Qt::green), "PNG")
                             << QSize(96, 32) << qRgb(0, 255, 0);
        // Cut after its first rows: the top shows, as a list shows it.
        QTest::newRow("cut short")
            << "p.jpg" << red.left(red.size() * 2 / 3) << QSize(96, 72) << qRgb(255, 0, 0);
        QTest::newRow("no picture") << "p.jpg" << QByteArray("not a photo") << QSize() << QRgb();
    }

    void thumbnails()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(QRgb, colour);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const QImage thumb = PhotoThumbnail(path, 96);
        if (!size.isValid()) {
            QVERIFY(thumb.isNull());
            return;
        }
        QCOMPARE(thumb.size(), size);
        QVERIFY2(near(thumb.pixel(size.width() / 2, 2), colour),
                 qPrintable(QString::number(thumb.pixel(size.width() / 2, 2), 16)));
        QVERIFY(PhotoThumbnail(dir.filePath(QStringLiteral("gone.jpg")), 96).isNull());
    }
};

QTEST_MAIN(TestPhotoThumbnail)
#include "tst_photothumbnail.moc"
