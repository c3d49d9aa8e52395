/*
 * Checks the zoom from its arithmetic up to a whole window. Free functions for steps, fitting,
 * unit conversion and range are tested first on plain numbers. The other tests build a fresh
 * window, place a part, set a zoom, and compare the document's record, kept in page pixels, with
 * the control, which lives in screen pixels. Where a photo is placed, its record has index 1 on
 * page 0, since index 0 is taken by the page's own control. Photo tests must wait for the
 * background loader before they look at a finished picture, and the settings test goes through an
 * ini file in a temporary folder.
 */
#include <QtTest>

#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>

#include "PartRecords.h"
#include "render/PagePainter.h"
#include "render/PartFonts.h"
#include "TestSupport.h"
#include "ui/DragZones.h"
#include "ui/PageZoom.h"
#include "ui/SelectionOverlay.h"
#include "ui/WindowSettings.h"

namespace
{

// A 100 x 80 photo part at (40, 40) on page 1 of a large window.
PartControl* addPhoto(MainFixture& f)
{
    // The size is set before the part is placed, and is large enough that the photo at (40, 40)
    // stays in view at the zooms the drag tests use: at 200 % it covers (80, 80) to (280, 240).
    f.main->resize(1000, 800);
    QImage img(100, 80, QImage::Format_RGB32);
    img.fill(qRgb(40, 140, 90));
    const QString path = f.path(QStringLiteral("p.bmp"));
    img.save(path, "BMP");
    return placeRecord(*f.main, 0, ImagePartRecord(path, 40, 40, 100, 80));
}

PartRecord calendarRecord()
{
    // Text and grid lines give fine detail that looks different when drawn at a higher resolution
    // than when enlarged. At 200 % the part spans (60, 40) to (660, 440), inside the 700 x 500
    // region that is compared.
    return CalendarPartRecord(2027, 5,
                              {.place = {30, 20, 300, 200},
                               .dayFont = DefaultFontAt(12),
                               .weekdayFont = DefaultFontAt(12),
                               .grid = true});
}

// Shows the page at `zoom` from its top-left corner, so the part is under the mouse.
void zoomTo(MainFixture& f, int zoom)
{
    // The zoom comes first because setZoom() moves the scroll bars to keep the centre of the view
    // in place; bars reset before it would not stay at 0.
    f.main->setZoom(zoom);
    f.main->pageView(0)->horizontalScrollBar()->setValue(0);
    f.main->pageView(0)->verticalScrollBar()->setValue(0);
}

} // namespace

class TestZoom : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, once the locals are gone. A
    // window that outlived its fixture fails here instead of disturbing the next test.
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }
    void steps_data();
    void steps();
    void fit_data();
    void fit();
    void conversions();
    void commandsAndStatus();
    void dragInPagePixels_data();
    void dragInPagePixels();
    void zonesKeepScreenSize_data();
    void zonesKeepScreenSize();
    void placementAndScrolling();
    void drawnThroughThePagePainter();
    void photosDecodedForTheirShownSize();
    void filledPhotoFramedAgainWhenResized();
    void keptInSettings_data();
    void keptInSettings();
};

void TestZoom::steps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("in");
    QTest::addColumn<int>("to");
    QTest::newRow("拡大 from 100") << 100 << true << 125;
    QTest::newRow("縮小 from 100") << 100 << false << 75;
    QTest::newRow("縮小 from 25 stays") << 25 << false << 25;
    QTest::newRow("拡大 from 400 stays") << 400 << true << 400;
    // A zoom between two steps goes to the nearest step in the direction asked for, not by a fixed
    // amount: 87 goes up to 100 or down to 75.
    QTest::newRow("拡大 from a fitted 87") << 87 << true << 100;
    QTest::newRow("縮小 from a fitted 87") << 87 << false << 75;
    QTest::newRow("拡大 from 33") << 33 << true << 50;
    QTest::newRow("縮小 from 300") << 300 << false << 200;
    QTest::newRow("縮小 from a fitted 26") << 26 << false << 25;
}

void TestZoom::steps()
{
    QFETCH(int, from);
    QFETCH(bool, in);
    QFETCH(int, to);
    QCOMPARE(in ? ZoomIn(from) : ZoomOut(from), to);
}

// The expected zoom is the smaller of the two ratios, rounded down so that the page never exceeds
// the viewport, then held within 25 to 400. For 976 x 700 the width allows 123 % and the height
// 700 / 1122 = 62.4 %, so 62.
void TestZoom::fit_data()
{
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<int>("zoom");
    // An A4 page, 793 x 1122 pixels.
    QTest::newRow("a laptop window") << QSize(976, 700) << 62;
    QTest::newRow("wide and short") << QSize(1900, 561) << 50;
    // Here the width decides: 400 / 793 is 50.4 %, cut to 50, while the height would allow 267 %.
    QTest::newRow("narrow and tall") << QSize(400, 3000) << 50;
    QTest::newRow("exactly the page") << QSize(793, 1122) << 100;
    QTest::newRow("twice the page") << QSize(1586, 2244) << 200;
    QTest::newRow("tiny: the smallest zoom") << QSize(100, 100) << 25;
    QTest::newRow("huge: the largest zoom") << QSize(8000, 8000) << 400;
}

void TestZoom::fit()
{
    QFETCH(QSize, viewport);
    QFETCH(int, zoom);
    QCOMPARE(FitZoom(QSize(793, 1122), viewport), zoom);
}

void TestZoom::conversions()
{
    // Each case feeds the same value to both directions, so screen and page are two separate
    // results, not a round trip. For 793 at 62 %, the screen value is 491.66, rounded to 492, and
    // the page value is 1279.03, rounded to 1279.
    struct Case {
        int value, percent, screen, page;
    };
    // page -> screen rounds halves up on both sides of 0; screen -> page likewise.
    const Case cases[] = {
        {100, 100, 100, 100}, {-7, 100, -7, -7}, {3, 50, 2, 6},        {-3, 50, -1, -6},
        {1, 200, 2, 1},       {1, 67, 1, 1},     {793, 62, 492, 1279}, {5, 33, 2, 15},
    };
    for (const Case& c : cases) {
        QCOMPARE(ToScreen(c.value, c.percent), c.screen);
        QCOMPARE(ToPage(c.value, c.percent), c.page);
    }
    // Rectangles convert by their edges: neighbours on the page stay neighbours.
    QCOMPARE(ToScreen(QRect(1, 0, 1, 1), 50), QRect(1, 0, 0, 1));
    // QRect::right() is the last pixel inside, hence the + 1. At 50 % the edge shared at x = 1
    // becomes 0.5 and rounds to 1 for both rectangles, so the left one is 1 pixel wide, the right
    // one 0, and no gap or overlap appears.
    QCOMPARE(ToScreen(QRect(0, 0, 1, 1), 50).right() + 1, ToScreen(QRect(1, 0, 1, 1), 50).left());
    QCOMPARE(ToScreen(QRect(40, 40, 100, 80), 200), QRect(80, 80, 200, 160));
    QCOMPARE(ValidZoom(87), 87);
    // A value outside the range falls back to 100; it is not pulled to the nearest limit, so 401
    // does not become 400.
    QCOMPARE(ValidZoom(401), 100);
    QCOMPARE(ValidZoom(24), 100);
}

void TestZoom::commandsAndStatus()
{
    MainFixture f;
    f.main->resize(1000, 800);
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    // The zoom items follow ﾍﾟｰｼﾞｸﾘｱ in the 表示 menu.
    const QList<QAction*> items = f.main->actions().viewMenu()->actions();
    // The offsets below count entries of the menu's action list, in which a separator is an entry
    // too. The four zoom items take positions 2 to 5 after this one.
    const qsizetype clear = items.indexOf(f.main->actions().action(Act::ClearPage));
    QCOMPARE(items.at(clear + 2)->text(), QStringLiteral("拡大"));
    QCOMPARE(items.at(clear + 5)->text(), QStringLiteral("ﾍﾟｰｼﾞ全体"));
    const QString before = f.main->statusText(0);
    // The presses build on each other from the initial 100 %, so their order matters; the last one
    // leaves 75 % for the key presses further down.
    const std::pair<Act, int> presses[] = {{Act::ZoomIn, 125},
                                           {Act::ZoomIn, 150},
                                           {Act::ZoomOut, 125},
                                           {Act::Zoom100, 100},
                                           {Act::ZoomOut, 75}};
    for (const auto& [item, zoom] : presses) {
        f.main->actions().action(item)->trigger();
        QCOMPARE(f.main->zoom(), zoom);
        // The second status panel is empty at 100 % and shows the percentage otherwise, while the
        // first panel must come through all the presses unchanged.
        QCOMPARE(f.main->statusText(1), zoom == 100 ? QString() : QStringLiteral("%1%").arg(zoom));
    }
    QCOMPARE(f.main->statusText(0), before);
    // The keys: Ctrl+= (or Ctrl++), Ctrl+- and Ctrl+0.
    QApplication::setActiveWindow(f.main.get());
    // The keys go to the page view, not to the window, so the shortcuts have to work while the
    // page has the input. The sequence goes on from 75 %, which is why the first Ctrl+= gives 100.
    QWidget* page = f.main->pageView(0);
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Equal, 100},
                                            {Qt::Key_Plus, 125},
                                            {Qt::Key_Plus, 150},
                                            {Qt::Key_Minus, 125},
                                            {Qt::Key_0, 100}};
    for (const auto& [key, zoom] : keys) {
        QTest::keyClick(page, key, Qt::ControlModifier);
        QCOMPARE(f.main->zoom(), zoom);
    }
    // ﾍﾟｰｼﾞ全体 shows the whole page in the visible area, from its top-left.
    f.main->actions().action(Act::ZoomFit)->trigger();
    QScrollArea* area = f.main->pageView(0);
    const QSize shown = f.main->control(0, 0)->size();
    // maximumViewportSize() is the viewport as it would be without scroll bars. The current
    // viewport could still be reduced by bars that vanish once the page fits.
    const QSize room = area->maximumViewportSize();
    QCOMPARE(f.main->zoom(), FitZoom(QSize(793, 1122), room));
    QVERIFY(shown.width() <= room.width() && shown.height() <= room.height());
    // ... at the largest whole percent that does.
    const int next = f.main->zoom() + 1;
    // One percent more must overflow in at least one direction; otherwise the fit would have been
    // too small.
    QVERIFY(ToScreen(793, next) > room.width() || ToScreen(1122, next) > room.height());
    QCOMPARE(f.main->pageView(0)->scrollOffset(), QPoint(0, 0));
    const int fitted = f.main->zoom();
    f.main->actions().action(Act::ZoomIn)->trigger();
    QCOMPARE(f.main->zoom(), ZoomIn(fitted));
}

void TestZoom::dragInPagePixels_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("moved");
    // The mouse moves by (100, 60) screen pixels.
    QTest::newRow("50 %") << 50 << QPoint(200, 120);
    QTest::newRow("100 %") << 100 << QPoint(100, 60);
    QTest::newRow("200 %") << 200 << QPoint(50, 30);
    // The distance of the mouse is what gets converted: 100 / 0.67 = 149.25 gives 149, and 60 /
    // 0.67 = 89.55 gives 90. Converting the moved screen corner, 27 + 100 = 127, would give 190 on
    // the page, a move of 150.
    QTest::newRow("67 %") << 67 << QPoint(149, 90);
}

void TestZoom::dragInPagePixels()
{
    QFETCH(int, zoom);
    QFETCH(QPoint, moved);
    MainFixture f;
    PartControl* part = addPhoto(f);
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    zoomTo(f, zoom);
    QCOMPARE(part->geometry(), ToScreen(QRect(40, 40, 100, 80), zoom));
    const QPoint press(part->width() / 2, part->height() / 2);
    // Mouse positions are local to the part, and the part itself moves during the drag. Targets
    // are therefore kept relative to the content widget, and the part's current pos() is
    // subtracted just before each event is sent.
    const QPoint start = part->pos() + press; // on the page's content widget
    QTest::mouseMove(part, press + QPoint(1, 1));
    QTest::mouseMove(part, press);
    QTest::mousePress(part, Qt::LeftButton, {}, press);
    // Four moves on the way round nothing up: each position comes from the press.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(part, start + QPoint(25, 15) * i - part->pos());
    QTest::mouseRelease(part, Qt::LeftButton, {}, start + QPoint(100, 60) - part->pos());
    const PartRecord& rec = f.main->document().part(0, 1);
    QCOMPARE(QPoint(rec.Left, rec.Top), QPoint(40, 40) + moved);
    QCOMPARE(QSize(rec.Width, rec.Height), QSize(100, 80));
    // The control must sit exactly where its record converts to, so that a later redraw or zoom
    // change does not make it jump. At 67 % the record's left of 189 gives 126.63, shown at 127.
    QCOMPARE(part->pos(), ToScreen(QPoint(rec.Left, rec.Top), zoom));
    QCOMPARE(pagePosition(*f.main, part), QPoint(rec.Left, rec.Top));
    // A resize by the right edge is in page pixels too.
    const QPoint edge(part->width() - 2, part->height() / 2);
    QTest::mouseMove(part, edge - QPoint(1, 0));
    QTest::mouseMove(part, edge);
    QCOMPARE(f.main->tool().hoverZone(), dzRight);
    QTest::mousePress(part, Qt::LeftButton, {}, edge);
    // No pos() correction is needed here: a resize by the right edge leaves the top-left corner
    // alone, so local coordinates keep their meaning. At 67 % the width becomes 100 + 149 = 249.
    QTest::mouseMove(part, edge + QPoint(100, 0));
    QTest::mouseRelease(part, Qt::LeftButton, {}, edge + QPoint(100, 0));
    QCOMPARE(f.main->document().part(0, 1).Width, 100 + moved.x());
}

// The distances are chosen so that a zone measured in page pixels would fail. At 50 %, 3 screen
// pixels are 6 page pixels, which would count as a move; at 200 %, 6 screen pixels are 3 page
// pixels, which would count as the edge.
void TestZoom::zonesKeepScreenSize_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("inside"); // pixels inside the right edge, on screen
    QTest::addColumn<int>("zone");
    for (int zoom : {50, 200}) {
        const QByteArray z = QByteArray::number(zoom) + " % ";
        QTest::newRow((z + "3 px in: the edge").constData()) << zoom << false << 3 << int(dzRight);
        QTest::newRow((z + "6 px in: a move").constData()) << zoom << false << 6 << int(dzMove);
    }
    // A selected part has a handle that reaches further in than the bare edge: 6 pixels in still
    // resizes, 8 pixels in moves.
    QTest::newRow("200 % selected, 6 px in: the handle") << 200 << true << 6 << int(dzRight);
    QTest::newRow("200 % selected, 8 px in: a move") << 200 << true << 8 << int(dzMove);
}

void TestZoom::zonesKeepScreenSize()
{
    QFETCH(int, zoom);
    QFETCH(bool, selected);
    QFETCH(int, inside);
    QFETCH(int, zone);
    MainFixture f;
    PartControl* part = addPhoto(f);
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    zoomTo(f, zoom);
    if (selected) selectControl(*f.main, part);
    const QPoint at(part->width() - inside, part->height() / 2);
    QTest::mouseMove(part, at + QPoint(-1, 1)); // a move to where the mouse is goes unseen
    QTest::mouseMove(part, at);
    QCOMPARE(int(f.main->tool().hoverZone()), zone);
    if (selected) {
        // The handles are drawn at their screen size around the zoomed part.
        auto* overlay = f.main->pageView(0)->content()->findChild<SelectionOverlay*>();
        QCOMPARE(overlay->selectedBounds(), part->geometry());
    }
}

void TestZoom::placementAndScrolling()
{
    MainFixture f;
    // The window is small so that the page at 200 % overflows in both directions and both scroll
    // bars have room to move.
    f.main->resize(600, 500);
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    f.main->setZoom(200);
    QScrollArea* area = f.main->pageView(0);
    QCOMPARE(area->widget()->size(), QSize(1586, 2244)); // the page at twice its size
    area->horizontalScrollBar()->setValue(300);
    // The odd value makes the conversion round: 101 / 2 = 50.5 becomes 51, while 300 / 2 is
    // exactly 150.
    area->verticalScrollBar()->setValue(101);
    // The visible top-left in page pixels; a new part goes to the middle of what shows.
    QCOMPARE(f.main->pageView(0)->scrollOffset(), QPoint(150, 51));
    const QRect seen = f.main->pageView(0)->visiblePageArea();
    QCOMPARE(seen.topLeft(), QPoint(150, 51));
    const QPoint middle(seen.x() + (seen.width() - 60) / 2, seen.y() + (seen.height() - 40) / 2);
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString path = f.path(QStringLiteral("p.png"));
    QVERIFY(img.save(path, "PNG"));
    // The scripted UI hands out this path when the edit asks for a file, so no real dialog opens.
    // The slot of -1 leads to a new part, found at index 1 below.
    f.ui.files.push_back(path);
    f.main->parts().editImage(0, -1);
    const PartRecord& added = f.main->document().part(0, 1);
    QCOMPARE(QRect(added.Left, added.Top, added.Width, added.Height), QRect(middle, QSize(60, 40)));
    QCOMPARE(f.main->control(0, 1)->geometry(), QRect(middle * 2, QSize(120, 80)));
    // A drop lands where the mouse is on the page (below the photo: one dropped onto a
    // photo replaces its picture).
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // A drop is sent after its enter event, as in a real drag. The viewport point (20, 101) plus
    // the scroll (300, 101) is (320, 202) on the content, and halved gives (160, 101) on the page.
    QDragEnterEvent enter(QPoint(20, 101), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(area->viewport(), &enter);
    QDropEvent drop(QPointF(20, 101), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(area->viewport(), &drop);
    QCOMPARE(f.main->document().count(0), 3);
    const PartRecord& dropped = f.main->document().part(0, 2);
    QCOMPARE(QPoint(dropped.Left, dropped.Top), QPoint(160, 101));
    // Zooming keeps the page point at the centre of the visible area in place.
    const auto centreOnPage = [&](int zoom) {
        const QPoint scroll(area->horizontalScrollBar()->value(),
                            area->verticalScrollBar()->value());
        // The scroll position plus the viewport's centre is a point on the zoomed content. Working
        // in QPointF keeps the fraction that whole-pixel division would lose.
        return QPointF(scroll + area->viewport()->rect().center()) * 100 / zoom;
    };
    const QPointF before = centreOnPage(200);
    f.main->setZoom(150);
    const QPointF after = centreOnPage(150);
    // Scroll bars hold whole screen pixels, so the centre may shift slightly; up to one page pixel
    // on each axis is accepted.
    QVERIFY2(std::abs(after.x() - before.x()) <= 1 && std::abs(after.y() - before.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2 -> %3,%4")
                            .arg(before.x())
                            .arg(before.y())
                            .arg(after.x())
                            .arg(after.y())));
}

void TestZoom::drawnThroughThePagePainter()
{
    MainFixture f;
    f.main->resize(1000, 800);
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    QVERIFY(placeRecord(*f.main, 0, calendarRecord()));
    f.main->setZoom(200);
    QScrollArea* area = f.main->pageView(0);
    area->horizontalScrollBar()->setValue(0);
    area->verticalScrollBar()->setValue(0);
    // What the window shows is the page painted at twice its resolution, not its 96-dpi
    // picture enlarged: the same pixels as the page painter draws for a finer device.
    const QRect region(0, 0, 700, 500);
    // Both sides are brought to RGB32 so that pixel() compares colours alone and not a difference
    // in alpha or format.
    const QImage shown =
        area->widget()->grab(region).toImage().convertToFormat(QImage::Format_RGB32);
    QImage painted(1586, 2244, QImage::Format_RGB32);
    // Black makes a spot the page painter leaves untouched stand out against the window's light
    // page.
    painted.fill(Qt::black);
    {
        QPainter p(&painted);
        // The painter's scale enlarges the geometry, and deviceScale tells the page painter how
        // fine the device is. Both must match the window's 200 % for the pixels to be equal.
        p.scale(2, 2);
        PagePaint options;
        options.deviceScale = 2;
        PaintPage(p, f.main->document(), 0, f.main->output().outputContext(), options);
    }
    QImage enlarged;
    QVERIFY(f.main->output().renderPage(0, enlarged));
    // scaled() without a mode repeats pixels and does not smooth them, which gives the plain
    // enlargement the window must not show.
    enlarged = enlarged.scaled(enlarged.size() * 2).convertToFormat(QImage::Format_RGB32);
    int differFromPainter = 0, differFromEnlarged = 0;
    for (int y = 0; y < region.height(); ++y)
        for (int x = 0; x < region.width(); ++x) {
            differFromPainter += shown.pixel(x, y) != painted.pixel(x, y);
            differFromEnlarged += shown.pixel(x, y) != enlarged.pixel(x, y);
        }
    QCOMPARE(differFromPainter, 0);
    // This guards the comparison above: if the region held no fine detail, both pictures would
    // agree and zero differences would prove nothing.
    QVERIFY(differFromEnlarged > 1000);
}

void TestZoom::photosDecodedForTheirShownSize()
{
    MainFixture f;
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(qRgb(200, 120, 40));
    const QString path = f.path(QStringLiteral("p.jpg"));
    QVERIFY(img.save(path, "JPEG"));
    PartControl* part = placeRecord(*f.main, 0, ImagePartRecord(path, 0, 0, 100, 75));
    f.main->photos().waitForAll();
    QCOMPARE(part->picture().decodedAt, QSize(100, 75)); // an eighth of the file
    // Zoomed in, the photo is decoded again for its shown size in the background; the
    // picture shown so far stays until it arrives.
    f.main->setZoom(200);
    // No waiting happens between setZoom() and this line, so the old decoding must still be in
    // place and the control is not left without a picture.
    QCOMPARE(part->picture().decodedAt, QSize(100, 75));
    f.main->photos().waitForAll();
    QCOMPARE(part->picture().decodedAt, QSize(200, 150));
    // Zoomed out again, the finer picture is kept.
    f.main->setZoom(50);
    // Waiting gives a coarser decoding, had one been started, the time to arrive and be noticed.
    f.main->photos().waitForAll();
    QCOMPARE(part->picture().decodedAt, QSize(200, 150));
    // 75 pixels at 50 % are 37.5, rounded up to 38.
    QCOMPARE(part->size(), QSize(50, 38));
}

// A photo filled into its frame, the frame then resized to another shape: the window of that
// shape shows, as in every output, not the picture kept so far stretched into it.
void TestZoom::filledPhotoFramedAgainWhenResized()
{
    MainFixture f;
    PartControl* part = addPhoto(f);
    QVERIFY(part);
    // setPhotoFit() is given no part, so the photo has to be selected first.
    f.main->selection().select(0, part->slot());
    f.main->parts().setPhotoFit(PhotoFit::Fill);
    f.main->photos().waitForAll();
    QCOMPARE(part->picture().image.size(), QSize(100, 80));
    // The frame goes from 5:4 to 5:1. The framed picture must take the new 100 x 20 shape once the
    // loader is done.
    placePart(*f.main, 0, part, QRect(40, 40, 100, 20));
    f.main->photos().waitForAll();
    QCOMPARE(part->picture().image.size(), QSize(100, 20));
}

void TestZoom::keptInSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("zoom");
    QTest::newRow("a step") << "200" << 200;
    QTest::newRow("a fitted zoom") << "87" << 87;
    QTest::newRow("the smallest") << "25" << 25;
    // Unusable values give 100 and not the nearest limit: 500 does not become 400, and 10 does not
    // become 25.
    QTest::newRow("too large") << "500" << 100;
    QTest::newRow("too small") << "10" << 100;
    QTest::newRow("negative") << "-50" << 100;
    QTest::newRow("not a number") << "big" << 100;
    QTest::newRow("empty") << "" << 100;
}

void TestZoom::keptInSettings()
{
    QFETCH(QString, stored);
    QFETCH(int, zoom);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("pelmora.ini"));
    {
        // The inner block closes the file, and so flushes it, before the settings are read.
        // FormWidth is there to show later that saving the zoom keeps other keys.
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Main]\nFormWidth=500\n[View]\nZoom=" + stored.toUtf8() + "\n");
    }
    QCOMPARE(LoadWindowSettings(ini, QSize(1024, 768)).Zoom, zoom);
    {
        // The scope ends the window before the ini file is read back. The UI object is declared
        // first because the window holds a pointer to it and must be destroyed before it.
        ScriptedModalUi ui;
        SetProgramFolder(dir.path());
        MainWindow::Options o;
        o.ui = &ui;
        o.settingsPath = ini;
        MainWindow w(o);
        QCOMPARE(w.zoom(), zoom);
        QCOMPARE(w.statusText(1), zoom == 100 ? QString() : QStringLiteral("%1%").arg(zoom));
        w.setZoom(150);
        w.saveSettings();
    }
    QSettings s(ini, QSettings::IniFormat);
    QCOMPARE(s.value("View/Zoom").toInt(), 150);
    QCOMPARE(s.value("Main/FormWidth").toInt(), 500); // the window's own keys are untouched
    QCOMPARE(LoadWindowSettings(ini, QSize(1024, 768)).Zoom, 150);
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// declaration.
QTEST_MAIN(TestZoom)
#include "tst_zoom.moc"
