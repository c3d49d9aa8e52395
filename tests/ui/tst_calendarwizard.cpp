#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "PartRecords.h"
#include "PictureFiles.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "model/yearpages/CalendarOptions.h"
#include "model/owndays/OwnDays.h"
#include "model/document/PartStrings.h"
#include "model/document/PhotoFit.h"
#include "ui/CalendarWizard.h"
#include "ui/TextDialog.h"
#include "ui/TrimDialog.h"

// The calendar maker and the photo commands in the window, driven through the modal seam.
class TestCalendarWizard : public QObject
{
    Q_OBJECT

    static void writePhoto(const QString& path, QSize size, QColor colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY(image.save(path));
    }

    static QString photoFolder(MainFixture& f, int n)
    {
        const QString folder = f.path(QStringLiteral("photos"));
        QDir().mkpath(folder);
        for (int i = 0; i < n; ++i)
            writePhoto(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i + 1, 2, 10, QChar('0')),
                       QSize(64, 48), QColor::fromHsv(i * 30, 200, 200));
        return folder;
    }

    // A wizard script: the year, first month, layout by name, orientation and photo folder.
    static std::function<int(QDialog&)> wizardScript(int year, int month, const QString& layout,
                                                     bool landscape, const QString& folder,
                                                     QImage* preview = nullptr)
    {
        return dialogScript<CalendarWizard>([=](CalendarWizard& w) {
            w.findChild<QSpinBox*>(QStringLiteral("YearBox"))->setValue(year);
            w.findChild<QComboBox*>(QStringLiteral("MonthBox"))->setCurrentIndex(month - 1);
            auto* list = w.findChild<QListWidget*>(QStringLiteral("LayoutList"));
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->toolTip() == layout) list->setCurrentRow(i);
            w.findChild<QCheckBox*>(QStringLiteral("LandscapeBox"))->setChecked(landscape);
            if (!folder.isEmpty()) w.setPhotoFolder(folder);
            if (preview) *preview = w.previewImage();
        });
    }

    static int partsOfKind(const Document& doc, int kind)
    {
        int n = 0;
        for (int p = 0; p < kPageCount; ++p)
            for (int s = 1; s < doc.count(p); ++s)
                n += doc.part(p, s).Kind == kind;
        return n;
    }

private slots:
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), w->metaObject()->className());
    }

    // Each layout on portrait and landscape paper, with twelve, five and no photos: the
    // year is made as one step, with the months from the first, and undone as one.
    void makesTheYear_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("firstMonth");
        for (const char* layout :
             {"photo-above", "photo-left", "full-photo", "two-photos", "writing", "year-on-page"})
            for (const bool landscape : {false, true})
                QTest::addRow("%s %s", layout, landscape ? "landscape" : "portrait")
                    << layout << landscape << 5 << 1;
        QTest::newRow("12 photos") << "photo-above" << false << 12 << 1;
        QTest::newRow("no photos") << "two-photos" << true << 0 << 1;
        QTest::newRow("school year") << "photo-above" << false << 12 << 4;
    }
    void makesTheYear()
    {
        QFETCH(QString, layout);
        QFETCH(bool, landscape);
        QFETCH(int, photos);
        QFETCH(int, firstMonth);
        MainFixture f;
        QImage preview;
        f.ui.dialogs.push_back(wizardScript(2027, firstMonth, layout, landscape,
                                            photos ? photoFolder(f, photos) : QString(), &preview));
        QAction* item = f.main->actions().action(Act::MakeCalendar);
        QVERIFY(item);
        QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
        // The tool bar's button runs the same command (tried on the school-year rows).
        QAction* button = f.main->actions().button(Act::MakeCalendar);
        QVERIFY(button);
        (firstMonth == 4 ? button : item)->trigger();
        QVERIFY(!preview.isNull());
        const Document& doc = f.main->document();
        QCOMPARE(doc.setup.Width > doc.setup.Height, landscape);
        QCOMPARE(partsOfKind(doc, pkCalendar), 12);
        if (photos == 0) QCOMPARE(partsOfKind(doc, pkImage), 0);
        if (layout == u"photo-above") QCOMPARE(partsOfKind(doc, pkImage), 12);
        // The first calendar shows the first month; the last page's last is eleven later.
        QCOMPARE(CalendarMonth(doc.part(0,
                                        [&] {
                                            for (int s = 1; s < doc.count(0); ++s)
                                                if (doc.part(0, s).Kind == pkCalendar) return s;
                                            return 0;
                                        }())),
                 firstMonth);
        QVERIFY(f.main->controller().history().canUndo());
        QCOMPARE(f.main->controller().history().undoName(), QStringLiteral("ｶﾚﾝﾀﾞｰを作る"));
        f.main->actions().action(Act::Undo)->trigger();
        QCOMPARE(partsOfKind(f.main->document(), pkCalendar), 0);
        QVERIFY(!f.main->controller().history().canUndo());
    }

    // A photo whose name is not UTF-8 cannot be named by a document: it is named in a
    // warning, not silently missing from the row.
    void unnamablePhotoIsNamed()
    {
        MainFixture f;
        const QString folder = photoFolder(f, 1);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        WriteTestFileNamedInBytes(folder, "\xff\xfe_bad.jpg", EncodedPicture(image, "JPEG"));
        int listed = -1;
        f.ui.dialogs.push_back(dialogScript<CalendarWizard>(
            [&](CalendarWizard& w) {
                w.setPhotoFolder(folder);
                listed = w.photos().size();
                w.waitForThumbnails();
            },
            QDialog::Rejected));
        f.main->documents().makeCalendar();
        QCOMPARE(listed, 1);
        const ScriptedModalUi::Call* warning = f.ui.last(ScriptedModalUi::Kind::Warning);
        QVERIFY(warning);
        QVERIFY2(warning->text.contains(QStringLiteral("\\xff\\xfe_bad.jpg")),
                 qPrintable(warning->text));
    }

    // The row lists the photos at once, in order; each thumbnail comes in from the dialog's
    // threads in the photo's own colours, and the dialog closes with thumbnails still coming.
    void thumbnailsComeIn()
    {
        MainFixture f;
        const QString folder = photoFolder(f, 3);
        QListWidget* row = nullptr;
        const auto hueNear = [](const QImage& icon, int hue) {
            const int d =
                std::abs(icon.pixelColor(icon.width() / 2, icon.height() / 2).hsvHue() - hue) % 360;
            return std::min(d, 360 - d) <= 6;
        };
        f.ui.dialogs.push_back(dialogScript<CalendarWizard>(
            [&](CalendarWizard& w) {
                // The whole dialog, buttons included, fits a laptop's 768-pixel-high screen
                // less its panel and the title bar.
                QVERIFY2(w.minimumSizeHint().height() <= 700,
                         qPrintable(QString::number(w.minimumSizeHint().height())));
                w.setPhotoFolder(folder);
                row = w.findChild<QListWidget*>(QStringLiteral("PhotoList"));
                QCOMPARE(row->count(), 3);
                QCOMPARE(row->item(0)->text(), QStringLiteral("p01.jpg"));
                w.waitForThumbnails();
                for (int i = 0; i < 3; ++i) {
                    QVERIFY(hueNear(row->item(i)->icon().pixmap(QSize(96, 96)).toImage(), i * 30));
                }
                w.setPhotoFolder(folder); // kept: nothing is asked again
                QVERIFY(hueNear(row->item(2)->icon().pixmap(QSize(96, 96)).toImage(), 60));
                w.setPhotos({folder + QStringLiteral("/p03.jpg")});
            },
            QDialog::Rejected));
        f.main->documents().makeCalendar();
        QVERIFY(row);
    }

    // Pages that hold parts are named in a question first; No leaves them as they were.
    void asksBeforeReplacingParts()
    {
        MainFixture f;
        placeRecord(*f.main, 2, ImagePartRecord(f.path(QStringLiteral("x.jpg")), 10, 10, 50, 50));
        placeRecord(*f.main, 4, ImagePartRecord(f.path(QStringLiteral("x.jpg")), 10, 10, 50, 50));
        const Document before = f.main->document();
        f.ui.dialogs.push_back(wizardScript(2027, 1, QStringLiteral("writing"), false, {}));
        f.ui.yesNo.push_back(false);
        f.main->documents().makeCalendar();
        QVERIFY(f.main->document() == before);
        const auto* question = f.ui.last(ScriptedModalUi::Kind::Question);
        QVERIFY(question);
        QVERIFY2(question->text.contains(QStringLiteral("3、5")), qPrintable(question->text));

        f.ui.dialogs.push_back(wizardScript(2027, 1, QStringLiteral("writing"), false, {}));
        f.ui.yesNo.push_back(true);
        f.main->documents().makeCalendar();
        QCOMPARE(partsOfKind(f.main->document(), pkImage), 0);
        QCOMPARE(partsOfKind(f.main->document(), pkCalendar), 12);
    }

    // The cell options chosen reach every calendar made, and the preview draws them.
    void cellOptionsReachEveryCalendar()
    {
        MainFixture f;
        QImage plain, withLines;
        f.ui.dialogs.push_back(dialogScript<CalendarWizard>([&](CalendarWizard& w) {
            plain = w.previewImage();
            w.findChild<QCheckBox*>(QStringLiteral("CellBox0"))->setChecked(true); // 祝日名
            w.findChild<QCheckBox*>(QStringLiteral("CellBox5"))->setChecked(true); // 月曜始まり
            withLines = w.previewImage();
        }));
        f.main->documents().makeCalendar();
        QVERIFY(plain != withLines);
        const Document& doc = f.main->document();
        int calendars = 0;
        for (int p = 0; p < kPageCount; ++p)
            for (int s = 1; s < doc.count(p); ++s)
                if (doc.part(p, s).Kind == pkCalendar) {
                    const CalendarOptions o = CalendarOptionsOf(doc.part(p, s));
                    QVERIFY(o.holidayNames && o.mondayFirst && !o.rokuyo);
                    ++calendars;
                }
        QCOMPARE(calendars, 12);
    }

    // Every row of the model's table of cell options is a box of the wizard with the row's
    // caption, and ticked alone it gives the plan the row's option alone.
    void everyTableRowIsAWizardBox_data()
    {
        QTest::addColumn<int>("row");
        const auto rows = CalendarOptionRows();
        for (size_t i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].name) << int(i);
    }
    void everyTableRowIsAWizardBox()
    {
        QFETCH(int, row);
        const CalendarOptionRow& option = CalendarOptionRows()[size_t(row)];
        const QString caption = QString::fromUtf8(option.caption);
        MainFixture f;
        int boxes = 0;
        CalendarOptions planned;
        f.ui.dialogs.push_back(dialogScript<CalendarWizard>(
            [&](CalendarWizard& w) {
                const QList<QCheckBox*> all = w.findChildren<QCheckBox*>();
                QCheckBox* found = nullptr;
                for (QCheckBox* box : all)
                    if (box->text() == caption) {
                        ++boxes;
                        found = box;
                    }
                if (!found) return;
                for (QCheckBox* box : all)
                    if (box->objectName().startsWith(u"CellBox")) box->setChecked(box == found);
                planned = w.plan().cellOptions;
            },
            QDialog::Rejected));
        f.main->documents().makeCalendar();
        QCOMPARE(boxes, 1);
        CalendarOptions expected;
        expected.*option.member = true;
        QCOMPARE(planned, expected);
    }

    // A first run offers the photo above its month; a second offers the layout, folder,
    // fonts and cell options of the first, kept in the program's settings file, so a
    // window started afresh on the same settings offers them too.
    void remembersTheLastChoices()
    {
        MainFixture f;
        const QString folder = photoFolder(f, 3);
        PartFont title = CalendarPlan().titleFont;
        title.Size = 30;
        title.Color = 0x000000FFu;
        f.ui.fonts.push_back(title);
        QString firstLayout;
        f.ui.dialogs.push_back(dialogScript<CalendarWizard>([&](CalendarWizard& w) {
            auto* list = w.findChild<QListWidget*>(QStringLiteral("LayoutList"));
            firstLayout = list->currentItem()->toolTip();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->toolTip() == u"two-photos") list->setCurrentRow(i);
            w.setPhotoFolder(folder);
            w.findChild<QPushButton*>(QStringLiteral("TitleFontButton"))->click();
            w.findChild<QCheckBox*>(QStringLiteral("CellBox1"))->setChecked(true); // 六曜
            w.findChild<QCheckBox*>(QStringLiteral("CellBox6"))->setChecked(true); // 前後の月
        }));
        f.main->documents().makeCalendar();
        QCOMPARE(firstLayout, QStringLiteral("photo-above"));

        for (int run = 0; run < 2; ++run) {
            // The second time in a new window on the same settings file.
            std::unique_ptr<MainWindow> other;
            MainWindow* window = f.main.get();
            if (run == 1) {
                MainWindow::Options o;
                o.ui = &f.ui;
                o.settingsPath = f.path(QStringLiteral("pelmora.ini"));
                o.recoveryFolder = f.path(QStringLiteral("recovery"));
                other = std::make_unique<MainWindow>(o);
                window = other.get();
            }
            CalendarPlan offered;
            QString layout, shownFolder;
            f.ui.dialogs.push_back(dialogScript<CalendarWizard>(
                [&](CalendarWizard& w) {
                    layout = w.findChild<QListWidget*>(QStringLiteral("LayoutList"))
                                 ->currentItem()
                                 ->toolTip();
                    shownFolder = QDir::fromNativeSeparators(
                        w.findChild<QLineEdit*>(QStringLiteral("FolderEdit"))->text());
                    offered = w.plan();
                },
                QDialog::Rejected));
            window->documents().makeCalendar();
            QCOMPARE(layout, QStringLiteral("two-photos"));
            QCOMPARE(shownFolder, folder);
            QCOMPARE(offered.photos.size(), 3);
            QCOMPARE(offered.titleFont.Size, 30);
            QCOMPARE(offered.titleFont.Color, 0x000000FFu);
            QCOMPARE(QByteArray(offered.titleFont.Name), QByteArray(title.Name));
            CalendarOptions expected;
            expected.rokuyo = expected.neighbourDays = true;
            QCOMPARE(offered.cellOptions, expected);
        }
    }

    // 予定 is one of the cell options, ticked when the document holds own days, so the
    // days imported before the calendar is made show in every month made.
    void ownDaysTickedWhenTheDocumentHasThem()
    {
        MainFixture f;
        bool tickedWithout = true;
        f.ui.dialogs.push_back(dialogScript<CalendarWizard>(
            [&](CalendarWizard& w) {
                auto* box = w.findChild<QCheckBox*>(QStringLiteral("CellBox7"));
                QVERIFY(box);
                QCOMPARE(box->text(), QStringLiteral("予定"));
                tickedWithout = box->isChecked();
            },
            QDialog::Rejected));
        f.main->documents().makeCalendar();
        QVERIFY(!tickedWithout);

        OwnDay birthday;
        birthday.text = QStringLiteral("おばあちゃん誕生日");
        birthday.repeat = DayRepeat::Yearly;
        birthday.date = QDate(2000, 6, 7);
        f.main->edit([&](Document& doc) { return SetDays(doc, {birthday}); }, {});
        bool ticked = false;
        f.ui.dialogs.push_back(dialogScript<CalendarWizard>([&](CalendarWizard& w) {
            ticked = w.findChild<QCheckBox*>(QStringLiteral("CellBox7"))->isChecked();
        }));
        f.main->documents().makeCalendar();
        QVERIFY(ticked);
        QCOMPARE(DaysOf(f.main->document()).size(), 1);
        const Document& doc = f.main->document();
        int showing = 0;
        for (int p = 0; p < kPageCount; ++p)
            for (int s = 1; s < doc.count(p); ++s)
                showing += ShowsDays(doc.part(p, s));
        QCOMPARE(showing, 12);
    }

    // A cancelled dialog changes nothing; the hint on a new document's empty page opens it.
    void hintOpensTheDialog()
    {
        MainFixture f;
        auto* hint = f.main->findChild<QPushButton*>(QStringLiteral("CalendarHint"));
        QVERIFY(hint && hint->isVisible());
        // In a window wider than the page the page stands centred, and the link on it.
        f.main->resize(1200, 800);
        QApplication::processEvents();
        const QWidget* page = f.main->pageView(0)->widget();
        const QRect shown(page->mapTo(f.main->pageView(0)->viewport(), QPoint()), page->size());
        QVERIFY(shown.left() > 100);
        QVERIFY(shown.contains(hint->geometry()));
        f.ui.dialogs.push_back(
            dialogScript<CalendarWizard>([](CalendarWizard&) {}, QDialog::Rejected));
        hint->click();
        QCOMPARE(f.ui.count(ScriptedModalUi::Kind::Dialog), 1);
        QVERIFY(!f.main->controller().history().canUndo());
        placeRecord(*f.main, 0, ImagePartRecord(f.path(QStringLiteral("x.jpg")), 10, 10, 50, 50));
        QVERIFY(!hint->isVisible());
    }

    // Trimming: the window follows the drag but never leaves the photo, the zoom never
    // goes below the frame; OK stores fill and the trim as one step.
    void trimsAPhoto()
    {
        MainFixture f;
        const QString photo = f.path(QStringLiteral("wide.png"));
        writePhoto(photo, QSize(400, 200), Qt::blue);
        PartControl* part = placeRecord(*f.main, 0, ImagePartRecord(photo, 10, 10, 100, 100));
        QVERIFY(part);
        selectControl(*f.main, part); // as the pop-up menu's press sets it
        QRectF window;
        f.ui.dialogs.push_back(dialogScript<TrimDialog>([&](TrimDialog& d) {
            d.setZoom(0.2); // below the frame: stays at 1
            QCOMPARE(d.trim().zoom, 1.0);
            d.dragBy(QPointF(5000, 5000));
            window = d.window();
        }));
        f.main->parts().trimPhoto();
        QCOMPARE(window.right(), 400.0);
        QCOMPARE(window.height(), 200.0);
        QCOMPARE(window.left(), 200.0);
        const PartRecord& rec = f.main->document().part(0, 1);
        QCOMPARE(PhotoFitOf(rec), PhotoFit::Fill);
        QCOMPARE(PhotoTrimOf(rec).centreX, 0.75);
        QCOMPARE(f.main->controller().history().undoName(), QStringLiteral("ﾄﾘﾐﾝｸﾞ"));
        f.main->actions().action(Act::Undo)->trigger();
        QVERIFY(f.main->document().part(0, 1).Extras.isEmpty());

        // キャンセル keeps the part as it was.
        f.ui.dialogs.push_back(dialogScript<TrimDialog>(
            [](TrimDialog& d) { d.dragBy(QPointF(-500, 0)); }, QDialog::Rejected));
        selectControl(*f.main, f.main->control(0, 1));
        f.main->parts().trimPhoto();
        QVERIFY(f.main->document().part(0, 1).Extras.isEmpty());
    }

    // A picture dropped on a photo takes its place in the same frame, fit kept, trim
    // centred, in one step; dropped beside it, it is a new photo.
    void dropReplacesAPhoto()
    {
        MainFixture f;
        const QString first = f.path(QStringLiteral("first.png"));
        const QString second = f.path(QStringLiteral("second.png"));
        writePhoto(first, QSize(40, 30), Qt::red);
        writePhoto(second, QSize(30, 40), Qt::green);
        PartRecord rec = ImagePartRecord(first, 100, 100, 120, 80);
        SetPhotoFit(rec, PhotoFit::Fill);
        SetPhotoTrim(rec, PhotoTrim{0.2, 0.5, 2});
        placeRecord(*f.main, 0, rec);
        QCOMPARE(PhotoFitOf(f.main->document().part(0, 1)), PhotoFit::Fill);
        f.main->parts().dropPhotos(0, QPoint(150, 150), {second});
        const Document& doc = f.main->document();
        QCOMPARE(doc.count(0), 2);
        QCOMPARE(ImagePath(doc.part(0, 1)), second);
        QCOMPARE(RecordBounds(doc.part(0, 1)), QRect(100, 100, 120, 80));
        QCOMPARE(PhotoFitOf(doc.part(0, 1)), PhotoFit::Fill);
        QCOMPARE(PhotoTrimOf(doc.part(0, 1)), PhotoTrim());
        f.main->actions().action(Act::Undo)->trigger();
        QCOMPARE(ImagePath(f.main->document().part(0, 1)), first);
        f.main->parts().dropPhotos(0, QPoint(400, 400), {second});
        QCOMPARE(f.main->document().count(0), 3);
    }

    // 変更 on a photo keeps its frame as a drop onto it does, through one rule: a filled or
    // whole photo keeps its box and its fit, the trimming centred again on the new picture;
    // only a stretched photo is fitted inside the box it had, centred there.
    void changedPhotoKeepsItsFrame_data()
    {
        QTest::addColumn<int>("fit");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QRect>("bounds");
        const QRect box(40, 50, 714, 583);
        for (const bool dropped : {false, true}) {
            const char* how = dropped ? "dropped" : "chosen";
            QTest::addRow("filled, %s", how) << int(PhotoFit::Fill) << dropped << box;
            QTest::addRow("whole, %s", how) << int(PhotoFit::Inside) << dropped << box;
            // 800×600 comes down to 714×536, its own 4:3, in the middle of the 583 rows.
            QTest::addRow("stretched, %s", how)
                << int(PhotoFit::Stretch) << dropped << QRect(40, 50 + 23, 714, 536);
        }
    }
    void changedPhotoKeepsItsFrame()
    {
        QFETCH(int, fit);
        QFETCH(bool, dropped);
        QFETCH(QRect, bounds);
        MainFixture f;
        const QString first = f.path(QStringLiteral("first.png"));
        const QString second = f.path(QStringLiteral("second.png"));
        writePhoto(first, QSize(60, 49), Qt::red);
        writePhoto(second, QSize(800, 600), Qt::green);
        PartRecord rec = ImagePartRecord(first, 40, 50, 714, 583);
        SetPhotoFit(rec, PhotoFit(fit));
        SetPhotoTrim(rec, PhotoTrim{0.3, 0.5, 2});
        placeRecord(*f.main, 0, rec);
        if (dropped) {
            f.main->parts().dropPhotos(0, QPoint(100, 100), {second});
        } else {
            f.ui.files.push_back(second);
            f.main->parts().editImage(0, 1);
        }
        const Document& doc = f.main->document();
        QCOMPARE(doc.count(0), 2);
        const PartRecord& changed = doc.part(0, 1);
        QCOMPARE(ImagePath(changed), second);
        QCOMPARE(RecordBounds(changed), bounds);
        QCOMPARE(PhotoFitOf(changed), PhotoFit(fit));
        QCOMPARE(PhotoTrimOf(changed), PhotoTrim());
        QCOMPARE(f.main->control(0, 1)->size(), bounds.size());
        f.main->actions().action(Act::Undo)->trigger();
        QCOMPARE(ImagePath(f.main->document().part(0, 1)), first);
        QCOMPARE(RecordBounds(f.main->document().part(0, 1)), QRect(40, 50, 714, 583));
    }

    // A month title the calendar maker made keeps its centre when its text grows or shrinks,
    // after an undo, a save and an open, a copy and a page copy; a text the user added keeps
    // its left edge.
    void titlesKeepTheirCentre()
    {
        MainFixture f;
        f.ui.dialogs.push_back(wizardScript(2027, 2, QStringLiteral("writing"), false, {}));
        f.main->documents().makeCalendar();
        const auto titleOn = [&](int page) {
            for (int s = 1; s < f.main->document().count(page); ++s)
                if (f.main->document().part(page, s).Kind == pkText) return s;
            return -1;
        };
        const auto retitle = [&](int page, int slot, const QString& text) {
            f.ui.dialogs.push_back(
                dialogScript<TextDialog>([text](TextDialog& d) { d.textEdit()->setText(text); }));
            f.main->parts().editText(page, slot);
        };
        // Twice the centre, in whole pixels.
        const auto centre = [](const PartRecord& r) { return 2 * r.Left + r.Width; };
        const int s = titleOn(0);
        QVERIFY(s > 0);
        const PartRecord made = f.main->document().part(0, s);
        QCOMPARE(PartText(made), QStringLiteral("2027年2月"));

        retitle(0, s, QStringLiteral("2027年2月 陽翔くん8歳"));
        const PartRecord longer = f.main->document().part(0, s);
        QVERIFY2(longer.Width > made.Width + 40, qPrintable(QString::number(longer.Width)));
        QVERIFY(std::abs(centre(longer) - centre(made)) <= 1);
        QCOMPARE(longer.Top, made.Top);
        QVERIFY(longer.Left + longer.Width <= f.main->document().frame(0).Width);
        QCOMPARE(f.main->control(0, s)->x(), longer.Left);
        f.main->actions().action(Act::Undo)->trigger();
        QCOMPARE(RecordBounds(f.main->document().part(0, s)), RecordBounds(made));
        f.main->actions().action(Act::Redo)->trigger();
        QCOMPARE(RecordBounds(f.main->document().part(0, s)), RecordBounds(longer));

        const QString file = f.path(QStringLiteral("2027.pmr"));
        QVERIFY(f.main->documents().saveTo(file));
        QVERIFY(f.main->documents().openFile(file));
        QCOMPARE(TextAnchorOf(f.main->document().part(0, s)), TextAnchor::Centre);
        retitle(0, s, QStringLiteral("2月"));
        QVERIFY(std::abs(centre(f.main->document().part(0, s)) - centre(made)) <= 2);

        // A copy on another page and a copied page keep the anchor with the part.
        f.main->setActivePage(0);
        f.main->parts().copy(s);
        f.main->setActivePage(7);
        const int pasted = f.main->parts().paste();
        QVERIFY(pasted > 0);
        QCOMPARE(TextAnchorOf(f.main->document().part(7, pasted)), TextAnchor::Centre);
        f.main->edit([](Document& doc) { return doc.copyPage(0, 11); },
                     DocumentController::Step{QStringLiteral("ﾍﾟｰｼﾞｺﾋﾟｰ")});
        const PartRecord before = f.main->document().part(11, s);
        retitle(11, s, QStringLiteral("2027年 如月"));
        QVERIFY(f.main->document().part(11, s).Width > before.Width);
        QVERIFY(std::abs(centre(f.main->document().part(11, s)) - centre(before)) <= 1);

        // A text of the user's own grows to the right, as texts always did; a value of a
        // later version stays with it through the dialog.
        PartRecord memoRecord = TextPartRecord(
            QStringLiteral("メモ"), {.place = {30, 700, 0, 0}, .font = DefaultFontAt(16)});
        memoRecord.Extras.insert(QStringLiteral("later"), 7);
        placeRecord(*f.main, 0, memoRecord);
        const int memo = f.main->document().count(0) - 1;
        retitle(0, memo, QStringLiteral("メモ: ごみの日を忘れない"));
        QCOMPARE(f.main->document().part(0, memo).Left, 30);
        QCOMPARE(TextAnchorOf(f.main->document().part(0, memo)), TextAnchor::Left);
        QCOMPARE(f.main->document().part(0, memo).Extras.value(QStringLiteral("later")),
                 QCborValue(7));
    }

    // 12か月作成 moves the model's title on a month on each page, centred where the model's
    // stands: "10月" does not grow to the right of "1月".
    void yearTitlesKeepTheModelsCentre()
    {
        MainFixture f;
        placeRecord(*f.main, 0, CalendarPartRecord(2027, 1, {.place = {20, 300, 500, 300}}));
        placeRecord(*f.main, 0,
                    TextPartRecord(QStringLiteral("1月"),
                                   {.place = {300, 40, 0, 0}, .font = DefaultFontAt(24)}));
        placeRecord(*f.main, 0,
                    TextPartRecord(QStringLiteral("家族"),
                                   {.place = {30, 20, 0, 0}, .font = DefaultFontAt(12)}));
        const PartRecord model = f.main->document().part(0, 2);
        f.main->setActivePage(0);
        f.main->parts().makeYear();
        const Document& doc = f.main->document();
        QCOMPARE(PartText(doc.part(9, 2)), QStringLiteral("10月"));
        const PartRecord& october = doc.part(9, 2);
        QVERIFY(october.Width > model.Width);
        QVERIFY(std::abs((2 * october.Left + october.Width) - (2 * model.Left + model.Width)) <= 1);
        QCOMPARE(TextAnchorOf(doc.part(9, 3)), TextAnchor::Left); // not a title: as it was
        QCOMPARE(doc.part(0, 2).Left, 300);                       // the model stays
    }
};

QTEST_MAIN(TestCalendarWizard)
#include "tst_calendarwizard.moc"
