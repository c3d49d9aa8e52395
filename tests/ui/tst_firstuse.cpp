#include <QtTest>

#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTextBrowser>
#include <QToolButton>

#include "model/files/Cp932.h"
#include "model/document/DocumentFile.h"
#include "model/document/NewPartDefaults.h"
#include "model/document/PartFields.h"
#include "output/PageExport.h"
#include "render/PartFonts.h"
#include "PartRecords.h"
#include "PictureShades.h"
#include "TestSupport.h"
#include "ui/ActionPanel.h"
#include "ui/CalendarDialog.h"
#include "ui/CalendarWizard.h"
#include "ui/CommandNumbers.h"
#include "ui/HelpWindow.h"
#include "ui/PageSetupDialog.h"
#include "ui/PageView.h"
#include "ui/StartHint.h"
#include "ui/TextDialog.h"
#include "ui/WindowSettings.h"

// What a first-time user meets: the first window, the start hint, the month a new calendar
// offers, the settings in sight in the part dialogs, the help window, pictures at a chosen
// resolution, the names the file dialogs suggest, new parts stepping aside, centring, and
// the page turned to landscape.

namespace
{

using Kind = ScriptedModalUi::Kind;

PartRecord calendarRecord(int year, int month)
{
    return CalendarPartRecord(year, month,
                              {.place = {0, 0, 136, 120},
                               .dayFont = DefaultPartFont(),
                               .weekdayFont = DefaultPartFont()});
}

// A 20-point text at (left, top); text parts take their drawn size.
PartRecord textRecord(const QString& text, int left = 0, int top = 0)
{
    return TextPartRecord(text, {.place = {left, top, 1, 1}, .font = DefaultFontAt(20)});
}

// The buttons of a dialog's settings panel by the action they stand for.
QToolButton* buttonFor(ActionPanel* panel, QAction* action)
{
    for (QToolButton* b : panel->findChildren<QToolButton*>())
        if (b->defaultAction() == action) return b;
    return nullptr;
}

} // namespace

class TestFirstUse : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        SetLastCalendarMonth(std::nullopt);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    void firstStartGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("window");
        QTest::newRow("full HD") << QRect(0, 0, 1920, 1040) << QRect(192, 104, 1536, 832);
        QTest::newRow("second screen, panel on top")
            << QRect(1920, 30, 1280, 994) << QRect(2048, 129, 1024, 795);
        QTest::newRow("small screen keeps the design size")
            << QRect(0, 0, 400, 480) << QRect(30, 29, 339, 421);
    }

    void firstStartGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, window);
        QCOMPARE(FirstStartGeometry(available), window);
        // Only a settings file without the window's place and size starts so.
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("p.ini"));
        QCOMPARE(LoadWindowSettings(ini, available).FormWidth, window.width());
        {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("Main/ToolBar"), 0);
            s.setValue(QStringLiteral("View/Zoom"), 150);
        }
        QCOMPARE(LoadWindowSettings(ini, available).FormHeight, window.height());
        {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("Main/FormWidth"), 500);
        }
        const WindowSettings stored = LoadWindowSettings(ini, available);
        QCOMPARE(stored.FormWidth, 500);
        QCOMPARE(stored.FormHeight, kDesignHeight);
    }

    // From an empty settings folder the window fills most of the screen and shows the hint.
    void firstStartWindow()
    {
        QTemporaryDir dir;
        ScriptedModalUi ui;
        SetProgramFolder(dir.path());
        MainWindow::Options o;
        o.ui = &ui;
        o.settingsPath = dir.filePath(QStringLiteral("pelmora.ini"));
        MainWindow w(o);
        w.show();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect first = FirstStartGeometry(available);
        QCOMPARE(w.size(), first.size());
        QVERIFY(w.width() >= kDesignWidth && w.height() >= kDesignHeight);
        QCOMPARE(w.pos(), first.topLeft());

        auto* hint = w.findChild<StartHint*>();
        QVERIFY(hint);
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->geometry(), w.tabs()->rect());
        QVERIFY(hint->findChild<QLabel*>()->text().contains(u"新規作成"));
        const auto* recent = hint->findChild<QPushButton*>(QStringLiteral("StartRecent1"));
        QVERIFY(!recent || !recent->isVisible()); // no recent documents yet
        QTest::mouseClick(hint->findChild<QPushButton*>(QStringLiteral("StartNew")),
                          Qt::LeftButton);
        QVERIFY(w.hasDocument());
        QVERIFY(!hint->isVisible());
        w.close();
    }

    // Before any document the hint offers ｶﾚﾝﾀﾞｰを作る first, beside 新規作成 and 開く, and as
    // its default: Enter runs the wizard, whose calendar becomes the document.
    void startHintMakesCalendar_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Enter") << true;
        QTest::newRow("click") << false;
    }

    void startHintMakesCalendar()
    {
        QFETCH(bool, byKey);
        QTemporaryDir dir;
        ScriptedModalUi ui;
        SetProgramFolder(dir.path());
        MainWindow::Options o;
        o.ui = &ui;
        o.settingsPath = dir.filePath(QStringLiteral("pelmora.ini"));
        MainWindow w(o);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* hint = w.findChild<StartHint*>();
        QVERIFY(hint && hint->isVisible());
        auto* make = hint->findChild<QPushButton*>(QStringLiteral("StartMakeCalendar"));
        auto* create = hint->findChild<QPushButton*>(QStringLiteral("StartNew"));
        auto* open = hint->findChild<QPushButton*>(QStringLiteral("StartOpen"));
        QVERIFY(make && create && open);
        QVERIFY(make->isVisible());
        QCOMPARE(make->text(), QStringLiteral("ｶﾚﾝﾀﾞｰを作る"));
        QVERIFY(make->isDefault());
        // One row, the quickest way first.
        QCOMPARE(make->y(), create->y());
        QCOMPARE(create->y(), open->y());
        QVERIFY(make->x() < create->x() && create->x() < open->x());
        QVERIFY(hint->findChild<QLabel*>()->text().contains(u"ｶﾚﾝﾀﾞｰを作る"));
        QCOMPARE(QApplication::focusWidget(), make);

        ui.dialogs.push_back(dialogScript<CalendarWizard>([](CalendarWizard&) {}));
        if (byKey)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(make, Qt::LeftButton);
        QCOMPARE(ui.count(Kind::Dialog), 1);
        QCOMPARE(ui.last(Kind::Dialog)->text, QStringLiteral("CalendarWizard"));
        QVERIFY(w.hasDocument());
        int calendars = 0;
        for (int p = 0; p < kPageCount; ++p)
            for (int s = 1; s < w.document().count(p); ++s)
                calendars += w.document().part(p, s).Kind == pkCalendar;
        QCOMPARE(calendars, 12);
        QVERIFY(!hint->isVisible());
        w.controller().markSaved(w.controller().path());
        w.close();
    }

    // The hint offers the recent documents and 開く, which act as the menu's commands do.
    void startHintOpensDocuments()
    {
        QTemporaryDir dir;
        ScriptedModalUi ui;
        SetProgramFolder(dir.path());
        const QString docPath = dir.filePath(QStringLiteral("家族.pmr"));
        {
            Document doc = BlankDocument();
            doc.add(0, textRecord(QStringLiteral("x")));
            QVERIFY(WriteDocumentFile(docPath, EncodeDocument(doc)));
        }
        MainWindow::Options o;
        o.ui = &ui;
        o.settingsPath = dir.filePath(QStringLiteral("pelmora.ini"));
        {
            MainWindow w(o);
            w.show();
            QVERIFY(w.documents().openFile(docPath));
            w.close();
        }
        MainWindow w(o);
        w.show();
        auto* hint = w.findChild<StartHint*>();
        QVERIFY(hint && hint->isVisible());
        auto* recent = hint->findChild<QPushButton*>(QStringLiteral("StartRecent1"));
        QVERIFY(recent && recent->isVisible());
        QCOMPARE(recent->text(), QStringLiteral("家族.pmr"));
        ui.files = {std::nullopt};
        QTest::mouseClick(hint->findChild<QPushButton*>(QStringLiteral("StartOpen")),
                          Qt::LeftButton);
        QCOMPARE(ui.last(Kind::File)->file.title, QStringLiteral("Pelmoraﾌｧｲﾙを開く"));
        QVERIFY(!w.hasDocument());
        QTest::mouseClick(recent, Qt::LeftButton);
        QVERIFY(w.hasDocument());
        QCOMPARE(w.controller().path(), docPath);
        QVERIFY(!hint->isVisible());
        w.close();
    }

    // A new calendar offers the useful month; the last one made is offered next, also in
    // the next run.
    void offeredMonthThroughTheWindow()
    {
        MainFixture f;
        QString offered;
        const auto seeAndAccept = [&](int year, int month) {
            f.ui.dialogs.push_back(
                dialogScript<CalendarDialog>([&offered, year, month](CalendarDialog& d) {
                    offered = d.yearList()->currentText() + u'/' + d.monthList()->currentText();
                    // The year list reaches five years beyond the selected year, which it shows.
                    QVERIFY(d.yearList()->count() >= d.yearList()->currentIndex() + 6);
                    if (year != 0) d.selectYear(year);
                    if (month != 0) d.monthList()->setCurrentIndex(month - 1);
                }));
        };
        const YearMonth today = OfferedCalendarMonth(QDate::currentDate(), std::nullopt);
        seeAndAccept(2041, 4);
        f.main->actions().action(Act::AddCalendar)->trigger();
        QCOMPARE(offered,
                 QStringLiteral("%1/%2").arg(today.year).arg(today.month, 2, 10, QChar('0')));
        seeAndAccept(0, 0);
        f.main->actions().action(Act::AddCalendar)->trigger();
        QCOMPARE(offered, QStringLiteral("2041/04"));
        // Editing a calendar makes its month the last one too.
        PartRecord old = calendarRecord(2035, 9);
        placeRecord(*f.main, 0, old);
        f.ui.dialogs.push_back(dialogScript<CalendarDialog>([](CalendarDialog&) {}));
        f.main->parts().editCalendar(0, f.main->document().count(0) - 1);
        QCOMPARE(LastCalendarMonth(), (std::optional<YearMonth>({2035, 9})));
        f.main->close(); // the settings are written

        SetLastCalendarMonth(std::nullopt);
        MainWindow::Options o;
        o.ui = &f.ui;
        o.settingsPath = f.path(QStringLiteral("pelmora.ini"));
        MainWindow again(o);
        QCOMPARE(LastCalendarMonth(), (std::optional<YearMonth>({2035, 9})));
    }

    // Every setting of the calendar's pop-up menu has a button in sight that is the menu's
    // own action.
    void calendarSettingsInSight()
    {
        ScriptedModalUi ui;
        CalendarDialog dialog(nullptr, ui);
        dialog.show();
        QApplication::processEvents();
        for (QAction* a : {dialog.fontAction(), dialog.japaneseAction(), dialog.englishAction(),
                           dialog.holidaysRedAction(), dialog.saturdaysBlueAction(),
                           dialog.weekdayFontAction(), dialog.gridAction()}) {
            QToolButton* b = buttonFor(dialog.settingsPanel(), a);
            QVERIFY2(b, qPrintable(a->text()));
            QVERIFY2(b->isVisible(), qPrintable(a->text()));
            const QRect button(b->mapTo(&dialog, QPoint()), b->size());
            const QRect shown(dialog.preview()->mapTo(&dialog, QPoint()), dialog.preview()->size());
            QVERIFY(!button.intersects(shown));
        }
        // The part keeps its designed size beside the buttons.
        QCOMPARE(dialog.preview()->size(), QSize(136, 120));
        QTest::mouseClick(buttonFor(dialog.settingsPanel(), dialog.gridAction()), Qt::LeftButton);
        QVERIFY(CalendarGrid(dialog.previewRecord()));
        QTest::mouseClick(buttonFor(dialog.settingsPanel(), dialog.holidaysRedAction()),
                          Qt::LeftButton);
        QVERIFY(!CalendarRed(dialog.previewRecord()));
        QTest::mouseClick(buttonFor(dialog.settingsPanel(), dialog.englishAction()),
                          Qt::LeftButton);
        QVERIFY(CalendarEnglish(dialog.previewRecord()));
        PartFont big = DefaultPartFont();
        big.Size = 18;
        ui.fonts = {big};
        QTest::mouseClick(buttonFor(dialog.settingsPanel(), dialog.weekdayFontAction()),
                          Qt::LeftButton);
        QCOMPARE(dialog.previewRecord().Font2.Size, 18);
        dialog.hide();
    }

    // The text dialog's font and background have buttons; a larger font grows the dialog.
    void textSettingsInSight()
    {
        ScriptedModalUi ui;
        TextDialog dialog(nullptr, ui);
        dialog.textEdit()->setText(QStringLiteral("大きな文字"));
        dialog.show();
        QApplication::processEvents();
        QToolButton* font = buttonFor(dialog.settingsPanel(), dialog.fontAction());
        QToolButton* transparent = buttonFor(dialog.settingsPanel(), dialog.transparentAction());
        QToolButton* colour = buttonFor(dialog.settingsPanel(), dialog.backgroundAction());
        QVERIFY(font && transparent && colour);
        QVERIFY(font->isVisible() && transparent->isVisible() && colour->isVisible());
        QVERIFY(!colour->isEnabled()); // transparent: no colour to choose
        QTest::mouseClick(transparent, Qt::LeftButton);
        QVERIFY(!TextTransparent(dialog.previewRecord()));
        QVERIFY(colour->isEnabled());
        ui.colours = {QColor(255, 0, 0)};
        QTest::mouseClick(colour, Qt::LeftButton);
        QCOMPARE(TextBackground(dialog.previewRecord()), 0x000000FFu);

        const QSize before = dialog.size();
        PartFont big = DefaultPartFont();
        big.Size = 48;
        ui.fonts = {big};
        QTest::mouseClick(font, Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(dialog.width() > before.width());
        QVERIFY(dialog.height() > before.height());
        const QSize screen = dialog.screen()->availableGeometry().size();
        QVERIFY(dialog.width() <= screen.width() && dialog.height() <= screen.height());
        // The whole text shows without scrolling.
        QVERIFY(dialog.previewScroll()->viewport()->width() >= dialog.preview()->width());
        dialog.hide();
    }

    // ﾍﾙﾌﾟ and the ? button show the help page in a window of the program.
    void helpWindow_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("menu") << false;
        QTest::newRow("? button") << true;
    }

    void helpWindow()
    {
        QFETCH(bool, button);
        MainFixture f;
        QAction* action =
            button ? f.main->actions().button(Act::Help) : f.main->actions().action(Act::Help);
        QVERIFY(QFile::copy(QStringLiteral(PELMORA_SOURCE_DIR "/resources/ヘルプ.htm"),
                            HelpWindow::pagePath(f.dir.path())));
        action->trigger();
        QCOMPARE(f.ui.count(Kind::Url), 0); // no web browser
        auto* help = f.main->findChild<HelpWindow*>();
        QVERIFY(help && help->isVisible());
        QTextBrowser* browser = help->browser();
        const QString text = browser->toPlainText();
        QVERIFY(text.contains(u"Pelmoraヘルプ"));
        QVERIFY(text.contains(u"目次"));
        // The table of contents leads into the page.
        browser->verticalScrollBar()->setValue(0);
        browser->setSource(QUrl(QStringLiteral("#cli")));
        QApplication::processEvents();
        QVERIFY(browser->verticalScrollBar()->value() > 0);
        QVERIFY(browser->isBackwardAvailable());
        // The menu list names every menu, and --tables says what the exporter does.
        QVERIFY(text.contains(u"ﾌｧｲﾙ 編集 追加 表示 ﾍﾙﾌﾟ"));
        QVERIFY(text.contains(u"DIR からだけ"));
        // A second request shows the same window.
        action->trigger();
        QCOMPARE(f.main->findChildren<HelpWindow*>().size(), 1);
        f.main->close();
        QVERIFY(!help->isVisible());
    }

    void missingHelpPage()
    {
        MainFixture f;
        f.main->actions().action(Act::Help)->trigger();
        QCOMPARE(f.ui.count(Kind::Warning), 1);
        QVERIFY(f.ui.last(Kind::Warning)->text.startsWith(u"ﾍﾙﾌﾟﾌｧｲﾙが見つかりません。"));
        QVERIFY(f.ui.last(Kind::Warning)->text.contains(u"ヘルプ.htm"));
        QVERIFY(!f.main->findChild<HelpWindow*>());
    }

    // 画像で保存 offers the resolution beside the name and writes PNG for .png names.
    void pictureResolution_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("option");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("default 96 dpi JPEG")
            << "p.jpg" << -1 << QSize(793, 1122) << QByteArray("jpeg");
        QTest::newRow("150 dpi PNG") << "p.png" << 1 << QSize(1239, 1753) << QByteArray("png");
        QTest::newRow("300 dpi BMP") << "p.bmp" << 2 << QSize(2478, 3506) << QByteArray("bmp");
    }

    void pictureResolution()
    {
        QFETCH(QString, name);
        QFETCH(int, option);
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        MainFixture f;
        placeRecord(*f.main, 0, textRecord(QStringLiteral("解像度 Pelmora"), 40, 40));
        f.ui.files = {f.path(name)};
        if (option >= 0) f.ui.fileOptions = {option};
        f.main->actions().action(Act::SaveImage)->trigger();
        const auto* request = f.ui.last(Kind::File);
        QCOMPARE(request->file.optionLabel, QStringLiteral("解像度:"));
        QCOMPARE(request->file.options, (QStringList{"96 dpi", "150 dpi", "300 dpi", "600 dpi"}));
        QCOMPARE(request->file.option, 0);
        QVERIFY(request->file.filter.contains(u"*.png"));
        QImageReader reader(f.path(name));
        QCOMPARE(reader.format(), format);
        const QImage written = reader.read();
        QCOMPARE(written.size(), size);
        // Smooth letters above 96 dpi, the crisp screen picture at 96 (BMP and PNG keep
        // the pixels exactly).
        if (format != "jpeg")
            QVERIFY(GreyPixels(written.copy(QRect(QPoint(40, 40) * size.width() / 793,
                                                  QSize(150, 30) * size.width() / 793))) > 20);
        // The next export offers the resolution chosen.
        f.ui.files = {std::nullopt};
        f.main->actions().action(Act::SaveImage)->trigger();
        QCOMPARE(f.ui.last(Kind::File)->file.option, option < 0 ? 0 : option);
    }

    // A page too large for the chosen resolution is said so and nothing is written.
    void pictureTooLarge()
    {
        MainFixture f;
        changePageSetup(*f.main, [](PageSetup& s) { s.Width = s.Height = 1200.0; });
        placeRecord(*f.main, 0, textRecord(QStringLiteral("x")));
        f.ui.files = {f.path(QStringLiteral("big.png"))};
        f.ui.fileOptions = {3};
        f.main->actions().action(Act::SaveImage)->trigger();
        QCOMPARE(f.ui.last(Kind::Warning)->text, PageTooLargeMessage());
        QVERIFY(!QFile::exists(f.path(QStringLiteral("big.png"))));
    }

    // 保存, 名前を付けて保存, 画像で保存 and PDFで保存 suggest the document's name.
    void suggestedNames_data()
    {
        QTest::addColumn<Act>("action");
        QTest::newRow("保存") << Act::Save;
        QTest::newRow("名前を付けて保存") << Act::SaveAs;
        QTest::newRow("画像で保存") << Act::SaveImage;
        QTest::newRow("PDFで保存") << Act::SavePdf;
    }

    void suggestedNames()
    {
        QFETCH(Act, action);
        MainFixture f;
        QAction* command = f.main->actions().action(action);
        QVERIFY(command);
        placeRecord(*f.main, 1, calendarRecord(2028, 1));
        placeRecord(*f.main, 0, calendarRecord(2027, 1));
        command->trigger();
        QCOMPARE(f.ui.last(Kind::File)->file.fileName, QStringLiteral("ｶﾚﾝﾀﾞｰ2027"));
        QVERIFY(f.main->documents().saveTo(f.path(QStringLiteral("家族の暦.pmr"))));
        if (action == Act::Save) return; // the document's own file is written without asking
        command->trigger();
        QCOMPARE(f.ui.last(Kind::File)->file.fileName, QStringLiteral("家族の暦"));
        QCOMPARE(f.ui.last(Kind::File)->file.directory, f.dir.path());
    }

    // A new part lands in the middle of what the user sees of the page, wherever the page is
    // scrolled and zoomed; a new text starts at a size that reads on the page.
    void newPartsWhereTheUserLooks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("scroll");
        QTest::newRow("文字, whole page") << "text" << 50 << QPoint(0, 0);
        QTest::newRow("文字, scrolled down") << "text" << 100 << QPoint(0, 400);
        QTest::newRow("文字, zoomed in and scrolled") << "text" << 200 << QPoint(500, 900);
        QTest::newRow("ｶﾚﾝﾀﾞｰ, scrolled down") << "calendar" << 100 << QPoint(100, 500);
        QTest::newRow("画像, zoomed in and scrolled") << "image" << 200 << QPoint(300, 600);
    }

    void newPartsWhereTheUserLooks()
    {
        QFETCH(QString, kind);
        QFETCH(int, zoom);
        QFETCH(QPoint, scroll);
        MainFixture f;
        f.main->resize(700, 600);
        QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
        f.main->setZoom(zoom);
        PageView* view = f.main->pageView(0);
        view->horizontalScrollBar()->setValue(scroll.x());
        view->verticalScrollBar()->setValue(scroll.y());
        QApplication::processEvents();
        // What shows of the page, in page pixels, from the widgets themselves.
        const QWidget* viewport = view->viewport();
        const QPoint shownTopLeft = view->widget()->mapFrom(viewport, QPoint(0, 0));
        const QRect shown = QRect(shownTopLeft * 100 / zoom, viewport->size() * 100 / zoom) &
                            QRect(0, 0, 793, 1122);
        if (kind == u"text") {
            f.ui.dialogs.push_back(dialogScript<TextDialog>([](TextDialog&) {}));
            f.main->actions().action(Act::AddText)->trigger();
        } else if (kind == u"calendar") {
            f.ui.dialogs.push_back(dialogScript<CalendarDialog>([](CalendarDialog&) {}));
            f.main->actions().action(Act::AddCalendar)->trigger();
        } else {
            QImage img(120, 80, QImage::Format_RGB32);
            img.fill(Qt::red);
            QVERIFY(img.save(f.path(QStringLiteral("p.png")), "PNG"));
            f.ui.files = {f.path(QStringLiteral("p.png"))};
            f.main->actions().action(Act::AddImage)->trigger();
        }
        QCOMPARE(f.main->document().count(0), 2);
        const PartRecord& rec = f.main->document().part(0, 1);
        const QRect placed(rec.Left, rec.Top, rec.Width, rec.Height);
        QVERIFY2(shown.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                                                        .arg(placed.x())
                                                        .arg(placed.y())
                                                        .arg(placed.width())
                                                        .arg(placed.height())
                                                        .arg(shown.x())
                                                        .arg(shown.y())
                                                        .arg(shown.width())
                                                        .arg(shown.height())));
        QVERIFY(std::abs(placed.center().x() - shown.center().x()) <= 2);
        QVERIFY(std::abs(placed.center().y() - shown.center().y()) <= 2);
        if (kind == u"text") {
            // 20 points on an A4 page: about a thirtieth of its width high, not the dialogs'
            // 9 points.
            QCOMPARE(rec.Font1.Size, 20);
            QVERIFY(rec.Height >= 26);
        }
    }

    // A page narrower than the view stands in its middle; the page's points stay where
    // the mouse is when it zooms, and a photo dropped on it lands under the mouse.
    void narrowPageCentred()
    {
        MainFixture f;
        f.main->resize(1000, 700);
        QVERIFY(QTest::qWaitForWindowExposed(f.main.get()));
        f.main->setZoom(50);
        PageView* view = f.main->pageView(0);
        QApplication::processEvents();
        const QWidget* viewport = view->viewport();
        QCOMPARE(view->widget()->width(), 397);
        QVERIFY(viewport->width() > 397 + 100);
        const int left = view->widget()->mapTo(viewport, QPoint(0, 0)).x();
        QVERIFY2(std::abs(left - (viewport->width() - 397) / 2) <= 1,
                 qPrintable(QString::number(left)));
        // A postcard at 100 % is centred too.
        changePageSetup(*f.main, [](PageSetup& s) {
            s.Width = 100;
            s.Height = 148;
        });
        f.main->setZoom(100);
        QApplication::processEvents();
        const int card = view->widget()->width();
        QVERIFY(card < viewport->width());
        QVERIFY(std::abs(view->widget()->mapTo(viewport, QPoint(0, 0)).x() -
                         (viewport->width() - card) / 2) <= 1);
        // Zooming in until the page is wider than the view keeps the page point under the
        // mouse where it is.
        const QPoint mouse = view->widget()->mapTo(viewport, QPoint(200, 150));
        f.main->setZoom(400, mouse);
        QApplication::processEvents();
        QVERIFY(view->widget()->width() > viewport->width());
        const QPoint now = view->widget()->mapFrom(viewport, mouse);
        QVERIFY2((now - QPoint(800, 600)).manhattanLength() <= 3,
                 qPrintable(QStringLiteral("%1,%2").arg(now.x()).arg(now.y())));
        // A photo dropped on the page lands under the mouse.
        f.main->setZoom(100);
        QApplication::processEvents();
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::blue);
        const QString path = f.path(QStringLiteral("d.png"));
        QVERIFY(img.save(path, "PNG"));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = view->widget()->mapTo(viewport, QPoint(60, 70));
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &drop);
        const PartRecord& dropped = f.main->document().part(0, 1);
        QCOMPARE(QPoint(dropped.Left, dropped.Top), QPoint(60, 70));
    }

    // A new part does not land exactly on one already there; both 追加 and the pop-up.
    void newPartStepsAside()
    {
        MainFixture f;
        for (int i = 0; i < 3; ++i) {
            f.ui.dialogs.push_back(dialogScript<TextDialog>([](TextDialog&) {}));
            f.main->actions().action(Act::AddText)->trigger();
        }
        const Document& doc = f.main->document();
        QCOMPARE(doc.count(0), 4);
        const QPoint first(doc.part(0, 1).Left, doc.part(0, 1).Top);
        for (int s = 2; s < 4; ++s) {
            QCOMPARE(doc.part(0, s).Left, first.x() + 10 * (s - 1));
            QCOMPARE(doc.part(0, s).Top, first.y() + 10 * (s - 1));
        }
        f.main->actions().action(Act::Undo)->trigger();
        QCOMPARE(f.main->document().count(0), 3);
    }

    // 左右中央 and 上下中央 centre the part on the page, one step each, from the 編集 menu
    // and from the part's pop-up menu.
    void centring_data()
    {
        QTest::addColumn<Act>("action");
        QTest::addColumn<bool>("across");
        QTest::addColumn<bool>("popup");
        QTest::newRow("編集 左右中央") << Act::CentreAcross << true << false;
        QTest::newRow("編集 上下中央") << Act::CentreDown << false << false;
        QTest::newRow("pop-up 左右中央") << Act::CentrePartAcross << true << true;
        QTest::newRow("pop-up 上下中央") << Act::CentrePartDown << false << true;
    }

    void centring()
    {
        QFETCH(Act, action);
        QFETCH(bool, across);
        QFETCH(bool, popup);
        MainFixture f;
        PartControl* part = placeRecord(*f.main, 0, PlacedPartRecord(pkImage, {7, 9, 101, 60}));
        QVERIFY(part);
        if (popup)
            selectControl(*f.main, part);
        else
            selectControl(*f.main, part);
        QAction* command = f.main->actions().action(action);
        QCOMPARE(command->text(), across ? QStringLiteral("左右中央") : QStringLiteral("上下中央"));
        command->trigger();
        const PartRecord& now = f.main->document().part(0, part->slot());
        QCOMPARE(now.Left, across ? (793 - 101) / 2 : 7);
        QCOMPARE(now.Top, across ? 9 : (1122 - 60) / 2);
        QCOMPARE(now.Width, 101);
        QCOMPARE(f.main->controller().history().undoName(), command->text());
        f.main->actions().action(Act::Undo)->trigger();
        QCOMPARE(f.main->document().part(0, 1).Left, 7);
        QCOMPARE(f.main->document().part(0, 1).Top, 9);
    }

    // A text part is centred by its drawn size.
    void centringText()
    {
        MainFixture f;
        PartControl* part = placeRecord(*f.main, 0, textRecord(QStringLiteral("真ん中"), 3, 4));
        selectControl(*f.main, part);
        f.main->actions().action(Act::CentreAcross)->trigger();
        const int width = part->width();
        QCOMPARE(f.main->document().part(0, part->slot()).Left, (793 - width) / 2);
    }

    // 横 turns any paper in the page setup dialog; the pages follow and 縦 turns it back.
    void landscapeInTheDialog_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QSize>("frame");
        QTest::newRow("A4") << 1 << QSize(1122, 793);
        QTest::newRow("A5") << 2 << QSize(793, 561);
        QTest::newRow("postcard") << 5 << QSize(559, 377);
    }

    void landscapeInTheDialog()
    {
        QFETCH(int, entry);
        QFETCH(QSize, frame);
        MainFixture f;
        f.ui.dialogs.push_back(dialogScript<PageSetupDialog>([entry](PageSetupDialog& d) {
            d.paperList()->setCurrentIndex(entry);
            QTest::mouseClick(d.landscapeButton(), Qt::LeftButton);
            QVERIFY(d.landscapeButton()->isChecked());
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        }));
        f.main->actions().action(Act::PageSetup)->trigger();
        QCOMPARE(f.main->document().setup.PaperIndex, uint32_t(entry));
        QVERIFY(f.main->document().setup.Width > f.main->document().setup.Height);
        const PartRecord& page = f.main->document().frame(0);
        QCOMPARE(QSize(page.Width, page.Height), frame);
        // Opened again, the dialog shows 横 and the turned sizes.
        QString shownWidth;
        f.ui.dialogs.push_back(dialogScript<PageSetupDialog>([&shownWidth](PageSetupDialog& d) {
            QVERIFY(d.landscapeButton()->isChecked());
            shownWidth = d.widthEdit()->text();
            QTest::mouseClick(d.portraitButton(), Qt::LeftButton);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        }));
        f.main->actions().action(Act::PageSetup)->trigger();
        QCOMPARE(shownWidth.toDouble(), f.main->document().setup.Height);
        QVERIFY(f.main->document().setup.Width < f.main->document().setup.Height);
    }
};

QTEST_MAIN(TestFirstUse)
#include "tst_firstuse.moc"
