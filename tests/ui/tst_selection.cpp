/*
 * Drives a real main window with mouse, key, drop and clipboard input, and checks how parts are
 * selected, moved, resized, deleted and added. The tests write small picture files into the
 * fixture's folder, add them through scripted dialogs or drops, and compare the document, the
 * controls, the selection overlay and the undo history. Slot 0 of a page is its frame, so an empty
 * page counts one part and the first photo is in slot 1. Answers to dialogs must be queued before
 * the action that asks.
 */
#include <QtTest>

#include <QClipboard>
#include <QMimeData>

#include <sys/stat.h>
#include <QScrollArea>
#include <QScrollBar>

#include "model/files/Cp932.h"
#include "model/document/PartClipboard.h"
#include "model/document/PartFields.h"
#include "PartRecords.h"
#include "render/PictureLoader.h"
#include "TestSupport.h"
#include "ui/DragZones.h"
#include "ui/SelectionOverlay.h"

using Kind = ScriptedModalUi::Kind;

namespace
{

// The single colour lets a test recognise the photo on a rendered page. An empty path comes back
// when the picture cannot be saved.
QString writePicture(const MainFixture& f, const QString& name, QSize size, const char* format)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(qRgb(40, 140, 90));
    const QString path = f.path(name);
    return img.save(path, format, 30) ? path : QString();
}

// Adds a photo through 画像 and puts it at `at`; returns its control.
PartControl* addPhoto(MainFixture& f, const QString& path, QPoint at = QPoint(0, 0))
{
    // Slot -1 asks for a new part, and the queued file answers the dialog that follows. The new
    // part is the last one on the page, hence count - 1 below.
    f.ui.files.push_back(path);
    f.main->parts().editImage(0, -1);
    PartControl* part = f.main->control(0, f.main->document().count(0) - 1);
    // A new photo is centred in the visible area, so it is moved afterwards to where the test
    // needs it, keeping its size.
    placePart(*f.main, 0, part, QRect(at, part->size()));
    return part;
}

// Moves there first, as a real mouse does, so the zone under it is known before the press.
void click(PartControl* part, QPoint at)
{
    QTest::mouseMove(part, at);
    QTest::mousePress(part, Qt::LeftButton, {}, at);
    QTest::mouseRelease(part, Qt::LeftButton, {}, at);
}

// Keys go to the view of the active page, not to the selected part's control.
void key(MainFixture& f, Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(f.main->pageView(f.main->activePage()), k, modifiers);
}

// The mouse moved over a part with modifiers held, as the window sees it.
void moveMouse(PartControl* part, QPoint at, Qt::KeyboardModifiers modifiers)
{
    // Built by hand because QTest::mouseMove takes no modifiers. No button causes the event, but
    // the left one is held. The position is relative to the part as it lies now, which matters
    // once a drag has moved the part.
    QMouseEvent move(QEvent::MouseMove, at, part->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     modifiers);
    QApplication::sendEvent(part, &move);
}

SelectionOverlay* overlay(MainFixture& f, int page = 0)
{
    return f.main->pageView(page)->content()->findChild<SelectionOverlay*>();
}

} // namespace

class TestSelection : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }
    void clickTabAndEsc();
    void handlesGrab_data();
    void handlesGrab();
    void arrowKeysMoveInOneStep();
    void deleteAndEnter();
    void shiftCornerKeepsProportions();
    void largePhotosFitThePage_data();
    void largePhotosFitThePage();
    void dropPhotos();
    void dropPastThePartLimit();
    void dropRefusesWhatIsNoPicture_data();
    void dropRefusesWhatIsNoPicture();
    void pastedPartOfNoFileDoesNotBlock_data();
    void pastedPartOfNoFileDoesNotBlock();
};

void TestSelection::clickTabAndEsc()
{
    MainFixture f;
    // The visibility checks below need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    const QString path = writePicture(f, "p.bmp", QSize(100, 80), "BMP");
    PartControl* a = addPhoto(f, path, QPoint(0, 0));
    PartControl* b = addPhoto(f, path, QPoint(200, 0));
    PartControl* c = addPhoto(f, path, QPoint(400, 0));
    QCOMPARE(selectedControl(*f.main), nullptr);

    click(b, QPoint(50, 40));
    QCOMPARE(selectedControl(*f.main), b);
    QVERIFY(overlay(f)->isVisible());
    QCOMPARE(overlay(f)->selectedBounds(), b->geometry());
    QVERIFY(overlay(f)->showsHandles());
    // Nothing of the selection goes into the part's picture or the page's output.
    QImage page;
    QVERIFY(f.main->output().renderPage(0, page));
    // This is the top-left pixel of the second photo, where its handle is shown on the screen. BMP
    // keeps colours exactly, so the photo's own colour here proves that the handle was not drawn
    // into the output.
    QCOMPARE(page.pixel(200, 0), qRgb(40, 140, 90));

    // A press on the empty page (the frame) and Esc let it go.
    QTest::mousePress(f.main->control(0, 0), Qt::LeftButton, {}, QPoint(150, 300));
    // The point lies below the photos, which end at y = 80.
    QCOMPARE(selectedControl(*f.main), nullptr);
    QVERIFY(!overlay(f)->isVisible());
    click(a, QPoint(10, 10));
    key(f, Qt::Key_Escape);
    QCOMPARE(selectedControl(*f.main), nullptr);

    // Tab and Shift+Tab go through the parts in slot order and wrap at the ends.
    const std::pair<Qt::KeyboardModifiers, PartControl*> tabs[] = {
        {{}, a}, {{}, b}, {{}, c}, {{}, a}, {Qt::ShiftModifier, c}, {Qt::ShiftModifier, b}};
    // Starts with nothing selected, so the first Tab takes the first part. Three more reach the
    // end and wrap to the first again, and going back from there wraps to the last. Qt reports
    // Shift+Tab as a key of its own, Key_Backtab.
    for (const auto& [modifiers, expected] : tabs) {
        key(f, modifiers ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
        QCOMPARE(selectedControl(*f.main), expected);
    }
    // Another page, or another document, shows no selection.
    f.main->setActivePage(1);
    QCOMPARE(selectedControl(*f.main), nullptr);
    f.main->setActivePage(0);
    // Selected again so that the new document has a selection to drop.
    selectControl(*f.main, a);
    f.main->documents().newDocument();
    QCOMPARE(selectedControl(*f.main), nullptr);
}

void TestSelection::handlesGrab_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("zone");
    // A 100 x 80 photo: its handles are 7 pixels square inside its corners and edge middles.
    QTest::newRow("corner handle") << true << QPoint(6, 6) << int(dzTopLeft);
    // The same point as the row before: x and y from 0 to 6 belong to the handle, but without a
    // selection this is already past the narrow edge band and drags the part.
    QTest::newRow("corner band unselected") << false << QPoint(6, 6) << int(dzMove);
    QTest::newRow("top handle") << true << QPoint(48, 6) << int(dzTop);
    // At the height of the top handle but left of it, so the handle does not reach across the
    // whole edge.
    QTest::newRow("top band beside the handle") << true << QPoint(30, 6) << int(dzMove);
    // The handle covers x from 93 to 99, so this is its innermost column.
    QTest::newRow("right handle") << true << QPoint(93, 40) << int(dzRight);
    QTest::newRow("right handle unselected") << false << QPoint(93, 40) << int(dzMove);
    // Innermost pixel of the handle in both directions: 100 - 7 = 93 and 80 - 7 = 73.
    QTest::newRow("bottom-right handle") << true << QPoint(93, 73) << int(dzBottomRight);
    // The last row of the photo, beside the bottom handle: the thin band along the edge resizes
    // with a selection as well.
    QTest::newRow("edge bands still work") << true << QPoint(30, 79) << int(dzBottom);
}

void TestSelection::handlesGrab()
{
    QFETCH(bool, selected);
    QFETCH(QPoint, at);
    QFETCH(int, zone);
    MainFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    PartControl* part = addPhoto(f, writePicture(f, "p.bmp", QSize(100, 80), "BMP"));
    if (selected) selectControl(*f.main, part);
    QTest::mouseMove(part, at + QPoint(1, 1)); // a move to where the mouse is goes unseen
    QTest::mouseMove(part, at);
    QCOMPARE(int(f.main->tool().hoverZone()), zone);
    // The cursor must agree with the zone, as it tells the user what a press would do.
    QCOMPARE(part->cursor().shape(), ZoneCursor(DragZone(zone)));
}

void TestSelection::arrowKeysMoveInOneStep()
{
    MainFixture f;
    const QString path = writePicture(f, "p.bmp", QSize(100, 80), "BMP");
    PartControl* a = addPhoto(f, path, QPoint(50, 60));
    PartControl* b = addPhoto(f, path, QPoint(300, 60));
    // Without a selection the arrow keys scroll the page and move nothing.
    const Document before = f.main->document();
    QScrollBar* vertical = f.main->pageView(0)->verticalScrollBar();
    // Without room to scroll, the next check could not tell a scrolling key from an ignored one.
    QVERIFY(vertical->maximum() > 0);
    key(f, Qt::Key_Down);
    QVERIFY(vertical->value() > 0);
    QVERIFY(f.main->document() == before);
    // Back to the top, so that a later check can show that the keys no longer scroll once a part
    // is selected.
    vertical->setValue(0);

    selectControl(*f.main, a);
    // Adding the photos has made steps already, so the counts below are relative to this.
    const int steps = f.main->controller().history().stepCount();
    QAction* undo = f.main->actions().action(Act::Undo);
    QAction* redo = f.main->actions().action(Act::Redo);
    key(f, Qt::Key_Right);
    key(f, Qt::Key_Right);
    key(f, Qt::Key_Down, Qt::ShiftModifier);
    key(f, Qt::Key_Left, Qt::ShiftModifier);
    key(f, Qt::Key_Up);
    // An arrow moves by 1 pixel and with Shift by 10. Two presses right and a Shift one left give
    // 50 + 2 - 10 = 42; a Shift one down and one up give 60 + 10 - 1 = 69.
    QCOMPARE(f.main->document().part(0, 1).Left, 50 + 2 - 10);
    QCOMPARE(f.main->document().part(0, 1).Top, 60 + 10 - 1);
    QCOMPARE(a->pos(), QPoint(42, 69));
    QCOMPARE(vertical->value(), 0);
    QVERIFY(f.main->controller().isModified());
    QCOMPARE(f.main->controller().history().stepCount(), steps + 1);
    QCOMPARE(undo->text(), QStringLiteral("元に戻す: 移動"));
    // One undo takes back the five presses.
    undo->trigger();
    // Back to where the run began, not to the position before the last press.
    QCOMPARE(RecordBounds(f.main->document().part(0, 1)), QRect(50, 60, 100, 80));
    QCOMPARE(f.main->control(0, 1)->pos(), QPoint(50, 60));
    redo->trigger();
    QCOMPARE(f.main->control(0, 1)->pos(), QPoint(42, 69));
    // A command between presses ends the run: this press is a step of its own.
    key(f, Qt::Key_Right);
    QCOMPARE(f.main->controller().history().stepCount(), steps + 2);
    undo->trigger();
    QCOMPARE(f.main->control(0, 1)->pos(), QPoint(42, 69));
    // Another part, or the same one chosen again, starts a new step.
    selectControl(*f.main, b);
    key(f, Qt::Key_Left);
    // The step undone just above is replaced by this one, so the count stays at two more and does
    // not become three.
    QCOMPARE(f.main->controller().history().stepCount(), steps + 2);
    selectControl(*f.main, a);
    key(f, Qt::Key_Left);
    // The part was moved by keys before, but selecting it anew ended that run.
    QCOMPARE(f.main->controller().history().stepCount(), steps + 3);
    QCOMPARE(f.main->document().part(0, 2).Left, 299);
    // Keys take a part past the page's top and left edges no further than a drag does:
    // 16 pixels stay on the page.
    for (int i = 0; i < 20; ++i) {
        // Twenty presses of 10 pixels ask for 200 each way. From (41, 69) the limits at -84 and
        // -64 are 125 and 133 away, so the last presses run against them.
        key(f, Qt::Key_Left, Qt::ShiftModifier);
        key(f, Qt::Key_Up, Qt::ShiftModifier);
    }
    QCOMPARE(RecordBounds(f.main->document().part(0, 1)), QRect(16 - 100, 16 - 80, 100, 80));
    // They and the press before them are one run.
    undo->trigger();
    // The run began with the single press left from x = 42, so undoing it returns there and not to
    // 41.
    QCOMPARE(RecordBounds(f.main->document().part(0, 1)), QRect(42, 69, 100, 80));
}

void TestSelection::deleteAndEnter()
{
    MainFixture f;
    PartControl* part = addPhoto(f, writePicture(f, "p.bmp", QSize(100, 80), "BMP"));
    selectControl(*f.main, part);
    // The first Delete is answered with No, and the photo stays: two parts are the frame and the
    // photo.
    f.ui.yesNo = {false};
    key(f, Qt::Key_Delete);
    QCOMPARE(f.ui.last(Kind::Question)->text, QStringLiteral("このｱｲﾃﾑを削除してもいいですか？"));
    QCOMPARE(f.main->document().count(0), 2);
    // Enter opens the part's editor: for a photo, the picture dialog.
    const int files = f.ui.count(Kind::File);
    // Compared with the count before, since adding the photo has asked for a file once already.
    key(f, Qt::Key_Return);
    QCOMPARE(f.ui.count(Kind::File), files + 1);
    // Replaces the whole queue, so this is the next answer. The selection must have outlasted the
    // declined delete and the dialog, or the key would have nothing to delete.
    f.ui.yesNo = {true};
    key(f, Qt::Key_Delete);
    QCOMPARE(f.main->document().count(0), 1);
    // The selection must not go on pointing at the deleted part.
    QCOMPARE(selectedControl(*f.main), nullptr);
}

void TestSelection::shiftCornerKeepsProportions()
{
    MainFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
    f.main->resize(1000, 800); // the part and the mouse stay within the window
    PartControl* part =
        addPhoto(f, writePicture(f, "p.bmp", QSize(400, 300), "BMP"), QPoint(20, 20));
    // The handles react only on a selected part. Those of this 400 x 300 photo cover its outer 7
    // pixels, so (396, 296) is inside the bottom-right one.
    selectControl(*f.main, part);
    // Bottom-right handle, Shift held: 100 right and 10 down keeps 4:3.
    QTest::mouseMove(part, QPoint(396, 296));
    QTest::mousePress(part, Qt::LeftButton, {}, QPoint(396, 296));
    // The width grows by a quarter and the height by a thirtieth; the larger change leads. The
    // width becomes 500 and the height follows as 500 x 3 / 4 = 375.
    moveMouse(part, QPoint(496, 306), Qt::ShiftModifier);
    QCOMPARE(part->geometry(), QRect(20, 20, 500, 375));
    QTest::mouseRelease(part, Qt::LeftButton, {}, QPoint(496, 306));
    // Top-left handle, Shift held: the bottom-right corner stays where it is.
    QTest::mouseMove(part, QPoint(2, 2));
    QTest::mousePress(part, Qt::LeftButton, {}, QPoint(2, 2));
    // The corner moves by 200 and 150, which is 4:3 already, so 500 x 375 becomes 300 x 225. The
    // opposite corner stays at (520, 395): 220 + 300 and 170 + 225.
    moveMouse(part, QPoint(202, 152), Qt::ShiftModifier);
    QCOMPARE(part->geometry(), QRect(220, 170, 300, 225));
    // Without Shift the corner follows the mouse freely.
    moveMouse(part, QPoint(-18, 2), {});
    // The part now lies at (220, 170), so the mouse is at (202, 172) on the page. It holds the
    // corner 2 pixels inside, which puts the corner at (200, 170). The right edge stays at 520, so
    // the width is 320 and the height is unchanged.
    QCOMPARE(part->geometry(), QRect(200, 170, 320, 225));
    QTest::mouseRelease(part, Qt::LeftButton, {}, QPoint(-18, 2));
    // After the release the document has the new size too, not just the control.
    QCOMPARE(f.main->document().part(0, 1).Width, 320);
}

void TestSelection::largePhotosFitThePage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("picture");
    // The size expected on the page. A photo too large is scaled down by the tighter side: 4000 x
    // 3000 is limited by the width, and 3000 x 793 / 4000 = 594.75 rounds to 595.
    QTest::addColumn<QSize>("part");
    // The default page is A4, 793 x 1122 pixels.
    QTest::newRow("4000 x 3000 JPEG") << "big.jpg" << QSize(4000, 3000) << QSize(793, 595);
    // Smaller than the page in both directions, so it is not enlarged.
    QTest::newRow("300 x 200 keeps its size") << "small.jpg" << QSize(300, 200) << QSize(300, 200);
    // Limited by the height: 1000 x 1122 / 3000 = 374. The capital extension must be accepted as
    // well.
    QTest::newRow("tall PNG") << "tall.PNG" << QSize(1000, 3000) << QSize(374, 1122);
    // Exactly the page's size, the largest that is left unscaled.
    QTest::newRow("page-sized BMP") << "page.bmp" << QSize(793, 1122) << QSize(793, 1122);
}

void TestSelection::largePhotosFitThePage()
{
    QFETCH(QString, name);
    QFETCH(QSize, picture);
    QFETCH(QSize, part);
    MainFixture f;
    // A window smaller than the page, so that the page scrolls and the visible area differs from
    // the whole page.
    f.main->resize(600, 500);
    // Lets the resize reach the scroll bar first; a value set beforehand would be clamped to the
    // old range.
    QApplication::processEvents();
    QScrollBar* vertical = f.main->pageView(0)->verticalScrollBar();
    vertical->setValue(50);
    const QByteArray format = QFileInfo(name).suffix().toUpper().toLatin1();
    f.ui.files.push_back(
        writePicture(f, name, picture, format == "JPG" ? "JPEG" : format.constData()));
    f.main->parts().editImage(0, -1);
    const PartRecord& rec = f.main->document().part(0, 1);
    QCOMPARE(QSize(rec.Width, rec.Height), part);
    // Centred in what shows of the page; a photo larger than that starts at its top-left.
    const QRect seen = f.main->pageView(0)->visiblePageArea();
    // Read after the photo was added, so this also shows that adding did not scroll the page.
    QCOMPARE(seen.topLeft(), QPoint(0, 50));
    QCOMPARE(QPoint(rec.Left, rec.Top),
             seen.topLeft() + QPoint(std::max(0, (seen.width() - part.width()) / 2),
                                     std::max(0, (seen.height() - part.height()) / 2)));
    QCOMPARE(f.main->control(0, 1)->size(), part);
}

void TestSelection::dropPhotos()
{
    MainFixture f;
    const QString a = writePicture(f, "a.jpg", QSize(120, 90), "JPEG");
    const QString b = writePicture(f, "b.JPEG", QSize(4000, 3000), "JPEG");
    const QString notes = f.path("notes.txt");
    QFile(notes).open(QIODevice::WriteOnly);
    QMimeData mime;
    // The text file stands between the photos, so refusing it must neither stop the drop nor shift
    // the photo after it.
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(notes), QUrl::fromLocalFile(b)});
    const int steps = f.main->controller().history().stepCount();
    QWidget* viewport = f.main->pageView(0)->viewport();
    // Drags arrive at the scroll area's viewport. The events keep a pointer to the MIME data and
    // do not own it, so it must outlive them.
    QDragEnterEvent enter(QPoint(30, 40), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    // One usable photo is enough for the drag to be accepted.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(30, 40), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);

    QCOMPARE(f.main->document().count(0), 3);
    const PartRecord& first = f.main->document().part(0, 1);
    const PartRecord& second = f.main->document().part(0, 2);
    QCOMPARE(QRect(first.Left, first.Top, first.Width, first.Height), QRect(30, 40, 120, 90));
    // Each further photo is put 10 pixels right and down of the one before; the refused file takes
    // no such place. The photo is fitted to the page as one chosen in the dialog is.
    QCOMPARE(QRect(second.Left, second.Top, second.Width, second.Height), QRect(40, 50, 793, 595));
    // The record holds the path as CP932 bytes, so it is decoded before the comparison.
    QCOMPARE(FromCp932(StoredPathBytes(second)), b);
    QCOMPARE(f.main->controller().history().stepCount(), steps + 1);
    QVERIFY(f.main->controller().isModified());
    QCOMPARE(f.ui.count(Kind::Warning), 1);
    QVERIFY(f.ui.last(Kind::Warning)->text.contains(QStringLiteral("notes.txt")));
    // The whole drop is one step.
    QAction* undo = f.main->actions().action(Act::Undo);
    QCOMPARE(undo->text(), QStringLiteral("元に戻す: 画像追加"));
    undo->trigger();
    QCOMPARE(f.main->document().count(0), 1);
}

void TestSelection::dropPastThePartLimit()
{
    MainFixture f;
    const PartRecord filler = PlacedPartRecord(pkImage, {0, 0, 10, 10});
    // With the frame these make 39 parts, which leaves one place below the limit of 40.
    for (int i = 0; i < 38; ++i)
        QVERIFY(placeRecord(*f.main, 0, filler));
    const QString a = writePicture(f, "a.png", QSize(20, 20), "PNG");
    const QString b = writePicture(f, "b.bmp", QSize(20, 20), "BMP");
    f.main->parts().dropPhotos(0, QPoint(5, 5), {a, b});
    QCOMPARE(f.main->document().count(0), 40);
    // Files are taken in the order dropped: the first gets the last free slot, and the second is
    // refused with a message.
    QCOMPARE(FromCp932(StoredPathBytes(f.main->document().part(0, 39))), a);
    QCOMPARE(f.ui.count(Kind::Warning), 1);
    QVERIFY(f.ui.last(Kind::Warning)->text.startsWith(QStringLiteral("これ以上は部品の追加")));
}

void TestSelection::dropRefusesWhatIsNoPicture_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind :
         {"empty", "dangling", "loop", "text", "png inside", "zero", "fifo", "folder"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestSelection::dropRefusesWhatIsNoPicture()
{
    QFETCH(QString, kind);
    MainFixture f;
    // Dropped after the bad one, so its arrival shows that a refusal does not end the drop.
    const QString good = writePicture(f, "good.jpg", QSize(40, 30), "JPEG");
    const QString bad = f.path(QStringLiteral("写真.jpg"));
    if (kind == "empty") {
        QFile(bad).open(QIODevice::WriteOnly);
    } else if (kind == "dangling") {
        // The target is never made, so the link leads nowhere.
        QVERIFY(QFile::link(f.path("gone.jpg"), bad));
    } else if (kind == "loop") {
        QVERIFY(QFile::link(f.path("other.jpg"), bad));
        // Each link points at the other, so opening either fails.
        QVERIFY(QFile::link(bad, f.path("other.jpg")));
    } else if (kind == "text") {
        QFile text(bad);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no picture at all, only words\n");
    } else if (kind == "png inside") {
        // A readable PNG under a .jpg name is refused as well: the data has to match the
        // extension.
        QFile::rename(writePicture(f, "p.png", QSize(10, 10), "PNG"), bad);
    } else if (kind == "zero") {
        // The data never ends, so reading the file whole would not return.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), bad));
    } else if (kind == "fifo") {
        // With no writer, opening this for reading would block the window.
        QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
    } else {
        QVERIFY(QDir().mkdir(bad));
    }
    f.main->parts().dropPhotos(0, QPoint(5, 5), {bad, good});
    // Lets the loading of the accepted photo finish before the checks.
    f.main->photos().waitForAll();
    // Only the picture is added; the rest is named in the message.
    QCOMPARE(f.main->document().count(0), 2);
    QCOMPARE(FromCp932(StoredPathBytes(f.main->document().part(0, 1))), good);
    QCOMPARE(f.ui.count(Kind::Warning), 1);
    QVERIFY(f.ui.last(Kind::Warning)->text.contains(QStringLiteral("写真.jpg")));
}

void TestSelection::pastedPartOfNoFileDoesNotBlock_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("FIFO") << "fifo";
}

void TestSelection::pastedPartOfNoFileDoesNotBlock()
{
    QFETCH(QString, kind);
    MainFixture f;
    const QString bad = f.path(QStringLiteral("photo.jpg"));
    // A paste brings a path that did not pass the checks made on a drop, so the loader itself must
    // cope with such things.
    if (kind == "zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), bad));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
    // A part naming it comes from the clipboard (another document's part, say).
    auto* mime = new QMimeData;
    // Holds the record in the program's own clipboard format, as copying a part would leave it.
    mime->setData(QString::fromLatin1(kPartMimeType),
                  PartClipboardBytes(ImagePartRecord(bad, 10, 10, 50, 40)));
    // The clipboard takes ownership of the object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
    const int s = f.main->parts().paste();
    // The result is the new part's slot. Slot 0 is the frame, so a pasted part has a number above
    // it.
    QVERIFY(s > 0);
    // Would not return if the loader were stuck on the FIFO or the endless device.
    f.main->photos().waitForAll();
    // Runs the event loop once, so that what the loader has queued for the control gets there.
    QApplication::processEvents();
    // Images of different formats never compare equal in Qt, so the error picture is first
    // converted to the format of the one shown.
    QCOMPARE(f.main->control(0, s)->picture().image,
             ErrorPicture().convertToFormat(f.main->control(0, s)->picture().image.format()));
}

QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
