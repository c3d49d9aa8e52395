// The kept part pictures: a photo is read once while its file stays the same and again
// once it changes; the cache keeps to its byte budget; a kept picture never lets a page
// pass its picture budget.

#include <QtTest>

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "model/Cp932.h"
#include "model/PartFields.h"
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

TPartRecord photoRecord(const QString& path)
{
    TPartRecord rec;
    rec.Kind = pkImage;
    SetPathAreaBytes(rec, *ToCp932(path));
    rec.Width = 20;
    rec.Height = 10;
    return rec;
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
    const TPartRecord rec = photoRecord(path);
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
    const TPartRecord rec = photoRecord(path);
    QCOMPARE(MakePartPicture(rec, RenderContext{}, kPagePictureBytes, options).image.size(),
             QSize(20, 10));
    // 20 x 10 x 4 bytes do not fit in 799: the placeholder, as without a cache.
    QCOMPARE(MakePartPicture(rec, RenderContext{}, 799, options).image, ErrorPicture());
    QCOMPARE(MakePartPicture(rec, RenderContext{}, 800, options).image.pixel(0, 0),
             qRgb(0, 128, 0));
}

QTEST_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
