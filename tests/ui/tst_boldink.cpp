// Bold looks alike wherever a page goes: the ink (pixels covered by the letters) of a bold
// text and a bold calendar against the regular ones is the same on screen at 100 % and
// 150 %, in image exports at 96 and 300 dpi and in the PDF.

#include <QtTest>

#include <QScrollArea>

#include "PartRecords.h"
#include "ProgramRun.h"
#include "output/DocumentPages.h"
#include "output/DocumentPdf.h"
#include "render/Colors.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"
#include "TestSupport.h"

namespace
{

// The letters are green; grid, frame and paper are not, so only letters count.
const QColor kInk(0, 128, 0);

// A pixel counts when its green exceeds the stronger of red and blue by more than 64. White, grey
// and black give 0 and full ink gives 128. An edge pixel blended over white gives 128 times its
// coverage, so it counts from just over half covered.
qint64 ink(const QImage& picture)
{
    // RGB32 holds one QRgb per pixel, which the cast of the scan line below relies on whatever
    // format the picture came in.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGreen(line[x]) - std::max(qRed(line[x]), qBlue(line[x])) > 64) ++n;
    }
    return n;
}

PartFont partFont(const QString& face, int size, bool bold)
{
    return MakeFont(face, size, PackColor(kInk), bold ? fsBold : 0);
}

PartRecord textPart(bool bold)
{
    PartRecord r = TextPartRecord(QStringLiteral("2027年 睦月 Pelmora"),
                                  {.place = {40, 60, 0, 0},
                                   .font = partFont(QStringLiteral("ＭＳ Ｐゴシック"), 48, bold),
                                   .transparent = true});
    // The record starts with no size and is measured with its own font, so the regular and the
    // bold text each get a box that fits them.
    const QSize size = MeasureText(r, ScreenRenderContext());
    r.Width = size.width();
    r.Height = size.height();
    return r;
}

// Both weights share one 600 x 480 box, so the two calendars differ in their fonts' bold style
// alone.
PartRecord calendarPart(bool bold)
{
    return CalendarPartRecord(2027, 1,
                              {.place = {40, 200, 600, 480},
                               .dayFont = partFont(QStringLiteral("ＭＳ 明朝"), 28, bold),
                               .weekdayFont = partFont(QStringLiteral("ＭＳ 明朝"), 14, bold),
                               .grid = true});
}

} // namespace

class TestBoldInk : public QObject
{
    Q_OBJECT
private slots:
    // Stricter than a visibility check: even a hidden window left behind fails, so the fixture's
    // main window must be destroyed by now.
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }
    void boldAlikeEverywhere_data();
    void boldAlikeEverywhere();
};

void TestBoldInk::boldAlikeEverywhere_data()
{
    QTest::addColumn<bool>("calendar");
    QTest::newRow("text part") << false;
    QTest::newRow("calendar part") << true;
}

void TestBoldInk::boldAlikeEverywhere()
{
    QFETCH(bool, calendar);
    // Fails and does not skip, so a machine without the tool cannot pass with the PDF left
    // uncompared.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QFAIL("poppler-utils are needed (scripts/install-deps.sh installs them)");
    MainFixture f;
    f.main->resize(1000, 900);
    // Page 1 regular, page 2 bold.
    for (int page = 0; page < 2; ++page)
        QVERIFY(
            placeRecord(*f.main, page, calendar ? calendarPart(page == 1) : textPart(page == 1)));

    // The names also steer the loop: the first word picks the way to make the picture, and 150 or
    // 300 in it the zoom or the dpi. Renaming one can change what is measured.
    const QStringList outputs = {"screen 100 %", "screen 150 %", "export 96 dpi", "export 300 dpi",
                                 "PDF"};
    QList<double> ratios;
    for (const QString& output : outputs) {
        // Indexed by page: 0 is the regular ink, 1 the bold.
        qint64 amount[2] = {0, 0};
        for (int page = 0; page < 2; ++page) {
            QImage picture;
            if (output.startsWith(QLatin1String("screen"))) {
                f.main->setZoom(output.contains(QLatin1String("150")) ? 150 : 100);
                f.main->setActivePage(page);
                // Lets pending layout and painting for the new zoom and page happen before the
                // grab.
                QApplication::processEvents();
                picture = f.main->pageView(page)->content()->grab().toImage();
            } else if (output.startsWith(QLatin1String("export"))) {
                const int dpi = output.contains(QLatin1String("300")) ? 300 : 96;
                QVERIFY(ComposeDocumentPageAt(f.main->document(), page,
                                              f.main->output().outputContext(), dpi, picture));
            } else {
                const QString pdf = f.path(QStringLiteral("page%1.pdf").arg(page));
                QCOMPARE(WriteDocumentPdf(f.main->document(), {page},
                                          f.main->output().outputContext(), pdf)
                             .status,
                         ExportStatus::Written);
                picture = RasterisedPdf(pdf, f.path(QStringLiteral("page%1").arg(page)), 150);
            }
            QVERIFY2(!picture.isNull(), qPrintable(output));
            amount[page] = ink(picture);
            QVERIFY2(amount[page] > 0, qPrintable(output));
        }
        // Raw counts grow with the square of the resolution, about 9.8 times from 96 to 300 dpi,
        // so outputs are compared by the quotient of two pages at the same scale. The check above
        // keeps the divisor from being zero.
        ratios << double(amount[1]) / double(amount[0]);
        qInfo("%s: regular %lld, bold %lld, bold/regular %.2f", qPrintable(output), amount[0],
              amount[1], ratios.last());
    }
    const double least = *std::min_element(ratios.begin(), ratios.end());
    const double most = *std::max_element(ratios.begin(), ratios.end());
    QVERIFY2(least > 1.25, "bold is clearly bolder than regular everywhere");
    // The spread is relative: ratios from 1.40 to 1.50 give 1.07 and pass, 1.40 to 1.56 give 1.11
    // and fail.
    QVERIFY2(most / least < 1.10, "bold has the same weight on screen, in exports and in the PDF");
}

QTEST_MAIN(TestBoldInk)
#include "tst_boldink.moc"
