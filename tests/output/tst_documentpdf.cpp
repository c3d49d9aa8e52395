#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QColorSpace>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "PartRecords.h"
#include "PictureFiles.h"
#include "ProgramRun.h"
#include "model/yearpages/CalendarOptions.h"
#include "model/files/Cp932.h"
#include "model/days/HolidayList.h"
#include "model/document/PageGeometry.h"
#include "model/document/PartFields.h"
#include "output/DocumentPages.h"
#include "output/DocumentPdf.h"
#include "render/CalendarCells.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"

// Pages as they go to paper: the PDF of the whole calendar (read back with poppler's
// tools) and pages drawn at a finer resolution than the screen's.

namespace
{

constexpr QRgb kPageBlue = 0xFF0000FF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kPaperWhite = 0xFFFFFFFF;

QString tool(const QString& name, const QStringList& args)
{
    const ProgramRun run = RunProgram(name, args);
    return run.ok() ? QString::fromUtf8(run.out) : QString();
}

PartRecord textPart(const QString& text, QPoint at, int points, bool transparent = true)
{
    return TextPartRecord(text,
                          {.place = {at.x(), at.y(), 1, 1},
                           .font = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), points, 0x000000),
                           .transparent = transparent,
                           .background = 0x00FFFFFF});
}

// May 2024 with grid lines, in black.
PartRecord calendarPart(QRect rect)
{
    return CalendarPartRecord(2024, 5,
                              {.place = rect,
                               .dayFont = DefaultFontAt(14, 0x000000),
                               .weekdayFont = DefaultFontIn(0x000000),
                               .grid = true});
}

// A photo with detail everywhere, so that no encoder can shrink it to nothing.
QString writePhoto(const QString& path, QSize size, QRgb solid = 0)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, solid ? solid : qRgb(x * 7 % 256, y * 5 % 256, (x ^ y) % 256));
    image.save(path, path.endsWith(QStringLiteral(".bmp")) ? "BMP" : "JPEG", 95);
    return path;
}

RenderContext context()
{
    RenderContext ctx;
    ctx.tableFolder = QStringLiteral(PELMORA_PROGRAM_DIR);
    return ctx;
}

// The extent of the pixels within `tolerance` of a colour (JPEG in a PDF shifts colours).
QRect extentOf(const QImage& image, QRgb colour, int tolerance = 0)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAbs(qRed(c) - qRed(colour)) <= tolerance &&
                qAbs(qGreen(c) - qGreen(colour)) <= tolerance &&
                qAbs(qBlue(c) - qBlue(colour)) <= tolerance)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The extent of the strongly coloured pixels (an emoji's; text and paper are grey) in `box`,
// and their number.
QRect colourfulIn(const QImage& image, QRect box, int* count)
{
    QRect extent;
    *count = 0;
    box &= image.rect();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int spread =
                std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
            if (spread > 80) {
                extent |= QRect(x, y, 1, 1);
                ++*count;
            }
        }
    return extent;
}

QRect scaled(const QRectF& rect, double scale)
{
    return QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect();
}

// The words a reader must find for a text: its runs between blanks and "・".
QStringList wordsOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("[\\s・]+")), Qt::SkipEmptyParts);
}

} // namespace

class TestDocumentPdf : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // The first page of a PDF as a picture at `dpi`.
    QImage rasterise(const QString& pdf, int dpi) const
    {
        const QString prefix = path(QStringLiteral("raster"));
        QFile::remove(prefix + QStringLiteral(".png"));
        tool(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
              QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
        return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }

    // The columns of the PDF's one picture as pdfimages lists it (page num type width height
    // color comp bpc enc interp object ID x-ppi y-ppi size ratio); empty unless it has one.
    QStringList onlyImage(const QString& pdf)
    {
        const QStringList rows = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                     .trimmed()
                                     .split(QLatin1Char('\n'));
        if (rows.size() != 3) return {};
        return rows[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QFAIL("poppler-utils are needed (scripts/install-deps.sh installs them)");
    }

    void everyPageWithPartsInOnePdf()
    {
        Document doc = BlankDocument();
        PutPart(doc, 0, calendarPart(QRect(40, 40, 500, 400)));
        PutPart(doc, 2, textPart(QStringLiteral("Pelmora 暦 2024"), QPoint(100, 100), 24));
        PutPart(doc, 11,
                ImagePartRecord(writePhoto(path(QStringLiteral("p.jpg")), {64, 48}),
                                QRect(10, 10, 64, 48)));
        const QString pdf = path(QStringLiteral("cal.pdf"));
        QCOMPARE(PagesWithParts(doc), (QList<int>{0, 2, 11}));
        QCOMPARE(WriteDocumentPdf(doc, PagesWithParts(doc), context(), pdf).status,
                 ExportStatus::Written);

        const QString info =
            tool(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("3"), pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))),
                 qPrintable(info));
        // A4 is 595.28 x 841.89 points on every page (Qt writes whole points).
        QCOMPARE(
            info.count(QRegularExpression(QStringLiteral("size:\\s+59[56][.\\d]* x 84[12][ .]"))),
            3);
        // The texts are text: the day numbers of the calendar and the text part's string.
        const QString page1 = tool(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                    QStringLiteral("1"), pdf, QStringLiteral("-")});
        for (const char* day : {"1", "15", "28", "31"})
            QVERIFY2(page1.split(QRegularExpression(QStringLiteral("\\s+"))).contains(day),
                     qPrintable(page1));
        const QString page2 = tool(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                    QStringLiteral("2"), pdf, QStringLiteral("-")});
        QVERIFY2(page2.contains(QStringLiteral("Pelmora 暦 2024")), qPrintable(page2));
        // Lines stay vectors: the only picture in the file is the photo.
        const QString images = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QCOMPARE(images.trimmed().split(QLatin1Char('\n')).size(), 3); // two heading lines
    }

    // The pages' RGB is sRGB (every photo is converted to it when decoded), and the file
    // says so: its catalog, as the update appended to it leaves it, has an output intent whose
    // profile is sRGB, and the file stays whole for a reader that checks it.
    void pdfIsMarkedAsSrgb()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
            QFAIL("qpdf is needed (scripts/install-deps.sh installs it)");
        Document doc = BlankDocument();
        PutPart(doc, 0, textPart(QStringLiteral("暦 2024"), QPoint(100, 100), 24));
        PutPart(doc, 1,
                ImagePartRecord(writePhoto(path(QStringLiteral("srgb.jpg")), {64, 48}),
                                QRect(10, 10, 64, 48)));
        const QString pdf = path(QStringLiteral("srgb.pdf"));
        QCOMPARE(WriteDocumentPdf(doc, PagesWithParts(doc), context(), pdf).status,
                 ExportStatus::Written);

        const auto qpdf = [&](const QStringList& args) {
            const ProgramRun run = RunProgram(QStringLiteral("qpdf"), args + QStringList{pdf});
            return std::make_pair(run.exitCode, run.out);
        };
        const auto [checked, report] = qpdf({QStringLiteral("--check")});
        QVERIFY2(checked == 0 && report.contains("No syntax or stream encoding errors"),
                 report.constData());
        const auto objectOf = [&](const QByteArray& dictionary, const char* key) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("/%1 \\[? ?(\\d+) 0 R").arg(QLatin1String(key)))
                    .match(QString::fromLatin1(dictionary));
            return m.hasMatch() ? m.captured(1) : QString();
        };
        const QByteArray trailer = qpdf({QStringLiteral("--show-object=trailer")}).second;
        const QByteArray catalog =
            qpdf({QStringLiteral("--show-object=") + objectOf(trailer, "Root")}).second;
        const QString intentObject = objectOf(catalog, "OutputIntents");
        QVERIFY2(!intentObject.isEmpty(), catalog.constData());
        QVERIFY2(catalog.contains("/Pages "), catalog.constData());
        const QByteArray intent = qpdf({QStringLiteral("--show-object=") + intentObject}).second;
        QVERIFY2(intent.contains("/S /GTS_PDFA1"), intent.constData());
        const QByteArray profile =
            qpdf({QStringLiteral("--show-object=") + objectOf(intent, "DestOutputProfile"),
                  QStringLiteral("--filtered-stream-data")})
                .second;
        QCOMPARE(QColorSpace::fromIccProfile(profile), QColorSpace(QColorSpace::SRgb));
        // What the pages show is read as before.
        const QString text = tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("暦 2024")), qPrintable(text));
        QVERIFY(tool(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Pages:")));
    }

    void photosAtMost300Dpi_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("embedded");
        // 400 x 300 page pixels are 4.17 x 3.13 inches: 1250 x 938 pixels at 300 dpi.
        QTest::newRow("large photo is reduced") << QSize(2400, 1800) << QSize(1251, 938);
        QTest::newRow("small photo keeps its own pixels") << QSize(300, 200) << QSize(300, 200);
    }
    void photosAtMost300Dpi()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, embedded);
        Document doc = BlankDocument();
        PutPart(doc, 0,
                ImagePartRecord(writePhoto(path(QStringLiteral("photo.jpg")), photo),
                                QRect(100, 100, 400, 300)));
        const QString pdf = path(QStringLiteral("photo.pdf"));
        QCOMPARE(WriteDocumentPdf(doc, {0}, context(), pdf).status, ExportStatus::Written);
        const QStringList cols = onlyImage(pdf);
        QCOMPARE(cols.size(), 16);
        QVERIFY(qAbs(cols[3].toInt() - embedded.width()) <= 1);
        QVERIFY(qAbs(cols[4].toInt() - embedded.height()) <= 1);
        QCOMPARE(cols[8], QStringLiteral("jpeg"));
        QVERIFY2(cols[12].toInt() <= 301, qPrintable(cols.join(u' ')));
    }

    // A photo whose orientation tag turns it a quarter is decoded for its size as shown:
    // its embedded picture has one resolution across and down, as an upright one has.
    void turnedPhotoKeepsItsResolution_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("embedded"); // as shown
        // 300 x 400 page pixels are 3.13 x 4.17 inches: 938 x 1250 pixels at 300 dpi.
        QTest::newRow("upright") << 1 << QSize(938, 1250);
        QTest::newRow("turned a quarter (6)") << 6 << QSize(938, 1250);
        QTest::newRow("turned three quarters (8)") << 8 << QSize(938, 1250);
    }
    void turnedPhotoKeepsItsResolution()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, embedded);
        // Stored 2400 x 1800 and, with the tag, shown 1800 x 2400 in an upright part; the
        // upright row stores it upright.
        const QSize stored = orientation == 1 ? QSize(1800, 2400) : QSize(2400, 1800);
        const QString plain = writePhoto(path(QStringLiteral("plain.jpg")), stored);
        QFile in(plain);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray tagged = WithExifOrientation(in.readAll(), quint16(orientation));
        in.close();
        const QString photo = path(QStringLiteral("turned.jpg"));
        QFile out(photo);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(tagged);
        out.close();
        Document doc = BlankDocument();
        PutPart(doc, 0, ImagePartRecord(photo, QRect(100, 100, 300, 400)));
        const QString pdf = path(QStringLiteral("turned.pdf"));
        QCOMPARE(WriteDocumentPdf(doc, {0}, context(), pdf).status, ExportStatus::Written);
        const QStringList cols = onlyImage(pdf);
        QCOMPARE(cols.size(), 16);
        const QByteArray row = cols.join(u' ').toUtf8();
        QVERIFY2(qAbs(cols[3].toInt() - embedded.width()) <= 1, row);
        QVERIFY2(qAbs(cols[4].toInt() - embedded.height()) <= 1, row);
        // x-ppi and y-ppi
        QVERIFY2(qAbs(cols[12].toInt() - cols[13].toInt()) <= 1, row);
    }

    void pageKeepsItsProportions()
    {
        // Margins unlike the paper's proportions: stretching would widen the square by a
        // quarter; placing keeps it square and centres the page in what is left.
        PageSetup setup;
        setup.LeftMargin = 60;
        setup.BottomMargin = 10;
        Document doc = BlankDocument({.setup = setup});
        PutPart(doc, 0,
                ImagePartRecord(writePhoto(path(QStringLiteral("sq.bmp")), {8, 8}, kPageBlue),
                                QRect(300, 400, 200, 200)));
        const QString pdf = path(QStringLiteral("square.pdf"));
        QCOMPARE(WriteDocumentPdf(doc, {0}, context(), pdf).status, ExportStatus::Written);
        const QImage page = rasterise(pdf, 72);
        const QRect square = extentOf(page, kPageBlue, 40);
        QVERIFY(square.width() > 100);
        QVERIFY2(qAbs(square.width() - square.height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(square.width()).arg(square.height())));
        // The page (793 x 1122 pixels) fills the 150 mm left beside the margin and is
        // centred in the 287 mm of height.
        const double mm = 25.4 / 96;
        const double scale = std::min(150 / (793 * mm), 287 / (1122 * mm));
        const double left = 60 + (150 - 793 * mm * scale) / 2 + 300 * mm * scale;
        const double top = (287 - 1122 * mm * scale) / 2 + 400 * mm * scale;
        QVERIFY2(qAbs(square.left() - left / 25.4 * 72) <= 1.5 &&
                     qAbs(square.top() - top / 25.4 * 72) <= 1.5,
                 qPrintable(QStringLiteral("%1,%2").arg(square.left()).arg(square.top())));
    }

    void landscapePageSetupGivesLandscapePages()
    {
        PageSetup setup;
        setup.Width = 297;
        setup.Height = 210;
        Document doc = BlankDocument({.setup = setup});
        PutPart(doc, 0, textPart(QStringLiteral("横"), QPoint(10, 10), 12));
        PutPart(doc, 1, textPart(QStringLiteral("横"), QPoint(10, 10), 12));
        const QString pdf = path(QStringLiteral("landscape.pdf"));
        QCOMPARE(WriteDocumentPdf(doc, PagesWithParts(doc), context(), pdf).status,
                 ExportStatus::Written);
        const QString info =
            tool(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("2"), pdf});
        QCOMPARE(
            info.count(QRegularExpression(QStringLiteral("size:\\s+84[12][.\\d]* x 59[56][ .]"))),
            2);
        QCOMPARE(PageOrientation(setup), QPageLayout::Landscape);
    }

    void colourKeysHoldAtFinerResolution()
    {
        Document doc = BlankDocument();
        SetFrameFill(doc.records[0][0], 0x00FF0000); // blue page
        PutPart(doc, 0, calendarPart(QRect(40, 40, 490, 400)));
        PartRecord underlined = textPart(QStringLiteral("下線 under"), QPoint(100, 600), 20);
        underlined.Font1.Style = fsUnderline;
        PutPart(doc, 0, underlined);
        PartRecord white = textPart(QStringLiteral("白"), QPoint(400, 800), 40);
        white.Font1.Color = 0x00FFFFFF;
        PutPart(doc, 0, white);
        QImage page;
        QVERIFY(ComposeDocumentPageAt(doc, 0, context(), 300, page));
        const double s = 300.0 / 96.0;
        // Inside a calendar cell (first row, between number and grid) the page shows.
        QCOMPARE(page.pixel(int((40 + 490 / 7 * 3 + 4) * s), int((40 + 400 / 7 + 3) * s)),
                 kPageBlue);
        // The grid line is black, one page pixel wide scaled.
        QCOMPARE(page.pixel(int(40 * s + 1), int(300 * s)), kBlack);
        // The underline runs black under the whole transparent text.
        const QSize textSize = MeasureText(underlined, context());
        int longestRun = 0;
        for (int y = int(600 * s); y < int((600 + textSize.height()) * s); ++y) {
            int run = 0;
            for (int x = int(100 * s); x < int((100 + textSize.width()) * s); ++x) {
                run = qRed(page.pixel(x, y)) < 64 && qBlue(page.pixel(x, y)) < 64 ? run + 1 : 0;
                longestRun = std::max(longestRun, run);
            }
        }
        QVERIFY2(longestRun > textSize.width() * s * 0.8, qPrintable(QString::number(longestRun)));
        // White text of a transparent part shows nothing, as on screen.
        const QSize whiteSize = MeasureText(white, context());
        for (int y = int(800 * s); y < int((800 + whiteSize.height()) * s); y += 2)
            for (int x = int(400 * s); x < int((400 + whiteSize.width()) * s); x += 2)
                QCOMPARE(page.pixel(x, y), kPageBlue);
    }

    void finerResolutionDrawsAgain()
    {
        Document doc = BlankDocument();
        PutPart(doc, 0, textPart(QStringLiteral("Pelmora 暦"), QPoint(100, 100), 20));
        QImage at96, at300;
        QVERIFY(ComposeDocumentPageAt(doc, 0, context(), 96, at96));
        QImage screen;
        QVERIFY(ComposeDocumentPage(doc, 0, context(), screen));
        QCOMPARE(at96, screen);
        QVERIFY(ComposeDocumentPageAt(doc, 0, context(), 300, at300));
        QCOMPARE(at300.size(), QSize(2478, 3506));
        QCOMPARE(PageSizeAtDpi(doc.setup, context(), 1200), QSize(9913, 14025));
        // Letters drawn at 300 dpi have smoothed edges; an enlarged 96-dpi picture has only
        // the text's black and the paper's white.
        const QSize text = MeasureText(doc.records[0][1], context());
        int black = 0, grey = 0;
        for (int y = 312; y < int((100 + text.height()) * 3.125); ++y)
            for (int x = 312; x < int((100 + text.width()) * 3.125); ++x) {
                const QRgb c = at300.pixel(x, y);
                black += c == kBlack;
                grey += c != kBlack && c != kPaperWhite;
            }
        QVERIFY(black > 500);
        QVERIFY2(grey > black / 10, qPrintable(QStringLiteral("%1 %2").arg(black).arg(grey)));
        // ...and the letters keep their place: the 96-dpi ink lies where the 300-dpi ink is.
        const QImage reduced =
            at300.scaled(at96.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QRect ink96 = extentOf(at96, kBlack);
        QRect inkReduced;
        for (int y = 0; y < reduced.height(); ++y)
            for (int x = 0; x < reduced.width(); ++x)
                if (qGray(reduced.pixel(x, y)) < 128) inkReduced |= QRect(x, y, 1, 1);
        QVERIFY2((ink96.topLeft() - inkReduced.topLeft()).manhattanLength() <= 3,
                 qPrintable(QStringLiteral("%1,%2 %3,%4")
                                .arg(ink96.left())
                                .arg(ink96.top())
                                .arg(inkReduced.left())
                                .arg(inkReduced.top())));
    }

    // "2027年2月 陽翔くん8歳🎂" in a title: the cake shows where the text's layout puts it, in
    // colour, in the window's picture, a 300-dpi export and the PDF, bold or not.
    void emojiShowsInEveryOutput_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("dpi"); // 0: the PDF, read back at 150 dpi
        for (const bool bold : {false, true}) {
            const char* weight = bold ? "bold" : "regular";
            QTest::addRow("%s picture", weight) << bold << 96;
            QTest::addRow("%s 300 dpi", weight) << bold << 300;
            QTest::addRow("%s PDF", weight) << bold << 0;
        }
    }
    void emojiShowsInEveryOutput()
    {
        QFETCH(bool, bold);
        QFETCH(int, dpi);
        const QString title = QStringLiteral("2027年2月 陽翔くん8歳🎂");
        const PartFont font = DefaultFontAt(24, 0x000000, bold ? fsBold : 0);
        Document doc = BlankDocument();
        PutPart(doc, 0,
                TextPartRecord(title, {.place = {100, 100, 1, 1},
                                       .font = font,
                                       .transparent = true,
                                       .stored = Stored::Exact}));
        // Where the layout of the part's font puts the cake, in page pixels.
        const QFontMetricsF metrics(MakePartFont(font, 96));
        const qsizetype cake = title.indexOf(QStringLiteral("🎂"));
        const QRectF slot(100 + metrics.horizontalAdvance(title.left(cake)), 100,
                          metrics.horizontalAdvance(title.mid(cake)), metrics.height());
        QImage page;
        double scale = dpi / 96.0;
        if (dpi == 96) {
            QVERIFY(ComposeDocumentPage(doc, 0, context(), page));
        } else if (dpi > 0) {
            QVERIFY(ComposeDocumentPageAt(doc, 0, context(), dpi, page));
        } else {
            const QString pdf = path(QStringLiteral("emoji.pdf"));
            QCOMPARE(WriteDocumentPdf(doc, {0}, context(), pdf).status, ExportStatus::Written);
            page = rasterise(pdf, 150);
            scale = page.width() / 793.0; // the page fills the paper's width
        }
        QVERIFY(!page.isNull());
        int inSlot = 0, inPart = 0;
        const QRect extent = colourfulIn(page, scaled(slot, scale), &inSlot);
        colourfulIn(page, scaled(QRectF(90, 90, slot.right() + 20 - 90, slot.height() + 20), scale),
                    &inPart);
        const QByteArray where =
            QStringLiteral("%1 coloured pixels in the slot, %2 around it; extent %3,%4 %5x%6")
                .arg(inSlot)
                .arg(inPart)
                .arg(extent.x())
                .arg(extent.y())
                .arg(extent.width())
                .arg(extent.height())
                .toUtf8();
        // The cake fills a good part of its slot, and nothing coloured lies outside it.
        QVERIFY2(inSlot > scaled(slot, scale).width() * scaled(slot, scale).height() / 8, where);
        QVERIFY2(inPart == inSlot, where);
        // It has its own size: about as wide as its slot, not squeezed.
        QVERIFY2(extent.width() > scaled(slot, scale).width() * 0.6, where);
    }

    // A year of calendars with every cell option, titles and the weekday names, bold and
    // regular, read back from the PDF with poppler: every word the document holds is found,
    // and no character it does not hold (U+2F49 KANGXI RADICAL MOON for 月, say).
    void yearReadsBackAsTyped_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::newRow("regular") << false;
        QTest::newRow("bold") << true;
    }
    void yearReadsBackAsTyped()
    {
        QFETCH(bool, bold);
        const uint8_t style = bold ? fsBold : 0;
        CalendarOptions options;
        options.holidayNames = options.rokuyo = options.lunarDate = options.solarTerms =
            options.moonPhases = options.neighbourDays = true;
        Document doc = BlankDocument();
        HolidayList holidays(context().holidayTablePath());
        QVERIFY(!holidays.BuildYear(2027));
        QList<QStringList> words(12);
        QString held; // every character the document draws
        for (int m = 1; m <= 12; ++m) {
            const QString title = m == 2   ? QStringLiteral("2027年2月 陽翔くん8歳🎂")
                                  : m == 3 ? QStringLiteral("2027年3月 𠮷田さん")
                                           : QStringLiteral("2027年%1月 木曜日").arg(m);
            PutPart(doc, m - 1,
                    TextPartRecord(title, {.place = {60, 20, 1, 1},
                                           .font = DefaultFontAt(24, 0x000000, style),
                                           .transparent = true,
                                           .stored = Stored::Exact}));
            PartRecord calendar =
                CalendarPartRecord(2027, m,
                                   {.place = {20, 80, 750, 1000},
                                    .dayFont = DefaultFontAt(16, 0x000000, style),
                                    .weekdayFont = DefaultFontAt(12, 0x000000, style),
                                    .grid = true,
                                    .red = true,
                                    .blue = true});
            SetCalendarOptions(calendar, options);
            PutPart(doc, m - 1, calendar);
            // The emoji is drawn as a picture; the rest of the title is text.
            words[m - 1] += QString(title).remove(QStringLiteral("🎂")).remove(u' ');
            held += title;
            for (const char* name : {"日", "月", "火", "水", "木", "金", "土"})
                words[m - 1] += QString::fromUtf8(name);
            for (const DayCell& cell :
                 CalendarDayCells(2027, m, options, holidays, std::nullopt, nullptr)) {
                words[m - 1] += wordsOf(cell.corner);
                held += cell.corner;
                for (const CellLine& line : cell.lines) {
                    words[m - 1] += wordsOf(line.text);
                    held += line.text;
                }
            }
        }
        held += QStringLiteral("日月火水木金土0123456789");
        const QString pdf = path(QStringLiteral("year.pdf"));
        QCOMPARE(WriteDocumentPdf(doc, PagesWithParts(doc), context(), pdf).status,
                 ExportStatus::Written);
        for (int m = 1; m <= 12; ++m) {
            const QString page =
                tool(QStringLiteral("pdftotext"),
                     {QStringLiteral("-raw"), QStringLiteral("-f"), QString::number(m),
                      QStringLiteral("-l"), QString::number(m), pdf, QStringLiteral("-")})
                    .remove(QRegularExpression(QStringLiteral("\\s")));
            QVERIFY(!page.isEmpty());
            for (const QString& word : std::as_const(words[m - 1]))
                QVERIFY2(
                    page.contains(word),
                    qPrintable(QStringLiteral("month %1: %2 not in %3").arg(m).arg(word, page)));
            for (const uint c : page.toUcs4())
                QVERIFY2(held.toUcs4().contains(c),
                         qPrintable(QStringLiteral("month %1: U+%2 is not the document's")
                                        .arg(m)
                                        .arg(c, 4, 16, QLatin1Char('0'))));
        }
    }

    // The end of a PDF as QPdfWriter writes it, its text map naming glyphs by radicals: the
    // mended map names them by the characters, and every cross-reference offset after it
    // still points at its object.
    void textMapsAreMendedInPlace()
    {
        const QByteArray head = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
        QByteArray tail;
        QList<qint64> offsets;
        const auto object = [&](const QByteArray& body) {
            offsets.append(head.size() + tail.size());
            tail += QByteArray::number(offsets.size() + 1) + " 0 obj\n" + body + "\nendobj\n";
        };
        const QByteArray cmap =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
            "2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0003> <2F49>\n"
            "endbfrange\n1 beginbfchar\n<0004> <0032>\nendbfchar\n"
            "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        object("<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap +
               "\nendstream");
        object("<< /Type /Font\n/Subtype /Type0\n/BaseFont /Test-Bold\n/Encoding /Identity-H\n"
               "/DescendantFonts [5 0 R]\n/ToUnicode 2 0 R>>");
        object("<< /Type /Font\n/Subtype /Type0\n/BaseFont /Other\n/ToUnicode 2 0 R>>");
        // Six glyphs: code 5 has no target, its glyph named by no character of the BMP.
        object("<< /Type /Font\n/Subtype /CIDFontType2\n/BaseFont /Test-Bold\n"
               "/W [0 [1000 590 590 ]\n3 5 1000 \n]\n>>");
        const qint64 xref = head.size() + tail.size();
        tail += "xref\n0 " + QByteArray::number(offsets.size() + 2) +
                "\n0000000000 65535 f \n0000000009 00000 n \n";
        for (const qint64 at : offsets)
            tail += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
        tail += "trailer\n<<\n/Size 6\n/Root 1 0 R\n>>\nstartxref\n" + QByteArray::number(xref) +
                " \n%%EOF\n";

        PdfTextNames names;
        names["Unused"].renamed = {{0x2F49, 0x6708}};
        QVERIFY(!MendPdfTextMaps(tail, head.size(), names));
        names["Test-Bold"].renamed = {{0x2F49, 0x6708}, {0x2F4B, 0x2F4B}};
        names["Test-Bold"].unnamed = {{77, U'𠮷'}};
        QVERIFY(MendPdfTextMaps(tail, head.size(), names));
        const QByteArray file = head + tail;
        const qsizetype start = file.lastIndexOf("startxref\n") + 10;
        const qint64 table = file.mid(start, file.indexOf(' ', start) - start).toLongLong();
        QVERIFY(file.mid(table).startsWith("xref\n0 6\n"));
        for (int i = 1; i <= 5; ++i) {
            const qint64 at = file.mid(table + 9 + i * 20, 10).toLongLong();
            QVERIFY2(file.mid(at).startsWith(QByteArray::number(i) + " 0 obj\n"),
                     qPrintable(QString::number(i)));
        }
        // The radical named in the range is renamed, its neighbours in it keep their names.
        const qsizetype map = file.indexOf("2 0 obj\n");
        const QByteArray mended = file.mid(map, file.indexOf("endobj", map) - map);
        for (const char* entry : {"<0001> <6708>", "<0002> <2F4A>", "<0003> <2F4B>",
                                  "<0004> <0032>", "<0000> <0000>", "<0005> <D842DFB7>"})
            QVERIFY2(mended.contains(entry), mended.constData());
        QVERIFY(!mended.contains("2F49"));
        QVERIFY(mended.contains("endcmap\nCMapName"));
        const qsizetype data = mended.indexOf("stream\n") + 7;
        const qsizetype number = mended.indexOf("/Length ") + 8;
        const qint64 length = mended.mid(number, mended.indexOf(' ', number) - number).toLongLong();
        QCOMPARE(mended.mid(data + length, 10), QByteArray("\nendstream"));
    }

    void cancelOrFailureLeavesNoFile()
    {
        Document doc = BlankDocument();
        PutPart(doc, 0, textPart(QStringLiteral("a"), QPoint(10, 10), 12));
        PutPart(doc, 1, textPart(QStringLiteral("b"), QPoint(10, 10), 12));
        const QString pdf = path(QStringLiteral("cancel.pdf"));
        int asked = 0;
        const auto cancelOnSecond = [&](int done, int) { return ++asked, done < 1; };
        QCOMPARE(WriteDocumentPdf(doc, PagesWithParts(doc), context(), pdf, cancelOnSecond).status,
                 ExportStatus::Cancelled);
        QCOMPARE(asked, 2);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!QFile::exists(SafeFile::temporaryName(pdf)));

        // A disk that fills up part way: the old file stays whole and nothing is left beside.
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old PDF");
        old.close();
        const WriteStage full = [](QIODevice& file) {
            struct Full final : QIODevice {
                QIODevice& to;
                explicit Full(QIODevice& f) : to(f) { open(QIODevice::WriteOnly); }
                qint64 readData(char*, qint64) override { return -1; }
                qint64 writeData(const char* d, qint64 n) override
                {
                    return pos() + n > 200 ? -1 : to.write(d, n);
                }
            };
            return std::unique_ptr<QIODevice>(new Full(file));
        };
        QCOMPARE(WriteDocumentPdf(doc, PagesWithParts(doc), context(), pdf, {}, full).status,
                 ExportStatus::Failed);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old PDF"));
        QVERIFY(!QFile::exists(SafeFile::temporaryName(pdf)));
        QCOMPARE(WriteDocumentPdf(BlankDocument(), {}, context(), pdf).status,
                 ExportStatus::NothingToWrite);
    }
};

QTEST_MAIN(TestDocumentPdf)
#include "tst_documentpdf.moc"
