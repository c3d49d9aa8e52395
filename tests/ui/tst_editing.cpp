/*
 * Drives part editing through the real main window, with a MainFixture in the tests that need one.
 * A test queues the user's answers in f.ui (dialog scripts, file names, colours, yes/no), because
 * the dialogs are modal and their answers must be waiting before the command runs. It then
 * triggers an action, or calls parts() or tool() directly, and compares the document's record with
 * the PartControl that shows it. Slot 0 of a page is its frame, so a fresh page counts 1 and the
 * first part added gets slot 1.
 */
#include <QtTest>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "model/files/Cp932.h"
#include "model/days/HolidayList.h"
#include "model/document/PartStrings.h"
#include "render/PictureLoader.h"
#include "PartRecords.h"
#include "TestSupport.h"
#include "ui/DragZones.h"
#include "ui/CalendarDialog.h"
#include "ui/PartControl.h"
#include "ui/TextDialog.h"

using Kind = ScriptedModalUi::Kind;

class TestEditing : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, when the function's local
    // MainFixture is already destroyed. A top-level widget still alive here therefore outlived its
    // window.
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }
    void addEditCancelCalendar();
    void addEditText();
    void addImageByExtension_data();
    void addImageByExtension();
    void imagePathLimits();
    void editImageStartsInItsFolder();
    void changedPictureKeepsItsFrame_data();
    void changedPictureKeepsItsFrame();
    void newPartInTheVisibleMiddle();
    void partLimit();
    void reorderAndDelete();
    void frameColours();
    void calendarErrorIsShown();
    void dragZones_data();
    void dragZones();
    void edgeDrags();
    void mouseDragMovesAndResizes();
    void noDragAfterDoubleClick();

private:
    // Kept out of the slots section, since Qt Test would otherwise take it for a test.
    static PartControl* addText(MainFixture& f, const QString& text);
};

// Adds a text the way a user does: the script fills in the dialog, and slot -1 asks editText for a
// new part instead of an edit. The result is looked up as the last slot of the active page, which
// relies on new parts being appended.
PartControl* TestEditing::addText(MainFixture& f, const QString& text)
{
    f.ui.dialogs.push_back(
        dialogScript<TextDialog>([text](TextDialog& d) { d.textEdit()->setText(text); }));
    f.main->parts().editText(f.main->activePage(), -1);
    const int page = f.main->activePage();
    return f.main->control(page, f.main->document().count(page) - 1);
}

void TestEditing::addEditCancelCalendar()
{
    MainFixture f;
    f.ui.dialogs.push_back(dialogScript<CalendarDialog>([](CalendarDialog& d) {
        d.yearList()->setEditText(QStringLiteral("2027"));
        // The list index counts from 0 and the stored month from 1, so index 2 must come back as
        // Param1 = 3.
        d.monthList()->setCurrentIndex(2);
    }));
    f.main->actions().button(Act::AddCalendar)->trigger();
    QCOMPARE(f.main->document().count(0), 2);
    PartControl* cal = f.main->control(0, 1);
    QCOMPARE(cal->kind(), int32_t(pkCalendar));
    QCOMPARE(cal->slot(), 1);
    QCOMPARE(cal->size(), QSize(136, 120));
    QCOMPARE(cal->record().Param6, 2027);
    QCOMPARE(cal->record().Param1, 3);
    QCOMPARE(cal->toolTip(), QStringLiteral("2027年3月"));
    QVERIFY(cal->Transparent());
    QVERIFY(!cal->picture().image.isNull());
    QVERIFY(f.main->controller().isModified());

    // Editing keeps the place, takes the preview's size; cancelling changes nothing.
    placePart(*f.main, 0, cal, QRect(QPoint(30, 40), cal->size()));
    // Clears the modified flag left by adding and placing the part, so the next isModified()
    // answers for the edit alone.
    f.main->controller().markSaved(f.main->controller().path());
    f.ui.dialogs.push_back(dialogScript<CalendarDialog>(
        [](CalendarDialog& d) { d.resize(d.width() + 50, d.height() + 50); }));
    // The edit command works on the selected part, whereas tool().open() further down is handed
    // its part directly.
    selectControl(*f.main, cal);
    f.main->actions().action(Act::EditPart)->trigger();
    QCOMPARE(cal->pos(), QPoint(30, 40));
    // The dialog grew by 50 each way and its preview with it: 136 + 50 = 186 and 120 + 50 = 170.
    QCOMPARE(cal->size(), QSize(186, 170));
    QVERIFY(f.main->controller().isModified());
    f.main->controller().markSaved(f.main->controller().path());
    // The script does choose another month before the dialog is rejected, so an edit that leaked
    // through would show as Param1 = 12.
    f.ui.dialogs.push_back(dialogScript<CalendarDialog>(
        [](CalendarDialog& d) { d.monthList()->setCurrentIndex(11); }, QDialog::Rejected));
    f.main->tool().open(cal);
    QCOMPARE(cal->record().Param1, 3);
    QVERIFY(!f.main->controller().isModified());
}

void TestEditing::addEditText()
{
    MainFixture f;
    PartControl* text = addText(f, QStringLiteral("令和九年"));
    QCOMPARE(text->kind(), int32_t(pkText));
    QCOMPARE(ReadCp932Field(text->record().Text, kTextSize), QStringLiteral("令和九年"));
    QCOMPARE(text->toolTip(), QStringLiteral("令和九年"));
    QVERIFY(text->width() > 0);
    const int oneLine = text->width();
    // The part is sized from its text, so adding a word must widen it. Comparing with the earlier
    // width avoids depending on the font's exact metrics.
    f.ui.dialogs.push_back(dialogScript<TextDialog>(
        [](TextDialog& d) { d.textEdit()->setText(QStringLiteral("令和九年 カレンダー")); }));
    f.main->tool().open(text);
    QVERIFY(text->width() > oneLine);
    QCOMPARE(text->toolTip(), QStringLiteral("令和九年 カレンダー"));
}

// The format column is what the file really contains, whatever its name says. Pictures are written
// at 100 × 80, so an expected size of 32 × 32 marks the rows where the error picture stands in.
void TestEditing::addImageByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("bmp capitals") << "photo.BMP" << QByteArray("BMP") << QSize(100, 80);
    QTest::newRow("jpeg") << "photo.jpeg" << QByteArray("JPG") << QSize(100, 80);
    // With no extension to go by, JPEG content must still load.
    QTest::newRow("no extension") << "photo" << QByteArray("JPG") << QSize(100, 80);
    // Here the extension and the content disagree: BMP data under a .jpg name gives the error
    // picture.
    QTest::newRow("bmp under jpg") << "fake.jpg" << QByteArray("BMP") << QSize(32, 32);
    // An empty name becomes gone.jpg, and the empty format keeps the test from writing it.
    QTest::newRow("missing file") << "" << QByteArray() << QSize(32, 32);
}

void TestEditing::addImageByExtension()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    MainFixture f;
    QString path = f.path(name.isEmpty() ? QStringLiteral("gone.jpg") : name);
    if (!format.isEmpty()) {
        QImage img(100, 80, QImage::Format_RGB32);
        img.fill(qRgb(10, 120, 200));
        // The format is passed explicitly because QImage would otherwise pick it from the
        // extension, and the mismatched and extensionless rows could not be made.
        QVERIFY(img.save(path, format.constData()));
    }
    f.ui.files.push_back(path);
    f.main->actions().action(Act::AddImage)->trigger();
    // A part is expected in every row: a file that can't be read still yields a part that keeps
    // its path.
    PartControl* part = f.main->control(0, 1);
    QVERIFY(part);
    QCOMPARE(part->kind(), int32_t(pkImage));
    QCOMPARE(part->size(), size);
    QCOMPARE(part->record().Width, size.width());
    QVERIFY(part->stretch());
    QCOMPARE(FromCp932(StoredPathBytes(part->record())), path);
    QCOMPARE(part->toolTip(), QFileInfo(path).fileName());
    // QImage's comparison also takes the pixel format into account, so the expected picture is
    // first converted to the format the part holds.
    if (size == QSize(32, 32))
        QCOMPARE(part->picture().image,
                 ErrorPicture().convertToFormat(part->picture().image.format()));
}

void TestEditing::imagePathLimits()
{
    MainFixture f;
    // Any characters and any length the system allows are taken exactly.
    const QString accented = f.path(QStringLiteral("café ☕.jpg"));
    // The name is 264 characters long. Neither this file nor the accented one is created, so the
    // test is about storing the path, not loading a picture.
    const QString longName = f.path(QString(260, u'x') + QStringLiteral(".jpg"));
    for (const QString& path : {accented, longName}) {
        f.ui.files.push_back(path);
        f.main->parts().editImage(0, -1);
    }
    QCOMPARE(f.ui.count(Kind::Warning), 0);
    QCOMPARE(f.main->document().count(0), 3);
    // é and ☕ have no code in CP932, so the path is read through ImagePath rather than with
    // FromCp932 as in the other tests.
    QCOMPARE(ImagePath(f.main->document().part(0, 1)), accented);
    QCOMPARE(ImagePath(f.main->document().part(0, 2)), longName);
    // Only a path longer than the system's own limit is refused.
    f.ui.files.push_back(QStringLiteral("/") + QString(kMaxPathBytes, u'y') +
                         QStringLiteral(".jpg"));
    // The path queued above is "/" + kMaxPathBytes letters + ".jpg", five bytes over
    // kMaxPathBytes. It must give one warning and leave the count at 3.
    f.main->parts().editImage(0, -1);
    QCOMPARE(f.ui.count(Kind::Warning), 1);
    QCOMPARE(f.main->document().count(0), 3);
}

void TestEditing::editImageStartsInItsFolder()
{
    MainFixture f;
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(f.path("a.bmp"), "BMP"));
    f.ui.files.push_back(f.path("a.bmp"));
    f.main->parts().editImage(0, -1);
    PartControl* part = f.main->control(0, 1);
    // nullopt answers the file dialog with a cancel. The request is recorded all the same, and
    // that is what the checks below read.
    f.ui.files.push_back(std::nullopt);
    f.main->tool().open(part);
    // The dialog opens on the part's own file, named in full (its 開く needs the extension).
    const auto* request = f.ui.last(Kind::File);
    QCOMPARE(request->file.directory, f.dir.path());
    QCOMPARE(request->file.fileName, QStringLiteral("a.bmp"));
}

// The new picture is fitted into the old bounds with its proportions kept, is not enlarged, and is
// centred in the space left over. For the camera photo the height decides: 3000 → 100 gives 4000 →
// 133, and the left edge is 50 + (200 - 133) / 2 = 83 in whole pixels.
void TestEditing::changedPictureKeepsItsFrame_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("expected"); // the part's page bounds after the change
    // The part stands at (50, 60), 200 × 100.
    QTest::newRow("camera photo") << QSize(4000, 3000) << QRect(83, 60, 133, 100);
    // 4000 → 100 gives 3000 → 75; left is 50 + 125 / 2 = 112.
    QTest::newRow("portrait photo") << QSize(3000, 4000) << QRect(112, 60, 75, 100);
    // Here the width decides: 800 → 200 gives 100 → 25; top is 60 + 75 / 2 = 97.
    QTest::newRow("wide picture") << QSize(800, 100) << QRect(50, 97, 200, 25);
    // Already smaller than the bounds, so it keeps its own size: left 50 + 160 / 2 = 130, top 60 +
    // 80 / 2 = 100.
    QTest::newRow("smaller picture") << QSize(40, 20) << QRect(130, 100, 40, 20);
}

void TestEditing::changedPictureKeepsItsFrame()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, expected);
    MainFixture f;
    QImage first(20, 10, QImage::Format_RGB32);
    first.fill(Qt::red);
    QVERIFY(first.save(f.path("a.bmp"), "BMP"));
    QImage second(picture, QImage::Format_RGB32);
    second.fill(Qt::blue);
    QVERIFY(second.save(f.path("b.jpg"), "JPEG"));
    // The record is placed directly, so the part is 200 × 100 although its picture is 20 × 10. The
    // expected bounds can then come from the part's old place and not from the old picture's size.
    PartControl* part = placeRecord(*f.main, 0, ImagePartRecord(f.path("a.bmp"), 50, 60, 200, 100));
    QVERIFY(part);
    f.ui.files.push_back(f.path("b.jpg"));
    f.main->tool().open(part);
    const PartRecord& rec = f.main->document().part(0, 1);
    QCOMPARE(QRect(rec.Left, rec.Top, rec.Width, rec.Height), expected);
    // Looked up again instead of using part, so the check doesn't depend on the control having
    // survived the change.
    QCOMPARE(f.main->control(0, 1)->size(), expected.size());
    QCOMPARE(FromCp932(StoredPathBytes(rec)), f.path("b.jpg"));
    // One step takes the change back whole.
    QCOMPARE(f.main->controller().history().undoName(), QStringLiteral("変更"));
    f.main->actions().action(Act::Undo)->trigger();
    // Fetched anew after the undo, because the earlier reference need not stay valid once the
    // document has been put back.
    const PartRecord& back = f.main->document().part(0, 1);
    QCOMPARE(QRect(back.Left, back.Top, back.Width, back.Height), QRect(50, 60, 200, 100));
    QCOMPARE(FromCp932(StoredPathBytes(back)), f.path("a.bmp"));
}

void TestEditing::newPartInTheVisibleMiddle()
{
    MainFixture f;
    // A window this small leaves most of the page out of view, which gives both scroll bars enough
    // range for the values set next.
    f.main->resize(339, 421);
    QScrollArea* area = f.main->pageView(0);
    area->horizontalScrollBar()->setValue(100);
    area->verticalScrollBar()->setValue(50);
    // Scroll bars clamp silently, so this makes sure the offsets were really reached before
    // anything is derived from them.
    QCOMPARE(f.main->pageView(0)->scrollOffset(), QPoint(100, 50));
    const QRect seen = f.main->pageView(0)->visiblePageArea();
    QCOMPARE(seen.topLeft(), QPoint(100, 50));
    PartControl* text = addText(f, QStringLiteral("a"));
    const QRect placed(pagePosition(*f.main, text), text->size());
    QVERIFY(seen.contains(placed));
    // One pixel of slack, since centring an odd size in an even space, or the reverse, has to
    // round.
    QVERIFY(std::abs(placed.center().x() - seen.center().x()) <= 1);
    QVERIFY(std::abs(placed.center().y() - seen.center().y()) <= 1);
}

void TestEditing::partLimit()
{
    MainFixture f;
    // The frame in slot 0 counts towards the limit of 40, so 39 texts fill the page.
    for (int i = 1; i < 40; ++i)
        placeRecord(*f.main, 0, TextPartRecord(QString::number(i)));
    QCOMPARE(f.main->document().count(0), 40);
    f.main->actions().action(Act::AddCalendar)->trigger();
    f.main->actions().action(Act::AddImage)->trigger();
    f.main->actions().action(Act::AddText)->trigger();
    QCOMPARE(f.ui.count(Kind::Warning), 3);
    QCOMPARE(
        f.ui.last(Kind::Warning)->text,
        QStringLiteral("これ以上は部品の追加は出来ません。\n部品は1ﾍﾟｰｼﾞに最大40個までです。"));
    // No dialog script or file was queued: the refusal has to come before the dialog opens, not
    // after the user has filled it in.
    QCOMPARE(f.ui.count(Kind::Dialog), 0);
    QCOMPARE(f.main->document().count(0), 40);
    // Editing a part of a full page still works.
    f.ui.dialogs.push_back(dialogScript<TextDialog>(
        [](TextDialog& d) { d.textEdit()->setText(QStringLiteral("edited")); }));
    // Slot 39 is the last one on a full page. An edit adds nothing, so the limit must not block
    // it.
    f.main->tool().open(f.main->control(0, 39));
    QCOMPARE(ReadCp932Field(f.main->control(0, 39)->record().Text, kTextSize),
             QStringLiteral("edited"));
}

void TestEditing::reorderAndDelete()
{
    MainFixture f;
    for (int i = 1; i <= 6; ++i)
        addText(f, QString::number(i));
    QCOMPARE(f.main->document().count(0), 7);
    // Joins the texts from slot 1 upwards into one string, such as "123456". If a control's own
    // slot number disagrees with its place, a message is returned instead, so the comparison fails
    // and names the culprit.
    const auto order = [&] {
        QString s;
        for (int i = 1; i < f.main->document().count(0); ++i) {
            if (f.main->control(0, i)->slot() != i)
                return QStringLiteral("tag %1 in slot %2")
                    .arg(f.main->control(0, i)->slot())
                    .arg(i);
            s += ReadCp932Field(f.main->control(0, i)->record().Text, kTextSize);
        }
        return s;
    };
    const auto stacking = [&] {
        // The controls' on-screen order, backmost first, must equal the slot order.
        QString s;
        // Qt keeps sibling widgets in stacking order in their parent's child list, the backmost
        // first. The frame and any child that isn't a text part are skipped.
        for (QObject* c : f.main->pageView(0)->content()->children())
            if (auto* p = qobject_cast<PartControl*>(c); p && p->kind() == pkText)
                s += ReadCp932Field(p->record().Text, kTextSize);
        return s;
    };
    // The frame has to stay behind all parts; this is checked again after the send to back, which
    // must stop just above it.
    QCOMPARE(f.main->pageView(0)->content()->children().first(), f.main->control(0, 0));
    f.main->controller().markSaved(f.main->controller().path());
    selectControl(*f.main, f.main->control(0, 5));
    f.main->actions().action(Act::SendToBack)->trigger(); // send to back
    // Slot 5 held "5". It moves to slot 1, not to slot 0 where the frame is, and the texts before
    // it shift up by one.
    QCOMPARE(order(), QStringLiteral("512346"));
    QCOMPARE(stacking(), order());
    QCOMPARE(f.main->pageView(0)->content()->children().first(), f.main->control(0, 0));
    QVERIFY(f.main->controller().isModified());
    selectControl(*f.main, f.main->control(0, 2));
    f.main->actions().action(Act::BringToFront)->trigger(); // bring to front
    // In "512346" slot 2 holds "1", which goes to the end.
    QCOMPARE(order(), QStringLiteral("523461"));
    QCOMPARE(stacking(), order());
    // Bring to front of the topmost part keeps the order: nothing changed, nothing to save.
    f.main->controller().markSaved(f.main->controller().path());
    selectControl(*f.main, f.main->control(0, 6));
    f.main->parts().bringToFront();
    QCOMPARE(order(), QStringLiteral("523461"));
    QVERIFY(!f.main->controller().isModified());

    selectControl(*f.main, f.main->control(0, 3));
    // The first answer is no, so the count must stay at 7. The part isn't selected again before
    // the second try, so a refused delete must also keep the selection.
    f.ui.yesNo = {false};
    f.main->actions().action(Act::DeletePart)->trigger();
    QCOMPARE(f.main->document().count(0), 7);
    f.ui.yesNo = {true};
    f.main->actions().action(Act::DeletePart)->trigger();
    QCOMPARE(f.ui.last(Kind::Question)->text, QStringLiteral("このｱｲﾃﾑを削除してもいいですか？"));
    QCOMPARE(f.main->document().count(0), 6);
    // Slot 3 of "523461" held "3"; the parts above it close the gap. Slots now end at 5, which is
    // why slot 6 has no control.
    QCOMPARE(order(), QStringLiteral("52461"));
    QVERIFY(!f.main->control(0, 6));
    QVERIFY(!selectedControl(*f.main));
}

void TestEditing::frameColours()
{
    MainFixture f;
    // Cancelling the colour dialog must not mark the document as modified.
    f.ui.colours.push_back(std::nullopt);
    f.main->actions().button(Act::PageFill)->trigger();
    QVERIFY(!f.main->controller().isModified());
    f.ui.colours.push_back(QColor(0, 0, 255));
    f.main->actions().button(Act::PageFill)->trigger();
    f.ui.colours.push_back(QColor(255, 0, 0));
    f.main->actions().button(Act::PageOutline)->trigger();
    PartControl* frame = f.main->control(0, 0);
    // Colours are stored with red in the low byte: the blue fill (0, 0, 255) becomes 0xFF0000 in
    // Param1, and the red outline (255, 0, 0) becomes 0x0000FF in Param2.
    QCOMPARE(uint32_t(frame->record().Param1), 0xFF0000u);
    QCOMPARE(uint32_t(frame->record().Param2), 0x0000FFu);
    QCOMPARE(frame->picture().image.pixel(10, 10), qRgb(0, 0, 255));
    // Column 0 lies on the outline, while (10, 10) above is inside the fill.
    QCOMPARE(frame->picture().image.pixel(0, 10), qRgb(255, 0, 0));
    QVERIFY(f.main->controller().isModified());
}

void TestEditing::calendarErrorIsShown()
{
    MainFixture f;
    // The table has to be in the fixture's folder, and closed so its row is on disk, before the
    // calendar is made.
    QFile table(f.path(QStringLiteral("祭日設定.tbl")));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(" 2,30, 0, 0,bad\r\n");
    table.close();
    f.ui.dialogs.push_back(dialogScript<CalendarDialog>([](CalendarDialog&) {}));
    // The test asks for growth and not for an exact number, so it doesn't depend on how many times
    // the bad row is reported.
    const int errorsBefore = f.ui.count(Kind::Error);
    f.main->parts().editCalendar(0, -1);
    QVERIFY(f.ui.count(Kind::Error) > errorsBefore);
    QVERIFY(f.ui.last(Kind::Error)->text.contains(QStringLiteral("2,30")));
    // The part exists with its record and the grid drawn so far. It is a change like any
    // other: it marks the document and can be undone.
    QCOMPARE(f.main->document().count(0), 2);
    QCOMPARE(f.main->control(0, 1)->kind(), int32_t(pkCalendar));
    QVERIFY(f.main->controller().isModified());
    f.main->actions().action(Act::Undo)->trigger();
    QCOMPARE(f.main->document().count(0), 1);
}

// The points are for a part of 100 × 80 and sit on both sides of the zone borders. On the right
// and bottom the edge strip is three pixels deep (x from 97, y from 77), but the corner reaches
// one pixel further in (96 and 76).
void TestEditing::dragZones_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("zone");
    QTest::newRow("2,2") << QPoint(2, 2) << int(dzTopLeft);
    QTest::newRow("96,0") << QPoint(96, 0) << int(dzTopRight);
    QTest::newRow("95,0") << QPoint(95, 0) << int(dzTop);
    // The same x as the top right corner row above, but at mid-height it belongs to the body.
    QTest::newRow("96,40") << QPoint(96, 40) << int(dzMove);
    QTest::newRow("97,40") << QPoint(97, 40) << int(dzRight);
    QTest::newRow("3,40") << QPoint(3, 40) << int(dzLeft);
    QTest::newRow("4,40") << QPoint(4, 40) << int(dzMove);
    QTest::newRow("50,76") << QPoint(50, 76) << int(dzMove);
    QTest::newRow("50,77") << QPoint(50, 77) << int(dzBottom);
    QTest::newRow("96,76") << QPoint(96, 76) << int(dzBottomRight);
    QTest::newRow("0,79") << QPoint(0, 79) << int(dzBottomLeft);
    QTest::newRow("50,3") << QPoint(50, 3) << int(dzTop);
}

void TestEditing::dragZones()
{
    QFETCH(QPoint, at);
    QFETCH(int, zone);
    QCOMPARE(int(HitZone(true, 100, 80, at.x(), at.y())), zone);
    // With the first argument false, the same points, corners and edges included, all mean a move.
    QCOMPARE(int(HitZone(false, 100, 80, at.x(), at.y())), int(dzMove));
}

// After the zone and the current bounds come the mouse position now and the position at the press,
// both relative to the part. The last two arguments equal the width and height of r in all rows.
void TestEditing::edgeDrags()
{
    const QRect r(10, 20, 100, 80);
    // Right edge from X = 98 to X = 148: 150 wide, left unchanged.
    QCOMPARE(DragBounds(dzRight, r, 148, 40, 98, 40, 100, 80), QRect(10, 20, 150, 80));
    // Left edge 10 to the right: left +10, width −10, right edge stays.
    QCOMPARE(DragBounds(dzLeft, r, 12, 40, 2, 40, 100, 80), QRect(20, 20, 90, 80));
    QCOMPARE(DragBounds(dzMove, r, 60, 50, 50, 40, 100, 80), QRect(20, 30, 100, 80));
    // Width is 100 + (120 - 98) = 122 and height 80 + (100 - 78) = 102; the top left corner stays.
    QCOMPARE(DragBounds(dzBottomRight, r, 120, 100, 98, 78, 100, 80), QRect(10, 20, 122, 102));
    // The mouse went 3 right and 5 down, so left and top grow by that much and width and height
    // shrink by it: 13, 25, 97, 75.
    QCOMPARE(DragBounds(dzTopLeft, r, 5, 7, 2, 2, 100, 80), QRect(13, 25, 97, 75));
    // No part is resized below one pixel, and its far edge stays put.
    QCOMPARE(DragBounds(dzLeft, r, 500, 40, 2, 40, 100, 80), QRect(109, 20, 1, 80));
    // The height would turn negative and is held at 1 with the top still at 20. In the row above,
    // the right edge stays at pixel 109, so the one-pixel-wide part starts there.
    QCOMPARE(DragBounds(dzBottom, r, 40, -300, 40, 78, 100, 80), QRect(10, 20, 100, 1));
}

void TestEditing::mouseDragMovesAndResizes()
{
    MainFixture f;
    QImage img(100, 80, QImage::Format_RGB32);
    img.fill(Qt::green);
    QVERIFY(img.save(f.path("p.bmp"), "BMP"));
    f.ui.files.push_back(f.path("p.bmp"));
    f.main->parts().editImage(0, -1);
    PartControl* part = f.main->control(0, 1);
    // Starting from (0, 0) makes the later position equal to the distance dragged.
    placePart(*f.main, 0, part, QRect(QPoint(0, 0), part->size()));
    f.main->controller().markSaved(f.main->controller().path());
    // Hover over the right edge, press, drag 50 pixels: the part widens.
    QTest::mouseMove(part, QPoint(98, 40));
    QCOMPARE(f.main->tool().hoverZone(), dzRight);
    QCOMPARE(part->cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(part, Qt::LeftButton, {}, QPoint(98, 40));
    QTest::mouseMove(part, QPoint(148, 40));
    // Checked before the release: the part follows the mouse during the drag, and 100 + (148 - 98)
    // gives 150.
    QCOMPARE(part->size(), QSize(150, 80));
    QVERIFY(f.main->controller().isModified());
    QTest::mouseRelease(part, Qt::LeftButton, {}, QPoint(148, 40));
    QCOMPARE(f.main->tool().dragging(), false);
    // A move in the body drags the whole part; a move that changes nothing is no change.
    QTest::mouseMove(part, QPoint(50, 40));
    QTest::mousePress(part, Qt::LeftButton, {}, QPoint(50, 40));
    // Counted after the press, so the comparison covers the move to the same point and nothing
    // else.
    const int steps = f.main->controller().history().stepCount();
    f.main->tool().move(part, QPoint(50, 40));
    QCOMPARE(f.main->controller().history().stepCount(), steps);
    QTest::mouseMove(part, QPoint(60, 45));
    QCOMPARE(part->pos(), QPoint(10, 5));
    QTest::mouseRelease(part, Qt::LeftButton, {}, QPoint(60, 45));
    // The document holds the new place and size.
    QCOMPARE(f.main->document().part(0, 1).Width, 150);
    // The resize and the move must both have reached the record: width 150 from the first drag,
    // left 10 from the second.
    QCOMPARE(f.main->document().part(0, 1).Left, 10);
    // A right press selects the part and starts no drag.
    f.main->selection().clear();
    f.main->tool().press(part, Qt::RightButton, QPoint(5, 5));
    QCOMPARE(selectedControl(*f.main), part);
    QCOMPARE(f.main->tool().dragging(), false);
}

void TestEditing::noDragAfterDoubleClick()
{
    MainFixture f;
    PartControl* text = addText(f, QStringLiteral("abc"));
    placePart(*f.main, 0, text, QRect(QPoint(0, 0), text->size()));
    QTest::mouseMove(text, QPoint(3, 3));
    QCOMPARE(f.main->tool().hoverZone(), dzMove);
    // Rejected, so the text and with it the part's size stay as they were.
    f.ui.dialogs.push_back(dialogScript<TextDialog>([](TextDialog&) {}, QDialog::Rejected));
    f.main->tool().open(text);
    // Once open() has run, the press that follows must not start a drag, so the move to (30, 30)
    // leaves the part at (0, 0).
    f.main->tool().press(text, Qt::LeftButton, QPoint(3, 3));
    f.main->tool().move(text, QPoint(30, 30));
    QCOMPARE(text->pos(), QPoint(0, 0));
    // The release ends that state. The next press drags again: from x = 3 to x = 13 moves the part
    // by 10.
    f.main->tool().release(text, Qt::LeftButton);
    f.main->tool().move(text, QPoint(3, 3));
    f.main->tool().press(text, Qt::LeftButton, QPoint(3, 3));
    f.main->tool().move(text, QPoint(13, 3));
    QCOMPARE(text->pos(), QPoint(10, 0));
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included because
// the Q_OBJECT class is declared in this .cpp file and not in a header.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
