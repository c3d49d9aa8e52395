/*
 * Composes small synthetic pages with ComposePage and checks the result pixel by pixel. Each test
 * builds a frame picture for the page and part pictures for its layers, passes them in drawing
 * order with a destination image, then reads pixels just inside and just outside the expected
 * edges. The layers only point to their pictures, so a test keeps these in local variables while
 * it composes. Several tests also check what must not change: the frame's own picture, or the
 * destination's memory when it is used again.
 */
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "PartRecords.h"
#include "render/PageCompositor.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"

namespace
{

// qRgb sets alpha to 255, as QImage::pixel returns for an RGB32 image, so these values compare
// exactly.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kWhitePixel = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// Fill and outline are numbers with red in the lowest byte, unlike QRgb: 0x0000FF gives kRed and
// 0xFF0000 gives kBlue. Tests that want no visible border pass the same number twice.
PartPicture frame(int w, int h, uint32_t fill, uint32_t outline)
{
    return RenderFrame(FramePartRecord(QSize(w, h), fill, outline));
}

PartPicture solid(int w, int h, QRgb colour)
{
    PartPicture p;
    p.image = QImage(w, h, QImage::Format_RGB32);
    p.image.fill(colour);
    return p;
}

// The rectangle takes the picture's own size, so nothing is scaled; tests of stretching build a
// PageLayer by hand. The layer keeps the address of `picture`, which must outlive it.
PageLayer layer(const PartPicture& picture, int x, int y, bool isImage = false)
{
    return PageLayer{&picture, QRect(QPoint(x, y), picture.size()), isImage};
}

// The bounds are inclusive because QRect::bottom() and right() name the last row and column
// inside. An empty rectangle gives true without reading a pixel.
bool allPixels(const QImage& image, const QRect& rect, QRgb colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != colour) return false;
    return true;
}

} // namespace

class TestPageCompositor : public QObject
{
    Q_OBJECT
private slots:
    void noLayers();
    void frameOnly();
    void overlapOrder();
    void calendarOverColouredPage();
    void textBackgrounds();
    void stretchedImage();
    void cutAtPageEdge();
    void reusesDestination();
    void keyMadeWhenMissing();

private:
    // Shared by the slots that render calendars and texts. The table folder set in the calendar
    // test stays set for the slots run after it.
    RenderContext ctx;
};

void TestPageCompositor::noLayers()
{
    const PartPicture page = frame(200, 100, 0x00FF00, 0x000000);
    QImage dest(10, 10, QImage::Format_RGB32);
    dest.fill(kRed);
    // The copy shares the pixels of `dest` until one of them is written, so a write through `dest`
    // would detach it and move constBits() as well as change the content.
    const QImage before = dest;
    const uchar* bits = dest.constBits();
    QVERIFY(!ComposePage(page, {}, dest));
    QCOMPARE(dest, before);
    QCOMPARE(dest.constBits(), bits);

    QImage none;
    QVERIFY(!ComposePage(page, {}, none));
    QVERIFY(none.isNull());
}

void TestPageCompositor::frameOnly()
{
    // A page with one part gives the whole page, border and all.
    const PartPicture page = frame(200, 100, 0xFFFFFF, 0x000000);
    const PartPicture part = solid(10, 10, kRed);
    QImage dest;
    QVERIFY(ComposePage(page, {layer(part, 50, 50)}, dest));
    QCOMPARE(dest.size(), QSize(200, 100));
    QCOMPARE(dest.format(), QImage::Format_RGB32);
    // The outline is one pixel wide: (0, 0) and (199, 99) are the outermost corners of 200 x 100,
    // and (1, 1) is already fill.
    QCOMPARE(dest.pixel(0, 0), kBlack);
    QCOMPARE(dest.pixel(199, 99), kBlack);
    QCOMPARE(dest.pixel(1, 1), kWhitePixel);
    QCOMPARE(dest.pixel(55, 55), kRed);
    // The frame's own picture is not drawn on.
    QCOMPARE(page.image.pixel(55, 55), kWhitePixel);
}

void TestPageCompositor::overlapOrder()
{
    const PartPicture page = frame(200, 100, 0xFFFFFF, 0xFFFFFF);
    const PartPicture red = solid(50, 50, kRed);
    const PartPicture blue = solid(50, 50, kBlue);
    QImage dest;
    // Red covers 10 to 59 both ways and blue 30 to 79, so (40, 40) lies in both and shows which
    // was drawn last, while (15, 15) and (75, 75) belong to one each.
    QVERIFY(ComposePage(page, {layer(red, 10, 10), layer(blue, 30, 30)}, dest));
    QCOMPARE(dest.pixel(40, 40), kBlue);
    QCOMPARE(dest.pixel(15, 15), kRed);
    QCOMPARE(dest.pixel(75, 75), kBlue);
    // Brought to the front: the order of the layers is reversed.
    QVERIFY(ComposePage(page, {layer(blue, 30, 30), layer(red, 10, 10)}, dest));
    QCOMPARE(dest.pixel(40, 40), kRed);
    QCOMPARE(dest.pixel(75, 75), kBlue);
}

void TestPageCompositor::calendarOverColouredPage()
{
    const PartPicture page = frame(300, 200, 0x00FF00, 0x00FF00);
    const PartRecord rec = CalendarPartRecord(2001, 5,
                                              {.place = {0, 0, 140, 120},
                                               .dayFont = DefaultPartFont(),
                                               .weekdayFont = DefaultPartFont(),
                                               .grid = true});
    QTemporaryDir dir; // no table file: built-in rows
    ctx.tableFolder = dir.path();
    const CalendarPicture cal = RenderCalendar(rec, ctx);
    QVERIFY(!cal.error);

    QImage dest;
    QVERIFY(ComposePage(page, {layer(cal.picture, 20, 30)}, dest));
    // Not one white pixel: the page shows through the cells, the grid and texts stay.
    QVERIFY(!dest.rect().isEmpty());
    for (int y = 0; y < dest.height(); ++y)
        for (int x = 0; x < dest.width(); ++x)
            QVERIFY(dest.pixel(x, y) != kWhitePixel);
    // The part starts at (20, 30) and measures 140 x 120, so its last pixel is (20 + 139, 30 +
    // 119) = (159, 149), and (160, 150) is the first one beyond the corner.
    QCOMPARE(dest.pixel(20, 30), kBlack);   // grid corner
    QCOMPARE(dest.pixel(159, 149), kBlack); // opposite corner
    QCOMPARE(dest.pixel(25, 35), kGreen);   // inside the first cell
    QCOMPARE(dest.pixel(160, 150), kGreen); // beside the part
}

void TestPageCompositor::textBackgrounds()
{
    const PartPicture page = frame(300, 100, 0x00FF00, 0x00FF00);
    PartRecord rec =
        TextPartRecord(QStringLiteral("Pelmora 暦"),
                       {.font = DefaultFontAt(16, 0x000000), .background = 0x00FFFF}); // yellow
    // Rendered before SetTextTransparent changes the same record, so the two pictures differ in
    // that setting alone.
    const PartPicture opaque = RenderText(rec, ctx);
    SetTextTransparent(rec, true);
    const PartPicture clear = RenderText(rec, ctx);
    QCOMPARE(opaque.size(), clear.size());

    QImage dest;
    QVERIFY(ComposePage(page, {layer(opaque, 10, 10), layer(clear, 10, 50)}, dest));
    const QRect top(QPoint(10, 10), opaque.size());
    const QRect bottom(QPoint(10, 50), clear.size());
    int yellow = 0, green = 0;
    for (int y = 0; y < top.height(); ++y) {
        for (int x = 0; x < top.width(); ++x) {
            const QRgb a = dest.pixel(top.x() + x, top.y() + y);
            const QRgb b = dest.pixel(bottom.x() + x, bottom.y() + y);
            QVERIFY(a == kYellow || a == kBlack); // the whole rectangle covers the page
            QVERIFY(b == kGreen || b == kBlack);  // white left out
            // Compares the letters pixel by pixel at the same offset in both rectangles. This
            // relies on the two not overlapping: the texts start 40 rows apart, so they may be at
            // most 40 high.
            QCOMPARE(a == kBlack, b == kBlack);   // same letters
            yellow += a == kYellow;
            green += b == kGreen;
        }
    }
    QVERIFY(yellow > top.width() * top.height() / 2);
    QCOMPARE(green, yellow);
    QCOMPARE(dest.pixel(top.right() + 1, top.top()), kGreen);
}

void TestPageCompositor::stretchedImage()
{
    // 100 x 100 in four coloured quarters, shown at 200 x 50.
    PartPicture photo;
    photo.image = QImage(100, 100, QImage::Format_RGB32);
    QPainter p(&photo.image);
    p.fillRect(0, 0, 50, 50, kRed);
    p.fillRect(50, 0, 50, 50, kGreen);
    p.fillRect(0, 50, 50, 50, kBlue);
    p.fillRect(50, 50, 50, 50, kYellow);
    // Ends painting before the image is read; otherwise the painter would stay active on it until
    // the function returns. The four fills cover every pixel of the image, which starts
    // uninitialised.
    p.end();

    const PartPicture page = frame(400, 200, 0xFFFFFF, 0xFFFFFF);
    QImage dest;
    // Enlarged both ways: nearest-neighbour, the quarters keep their edges.
    QVERIFY(ComposePage(page, {PageLayer{&photo, QRect(10, 20, 200, 150), true}}, dest));
    // Scaled by 2 across and 1.5 down, each 50 x 50 quarter becomes 100 x 75: the seams fall
    // between columns 109 and 110 and between rows 94 and 95.
    QVERIFY(allPixels(dest, QRect(10, 20, 100, 75), kRed));
    QVERIFY(allPixels(dest, QRect(110, 20, 100, 75), kGreen));
    QVERIFY(allPixels(dest, QRect(10, 95, 100, 75), kBlue));
    QVERIFY(allPixels(dest, QRect(110, 95, 100, 75), kYellow));
    QCOMPARE(dest.pixel(210, 30), kWhitePixel);
    QCOMPARE(dest.pixel(9, 30), kWhitePixel);
    QCOMPARE(dest.pixel(50, 170), kWhitePixel);
    QCOMPARE(dest.pixel(50, 19), kWhitePixel);

    // Shrunk one way (200 x 50): smooth, so the quarters blend where they meet, and the
    // picture still fills exactly its rectangle.
    QVERIFY(ComposePage(page, {PageLayer{&photo, QRect(10, 20, 200, 50), true}}, dest));
    // The seams now lie after column 109 and row 44. The solid areas checked stop five pixels
    // short of them, and (109, 44), right at the crossing, must be a mixture.
    QVERIFY(allPixels(dest, QRect(10, 20, 95, 20), kRed));
    QVERIFY(allPixels(dest, QRect(115, 50, 95, 20), kYellow));
    QVERIFY(!QList<QRgb>({kRed, kGreen, kBlue, kYellow}).contains(dest.pixel(109, 44)));
    QCOMPARE(dest.pixel(210, 30), kWhitePixel);
    QCOMPARE(dest.pixel(50, 70), kWhitePixel);
    QCOMPARE(dest.pixel(50, 19), kWhitePixel);

    // An image part drawn opaque even when its picture was marked transparent.
    photo.transparent = true;
    photo.transparentColor = kRed;
    // Called after the flag and the colour are set, so the picture is fully prepared for leaving
    // red out; the layer's image flag must still win.
    photo.updateKeyed();
    QVERIFY(ComposePage(page, {PageLayer{&photo, QRect(0, 0, 100, 100), true}}, dest));
    QCOMPARE(dest.pixel(10, 10), kRed);
}

void TestPageCompositor::cutAtPageEdge()
{
    const PartPicture page = frame(100, 80, 0xFFFFFF, 0xFFFFFF);
    const PartPicture a = solid(30, 30, kRed);
    const PartPicture b = solid(30, 30, kBlue);
    PartPicture photo = solid(10, 10, kYellow);
    QImage dest;
    // The first layer shows only columns 0 to 19 and rows 0 to 9. The photo covers every column
    // from row 40 down and comes after the blue part, hiding it, so (99, 79) is yellow. The last
    // layer lies wholly off the page and must leave no trace.
    QVERIFY(ComposePage(page,
                        {layer(a, -10, -20), layer(b, 85, 70),
                         PageLayer{&photo, QRect(-50, 40, 200, 500), true}, layer(a, 5000, 5000)},
                        dest));
    QCOMPARE(dest.size(), QSize(100, 80));
    QCOMPARE(dest.pixel(0, 0), kRed);
    QCOMPARE(dest.pixel(19, 9), kRed);
    QCOMPARE(dest.pixel(20, 10), kWhitePixel);
    QCOMPARE(dest.pixel(99, 79), kYellow);
    QCOMPARE(dest.pixel(90, 39), kWhitePixel);
    QCOMPARE(dest.pixel(90, 40), kYellow);
}

void TestPageCompositor::reusesDestination()
{
    const PartPicture first = frame(120, 90, 0x0000FF, 0x0000FF);
    const PartPicture second = frame(120, 90, 0xFF0000, 0xFF0000);
    const PartPicture part = solid(5, 5, kGreen);
    QImage dest;
    QVERIFY(ComposePage(first, {layer(part, 0, 0)}, dest));
    const uchar* bits = dest.constBits();
    // The next page replaces everything and keeps the memory.
    QVERIFY(ComposePage(second, {layer(part, 50, 50)}, dest));
    QCOMPARE(dest.constBits(), bits);
    // Pixel (0, 0) held the first page's green part, so blue here shows that nothing of the old
    // page is left.
    QCOMPARE(dest.pixel(0, 0), kBlue);
    QCOMPARE(dest.pixel(52, 52), kGreen);
    // Neither frame picture was touched.
    QCOMPARE(first.image.pixel(52, 52), kRed);
    QCOMPARE(second.image.pixel(2, 2), kBlue);

    // Another size: the destination takes the frame's size.
    const PartPicture small = frame(30, 20, 0xFFFFFF, 0x000000);
    QVERIFY(ComposePage(small, {layer(part, 0, 0)}, dest));
    QCOMPARE(dest.size(), QSize(30, 20));
    QCOMPARE(dest.pixel(29, 19), kBlack);
}

void TestPageCompositor::keyMadeWhenMissing()
{
    const PartPicture page = frame(50, 50, 0x00FF00, 0x00FF00);
    PartPicture part = solid(20, 20, kWhitePixel);
    part.image.setPixel(5, 5, kBlack);
    part.transparent = true; // keyed copy never made
    QImage dest;
    QVERIFY(ComposePage(page, {layer(part, 10, 10)}, dest));
    // The part starts at (10, 10), so this is its white pixel (2, 2), left out though the test
    // sets no transparent colour; its black pixel (5, 5) lands at (15, 15).
    QCOMPARE(dest.pixel(12, 12), kGreen);
    QCOMPARE(dest.pixel(15, 15), kBlack);

    // A layer without a picture or with an empty one is skipped.
    const PartPicture empty;
    // Unlike an empty list, a list whose layers are all skipped still succeeds and gives the bare
    // frame.
    QVERIFY(ComposePage(page, {PageLayer{nullptr, QRect(0, 0, 10, 10), false}, layer(empty, 0, 0)},
                        dest));
    QCOMPARE(dest.pixel(5, 5), kGreen);
}

// The main function made here creates the application object before the slots run, which Qt needs
// for drawing text with fonts.
QTEST_MAIN(TestPageCompositor)
#include "tst_pagecompositor.moc"
