// The kept part pictures: a photo is read once while its file stays the same and again
// once it changes, at the size it is drawn at; the cache keeps to its byte budget; a kept
// picture never lets a page pass its picture budget.

#include <QtTest>

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include "PartRecords.h"
#include "model/document/Document.h"
#include "output/DocumentPages.h"
#include "output/DocumentPdf.h"
#include "render/PagePainter.h"
#include "render/PictureCache.h"
#include "render/PictureLoader.h"

namespace
{

bool writeBmp(const QString& path, QRgb colour, const QDateTime& modified)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(path, "BMP")) return false;
    QFile f(path);
    return f.open(QIODevice::ReadWrite) &&
           f.setFileTime(modified, QFileDevice::FileModificationTime);
}

PartRecord photoRecord(const QString& path)
{
    return ImagePartRecord(path, 0, 0, 20, 10);
}

} // namespace

class TestPictureCache : public QObject
{
    Q_OBJECT

private slots:
    void photoReadAgainOnlyWhenItsFileChanges_data();
    void photoReadAgainOnlyWhenItsFileChanges();
    void keepsToItsBudget();
    void keptPictureKeepsToThePageBudget();
    void photoDecodedOnceAtItsDrawnSize();
    void onePhotoMadeOnceByManyThreads();
    void printedPhotoKeptAtItsPrintedSize();
};

void TestPictureCache::photoReadAgainOnlyWhenItsFileChanges_data()
{
    QTest::addColumn<int>("secondsLater"); // the rewritten file's modification time
    QTest::addColumn<bool>("readAgain");
    QTest::newRow("same size and time: kept picture") << 0 << false;
    QTest::newRow("newer file: read again") << 5 << true;
}

void TestPictureCache::photoReadAgainOnlyWhenItsFileChanges()
{
    QFETCH(int, secondsLater);
    QFETCH(bool, readAgain);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.bmp"));
    const QDateTime when = QDateTime::currentDateTime().addDays(-1);
    QVERIFY(writeBmp(path, qRgb(255, 0, 0), when));
    PictureCache cache;
    PagePaint options;
    options.cache = &cache;
    const PartRecord rec = photoRecord(path);
    QCOMPARE(MakePartPicture(rec, RenderContext{}, kPagePictureBytes, options).image.pixel(0, 0),
             qRgb(255, 0, 0));
    // Same bytes count, other colour.
    QVERIFY(writeBmp(path, qRgb(0, 0, 255), when.addSecs(secondsLater)));
    const QRgb now =
        MakePartPicture(rec, RenderContext{}, kPagePictureBytes, options).image.pixel(0, 0);
    QCOMPARE(now, readAgain ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    // A photo that cannot be read is not kept: once readable it shows.
    QVERIFY(QFile::remove(path));
    QStringList unloaded;
    options.unloadedPictures = &unloaded;
    QCOMPARE(MakePartPicture(rec, RenderContext{}, kPagePictureBytes, options).image,
             ErrorPicture());
    QCOMPARE(unloaded, QStringList{path});
    QVERIFY(writeBmp(path, qRgb(0, 255, 0), when.addSecs(60)));
    QCOMPARE(MakePartPicture(rec, RenderContext{}, kPagePictureBytes, options).image.pixel(0, 0),
             qRgb(0, 255, 0));
}

void TestPictureCache::keepsToItsBudget()
{
    // Room for two 20 x 10 pictures (800 bytes and a one-byte key each), not three.
    PictureCache cache(1700);
    PartPicture picture;
    picture.image = QImage(20, 10, QImage::Format_RGB32);
    for (const char* key : {"a", "b", "c"}) {
        picture.image.fill(qRgb(key[0], 0, 0));
        cache.insert(QByteArray(key), picture);
    }
    QCOMPARE(cache.size(), 2);
    QCOMPARE(cache.bytes(), qint64(2 * 801));
    QVERIFY(!cache.find("a")); // the least recently used went first
    QCOMPARE(cache.find("c")->image.pixel(0, 0), qRgb('c', 0, 0));
    // Using "b" makes "c" the one to go next.
    QVERIFY(cache.find("b"));
    cache.insert("d", picture);
    QVERIFY(!cache.find("c"));
    QVERIFY(cache.find("b") && cache.find("d"));
    // A picture larger than the whole budget is not kept and drops nothing.
    PartPicture big;
    big.image = QImage(100, 100, QImage::Format_RGB32);
    cache.insert("big", big);
    QVERIFY(!cache.find("big"));
    QCOMPARE(cache.size(), 2);
}

void TestPictureCache::keptPictureKeepsToThePageBudget()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.bmp"));
    QVERIFY(writeBmp(path, qRgb(0, 128, 0), QDateTime::currentDateTime().addDays(-1)));
    PictureCache cache;
    PagePaint options;
    options.cache = &cache;
    const PartRecord rec = photoRecord(path);
    QCOMPARE(MakePartPicture(rec, RenderContext{}, kPagePictureBytes, options).image.size(),
             QSize(20, 10));
    // 20 x 10 x 4 bytes do not fit in 799: the placeholder, as without a cache.
    QCOMPARE(MakePartPicture(rec, RenderContext{}, 799, options).image, ErrorPicture());
    QCOMPARE(MakePartPicture(rec, RenderContext{}, 800, options).image.pixel(0, 0),
             qRgb(0, 128, 0));
}

void TestPictureCache::photoDecodedOnceAtItsDrawnSize()
{
    // A 24-megapixel photo: blue with a yellow bottom-right pixel block.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    {
        QImage photo(6000, 4000, QImage::Format_RGB32);
        photo.fill(qRgb(0, 0, 255));
        QPainter(&photo).fillRect(5000, 3000, 1000, 1000, QColor(255, 255, 0));
        QVERIFY(photo.save(path, "JPEG", 50));
    }
    Document doc = BlankDocument();
    PartRecord rec = ImagePartRecord(path, 10, 10, 700, 467);
    QVERIFY(doc.add(0, rec).ok());
    rec.Top = 600;
    QVERIFY(doc.add(0, rec).ok());

    PictureCache cache;
    QImage page;
    QVERIFY(ComposeDocumentPage(doc, 0, RenderContext{}, page, nullptr, nullptr, kPagePictureBytes,
                                &cache));
    QCOMPARE(cache.made(), 1); // two parts, one decode
    PagePaint options;
    options.cache = &cache;
    const PartPicture kept = MakePartPicture(rec, RenderContext{}, kPagePictureBytes, options);
    QCOMPARE(kept.image.size(), QSize(750, 500)); // 1/8 of 6000 x 4000
    QCOMPARE(cache.made(), 1);
    // Drawn at the part's 700 x 467, not at the picture's size.
    for (const int top : {10, 600}) {
        QVERIFY(qBlue(page.pixel(10, top)) > 230 && qRed(page.pixel(10, top)) < 25);
        QVERIFY(qRed(page.pixel(10 + 699, top + 466)) > 230);
        QCOMPARE(page.pixel(10 + 700, top + 466), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(10 + 699, top + 467), qRgb(255, 255, 255));
    }
    // Redrawing the page decodes nothing.
    QVERIFY(ComposeDocumentPage(doc, 0, RenderContext{}, page, nullptr, nullptr, kPagePictureBytes,
                                &cache));
    QCOMPARE(cache.made(), 1);

    // A painter at twice the page's resolution needs twice the pixels: 1/4.
    QImage sharp(1586, 2244, QImage::Format_RGB32);
    {
        QPainter painter(&sharp);
        painter.scale(2, 2);
        PaintPage(painter, doc, 0, RenderContext{}, options);
    }
    QCOMPARE(cache.made(), 2);
    options.photoScale = 2;
    QCOMPARE(MakePartPicture(rec, RenderContext{}, kPagePictureBytes, options).image.size(),
             QSize(1500, 1000));
    QCOMPARE(cache.made(), 2);

    // A part resized larger than its picture is decoded again, larger.
    options.photoScale = 0;
    rec.Width = 1600;
    rec.Height = 1000;
    const PartPicture larger = MakePartPicture(rec, RenderContext{}, kPagePictureBytes, options);
    QCOMPARE(larger.image.size(), QSize(3000, 2000));
    QCOMPARE(larger.decodedAt, QSize(3000, 2000));
    QCOMPARE(cache.made(), 3);
    rec.Width = 6000;
    rec.Height = 4000;
    QCOMPARE(MakePartPicture(rec, RenderContext{}, kPagePictureBytes, options).image.size(),
             QSize(6000, 4000));
    QCOMPARE(cache.made(), 4);

    // A changed file is decoded again.
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(10),
                              QFileDevice::FileModificationTime));
    }
    rec.Width = 700;
    rec.Height = 467;
    QCOMPARE(MakePartPicture(rec, RenderContext{}, kPagePictureBytes, options).image.size(),
             QSize(750, 500));
    QCOMPARE(cache.made(), 5);
}

void TestPictureCache::onePhotoMadeOnceByManyThreads()
{
    // Four threads ask at once for a picture that takes a while to make: it is made once,
    // and every one of them gets it. Each thread counts itself in just before it asks, and
    // the maker does not finish until all four have, so the other three ask while it is
    // still being made. A maker left waiting fails the test instead of hanging it.
    PictureCache cache;
    constexpr int kThreads = 4;
    QSemaphore arrived;
    std::atomic<int> makers = 0;
    std::atomic<bool> allAsked = true;
    QList<QThread*> threads;
    QList<QRgb> got(kThreads, 0);
    for (int i = 0; i < kThreads; ++i)
        threads.append(QThread::create([&, i] {
            arrived.release();
            const PictureCache::Made made = cache.findOrMake("slow", [&] {
                ++makers;
                if (arrived.tryAcquire(kThreads, 5000))
                    arrived.release(kThreads); // a second maker (a faulty cache) need not wait
                else
                    allAsked = false;
                PictureCache::Made m;
                m.picture.image = QImage(4, 4, QImage::Format_RGB32);
                m.picture.image.fill(qRgb(9, 8, 7));
                return m;
            });
            got[i] = made.picture.image.pixel(0, 0);
        }));
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        QVERIFY(t->wait(20000));
        delete t;
    }
    QVERIFY2(allAsked.load(), "the picture was made before all four threads asked for it");
    QCOMPARE(makers.load(), 1);
    QCOMPARE(cache.made(), 1);
    QCOMPARE(got, QList<QRgb>(kThreads, qRgb(9, 8, 7)));
}

QTEST_MAIN(TestPictureCache)
#include "tst_picturecache.moc"

// Printing draws a photo at the printer's resolution of its printed size; the picture is
// kept, so printing the page again (or the preview, then printing) decodes nothing.
void TestPictureCache::printedPhotoKeptAtItsPrintedSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("print.bmp"));
    QVERIFY(writeBmp(path, qRgb(0, 0, 255), QDateTime::currentDateTime()));
    Document doc = BlankDocument();
    QVERIFY(doc.add(0, ImagePartRecord(path, 0, 0, 8, 4)).ok());

    PictureCache cache;
    PrintDevice device;
    device.printable = QSize(1240, 1754); // A4 at 150 dpi
    device.dpiX = device.dpiY = 150;
    QImage sheet(device.printable, QImage::Format_RGB32);
    for (int i = 0; i < 2; ++i) {
        QPainter painter(&sheet);
        QVERIFY(
            PaintPrintedPage(painter, doc, 0, RenderContext{}, device, nullptr, nullptr, &cache));
        QCOMPARE(cache.made(), 1); // made through the cache the first time, found the second
    }
}
