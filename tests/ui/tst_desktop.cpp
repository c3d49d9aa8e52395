/*
 * Drives windows and dialogs through actions, events and scripted answers, then reads the result
 * back from widgets, pixels or files on disk. Before each test, init points XDG_CONFIG_HOME at a
 * new empty folder, so a table the program copies or reads there cannot leak into another test;
 * afterwards cleanup demands that no window is left. Modal dialogs block their caller, so the
 * answer is prepared first: as a script queued in a ScriptedModalUi, or as a zero timer where the
 * real QtModalUi is under test. Photos load apart from the window, which is why a test waits for
 * them before it looks at a picture.
 */
#include <sys/stat.h>

#include <QtTest>

#include <QColorSpace>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "TestFiles.h"
#include "PartRecords.h"
#include "model/files/Cp932.h"
#include "model/document/DocumentFile.h"
#include "model/files/UserTables.h"
#include "render/PartFonts.h"
#include "render/PhotoThumbnail.h"
#include "ui/AppSetup.h"
#include "ui/FontColourDialog.h"
#include "ui/PictureFileDialog.h"
#include "ui/CalendarDialog.h"
#include "ui/PartControl.h"
#include "ui/ActionPanel.h"
#include "ui/TextDialog.h"
#include "ui/PageSetupDialog.h"
#include "TestSupport.h"

// The program as a desktop user meets it: Qt's standard dialogs in Japanese, readable
// lists, previews, the tool bar and the wheel at the default size, the text dialog's
// opening size, tables in the user's folder and photos that travel with their document.

using Kind = ScriptedModalUi::Kind;

namespace
{

// A file that cannot be opened gives the same empty array as an empty one, so comparing with
// non-empty bytes also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString withoutMnemonic(QString text)
{
    // Japanese labels carry the mnemonic in brackets at the end: "キャンセル(&C)" becomes "キャンセル". This
    // has to run before the bare ampersands go, or the pattern would no longer match and "(C)"
    // would stay.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove(u'&');
}

} // namespace

// Qt Test finds the private slots by name: initTestCase runs once, init and cleanup run around
// each test and each of its data rows, and a slot ending in _data fills the table that its
// namesake fetches from. Helpers such as configRoot stay outside the slots section so that they
// are not run as tests.
class TestDesktop : public QObject
{
    Q_OBJECT

    // A fresh configuration folder per test, inside one that outlives the application:
    // Qt's file dialog writes its own settings there as the program ends.
    std::unique_ptr<QDir> Config;
    static QTemporaryDir& configRoot()
    {
        // A function's static is destroyed after main returns, when the application object on
        // main's stack is already gone. A member of the test object would go earlier and take the
        // folder away too soon.
        static QTemporaryDir root;
        return root;
    }
    // Raised before use, so the folders are named 1, 2, 3 and so on, one for each run of init,
    // data rows included.
    int Tests = 0;

private slots:
    // A failure here stops the whole run, since the label checks below mean nothing without the
    // translation.
    void initTestCase() { QVERIFY(InstallQtJapanese(*qApp)); }
    void init()
    {
        Config = std::make_unique<QDir>(configRoot().filePath(QString::number(++Tests)));
        // A QDir only names a path; making "." below it creates the folder itself.
        QVERIFY(Config->mkpath(QStringLiteral(".")));
        // Must be set before a test builds its window, because the user's own tables are looked up
        // below this folder.
        qputenv("XDG_CONFIG_HOME", Config->path().toUtf8());
    }
    // Hidden windows count too. Fixtures and dialogs are locals of their test, so they are already
    // destroyed here, and anything left over is a leak of that test.
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }

    void questionIsJapanese()
    {
        QString title;
        QStringList buttons;
        // askYesNo blocks in its own event loop, so the timer is started first and fires inside
        // that loop once the box is up. The captured locals stay valid because the test function
        // is still waiting in the call.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                buttons << withoutMnemonic(b->text());
            // Choosing No closes the box, which ends the blocking call and makes askYesNo return
            // false.
            box->button(QMessageBox::No)->click();
        });
        QtModalUi ui;
        QVERIFY(!ui.askYesNo(nullptr, QStringLiteral("内容が変更されてます、保存しますか？")));
        QCOMPARE(title, QStringLiteral("確認"));
        // The order of the buttons depends on the platform's style, so both are sorted before
        // comparing; いいえ comes before はい by code point.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("いいえ"), QStringLiteral("はい")}));
    }

    void standardDialogsAreJapanese()
    {
        QFileDialog files(nullptr, QStringLiteral("開く"));
        // A native dialog has no Qt child widgets, so the label and button box looked up below
        // exist only in Qt's own version.
        files.setOption(QFileDialog::DontUseNativeDialog, true);
        auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        // Only the absence of the English text is checked, so the translation may word the label
        // as it likes.
        QVERIFY2(!lookIn->text().contains(u"Look in"), qPrintable(lookIn->text()));
        QDialogButtonBox* box = files.findChild<QDialogButtonBox*>();
        QVERIFY(box && box->button(QDialogButtonBox::Cancel));
        QCOMPARE(withoutMnemonic(box->button(QDialogButtonBox::Cancel)->text()),
                 QStringLiteral("キャンセル"));
    }

    void fontSampleIsJapaneseInStyle()
    {
        PartFont font = DefaultPartFont();
        font.Style = fsBold;
        FontColourDialog dialog(font);
        QLineEdit* sample = dialog.sample();
        QVERIFY(sample);
        QCOMPARE(sample->text(), QStringLiteral("あア亜Aa"));
        QVERIFY(sample->font().bold());
        QVERIFY(!sample->font().italic());
        auto* bold = dialog.findChild<QCheckBox*>();
        // findChild returns the first check box it meets; the text confirms that it is the one for
        // bold before the test toggles it.
        QVERIFY(bold && bold->text() == QStringLiteral("太字"));
        bold->setChecked(false);
        QVERIFY(!sample->font().bold());
        bold->setChecked(true);
        // Choosing another size in the chooser keeps the ticked style in the sample.
        auto* fonts = dialog.findChild<QFontDialog*>();
        QFont other = fonts->currentFont();
        other.setPointSize(other.pointSize() + 6);
        // Bold is cleared in the font handed to the chooser, so a bold sample afterwards can only
        // come from the ticked box.
        other.setBold(false);
        fonts->setCurrentFont(other);
        QVERIFY(sample->font().bold());
        QCOMPARE(sample->text(), QStringLiteral("あア亜Aa"));
    }

    // A filter is one string of label and pattern list in turn, split by bars: "A|*.x;*.y|B|*.z"
    // means two entries. The shown column holds what the user should read in the file type list.
    void filterLabels_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("picture") << "画像ﾌｧｲﾙ (*.jpg,*.bmp)|*.jpg;*.jpeg;*.bmp|JPEGｲﾒｰｼﾞ "
                                    "(*.jpg)|*.jpg;*.jpeg|ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp"
                                 << QStringList{"画像ﾌｧｲﾙ (*.jpg,*.bmp)", "JPEGｲﾒｰｼﾞ (*.jpg)",
                                                "ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)"};
        QTest::newRow("all files") << "全てのﾌｧｲﾙ (*.*)|*.*" << QStringList{"全てのﾌｧｲﾙ (*.*)"};
        QTest::newRow("document, no patterns in the name")
            << "Pelmoraﾌｧｲﾙ|*.pmr" << QStringList{"Pelmoraﾌｧｲﾙ (*.pmr)"};
    }

    void filterLabels()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // With this option Qt cuts the last bracketed pattern list from each entry. Patterns still
        // visible in the list must therefore be part of the label itself, with the working ones in
        // a further pair of brackets behind it.
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        const QStringList filters = QtNameFilters(filter);
        dialog.setNameFilters(filters);
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(combo);
        QStringList labels;
        for (int i = 0; i < combo->count(); ++i)
            labels << combo->itemText(i);
        QCOMPARE(labels, shown);
        // The patterns Qt filters by are the real ones.
        QCOMPARE(filters.first().section(u'(', -1),
                 filter.section(u'|', 1, 1).replace(u';', u' ') + u')');
    }

    void picturePreview()
    {
        QTemporaryDir dir;
        QImage wide(400, 200, QImage::Format_RGB32);
        wide.fill(Qt::red);
        const QString jpeg = dir.filePath(QStringLiteral("写真.jpg"));
        QVERIFY(wide.save(jpeg, "JPEG"));
        WriteTestFile(dir.filePath(QStringLiteral("text.jpg")), "not a picture");

        PictureFileDialog dialog(nullptr, QStringLiteral("画像を開く"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("画像を開く"));
        QLabel* pane = dialog.previewLabel();
        QVERIFY(dialog.isAncestorOf(pane));
        dialog.showPreview(jpeg);
        const QPixmap shown = pane->pixmap();
        QVERIFY(!shown.isNull());
        QVERIFY(shown.width() <= pane->width() && shown.height() <= pane->height());
        // The source is 400 by 200, so a preview that keeps its proportions is exactly twice as
        // wide as high.
        QCOMPARE(shown.width(), shown.height() * 2);
        // JPEG is lossy, so the middle pixel is only required to be strongly red, not an exact
        // colour.
        QCOMPARE(shown.toImage().pixelColor(shown.width() / 2, shown.height() / 2).red() > 200,
                 true);
        // A file that cannot be decoded replaces the earlier picture with a message, while a
        // folder, tried next, leaves the pane without picture or text.
        dialog.showPreview(dir.filePath(QStringLiteral("text.jpg")));
        QVERIFY(pane->pixmap().isNull());
        QVERIFY(!pane->text().isEmpty());
        dialog.showPreview(dir.path());
        QVERIFY(pane->pixmap().isNull());
        QVERIFY(pane->text().isEmpty());

        // A phone's Display P3 photo previews in the colours the page and the wizard give it,
        // not in its raw values.
        QImage p3(120, 120, QImage::Format_RGB32);
        p3.fill(QColor(200, 60, 40));
        p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QString phone = dir.filePath(QStringLiteral("p3.jpg"));
        QVERIFY(p3.save(phone, "JPEG", 95));
        dialog.showPreview(phone);
        const QColor previewed = pane->pixmap().toImage().pixelColor(pane->pixmap().width() / 2,
                                                                     pane->pixmap().height() / 2);
        const QImage thumb = PhotoThumbnail(phone, 120);
        const QColor expected = thumb.pixelColor(thumb.width() / 2, thumb.height() / 2);
        // The stored red is 200. The same Display P3 colour needs a higher red value in sRGB, so a
        // preview of more than 210 shows that the conversion took place.
        QVERIFY2(previewed.red() - 200 > 10, qPrintable(previewed.name()));
        // The preview must also agree with PhotoThumbnail for the same file; each channel may
        // differ by up to 3 steps.
        for (const auto& [got, want] : {std::pair{previewed.red(), expected.red()},
                                        std::pair{previewed.green(), expected.green()},
                                        std::pair{previewed.blue(), expected.blue()}})
            QVERIFY2(std::abs(got - want) <= 3,
                     qPrintable(previewed.name() + QStringLiteral(" / ") + expected.name()));
    }

    // Fourteen buttons need a little more than the window's smallest width: there the last
    // ones move into the tool bar's extension menu, still a click away, and from the bar's
    // own width on every button shows in it.
    void toolBarShowsEveryButton_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("allShown");
        QTest::newRow("smallest window") << 339 << false;
        QTest::newRow("the bar's width") << 0 << true;
    }

    void toolBarShowsEveryButton()
    {
        QFETCH(int, width);
        QFETCH(bool, allShown);
        MainFixture f;
        QToolBar* bar = f.main->actions().tools();
        // Zero in the data stands for the bar's preferred width, which is known only once the
        // window exists.
        if (width == 0) width = bar->sizeHint().width();
        f.main->resize(width, 421);
        // A window can refuse a size below its minimum; this makes sure the test really runs at
        // the width asked for.
        QCOMPARE(f.main->width(), width);
        // The bar decides which buttons fit while it handles layout events, so these must run
        // before the buttons are inspected.
        QApplication::processEvents();
        QStringList shown, hidden;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) continue;
            QWidget* button = bar->widgetForAction(a);
            QVERIFY(button);
            // A button that does not fit may be hidden or may lie outside the bar, so both its
            // visibility and its position are checked.
            const bool inBar = button->isVisible() && bar->rect().contains(button->geometry());
            // Hidden ones only ever at the end: the order stays as the table gives it.
            QVERIFY2(!inBar || hidden.isEmpty(), qPrintable(a->objectName()));
            (inBar ? shown : hidden).append(a->objectName());
        }
        QCOMPARE(shown.size() + hidden.size(), 14);
        // value() gives an empty string when the list is too short, so a missing button fails the
        // comparison instead of stopping the program.
        QCOMPARE(shown.value(1), QStringLiteral("ToolButton18")); // ｶﾚﾝﾀﾞｰを作る after 新規作成
        QCOMPARE(hidden.isEmpty(), allShown);
        // This is the object name Qt itself gives to the button that opens the overflow menu.
        QToolButton* extension =
            bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(extension);
        QCOMPARE(extension->isVisible(), !allShown);
    }

    void wheelScrollsFromAnywhere_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("page") << "page";
        QTest::newRow("tool bar") << "toolbar";
        QTest::newRow("status bar") << "statusbar";
        QTest::newRow("tabs") << "tabs";
    }

    void wheelScrollsFromAnywhere()
    {
        QFETCH(QString, where);
        MainFixture f;
        // Starting on the second page leaves a tab on its left, so a wheel step over the tab bar
        // that switched pages would show up in the checks at the end.
        f.main->setActivePage(1);
        QScrollBar* bar = f.main->pageView(1)->verticalScrollBar();
        // The test scrolls as far as 60, so the range must be longer than that or the values would
        // be cut off at the end.
        QVERIFY(bar->maximum() > 100);
        QWidget* target = where == u"page"      ? f.main->pageView(1)->viewport()
                          : where == u"toolbar" ? static_cast<QWidget*>(f.main->actions().tools())
                          : where == u"tabs"    ? static_cast<QWidget*>(f.main->tabs()->tabBar())
                                                : static_cast<QWidget*>(f.main->statusBar());
        const auto wheel = [&](int delta) {
            const QPointF at(3, 3);
            // A delta of 120 is one notch of an ordinary wheel; negative values scroll down. The
            // event goes straight to the target, so the real mouse pointer plays no part.
            QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &e);
        };
        wheel(-120);
        // One notch moves the page by 20: one down gives 20, two more give 60, and one back up
        // gives 40.
        QCOMPARE(bar->value(), 20);
        wheel(-240);
        QCOMPARE(bar->value(), 60);
        wheel(120);
        QCOMPARE(bar->value(), 40);
        QCOMPARE(f.main->activePage(), 1); // the tab bar does not switch pages
        QCOMPARE(f.main->pageView(0)->verticalScrollBar()->value(), 0);
    }

    void yearAndMonthListsAreReadable()
    {
        ScriptedModalUi ui;
        CalendarDialog dialog(nullptr, ui);
        dialog.show();
        // The closed boxes are narrow, so the opened list has to be wider than its box to show
        // whole entries.
        QCOMPARE(dialog.yearList()->width(), 49);
        QCOMPARE(dialog.monthList()->width(), 37);
        for (QComboBox* box : {dialog.yearList(), dialog.monthList()}) {
            box->showPopup();
            // The list gets its final size only as its events are handled, so its rows are
            // measured after that.
            QApplication::processEvents();
            QAbstractItemView* view = box->view();
            QVERIFY(view->isVisible());
            const QFontMetrics metrics(view->font());
            for (int i = 0; i < box->count(); ++i) {
                const QRect item = view->visualRect(view->model()->index(i, 0));
                const int text = metrics.horizontalAdvance(box->itemText(i));
                // Each row needs the width of its text plus 8 pixels of room; on failure the
                // message names the entry and both widths.
                QVERIFY2(item.width() >= text + 8, qPrintable(QStringLiteral("%1: %2 < %3")
                                                                  .arg(box->itemText(i))
                                                                  .arg(item.width())
                                                                  .arg(text + 8)));
            }
            box->hidePopup();
        }
        dialog.close();
    }

    void textDialogOpensLargeEnough_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("grows");
        QTest::newRow("default size") << 9 << false;
        QTest::newRow("36-pt title") << 36 << true;
        QTest::newRow("larger than the screen") << 400 << true;
    }

    void textDialogOpensLargeEnough()
    {
        QFETCH(int, points);
        QFETCH(bool, grows);
        ScriptedModalUi ui;
        TextDialog dialog(nullptr, ui);
        PartRecord record = TextPartRecord(QStringLiteral("2025年 ｶﾚﾝﾀﾞｰ"),
                                           {.font = DefaultFontAt(points), .transparent = true});
        // An unset QSize is -1 by -1, which each branch below rejects, so the test cannot pass if
        // the script never ran.
        QSize opened;
        bool scrolls = true;
        // Runs in place of the user when ShowTextDialog opens the dialog. It shows the dialog,
        // measures it and rejects it, which is why ShowTextDialog returns false.
        ui.dialogs.push_back([&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            opened = d.size();
            scrolls = dialog.previewScroll()->horizontalScrollBar()->isVisible() ||
                      dialog.previewScroll()->verticalScrollBar()->isVisible();
            return int(QDialog::Rejected);
        });
        QVERIFY(!ShowTextDialog(dialog, record));
        const QSize screen = dialog.screen()->availableGeometry().size();
        // The design size, and the settings' buttons beside the preview.
        const QSize design(240 + ActionPanel::kWidth, 140);
        if (!grows) {
            QCOMPARE(opened, design);
        } else if (points < 100) {
            // The 36-point row: the dialog may grow in one direction or both, but never below its
            // design size.
            QVERIFY(opened.width() >= design.width() && opened.height() >= design.height());
            QVERIFY(opened != design);
            QVERIFY(!scrolls); // the whole title is in sight
        } else {
            // At 400 points the text cannot fit, so the dialog stops at the free area of the
            // screen and the preview scrolls instead.
            QVERIFY(opened.width() <= screen.width() && opened.height() <= screen.height());
            QVERIFY(opened.width() > screen.width() / 2);
            QVERIFY(scrolls);
        }
    }

    void holidayTableEditedInUserFolder()
    {
        MainFixture f;
        const QByteArray shipped("1, 1, 0, 0,元日\r\n");
        WriteTestFile(f.path(QStringLiteral("祭日設定.tbl")), shipped);
        QAction* item = f.main->actions().action(Act::EditHolidays);
        QVERIFY(item && item->isEnabled());
        QCOMPARE(item->text(), QStringLiteral("祭日設定を編集"));
        QVERIFY(f.main->actions().viewMenu()->actions().contains(item));

        const QString copy = Config->filePath(QStringLiteral("Pelmora/祭日設定.tbl"));
        // The first use copies the shipped table byte for byte into the user's folder and opens
        // that copy, not the shipped file.
        item->trigger();
        QCOMPARE(readFile(copy), shipped);
        QCOMPARE(f.ui.last(Kind::Url)->text, copy);
        QCOMPARE(f.ui.count(Kind::Warning), 0);
        // The copy is what the window reads from now on.
        QCOMPARE(ScreenRenderContext().holidayTablePath(), copy);

        // An edited copy is never replaced; without an editor the path is shown.
        WriteTestFile(copy, "edited");
        // Makes the scripted interface report that nothing could open the file, so the second use
        // has to fall back to a warning that names the path.
        f.ui.opensUrls = false;
        item->trigger();
        QCOMPARE(readFile(copy), QByteArray("edited"));
        QCOMPARE(f.ui.count(Kind::Warning), 1);
        QVERIFY(f.ui.last(Kind::Warning)->text.contains(copy));
    }

    void holidayTableThatIsAFifoIsNotCopied()
    {
        // Copying would wait for a writer for good; the user is told instead.
        MainFixture f;
        QCOMPARE(
            ::mkfifo(QFile::encodeName(f.path(QStringLiteral("祭日設定.tbl"))).constData(), 0600),
            0);
        f.main->actions().action(Act::EditHolidays)->trigger();
        QCOMPARE(f.ui.count(Kind::Warning), 1);
        QVERIFY(f.ui.last(Kind::Warning)
                    ->text.startsWith(QStringLiteral("祭日設定をｺﾋﾟｰ出来ません。")));
        QVERIFY(!QFile::exists(Config->filePath(QStringLiteral("Pelmora/祭日設定.tbl"))));
        // With no copy made there is nothing to edit, so no editor may be opened either.
        QCOMPARE(f.ui.count(Kind::Url), 0);
    }

    void paperTableFromUserFolder()
    {
        MainFixture f;
        WriteTestFile(f.path(QStringLiteral("用紙設定.tbl")),
                      *ToCp932(QStringLiteral("ﾕｰｻﾞｰ定義,1,1\r\nProgram,100,100\r\n")));
        WriteTestFile(Config->filePath(QStringLiteral("Pelmora/用紙設定.tbl")),
                      *ToCp932(QStringLiteral("ﾕｰｻﾞｰ定義,1,1\r\nMine,120,90\r\n")));
        QString listed;
        // Queued before the menu item is triggered, since the page setup dialog blocks. The second
        // entry tells the tables apart: it would read "Program" if the fixture's table were used
        // and reads "Mine" from the user's folder.
        f.ui.dialogs.push_back(dialogScript<PageSetupDialog>(
            [&](PageSetupDialog& d) { listed = d.paperList()->itemText(1); }, QDialog::Rejected));
        f.main->actions().action(Act::PageSetup)->trigger();
        QCOMPARE(listed, QStringLiteral("Mine"));
    }

    void photoFoundBesideMovedDocument()
    {
        MainFixture f;
        QImage green(10, 10, QImage::Format_RGB32);
        green.fill(Qt::green);
        const QString moved = f.path(QStringLiteral("moved"));
        QVERIFY(QDir().mkpath(moved));
        // BMP keeps pixels exactly, so the colour can be compared without tolerance below.
        QVERIFY(green.save(moved + QStringLiteral("/緑.bmp"), "BMP"));
        // A Windows path with a drive letter cannot be found as it stands here; only its file name
        // matches the picture saved beside the document.
        const QString stored = QStringLiteral("D:\\写真\\緑.bmp");

        auto doc = std::make_unique<Document>(
            BlankDocument({.frame = QSize(0, 0), .fill = 0x000000, .outline = 0x000000}));
        PutPart(*doc, 0, ImagePartRecord(stored, {0, 0, 40, 30}));
        const QString path = moved + QStringLiteral("/暦.pmr");
        QVERIFY(WriteDocumentFile(path, EncodeDocument(*doc)));

        QVERIFY(f.main->documents().openFile(path));
        // A blank page already holds one part in slot 0, so the photo put on it is in slot 1.
        const PartControl* part = f.main->control(0, 1);
        f.main->photos().waitForAll();
        // The place is 40 by 30 but the picture is held at its own 10 by 10; a smaller photo is
        // not enlarged when loaded.
        QCOMPARE(part->picture().image.size(), QSize(10, 10));
        QCOMPARE(part->picture().image.pixel(5, 5), qRgb(0, 255, 0));

        // Saved elsewhere, the record keeps the path it had.
        const QString again = f.path(QStringLiteral("again.pmr"));
        QVERIFY(f.main->documents().saveTo(again));
        const DecodedDocument reread = ReadDocumentFile(again);
        QVERIFY(reread.doc);
        // Reads the path from the raw record of the saved file, so the place where the photo was
        // found must not have replaced the stored one.
        QCOMPARE(FromCp932(StoredPathBytes(reread.doc->records[0][1])), stored);
    }
};

// Supplies main with a QApplication and runs the class. The .moc include after it is needed
// because a class with Q_OBJECT is declared in a source file, not a header.
QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
