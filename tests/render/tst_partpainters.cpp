#include <QPainter>
#include <QtTest>

#include "PartRecords.h"
#include "model/document/PartKinds.h"
#include "render/PagePainter.h"
#include "render/PartPainters.h"

Q_DECLARE_METATYPE(PartRecord)

// The painters of the part kinds: one for every kind a document can hold, each charging the
// page what its picture takes, and a kind this program does not know drawn as nothing.

namespace
{

PartRecord blackText(bool transparent)
{
    return TextPartRecord(QStringLiteral("春の日"), {.place = {8, 6, 0, 0},
                                                     .font = DefaultFontAt(14, 0x000000),
                                                     .transparent = transparent,
                                                     .background = 0x00FFFF});
}

// The page drawn on a bitmap of its own size, or with `deviceScale` onto one that much finer.
QImage painted(const Document& doc, qint64 budget, double deviceScale)
{
    const double scale = deviceScale > 0 ? deviceScale : 1.0;
    const QSize page(doc.records[0][0].Width, doc.records[0][0].Height);
    QImage out((QSizeF(page) * scale).toSize(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.scale(scale, scale);
    PagePaint options;
    options.pageBudget = budget;
    options.deviceScale = deviceScale;
    PaintPage(painter, doc, 0, RenderContext{}, options);
    return out;
}

bool hasColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) return true;
    return false;
}

} // namespace

class TestPartPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyKindHasItsPainter()
    {
        for (const PartKindInfo& row : PartKinds()) {
            const PartPainter* painter = PartPainterOf(row.number);
            QVERIFY2(painter, row.name.data());
            QCOMPARE(&painter->kind(), &row);
            QCOMPARE(painter->drawsPhoto(), row.charge == PictureCharge::Photo);
        }
        for (const int32_t unknown :
             {int32_t(pkNone), int32_t(-1), PartKinds().back().number + 1, 1000})
            QCOMPARE(PartPainterOf(unknown), nullptr);
    }

    // What a part drawn on a finer device is charged (its picture's size, keyed or not) is
    // what its picture takes on screen, so both refuse the same parts.
    void chargeIsWhatThePictureTakes_data()
    {
        QTest::addColumn<PartRecord>("rec");
        QTest::newRow("opaque text") << blackText(false);
        QTest::newRow("transparent text") << blackText(true);
        QTest::newRow("calendar") << CalendarPartRecord(2027, 2, {.place = {0, 0, 210, 160}});
        QTest::newRow("frame") << FramePartRecord(QSize(50, 30), 0x0000FF00u, 0);
    }
    void chargeIsWhatThePictureTakes()
    {
        QFETCH(PartRecord, rec);
        const PartPainter* painter = PartPainterOf(rec.Kind);
        QVERIFY(painter);
        QVERIFY(!painter->drawsPhoto());
        const RenderContext ctx;
        const RenderedPart rendered = painter->render(rec, ctx, kPagePictureBytes);
        QVERIFY(rendered.redrawn);
        const QSize size = painter->pictureSize(rec, ctx);
        QVERIFY(!size.isEmpty());
        QCOMPARE(rendered.picture.image.size(), size);
        QCOMPARE(rendered.picture.transparent, painter->keyed(rec));
        QCOMPARE(PictureMemory(rendered.picture),
                 PictureBytes(size.width(), size.height(), painter->keyed(rec)));
        // The same routine draws onto a page as onto the picture.
        QImage page(size, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter onPage(&page);
        QVERIFY(!painter->paint(onPage, rec, ctx, PaintTarget::OnPicture));
        onPage.end();
        QCOMPARE(page, rendered.picture.image);
    }

    void photoPainterMakesNoPicture()
    {
        const PartRecord photo = ImagePartRecord(QStringLiteral("none.jpg"), 0, 0, 40, 30);
        const PartPainter* painter = PartPainterOf(photo.Kind);
        QVERIFY(painter && painter->drawsPhoto());
        QVERIFY(!painter->render(photo, RenderContext{}, kPagePictureBytes).redrawn);
        QCOMPARE(painter->pictureSize(photo, RenderContext{}), QSize(40, 30));
    }

    // A part of a kind this program does not know is neither drawn nor charged: the text
    // after it keeps the whole budget, on a page picture and on a finer device alike.
    void unknownKindIsNothing_data()
    {
        QTest::addColumn<double>("deviceScale");
        QTest::newRow("page picture") << 0.0;
        QTest::newRow("finer device") << 2.0;
    }
    void unknownKindIsNothing()
    {
        QFETCH(double, deviceScale);
        const PartRecord text = blackText(false);
        const QSize textSize = PartPainterOf(pkText)->pictureSize(text, RenderContext{});
        const qint64 budget = PictureBytes(textSize.width(), textSize.height());
        Document plain = BlankDocument({.frame = QSize(120, 60)});
        PutPart(plain, 0, text);
        Document withUnknown = BlankDocument({.frame = QSize(120, 60)});
        PartRecord unknown = PlacedPartRecord(9, PageRect(0, 0, 4000, 4000));
        PutPart(withUnknown, 0, unknown);
        PutPart(withUnknown, 0, text);
        const QImage expected = painted(plain, budget, deviceScale);
        // The text is drawn, not the placeholder: its yellow background shows.
        QVERIFY(hasColour(expected, qRgb(255, 255, 0)));
        QCOMPARE(painted(withUnknown, budget, deviceScale), expected);
        QCOMPARE(MakePartPicture(unknown, RenderContext{}, kPagePictureBytes).image, QImage());
    }
};

QTEST_MAIN(TestPartPainters)
#include "tst_partpainters.moc"
