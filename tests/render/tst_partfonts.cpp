/*
 * Checks how a part record's stored font, colour and picture turn into Qt objects and back. Each
 * test builds its own input, so the tests share no members, but font substitutions go into a table
 * Qt keeps for the whole process. The sizes follow one rule, points times dpi over 72, rounded to
 * the nearest pixel. The last test draws text onto an image and counts pixels, so it and the
 * substitution test depend on the fonts installed on the machine.
 */
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

#include "model/files/Cp932.h"
#include "render/Colors.h"
#include "render/PartFonts.h"
#include "render/PartPicture.h"

// Fonts, colours and colour-keyed pictures of part records.
class TestPartFonts : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slots in declaration order and calls a `_data` slot first to fill the table
    // for the slot it is named after, which then runs once per row. What substitutions() registers
    // is therefore still in force for the slots below it.
    void resolveColor_data();
    void resolveColor();
    void packColor();
    void pointsToPixels_data();
    void pointsToPixels();
    void makePartFont();
    void substitutions_data();
    void substitutions();
    void fromQFont();
    void defaultFont();
    void keyedCopy();
    void boldFallsBackAsRegularDoes_data();
    void boldFallsBackAsRegularDoes();
};

void TestPartFonts::resolveColor_data()
{
    QTest::addColumn<uint32_t>("value");
    QTest::addColumn<QRgb>("rgb");
    // The low byte is red and the third byte blue, the reverse of QRgb: 0x123456 gives red 0x56,
    // green 0x34, blue 0x12.
    QTest::newRow("red") << 0x0000FFu << qRgb(255, 0, 0);
    QTest::newRow("blue") << 0xFF0000u << qRgb(0, 0, 255);
    QTest::newRow("mixed") << 0x123456u << qRgb(0x56, 0x34, 0x12);
    QTest::newRow("white") << 0xFFFFFFu << qRgb(255, 255, 255);
    QTest::newRow("high byte ignored") << 0x02123456u << qRgb(0x56, 0x34, 0x12);
    // With the top bit set the value is a system colour index, not a colour; an index with no
    // known colour resolves to black.
    QTest::newRow("window text") << 0x80000008u << qRgb(0, 0, 0);
    QTest::newRow("unknown system index") << 0x800000FFu << qRgb(0, 0, 0);
    QTest::newRow("huge system index") << 0xFFFFFFFFu << qRgb(0, 0, 0);
}

void TestPartFonts::resolveColor()
{
    QFETCH(uint32_t, value);
    QFETCH(QRgb, rgb);
    QCOMPARE(ResolveColor(value).rgb(), rgb);
}

void TestPartFonts::packColor()
{
    QCOMPARE(PackColor(QColor(255, 0, 0)), 0x0000FFu);
    QCOMPARE(PackColor(QColor(0, 0, 255)), 0xFF0000u);
    // Alpha has no place in the packed value: the 0x80 is dropped and the other bytes pack to
    // 0x123456.
    QCOMPARE(PackColor(QColor(0x56, 0x34, 0x12, 0x80)), 0x123456u);
    QCOMPARE(ResolveColor(PackColor(QColor(1, 2, 3))), QColor(1, 2, 3));
    // System colours follow the palette.
    const QPalette pal = QGuiApplication::palette();
    // Compared with the palette at run time, so the test holds under whatever theme the platform
    // sets.
    QCOMPARE(ResolveColor(0x80000005u).rgb(), pal.color(QPalette::Active, QPalette::Base).rgb());
    QCOMPARE(ResolveColor(0x8000000Fu).rgb(), pal.color(QPalette::Active, QPalette::Button).rgb());
}

void TestPartFonts::pointsToPixels_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("9 pt") << 9 << 96.0 << 12;
    // 10 * 96 / 72 is 13.33, giving 13; 11 points come to 14.67, giving 15.
    QTest::newRow("10 pt rounds down") << 10 << 96.0 << 13;
    QTest::newRow("11 pt rounds up") << 11 << 96.0 << 15;
    QTest::newRow("printer") << 9 << 600.0 << 75;
    QTest::newRow("zero") << 0 << 96.0 << 0;
}

void TestPartFonts::pointsToPixels()
{
    QFETCH(int, points);
    QFETCH(double, dpi);
    QFETCH(int, pixels);
    QCOMPARE(PointsToPixels(points, dpi), pixels);
}

void TestPartFonts::makePartFont()
{
    PartFont pf = DefaultPartFont();
    pf.Size = 20;
    pf.Style = fsBold | fsItalic | fsUnderline | fsStrikeOut;
    const QFont f = MakePartFont(pf, 96.0);
    QCOMPARE(f.pixelSize(), 27);
    QVERIFY(f.bold());
    QVERIFY(f.italic());
    QVERIFY(f.underline());
    QVERIFY(f.strikeOut());
    // Masked, because the strategy may carry other flags as well.
    QCOMPARE(f.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
    QCOMPARE(f.family(), QStringLiteral("ＭＳ Ｐゴシック")); // the record keeps the chosen name

    pf.Style = fsItalic;
    const QFont italic = MakePartFont(pf, 96.0);
    QVERIFY(!italic.bold());
    QVERIFY(italic.italic());
    QVERIFY(!italic.underline());

    // Sizes that round to nothing still make a font that draws.
    pf.Size = 0;
    // QFont rejects a pixel size of zero, so MakePartFont() raises to 1 the 0 that
    // PointsToPixels() returns.
    QCOMPARE(MakePartFont(pf, 96.0).pixelSize(), 1);
    pf.Size = -9;
    // A negative size counts by its magnitude: 9 * 96 / 72 is 12.
    QCOMPARE(MakePartFont(pf, 96.0).pixelSize(), 12);
}

void TestPartFonts::substitutions_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("installed");
    QTest::newRow("P gothic") << QStringLiteral("ＭＳ Ｐゴシック") << QStringLiteral("IPAPGothic");
    QTest::newRow("gothic") << QStringLiteral("ＭＳ ゴシック") << QStringLiteral("IPAGothic");
    QTest::newRow("P mincho") << QStringLiteral("ＭＳ Ｐ明朝") << QStringLiteral("IPAPMincho");
    QTest::newRow("mincho") << QStringLiteral("ＭＳ 明朝") << QStringLiteral("IPAMincho");
}

void TestPartFonts::substitutions()
{
    QFETCH(QString, face);
    QFETCH(QString, installed);
    RegisterFontSubstitutions();
    RegisterFontSubstitutions(); // twice changes nothing
    QCOMPARE(QFont::substitutes(face).size(), 1);
    // Qt matches family names without regard to case, so the stored spelling may differ.
    QCOMPARE(QFont::substitutes(face).first().compare(installed, Qt::CaseInsensitive), 0);
    PartFont pf;
    WriteCp932Field(pf.Name, kFontNameSize, face);
    pf.Size = 12;
    // QFontInfo names the font really matched, where QFont::family() would only repeat the
    // requested face.
    QCOMPARE(QFontInfo(MakePartFont(pf, 96.0)).family(), installed);
}

void TestPartFonts::fromQFont()
{
    QFont pixels(QStringLiteral("IPAGothic"));
    pixels.setPixelSize(16);
    pixels.setBold(true);
    pixels.setUnderline(true);
    const PartFont a = PartFontFromQFont(pixels, 0x0000FFu, 96.0);
    QCOMPARE(ReadCp932Field(a.Name, kFontNameSize), QStringLiteral("IPAGothic"));
    // A font set in pixels has no point size, so it is worked back through the dpi: 16 * 72 / 96
    // is 12.
    QCOMPARE(a.Size, 12);
    QCOMPARE(a.Style, uint8_t(fsBold | fsUnderline));
    QCOMPARE(a.Color, 0x0000FFu);

    QFont points(QStringLiteral("ＭＳ 明朝"));
    points.setPointSize(14);
    points.setItalic(true);
    points.setStrikeOut(true);
    const PartFont b = PartFontFromQFont(points, kWindowTextColor, 96.0);
    QCOMPARE(QByteArray(b.Name), *ToCp932(QStringLiteral("ＭＳ 明朝")));
    // A size set in points is taken as it is, without passing through the dpi.
    QCOMPARE(b.Size, 14);
    QCOMPARE(b.Style, uint8_t(fsItalic | fsStrikeOut));
    // Round trip through the renderers' font.
    const QFont back = MakePartFont(b, 96.0);
    QCOMPARE(back.pixelSize(), PointsToPixels(14, 96.0));
    QVERIFY(back.italic() && back.strikeOut() && !back.bold());

    // A face name longer than the field is cut at a character boundary.
    const QFont longName(QString(40, QChar(u'明')));
    const PartFont c = PartFontFromQFont(longName, 0, 96.0);
    // Each character takes two bytes in cp932, so 40 need 80. 31 fit in 62 bytes; a 32nd would
    // take the terminator's place at index 63.
    QCOMPARE(QByteArray(c.Name).size(), 62);
    QCOMPARE(c.Name[63], '\0');
    // A face with no cp932 form falls back to the default face.
    const PartFont d = PartFontFromQFont(QFont(QStringLiteral("한글")), 0, 96.0);
    QCOMPARE(ReadCp932Field(d.Name, kFontNameSize), QString::fromUtf8(kDefaultFaceName));
}

void TestPartFonts::defaultFont()
{
    const PartFont f = DefaultPartFont();
    QCOMPARE(QByteArray(f.Name), *ToCp932(QStringLiteral("ＭＳ Ｐゴシック")));
    QCOMPARE(f.Size, 9);
    QCOMPARE(f.Style, uint8_t(0));
    QCOMPARE(f.Color, 0x80000008u);
    QCOMPARE(MakePartFont(f, 96.0).pixelSize(), 12);
}

void TestPartFonts::keyedCopy()
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(254, 255, 255)); // near white is not the key
    image.setPixel(2, 0, qRgb(10, 20, 30));
    image.setPixel(3, 1, qRgb(0, 0, 0));

    PartPicture pic;
    pic.image = image;
    pic.updateKeyed();
    QVERIFY(pic.keyed.isNull());
    // Comparing addresses shows that drawable() hands out the picture itself, not a copy.
    QCOMPARE(&pic.drawable(), &pic.image);

    // No key colour has been set yet, so this also checks that the default key is white.
    pic.transparent = true;
    pic.updateKeyed();
    QCOMPARE(&pic.drawable(), &pic.keyed);
    QCOMPARE(pic.keyed.format(), QImage::Format_ARGB32_Premultiplied);
    // In a premultiplied format a fully transparent pixel is zero in every channel, while an
    // opaque one keeps its colour unchanged.
    QCOMPARE(pic.keyed.pixel(0, 0), 0u);
    QCOMPARE(pic.keyed.pixel(1, 0), qRgb(254, 255, 255));
    QCOMPARE(pic.keyed.pixel(2, 0), qRgb(10, 20, 30));
    QCOMPARE(pic.keyed.pixel(3, 1), qRgb(0, 0, 0));

    // Another key: black goes, white stays.
    pic.transparentColor = qRgb(0, 0, 0);
    // The copy is made anew from `image`; starting from the previous copy, the white already
    // removed could not come back.
    pic.updateKeyed();
    QCOMPARE(qAlpha(pic.keyed.pixel(0, 0)), 255);
    QCOMPARE(qAlpha(pic.keyed.pixel(3, 1)), 0);

    // A picture in another format is keyed the same way.
    pic.image = image.convertToFormat(QImage::Format_RGB888);
    pic.transparentColor = qRgb(255, 255, 255);
    pic.updateKeyed();
    QCOMPARE(qAlpha(pic.keyed.pixel(0, 0)), 0);
    QCOMPARE(pic.keyed.pixel(2, 0), qRgb(10, 20, 30));

    // `transparent` is still set, so this checks that an empty picture also clears the old keyed
    // copy.
    pic.image = QImage();
    pic.updateKeyed();
    QVERIFY(pic.keyed.isNull());
}

// A character the text's face lacks is drawn from a font that has it, bold as regular: an
// emoji in colour from the colour font, Hebrew from DejaVu Sans (Noto CJK has neither).
void TestPartFonts::boldFallsBackAsRegularDoes_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("bold");
    for (const bool bold : {false, true}) {
        QTest::addRow("emoji, %s", bold ? "bold" : "regular")
            << QStringLiteral("🎂") << true << bold;
        QTest::addRow("Hebrew, %s", bold ? "bold" : "regular")
            << QStringLiteral("א") << false << bold;
    }
}

void TestPartFonts::boldFallsBackAsRegularDoes()
{
    QFETCH(QString, character);
    QFETCH(bool, colour);
    QFETCH(bool, bold);
    PartFont pf = DefaultPartFont();
    pf.Size = 30;
    pf.Style = bold ? fsBold : 0;
    const QFont font = MakePartFont(pf, 96.0);
    const QString text = QStringLiteral("月") + character + QStringLiteral("月");
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter must end before the pixels are read, hence its own scope.
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        DrawPartText(p, QPointF(10, 60), text);
    }
    // The character's place in the font's layout.
    const QFontMetricsF metrics(font);
    const double left = 10 + metrics.horizontalAdvance(QStringLiteral("月"));
    // chopped(1) drops the closing 月, so the advance of what remains ends where the tested
    // character ends. Measuring the whole prefix works for the emoji too, which takes two UTF-16
    // units.
    const QRect slot =
        QRectF(left, 60 - metrics.ascent(), metrics.horizontalAdvance(text.chopped(1)) + 10 - left,
               metrics.height())
            .toAlignedRect();
    int ink = 0, coloured = 0;
    for (int y = slot.top(); y <= slot.bottom(); ++y)
        for (int x = slot.left(); x <= slot.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ink += c != Qt::white;
            // Grey and black have no saturation, and the value limit drops very dark pixels, so
            // plain black text adds nothing here.
            coloured += c.hsvSaturation() > 80 && c.value() > 80;
        }
    const int area = slot.width() * slot.height();
    // An undrawn character leaves its slot almost blank; a 40 x 50 slot must hold over 100 inked
    // pixels.
    QVERIFY2(ink > area / 20, qPrintable(QStringLiteral("%1 of %2").arg(ink).arg(area)));
    if (colour)
        QVERIFY2(coloured > area / 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(coloured).arg(area)));
}

// Fonts and the palette need a GUI application object, which this macro creates before the tests
// run.
QTEST_MAIN(TestPartFonts)
#include "tst_partfonts.moc"
