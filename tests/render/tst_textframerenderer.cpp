/*
 * Checks how text and frame parts are measured and drawn, down to exact pixel values, and how a
 * part's kind decides what RenderPartPicture returns. The tests build their records with small
 * helpers, render them through a shared context and compare the picture with font metrics,
 * expected colours or a second picture. A slot ending in _data supplies the rows that the slot of
 * the same name fetches and runs once per row. Sizing is tested on a whole document, since it
 * changes the position and size stored in the records. Tests that need another resolution or table
 * folder change a copy of the context, so no test depends on the order they run in.
 */
#include <QFile>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QSet>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

#include "PartRecords.h"
#include "model/files/Cp932.h"
#include "model/document/PartFields.h"
#include "model/document/PartStrings.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"

namespace
{

// qRgb sets alpha to 255, so this equals a whole pixel() value of an opaque picture; where alpha
// may differ, the tests mask it or force it on both sides.
const QRgb kWhitePixel = qRgb(255, 255, 255);

// Black 20-point text on yellow, transparent.
PartRecord textPart(const QString& text, uint8_t style = 0)
{
    // Colours in a record hold red in the lowest byte, the reverse of QRgb: 0x00FFFF is full red
    // and green, thus yellow, and 0xFF0000 is blue.
    return TextPartRecord(
        text,
        {.font = DefaultFontAt(20, 0x000000, style), .transparent = true, .background = 0x00FFFF});
}

// Collects whole pixel values, alpha included, so one blended edge pixel is enough to make the set
// differ from the expected one.
QSet<QRgb> colours(const QImage& image)
{
    QSet<QRgb> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.insert(image.pixel(x, y));
    return out;
}

// Goes down each column before moving right, so the first hit is the leftmost ink whatever its
// row; -1 means the background fills the picture.
int firstInkColumn(const QImage& image, QRgb background)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) return x;
    return -1;
}

} // namespace

class TestTextFrameRenderer : public QObject
{
    Q_OBJECT
private slots:
    void italicBlank();
    void emptyText();
    void opaqueText();
    void transparentText();
    void sizeFollowsFont();
    void sizingKeepsTheAnchor_data();
    void sizingKeepsTheAnchor();
    void frame_data();
    void frame();
    void dispatch();
    void exactTextIsDrawn_data();
    void exactTextIsDrawn();

private:
    RenderContext ctx;
};

// An italic text is measured one blank wider than its letters, an upright one is not. MeasureText
// includes that blank and MeasureTextOnly leaves it out, which is why the two agree for the
// upright part.
void TestTextFrameRenderer::italicBlank()
{
    const PartRecord upright = textPart(QStringLiteral("暦 Abc"));
    const PartRecord italic = textPart(QStringLiteral("暦 Abc"), fsItalic);
    const QSize u = MeasureText(upright, ctx);
    const QSize i = MeasureText(italic, ctx);
    const QFontMetrics italicMetrics(MakePartFont(italic.Font1, ctx.dpiY));
    QCOMPARE(i.width(),
             MeasureTextOnly(italic, ctx).width() + italicMetrics.horizontalAdvance(' '));
    QCOMPARE(MeasureTextOnly(upright, ctx), u);
    QCOMPARE(i.height(), u.height());

    const PartPicture pic = RenderText(italic, ctx);
    QCOMPARE(pic.size(), i);
    // The text starts at the left edge; the added blank leaves the right end empty.
    QVERIFY(firstInkColumn(pic.image, kWhitePixel) <= 3);
    const int blank = italicMetrics.horizontalAdvance(' ');
    QVERIFY(blank >= 2);
    // The blank is at least two pixels wide, so the last column lies inside it: a slanted letter
    // may lean into the blank but must not reach the picture's edge.
    for (int y = 0; y < pic.image.height(); ++y)
        QCOMPARE(pic.image.pixel(pic.image.width() - 1, y), kWhitePixel);
}

// Without letters an upright text has no width and gives a null picture, opaque or transparent. An
// italic one still has its added blank, 0 plus one blank's advance, and so gives a real picture of
// the font's height.
void TestTextFrameRenderer::emptyText()
{
    const PartRecord upright = textPart(QString());
    QCOMPARE(MeasureText(upright, ctx).width(), 0);
    const PartPicture none = RenderText(upright, ctx);
    QVERIFY(none.image.isNull());
    QVERIFY(none.keyed.isNull());

    PartRecord opaque = upright;
    SetTextTransparent(opaque, false);
    QVERIFY(RenderText(opaque, ctx).image.isNull());

    // Italic: one blank wide.
    const PartRecord italic = textPart(QString(), fsItalic);
    const QFontMetrics metrics(MakePartFont(italic.Font1, ctx.dpiY));
    const PartPicture blank = RenderText(italic, ctx);
    QCOMPARE(blank.size(), QSize(metrics.horizontalAdvance(' '), metrics.height()));
    QCOMPARE(MeasureTextOnly(italic, ctx).width(), 0);
}

void TestTextFrameRenderer::opaqueText()
{
    PartRecord rec = textPart(QStringLiteral("Pelmora 暦"));
    SetTextTransparent(rec, false);
    SetTextBackground(rec, 0xFF0000); // blue background
    rec.Font1.Color = 0x0000FF;       // red text
    const PartPicture pic = RenderText(rec, ctx);
    QVERIFY(!pic.transparent);
    QVERIFY(pic.keyed.isNull());
    QCOMPARE(pic.image.format(), QImage::Format_RGB32);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb red = qRgb(255, 0, 0);
    const QImage& img = pic.image;
    QCOMPARE(img.pixel(0, 0), blue);
    QCOMPARE(img.pixel(img.width() - 1, img.height() - 1), blue);
    QCOMPARE(img.pixel(0, img.height() - 1), blue);
    // No antialiasing: the letters are exactly the font colour, nothing in between.
    QCOMPARE(colours(img), (QSet<QRgb>{blue, red}));
}

void TestTextFrameRenderer::transparentText()
{
    PartRecord rec = textPart(QStringLiteral("Pelmora"));
    // This is a system colour, not a plain colour value, so it has to be resolved before drawing;
    // the colour set below shows that it came out as pure black.
    rec.Font1.Color = 0x80000008; // window text: black
    const PartPicture pic = RenderText(rec, ctx);
    QVERIFY(pic.transparent);
    QCOMPARE(pic.transparentColor & 0xFFFFFF, kWhitePixel & 0xFFFFFF);
    QCOMPARE(colours(pic.image), (QSet<QRgb>{kWhitePixel, qRgb(0, 0, 0)}));
    QCOMPARE(qAlpha(pic.keyed.pixel(0, 0)), 0);

    // The key is the white background, not the bottom-left pixel: an underlined text whose
    // line runs through that corner keeps its line and its letters.
    bool inkInCorner = false;
    // Whether the underline reaches the bottom row depends on how the font's metrics round at each
    // size, so several are tried and at least one must put ink in the corner.
    for (int size : {8, 9, 12, 20, 28, 40}) {
        PartRecord under = textPart(QStringLiteral("___"), fsUnderline);
        under.Font1.Size = size;
        const PartPicture u = RenderText(under, ctx);
        QCOMPARE(u.transparentColor | 0xFF000000, kWhitePixel | 0xFF000000);
        const QRgb corner = u.image.pixel(0, u.image.height() - 1);
        inkInCorner |= corner != kWhitePixel;
        // The keyed copy has alpha 0 where the picture shows the key colour and 255 on ink. If the
        // key were taken from this corner, the black line would become transparent here.
        if (corner != kWhitePixel) QCOMPARE(qAlpha(u.keyed.pixel(0, u.image.height() - 1)), 255);
        QVERIFY(colours(u.keyed).contains(qRgb(0, 0, 0)));
        QCOMPARE(qAlpha(u.keyed.pixel(u.image.width() - 1, 0)), 0);
    }
    QVERIFY(inkInCorner); // the case that used to lose its underline is among the sizes
}

void TestTextFrameRenderer::sizeFollowsFont()
{
    PartRecord rec = textPart(QStringLiteral("Abc"));
    // A size no rendering should produce: the picture must be measured from the text and font, not
    // taken from the record's own width and height.
    rec.Width = 999;
    rec.Height = 999;
    const QSize small = RenderText(rec, ctx).size();
    rec.Font1.Size = 40;
    const QSize large = RenderText(rec, ctx).size();
    QVERIFY(large.width() > small.width());
    QVERIFY(large.height() > small.height());
    QVERIFY(large.width() < 999);
    // At 192 dpi the same point size is twice as many pixels.
    RenderContext hi = ctx;
    hi.dpiY = 192;
    // Metrics round to whole pixels, so exact doubling is not demanded: a height of 60 must pass
    // 90, where about 120 is expected.
    QVERIFY(RenderText(rec, hi).size().height() > large.height() * 3 / 2);
}

// A part sized anew for its new text keeps its anchor in place: a month title its centre
// (both ways, so it never runs off the page to the right), any other text its left edge;
// sized back for the old text, it stands exactly where it stood.
void TestTextFrameRenderer::sizingKeepsTheAnchor_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Applies to the new text only; the old one is always measured at 20 points, the size textPart
    // gives it.
    QTest::addColumn<int>("points"); // the new text's size
    const int centre = int(TextAnchor::Centre), left = int(TextAnchor::Left);
    QTest::newRow("title grows") << centre << QStringLiteral("2027年2月")
                                 << QStringLiteral("2027年2月 陽翔くん8歳") << 20;
    QTest::newRow("title shrinks")
        << centre << QStringLiteral("2027年12月") << QStringLiteral("1月") << 20;
    QTest::newRow("title by one letter")
        << centre << QStringLiteral("1月") << QStringLiteral("11月") << 20;
    QTest::newRow("title in a larger font")
        << centre << QStringLiteral("2月") << QStringLiteral("2月") << 37;
    QTest::newRow("text grows to the right")
        << left << QStringLiteral("メモ") << QStringLiteral("メモ: ごみの日") << 20;
}

// Sizes the part three times: for the old text, for the new one, and for the old one again. The
// baseline is the part after the first sizing, not the 300, 40 it was placed at, because that
// sizing may move it already.
void TestTextFrameRenderer::sizingKeepsTheAnchor()
{
    QFETCH(int, anchor);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, points);
    Document doc = BlankDocument();
    PartRecord rec = textPart(from);
    rec.Left = 300;
    rec.Top = 40;
    SetTextAnchor(rec, TextAnchor(anchor));
    QVERIFY(doc.add(0, rec).ok());
    const PageSet first = PageSet().set(0);
    SizeTextParts(doc, first, ctx);
    const PartRecord sized = doc.part(0, 1);

    // Refers to the record inside the document, so that edits reach the next sizing; it holds only
    // while no part is added to or removed from the page. The results are kept as copies, which
    // later sizings do not change.
    PartRecord& part = doc.records[0][1];
    SetPartText(part, to);
    part.Font1.Size = points;
    SizeTextParts(doc, first, ctx);
    const PartRecord changed = doc.part(0, 1);
    QVERIFY(changed.Width != sized.Width);
    if (anchor == int(TextAnchor::Centre)) {
        // Twice the centre is compared, to stay in whole numbers: one unit is half a pixel. From
        // Left 300 and Width 101 the sum is 701; at Width 150 the nearest whole Left, 275, gives
        // 700, which is allowed.
        QVERIFY(std::abs((2 * changed.Left + changed.Width) - (2 * sized.Left + sized.Width)) <= 1);
        QVERIFY(std::abs((2 * changed.Top + changed.Height) - (2 * sized.Top + sized.Height)) <= 1);
    } else {
        QCOMPARE(QPoint(changed.Left, changed.Top), QPoint(sized.Left, sized.Top));
    }

    SetPartText(part, from);
    part.Font1.Size = 20;
    SizeTextParts(doc, first, ctx);
    // Exact, unlike the check above: the half pixel lost to rounding on the way out must be
    // regained on the way back, or a part would creep with repeated edits.
    QCOMPARE(RecordBounds(doc.part(0, 1)), RecordBounds(sized));
}

void TestTextFrameRenderer::frame_data()
{
    // Each colour is given twice, in the record's byte order and as the QRgb expected on the
    // picture: outline 0x0000FF must come out as qRgb(255, 0, 0).
    QTest::addColumn<uint32_t>("fill");
    QTest::addColumn<uint32_t>("outline");
    QTest::addColumn<QRgb>("fillPixel");
    QTest::addColumn<QRgb>("outlinePixel");
    QTest::newRow("white on white") << 0xFFFFFFu << 0xFFFFFFu << kWhitePixel << kWhitePixel;
    QTest::newRow("black outline") << 0xFFFFFFu << 0x000000u << kWhitePixel << qRgb(0, 0, 0);
    QTest::newRow("green fill, red outline")
        << 0x00FF00u << 0x0000FFu << qRgb(0, 255, 0) << qRgb(255, 0, 0);
}

// The outline is one pixel wide and lies inside the part's size: for 50 by 40 it covers columns 0
// and 49 and rows 0 and 39, and the fill starts at row 1 and still holds at column 48.
void TestTextFrameRenderer::frame()
{
    QFETCH(uint32_t, fill);
    QFETCH(uint32_t, outline);
    QFETCH(QRgb, fillPixel);
    QFETCH(QRgb, outlinePixel);
    PartRecord rec = FramePartRecord(QSize(50, 40), fill, outline);
    const PartPicture pic = RenderFrame(rec);
    QVERIFY(!pic.transparent);
    QCOMPARE(pic.size(), QSize(50, 40));
    const QImage& img = pic.image;
    for (int x = 0; x < 50; ++x) {
        QCOMPARE(img.pixel(x, 0), outlinePixel);
        QCOMPARE(img.pixel(x, 39), outlinePixel);
        // The ends of this row belong to the left and right outlines, so they are left out.
        if (x > 0 && x < 49) QCOMPARE(img.pixel(x, 1), fillPixel);
    }
    for (int y = 0; y < 40; ++y) {
        QCOMPARE(img.pixel(0, y), outlinePixel);
        QCOMPARE(img.pixel(49, y), outlinePixel);
        if (y > 0 && y < 39) QCOMPARE(img.pixel(48, y), fillPixel);
    }
    QCOMPARE(img.pixel(25, 20), fillPixel);

    rec.Width = 0;
    QVERIFY(RenderFrame(rec).image.isNull());
}

// Image parts and kinds 0 and 77 come back with redrawn false and no failure, while text, frame
// and calendar parts are drawn anew.
void TestTextFrameRenderer::dispatch()
{
    PartRecord image = PlacedPartRecord(pkImage, {0, 0, 30, 30});
    QVERIFY(!RenderPartPicture(image, ctx).redrawn);
    image.Kind = 0;
    QVERIFY(!RenderPartPicture(image, ctx).redrawn);
    image.Kind = 77;
    QVERIFY(!RenderPartPicture(image, ctx).redrawn);

    const RenderedPart text = RenderPartPicture(textPart(QStringLiteral("x")), ctx);
    QVERIFY(text.redrawn);
    QVERIFY(text.picture.transparent);
    QVERIFY(!text.error);

    const RenderedPart f = RenderPartPicture(FramePartRecord(QSize(20, 10), 0, 0), ctx);
    QVERIFY(f.redrawn);
    QCOMPARE(f.picture.size(), QSize(20, 10));

    // A faulty holiday table reaches the caller with the picture drawn so far.
    QTemporaryDir dir;
    QFile table(dir.filePath(QStringLiteral("祭日設定.tbl")));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write("5\r\n");
    // Closing writes out the buffered bytes, so the renderer finds the table's content when it
    // reads the folder.
    table.close();
    RenderContext faulty = ctx;
    faulty.tableFolder = dir.path();
    const PartRecord cal = CalendarPartRecord(2001, 5,
                                              {.place = {0, 0, 140, 120},
                                               .dayFont = DefaultPartFont(),
                                               .weekdayFont = DefaultPartFont(),
                                               .grid = true});
    const RenderedPart c = RenderPartPicture(cal, faulty);
    QVERIFY(c.redrawn);
    QVERIFY(c.error);
    QCOMPARE(c.picture.size(), QSize(140, 120));
    // The same calendar with the untouched context reports no error, so the one above comes from
    // the table and not from the record.
    QVERIFY(!RenderPartPicture(cal, ctx).error);
}

void TestTextFrameRenderer::exactTextIsDrawn_data()
{
    QTest::addColumn<QString>("text");
    // Such pairs work because cp932 lacks the characters that differ: 𠮷 is stored as a question
    // mark, so its row has the same bytes as the text that really begins with one.
    QTest::addColumn<QString>("other"); // the same cp932 form, another text
    QTest::newRow("emoji") << QStringLiteral("☕") << QStringLiteral("♥");
    QTest::newRow("JIS X 0213 kanji") << QStringLiteral("𠮷田") << QStringLiteral("?田");
    QTest::newRow("accent") << QStringLiteral("café") << QStringLiteral("cafè");
    QTest::newRow("hangul") << QStringLiteral("김") << QStringLiteral("이");
}

void TestTextFrameRenderer::exactTextIsDrawn()
{
    QFETCH(QString, text);
    QFETCH(QString, other);
    PartRecord rec = textPart(QString());
    SetPartText(rec, text);
    PartRecord otherRec = textPart(QString());
    SetPartText(otherRec, other);
    // Needed for the picture comparison below to mean anything: with equal cp932 bytes, only the
    // separately kept exact text can make the two pictures differ.
    QCOMPARE(QByteArray(rec.Text), QByteArray(otherRec.Text));

    // Measured and drawn from the exact text: two texts of one cp932 form differ.
    const QFont font = MakePartFont(rec.Font1, ctx.dpiY);
    QCOMPARE(MeasureTextOnly(rec, ctx).width(), QFontMetrics(font).horizontalAdvance(text));
    QVERIFY(RenderText(rec, ctx).image != RenderText(otherRec, ctx).image);

    // Every character has a glyph in the part's font or in the one it falls back to.
    QTextLayout layout(text, font);
    // A layout has glyph runs only after its lines are made between beginLayout and endLayout;
    // without them the loop below would check nothing.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Qt splits the text into one run per font it used, fallbacks included. Glyph 0 is a font's
    // sign for a missing character, and the message names the font that lacked it.
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
            QVERIFY2(glyph != 0, qPrintable(run.rawFont().familyName()));
}

// Measuring and drawing text with Qt's fonts needs a GUI application object, which this main
// creates before the tests run.
QTEST_MAIN(TestTextFrameRenderer)
#include "tst_textframerenderer.moc"
