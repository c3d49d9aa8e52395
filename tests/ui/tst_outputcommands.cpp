#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

#include "PartRecords.h"
#include "ProgramRun.h"
#include "model/files/Cp932.h"
#include "ui/PagePrinter.h"
#include "ui/PageSetupDialog.h"
#include "TestSupport.h"
#include "ui/CommandNumbers.h"
#include "ui/OutputNotice.h"
#include "ui/PartControl.h"

using Kind = ScriptedModalUi::Kind;

namespace
{

void addText(MainWindow& w, int page, const QString& text)
{
    placeRecord(
        w, page,
        TextPartRecord(text, {.font = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 20, 0x0000FF)}));
}

QByteArray head(const QString& path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

// Records the jobs a print run would send and where each page's drawing lands, drawn at a
// quarter of the device's pixels to keep the recording small.
class RecordingSink final : public PrintSink
{
public:
    static constexpr int kReduction = 4;
    static constexpr QRgb kPaper = 0xFF123456;
    QStringList titles;
    QList<QRect> targets; // the extent of each page's drawing, in reduced device pixels
    bool failBegin = false;
    double dpi[2] = {600, 600};
    QSize printableSize() const override { return {4760, 6812}; }
    double dpiX() const override { return dpi[0]; }
    double dpiY() const override { return dpi[1]; }
    bool beginJob(const QString& title, int) override
    {
        if (failBegin) return false;
        titles << title;
        sheet = QImage(printableSize() / kReduction, QImage::Format_RGB32);
        sheet.fill(kPaper);
        recorder.begin(&sheet);
        recorder.scale(1.0 / kReduction, 1.0 / kReduction);
        return true;
    }
    QPainter& painter() override { return recorder; }
    bool endJob() override
    {
        recorder.end();
        QRect drawn;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                if (sheet.pixel(x, y) != kPaper) drawn |= QRect(x, y, 1, 1);
        targets << drawn;
        return true;
    }
    QString errorText() const override { return QStringLiteral("printer is off"); }

private:
    QImage sheet;
    QPainter recorder;
};

} // namespace

class TestOutputCommands : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }
    void exportByExtension_data();
    void exportByExtension();
    void exportFrameOnlyAndFailure();
    void windowPageMatchesExporter();
    void pageSetupDialog();
    void pageSetupFailures();
    void pageSetupEscape();
    void printRangeAndTitles();
    void printMarginsAndErrors();
    void printToPdfFiles();
    void pdfCommand();
    void pdfCancelAndFailure();
    void previewPrintsPageByPage();
    void outputSaysWhatItWrote_data();
    void outputSaysWhatItWrote();
    void everyPageAsPictures();
    void previewPagesGoWithThePreview();
};

void TestOutputCommands::exportByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow(".bmp") << "p.bmp" << QByteArray("BM");
    QTest::newRow(".BMP") << "p.BMP" << QByteArray("BM");
    QTest::newRow(".Bmp") << "p.Bmp" << QByteArray("BM");
    QTest::newRow(".jpg") << "p.jpg" << QByteArray("\xFF\xD8");
    QTest::newRow(".png") << "p.png" << QByteArray("\x89P");
    QTest::newRow(".PNG") << "p.PNG" << QByteArray("\x89P");
    QTest::newRow("none") << "p" << QByteArray("\xFF\xD8");
    QTest::newRow("page.bmp.txt") << "page.bmp.txt" << QByteArray("\xFF\xD8");
    // The picture dialog writes pictures: a PDF's name gets JPEG data like any other.
    QTest::newRow(".pdf") << "p.pdf" << QByteArray("\xFF\xD8");
    QTest::newRow(".PDF") << "p.PDF" << QByteArray("\xFF\xD8");
}

void TestOutputCommands::exportByExtension()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    MainFixture f;
    addText(*f.main, 0, QStringLiteral("書き出し"));
    f.ui.files = {f.path(name)};
    f.main->actions().button(Act::SaveImage)->trigger();
    const auto* request = f.ui.last(Kind::File);
    QCOMPARE(request->file.title, QStringLiteral("画像としてｲﾒｰｼﾞの保存"));
    QCOMPARE(request->file.defaultSuffix, QStringLiteral("jpg"));
    QCOMPARE(head(f.path(name), 2), magic);
    QImage page;
    QVERIFY(f.main->output().renderPage(0, page));
    const QImage written(f.path(name), magic == "BM" ? "BMP" : magic == "\x89P" ? "PNG" : "JPEG");
    QCOMPARE(written.size(), QSize(793, 1122));
    if (magic != "\xFF\xD8") QCOMPARE(written.convertToFormat(QImage::Format_RGB32), page);
    // The next export proposes the document's name in the folder of the last picture.
    f.ui.files = {std::nullopt};
    f.main->actions().action(Act::SaveImage)->trigger();
    QCOMPARE(f.ui.last(Kind::File)->file.fileName, QStringLiteral("ｶﾚﾝﾀﾞｰ"));
    QCOMPARE(f.ui.last(Kind::File)->file.directory, f.dir.path());
}

void TestOutputCommands::exportFrameOnlyAndFailure()
{
    MainFixture f;
    QFile existing(f.path("keep.jpg"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    // A page with only its frame: the file stays untouched and the user is told why.
    f.main->output().savePageImage(0, f.path("keep.jpg"));
    QCOMPARE(head(f.path("keep.jpg"), 10), QByteArray("old"));
    QCOMPARE(f.ui.calls.size(), size_t(1));
    QCOMPARE(f.ui.last(Kind::Warning)->text, QStringLiteral("このﾍﾟｰｼﾞには部品がありません。"));
    addText(*f.main, 0, QStringLiteral("x"));
    f.main->output().savePageImage(0, f.path("no/such/folder/p.jpg"));
    QCOMPARE(f.ui.count(Kind::Warning), 2);
    QCOMPARE(f.ui.last(Kind::Warning)->text,
             QStringLiteral("画像の保存が出来ません。\n保存先のﾃﾞｨｽｸを確認しまくって下さい。"));
}

// The window's page picture and the command-line exporter draw the same page from the same
// document: every kind of part, overlapping, on a coloured page seen scrolled.
void TestOutputCommands::windowPageMatchesExporter()
{
    MainFixture f;
    QImage photo(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            photo.setPixel(x, y, qRgb(x * 6, y * 8, 255 - x * 3));
    const QString photoPath = f.path("photo.bmp");
    QVERIFY(photo.save(photoPath, "BMP"));

    const QString gothic = QStringLiteral("ＭＳ Ｐゴシック");
    QVERIFY(placeRecord(*f.main, 0,
                        CalendarPartRecord(2027, 5,
                                           {.place = {40, 60, 420, 300},
                                            .dayFont = MakeFont(gothic, 14, 0x000000),
                                            .weekdayFont = MakeFont(gothic, 10, 0x000000),
                                            .grid = true,
                                            .red = true,
                                            .blue = true})));

    // Stretched from 40 x 30.
    QVERIFY(placeRecord(*f.main, 0, ImagePartRecord(photoPath, 300, 200, 120, 90)));

    for (const bool transparent : {true, false}) {
        QVERIFY(placeRecord(
            *f.main, 0,
            TextPartRecord(QStringLiteral("五月 May 2027"),
                           {.place = {transparent ? 320 : 60, transparent ? 230 : 120, 0, 0},
                            .font = MakeFont(gothic, 22, 0x0000FF),
                            .transparent = transparent,
                            .background = 0x00FFFF})));
    }
    f.main->parts().setFrameColours(0, 0xE0F0C0, 0x8000FF);
    QScrollArea* area = f.main->pageView(0);
    area->resize(300, 250);
    area->horizontalScrollBar()->setValue(150);
    area->verticalScrollBar()->setValue(220);
    QVERIFY(area->verticalScrollBar()->value() > 0);

    const QString document = f.path("page.cal");
    QVERIFY(f.main->documents().saveTo(document));
    const QString exported = f.path("exported.bmp");
    const ProgramRun exporter =
        RunExporter({QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--tables"),
                     f.dir.path(), document, exported});
    QVERIFY(exporter.finished);
    QCOMPARE(exporter.exitCode, 0);

    QImage window;
    QVERIFY(f.main->output().renderPage(0, window));
    const QImage written = QImage(exported, "BMP").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(written.size(), QSize(793, 1122));
    QCOMPARE(window, written);
    // The parts are there: the page colour, the photo and both texts' colours.
    QCOMPARE(window.pixel(5, 5), qRgb(0xC0, 0xF0, 0xE0));
    QCOMPARE(window.pixel(300 + 3 * 6, 200 + 3 * 3), photo.pixel(6, 3));
    bool red = false;
    bool yellow = false;
    for (int y = 120; y < 160; ++y)
        for (int x = 60; x < 300; ++x) {
            red = red || window.pixel(x, y) == qRgb(255, 0, 0);
            yellow = yellow || window.pixel(x, y) == qRgb(255, 255, 0);
        }
    QVERIFY(red && yellow);
}

void TestOutputCommands::pageSetupDialog()
{
    MainFixture f;
    // Without a table file: the built-in list, A4 selected, sizes shown and locked.
    QStringList names;
    QString wid, hei, top;
    bool editable = true;
    f.ui.dialogs.push_back(dialogScript<PageSetupDialog>([&](PageSetupDialog& d) {
        for (int i = 0; i < d.paperList()->count(); ++i)
            names << d.paperList()->itemText(i);
        wid = d.widthEdit()->text();
        hei = d.heightEdit()->text();
        top = d.topEdit()->text();
        editable = d.widthEdit()->isEnabled();
        d.paperList()->setCurrentIndex(0); // the user-defined row shows the stored size, editable
        QCOMPARE(d.widthEdit()->text(), QStringLiteral("210"));
        QVERIFY(d.widthEdit()->isEnabled());
        d.paperList()->setCurrentIndex(2); // A5
        d.leftEdit()->setText(QStringLiteral("  7.5  "));
        d.rightEdit()->setText(QStringLiteral("-5"));
        d.confirm();
        QVERIFY(d.result() == QDialog::Accepted);
    }));
    f.main->controller().markSaved(f.main->controller().path());
    f.main->actions().action(Act::PageSetup)->trigger();
    QCOMPARE(names, (QStringList{"ﾕｰｻﾞｰ定義", "A4", "A5", "A6ｶｰﾄﾞ", "B5", "はがき"}));
    QCOMPARE(wid, QStringLiteral("210.0"));
    QCOMPARE(hei, QStringLiteral("297.0"));
    QCOMPARE(top, QStringLiteral("0"));
    QVERIFY(!editable);
    QCOMPARE(f.main->document().setup.PaperIndex, 2u);
    QCOMPARE(f.main->document().setup.Width, 148.5);
    QCOMPARE(f.main->document().setup.LeftMargin, 7.5);
    QCOMPARE(f.main->document().setup.RightMargin, -5.0);
    for (int p = 0; p < kPageCount; ++p)
        QCOMPARE(f.main->control(p, 0)->size(), QSize(561, 793));
    // The file keeps the page setup, so a new paper is a change to save.
    QVERIFY(f.main->controller().isModified());
}

void TestOutputCommands::pageSetupFailures()
{
    MainFixture f;
    // A letter in a margin with B5 selected: the warning, the dialog stays, and what was
    // written before the failing field stays written; frames keep their size on cancel.
    f.ui.dialogs.push_back(dialogScript<PageSetupDialog>(
        [&](PageSetupDialog& d) {
            d.paperList()->setCurrentIndex(4);
            d.topEdit()->setText(QStringLiteral("1x"));
            d.confirm();
            QVERIFY(d.result() != QDialog::Accepted);
        },
        QDialog::Rejected));
    f.main->actions().action(Act::PageSetup)->trigger();
    // The second line names the field by the dialog's own label.
    QCOMPARE(f.ui.last(Kind::Warning)->text,
             QStringLiteral("間違った値が設定されています。\n「上余白」の値が正しくありません。"));
    QCOMPARE(f.main->document().setup.PaperIndex, 4u);
    QCOMPARE(f.main->document().setup.Width, 182.0);
    QCOMPARE(f.main->document().setup.Height, 257.0);
    QCOMPARE(f.main->control(0, 0)->size(), QSize(793, 1122));

    // Letters in the user-defined width become 0.0 silently on leaving the edit; a page
    // without width is then refused at confirmation.
    f.ui.dialogs.push_back(dialogScript<PageSetupDialog>(
        [&](PageSetupDialog& d) {
            d.paperList()->setCurrentIndex(0);
            d.widthEdit()->setText(QStringLiteral("abc"));
            d.editLeft(d.widthEdit());
            const int warnings = f.ui.count(Kind::Warning);
            QCOMPARE(warnings, 1);
            d.confirm();
            QCOMPARE(f.ui.count(Kind::Warning), 2);
            QVERIFY(f.ui.last(Kind::Warning)->text.endsWith(u"\n「横幅」の値が正しくありません。"));
            QStringList labels;
            for (const QLabel* l : d.findChildren<QLabel*>())
                labels << l->text();
            QVERIFY(labels.contains(QStringLiteral("横幅:")));
        },
        QDialog::Rejected));
    f.main->actions().action(Act::PageSetup)->trigger();
    QCOMPARE(f.main->document().setup.PaperIndex, 0u);
    QCOMPARE(f.main->control(0, 0)->size(), QSize(793, 1122));

    // A paper table beside the program: quoted two-word names list whole.
    QFile table(f.path(QStringLiteral("用紙設定.tbl")));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(*ToCp932(QStringLiteral("ﾕｰｻﾞｰ定義,1,1\r\n\"Letter size\",215.9,279.4\r\n")));
    table.close();
    f.ui.dialogs.push_back(dialogScript<PageSetupDialog>([&](PageSetupDialog& d) {
        QCOMPARE(d.paperList()->itemText(1), QStringLiteral("Letter size"));
        d.paperList()->setCurrentIndex(1);
        d.topEdit()->setText(QStringLiteral("0"));
        d.confirm();
    }));
    f.main->actions().action(Act::PageSetup)->trigger();
    QCOMPARE(f.main->document().setup.Width, 215.9);
    // 279.4 mm comes to 1055.99999… pixels, and the formula truncates.
    QCOMPARE(f.main->control(0, 0)->size(), QSize(816, 1055));
}

void TestOutputCommands::pageSetupEscape()
{
    MainFixture f;
    const PageSetup before = f.main->document().setup;
    int result = -1;
    f.ui.dialogs.push_back(dialogScript<PageSetupDialog>(
        [&](PageSetupDialog& d) {
            d.paperList()->setCurrentIndex(5);
            QTest::keyClick(d.topEdit(), Qt::Key_Return); // Enter does not confirm
            QCOMPARE(d.result(), int(QDialog::Rejected));
            QVERIFY(d.isVisible());
            QTest::keyClick(d.topEdit(), Qt::Key_Escape);
            result = d.result();
            QVERIFY(!d.isVisible());
        },
        QDialog::Rejected));
    f.main->actions().action(Act::PageSetup)->trigger();
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(f.main->document().setup, before);
}

void TestOutputCommands::printRangeAndTitles()
{
    MainFixture f;
    addText(*f.main, 2, QStringLiteral("three"));
    addText(*f.main, 0, QStringLiteral("one"));
    addText(*f.main, 11, QStringLiteral("twelve"));
    RecordingSink range;
    f.main->output().printPagesTo(range, 1, 4); // pages 2 to 4
    QCOMPARE(range.titles, QStringList{QStringLiteral("Pelmora 3ﾍﾟｰｼﾞ")});
    // A4's 793 x 1122 pixels fill the width and are centred in the height (in quarters).
    QCOMPARE(range.targets.size(), 1);
    QCOMPARE(range.targets[0].left(), 0);
    QCOMPARE(range.targets[0].width(), 4760 / 4);
    const int height = qRound(1122 * 4760.0 / 793 / 4);
    QVERIFY(qAbs(range.targets[0].height() - height) <= 1);
    QVERIFY(qAbs(range.targets[0].top() - (6812 / 4 - height) / 2) <= 1);
    RecordingSink all;
    f.main->output().printPagesTo(all, 0, 12);
    QCOMPARE(all.titles, (QStringList{"Pelmora 1ﾍﾟｰｼﾞ", "Pelmora 3ﾍﾟｰｼﾞ", "Pelmora 12ﾍﾟｰｼﾞ"}));
    QCOMPARE(f.ui.count(Kind::Warning), 0);
    // A range whose pages hold only frames prints nothing and says so once.
    RecordingSink empty;
    f.main->output().printPagesTo(empty, 3, 11);
    QVERIFY(empty.titles.isEmpty());
    QCOMPARE(f.ui.count(Kind::Warning), 1);
    QCOMPARE(f.ui.last(Kind::Warning)->text, QStringLiteral("このﾍﾟｰｼﾞには部品がありません。"));
    // Through the command: the dialog's range picks the pages; cancelling prints nothing.
    f.ui.prints = {std::nullopt};
    f.main->actions().action(Act::Print)->trigger();
    QCOMPARE(f.ui.count(Kind::Print), 1);
    QCOMPARE(f.main->printer().pageLayout().orientation(), QPageLayout::Portrait);
}

void TestOutputCommands::printMarginsAndErrors()
{
    MainFixture f;
    addText(*f.main, 0, QStringLiteral("a"));
    addText(*f.main, 1, QStringLiteral("b"));
    changePageSetup(*f.main, [](PageSetup& s) { s.TopMargin = s.BottomMargin = 10; });
    changePageSetup(*f.main, [](PageSetup& s) { s.LeftMargin = s.RightMargin = 10; });
    RecordingSink sink;
    f.main->output().printPagesTo(sink, 0, 12);
    // Inside (236, 236) - (4524, 6576): the full width, centred in the height (in quarters).
    const QRect placed = sink.targets.first();
    QCOMPARE(placed.left(), 236 / 4);
    QVERIFY(qAbs(placed.width() - 4288 / 4) <= 1);
    QVERIFY(qAbs(placed.center().y() - (236 + 6576) / 8) <= 1);
    // Pixels twice as tall as wide: the page takes half the pixels in height, in inches
    // it keeps its proportions.
    RecordingSink tall;
    tall.dpi[1] = 300;
    f.main->output().printPagesTo(tall, 0, 1);
    const QRect half = tall.targets.first();
    QVERIFY(qAbs(half.width() / 600.0 / (half.height() / 300.0) - 793.0 / 1122) < 0.005);
    // Margins that leave no room print nothing and say so once.
    changePageSetup(*f.main, [](PageSetup& s) { s.LeftMargin = s.RightMargin = 150; });
    RecordingSink none;
    f.main->output().printPagesTo(none, 0, 12);
    QVERIFY(none.titles.isEmpty());
    QCOMPARE(f.ui.count(Kind::Warning), 1);
    // A printer failure is shown and the remaining pages are not sent.
    changePageSetup(*f.main, [](PageSetup& s) { s.LeftMargin = s.RightMargin = 0; });
    RecordingSink broken;
    broken.failBegin = true;
    f.main->output().printPagesTo(broken, 0, 12);
    QCOMPARE(f.ui.count(Kind::Error), 1);
    QCOMPARE(f.ui.last(Kind::Error)->text, QStringLiteral("printer is off"));
}

void TestOutputCommands::printToPdfFiles()
{
    MainFixture f;
    addText(*f.main, 0, QStringLiteral("one"));
    addText(*f.main, 4, QStringLiteral("five"));
    placeRecord(
        *f.main, 4,
        TextPartRecord(QStringLiteral("2027年2月"),
                       {.place = {100, 300, 1, 1},
                        .font = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 20, 0, fsBold)}));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(f.path("cal.pdf"));
    {
        PrinterSink sink(printer);
        f.main->output().printPagesTo(sink, 0, 12);
    }
    QCOMPARE(head(f.path("cal-01.pdf"), 4), QByteArray("%PDF"));
    QCOMPARE(head(f.path("cal-05.pdf"), 4), QByteArray("%PDF"));
    // A bold month title reads back as typed (Noto CJK's bold draws 月 with the glyph of the
    // Kangxi radical ⽉), and its file is whole after the mending.
    const ProgramRun text =
        RunProgram(QStringLiteral("pdftotext"), {f.path("cal-05.pdf"), QStringLiteral("-")});
    QVERIFY(text.finished);
    QCOMPARE(text.exitCode, 0);
    const QString five = QString::fromUtf8(text.out);
    QVERIFY2(five.contains(QStringLiteral("2027年2月")), qPrintable(five));
    QVERIFY2(five.contains(QStringLiteral("five")), qPrintable(five));
    QVERIFY(!QFile::exists(f.path("cal.pdf")));
    QVERIFY(!QFile::exists(f.path("cal-02.pdf")));
    QCOMPARE(printer.outputFileName(), f.path("cal.pdf"));
}

void TestOutputCommands::pdfCommand()
{
    MainFixture f;
    // The new items follow their kin and are enabled with them.
    const QList<QAction*> items = f.main->actions().fileMenu()->actions();
    QCOMPARE(items.indexOf(f.main->actions().action(Act::SavePdf)),
             items.indexOf(f.main->actions().action(Act::SaveImage)) + 1);
    QCOMPARE(items.indexOf(f.main->actions().action(Act::PrintPreview)),
             items.indexOf(f.main->actions().action(Act::Print)) + 1);
    QVERIFY(f.main->actions().action(Act::SavePdf)->isEnabled());
    QVERIFY(f.main->actions().action(Act::PrintPreview)->isEnabled());

    // Nothing on any page: nothing written, said once.
    f.ui.files = {f.path("empty.pdf")};
    f.main->actions().action(Act::SavePdf)->trigger();
    QVERIFY(!QFile::exists(f.path("empty.pdf")));
    QCOMPARE(f.ui.last(Kind::Warning)->text, QStringLiteral("このﾍﾟｰｼﾞには部品がありません。"));

    addText(*f.main, 0, QStringLiteral("one"));
    addText(*f.main, 4, QStringLiteral("five"));
    addText(*f.main, 6, QStringLiteral("seven"));
    changePageSetup(*f.main, [](PageSetup& s) {
        s.Width = 297;
        s.Height = 210;
    });
    f.ui.files = {f.path("cal")}; // the dialog adds the extension
    f.main->actions().action(Act::SavePdf)->trigger();
    const auto* request = f.ui.last(Kind::File);
    QCOMPARE(request->text, QStringLiteral("PDFで保存"));
    QCOMPARE(request->file.filter, QStringLiteral("PDFﾌｧｲﾙ (*.pdf)|*.pdf"));
    QCOMPARE(request->file.defaultSuffix, QStringLiteral("pdf"));
    QVERIFY(request->file.save && request->file.confirmOverwrite);
    QCOMPARE(head(f.path("cal"), 4), QByteArray("%PDF"));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {f.path("cal")});
    QVERIFY(info.waitForFinished());
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))) &&
                 text.contains(QRegularExpression(QStringLiteral("size:\\s+84[12][.\\d]* x 59"))),
             qPrintable(text));
    QVERIFY(!f.main->isWindowModified());
    // The next save proposes the document's name (a new one without calendars) in the
    // folder of the last PDF.
    f.main->actions().action(Act::SavePdf)->trigger();
    QCOMPARE(f.ui.last(Kind::File)->file.fileName, QStringLiteral("ｶﾚﾝﾀﾞｰ"));
    QCOMPARE(f.ui.last(Kind::File)->file.directory, f.dir.path());
}

void TestOutputCommands::pdfCancelAndFailure()
{
    MainFixture f;
    addText(*f.main, 0, QStringLiteral("one"));
    addText(*f.main, 1, QStringLiteral("two"));
    // Cancelled after the first page: no file, and the progress was told every step.
    f.ui.cancelProgressAt = 1;
    f.ui.files = {f.path("cancel.pdf")};
    f.main->actions().action(Act::SavePdf)->trigger();
    QVERIFY(!QFile::exists(f.path("cancel.pdf")));
    QVERIFY(QDir(f.dir.path()).entryList({QStringLiteral("*.tmp~")}).isEmpty());
    QCOMPARE(f.ui.count(Kind::Progress), 2);
    QCOMPARE(f.ui.count(Kind::Warning), 0);
    // A folder that does not exist: the two-line warning.
    f.ui.cancelProgressAt = -1;
    f.ui.files = {f.path("gone/cal.pdf")};
    f.main->actions().action(Act::SavePdf)->trigger();
    QCOMPARE(f.ui.last(Kind::Warning)->text,
             QStringLiteral("PDFの保存が出来ません。\n保存先のﾃﾞｨｽｸを確認して下さい。"));
}

void TestOutputCommands::previewPrintsPageByPage()
{
    MainFixture f;
    addText(*f.main, 1, QStringLiteral("two"));
    addText(*f.main, 3, QStringLiteral("four"));
    changePageSetup(*f.main, [](PageSetup& s) {
        s.Width = 297;
        s.Height = 210;
    });
    int pages = 0;
    QString title;
    f.ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        auto* preview = d.findChild<QPrintPreviewWidget*>();
        pages = preview ? preview->pageCount() : -1;
        title = d.windowTitle();
        const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        for (QAction* a : d.findChildren<QAction*>())
            if (a->text() == print) a->trigger();
        return d.result();
    });
    f.ui.prints = {std::nullopt};
    f.main->actions().action(Act::PrintPreview)->trigger();
    QCOMPARE(f.ui.last(Kind::Dialog)->text, QStringLiteral("QPrintPreviewDialog"));
    QCOMPARE(title, QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"));
    QCOMPARE(pages, 2);
    // The print button ran the print command (its dialog was cancelled here).
    QCOMPARE(f.ui.count(Kind::Print), 1);
    QCOMPARE(f.main->printer().pageLayout().orientation(), QPageLayout::Landscape);
}

// PDFで保存, 画像で保存 and 全ﾍﾟｰｼﾞを画像で保存 say in the status bar which file they wrote
// and offer its folder, opened through the desktop (here the seam).
void TestOutputCommands::outputSaysWhatItWrote_data()
{
    QTest::addColumn<Act>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("said");
    QTest::newRow("PDFで保存") << Act::SavePdf << "cal.pdf"
                               << "PDFを保存しました: cal.pdf";
    QTest::newRow("画像で保存") << Act::SaveImage << "cal.jpg"
                                << "画像を保存しました: cal.jpg";
    QTest::newRow("全ﾍﾟｰｼﾞを画像で保存") << Act::SaveAllImages << "cal.png"
                                         << "画像を2個保存しました: cal-01.png … cal-03.png";
}

void TestOutputCommands::outputSaysWhatItWrote()
{
    QFETCH(Act, action);
    QFETCH(QString, name);
    QFETCH(QString, said);
    MainFixture f;
    addText(*f.main, 0, QStringLiteral("one"));
    addText(*f.main, 2, QStringLiteral("three"));
    QDir(f.dir.path()).mkdir(QStringLiteral("out"));
    const QString folder = f.path(QStringLiteral("out"));
    f.ui.files = {folder + u'/' + name};
    f.main->actions().action(action)->trigger();
    QCOMPARE(f.ui.count(Kind::Warning), 0);
    auto* notice = f.main->statusBar()->findChild<OutputNotice*>();
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), said);
    QVERIFY(notice->findChild<QLabel*>()->toolTip().contains(QDir::toNativeSeparators(folder)));
    QPushButton* open = notice->openFolderButton();
    QVERIFY(open->isVisible());
    QCOMPARE(open->text(), QStringLiteral("ﾌｫﾙﾀﾞｰを開く"));
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(f.ui.count(Kind::Url), 1);
    QCOMPARE(f.ui.last(Kind::Url)->text, folder);
    // A desktop that opens nothing is said so.
    f.ui.opensUrls = false;
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(f.ui.last(Kind::Warning)->text.startsWith(u"ﾌｫﾙﾀﾞｰを開けませんでした。"));
    // Nothing written: the notice keeps telling the last file written.
    f.ui.files = {f.path(QStringLiteral("gone/x.pdf"))};
    f.main->actions().action(Act::SavePdf)->trigger();
    QCOMPARE(notice->text(), said);
}

// 全ﾍﾟｰｼﾞを画像で保存 writes each page with parts to a numbered file at the resolution
// chosen, and asks before writing over files already there.
void TestOutputCommands::everyPageAsPictures()
{
    MainFixture f;
    QAction* command = f.main->actions().action(Act::SaveAllImages);
    QVERIFY(command);
    QCOMPARE(command->text(), QStringLiteral("全ﾍﾟｰｼﾞを画像で保存"));
    const QList<QAction*> items = f.main->actions().fileMenu()->actions();
    QVERIFY(items.contains(command));
    addText(*f.main, 0, QStringLiteral("one"));
    addText(*f.main, 4, QStringLiteral("five"));
    addText(*f.main, 11, QStringLiteral("twelve"));
    f.ui.files = {f.path("cal.png")};
    f.ui.fileOptions = {1}; // 150 dpi
    command->trigger();
    const auto* request = f.ui.last(Kind::File);
    QCOMPARE(request->file.title, QStringLiteral("全ﾍﾟｰｼﾞを画像で保存"));
    QCOMPARE(request->file.options.size(), 4);
    QCOMPARE(QDir(f.dir.path()).entryList({QStringLiteral("cal*")}),
             (QStringList{"cal-01.png", "cal-05.png", "cal-12.png"}));
    QCOMPARE(QImage(f.path("cal-05.png")).size(), QSize(1239, 1753));
    QCOMPARE(f.ui.count(Kind::Question), 0);

    // Again: the files there are named in a question; No writes nothing.
    QFile old(f.path("cal-05.png"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();
    f.ui.files = {f.path("cal.png")};
    f.ui.yesNo = {false};
    command->trigger();
    QVERIFY(f.ui.last(Kind::Question)->text.contains(u"cal-05.png"));
    QVERIFY(f.ui.last(Kind::Question)->text.contains(u"cal-12.png"));
    QCOMPARE(head(f.path("cal-05.png"), 4), QByteArray("kept"));
    f.ui.files = {f.path("cal.png")};
    f.ui.yesNo = {true};
    command->trigger();
    QCOMPARE(head(f.path("cal-05.png"), 2), QByteArray("\x89P"));
    // The last resolution chosen is offered again, as 画像で保存 does.
    QCOMPARE(f.ui.last(Kind::File)->file.option, 1);
}

// The print preview draws on a printer of its own, laid out as the window's: a printer keeps
// the pages of its last preview, photos and all, for as long as it lives. The paper chosen
// in the preview is the one its print button prints on.
void TestOutputCommands::previewPagesGoWithThePreview()
{
    MainFixture f;
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(qRgb(30, 120, 200));
    const QString path = f.path(QStringLiteral("photo.jpg"));
    QVERIFY(photo.save(path, "JPEG"));
    placeRecord(*f.main, 0, ImagePartRecord(path, 20, 20, 400, 300));
    QPrinter& window = f.main->printer();
    const QPageLayout before = window.pageLayout();
    bool own = false, sameLayout = false, sameResolution = false;
    int pages = 0;
    f.ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        QPrinter* drawnOn = static_cast<QPrintPreviewDialog&>(d).printer();
        own = drawnOn != &window;
        sameLayout = drawnOn->pageLayout().isEquivalentTo(before);
        sameResolution = drawnOn->resolution() == window.resolution();
        pages = d.findChild<QPrintPreviewWidget*>()->pageCount();
        drawnOn->setPageSize(QPageSize(QPageSize::A5));
        const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        for (QAction* a : d.findChildren<QAction*>())
            if (a->text() == print) a->trigger();
        return d.result();
    });
    f.ui.prints = {std::nullopt};
    f.main->actions().action(Act::PrintPreview)->trigger();
    QCOMPARE(pages, 1);
    QVERIFY(own);
    QVERIFY(sameLayout);
    QVERIFY(sameResolution);
    QCOMPARE(f.ui.count(Kind::Print), 1);
    QCOMPARE(window.pageLayout().pageSize().id(), QPageSize::A5);
}

QTEST_MAIN(TestOutputCommands)
#include "tst_outputcommands.moc"
