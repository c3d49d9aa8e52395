#include <QtTest>

#include "render/CellLayout.h"

// The layout of one day cell, measured with a ruler font: every full-width character is as
// wide as the pixel size, every half-width one half as wide, ascent 0.8 and row height 1.0
// of the size. So each case's arithmetic can be followed by hand.
namespace
{

class Ruler final : public LineMeasure
{
public:
    double advance(const QString& text, int s) const override
    {
        double w = 0;
        for (QChar c : text)
            w += c.unicode() < 0x80 ? s / 2.0 : s;
        return w;
    }
    double ascent(int s) const override { return s * 0.8; }
    double height(int s) const override { return s; }
};

// A cell with a two-digit number of the ruler at `numberSize` (two half-width digits).
CellContent cellWith(int numberSize, const QString& corner, bool moon, const QStringList& lines)
{
    CellContent c;
    c.numberWidth = numberSize;
    c.numberHeight = numberSize;
    c.numberAscent = numberSize * 0.8;
    c.corner = corner;
    c.moon = moon;
    c.lines = lines;
    return c;
}

QString joinedRows(const CellLayout& layout, int line)
{
    QString out;
    for (const CellText& t : layout.texts)
        if (t.line == line) out += t.text;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(CellContent)

class TestCellLayout : public QObject
{
    Q_OBJECT
private slots:
    // Crowded cells: what shows, at which size, and what is marked hidden.
    void crowdedCells_data()
    {
        QTest::addColumn<CellContent>("content");
        QTest::addColumn<QSizeF>("inside");
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("cornerOnTop");
        QTest::addColumn<QList<int>>("shown"); // -1: 六曜 / the Moon
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("sign");

        const QStringList crowded{"天皇誕生日", "燃えるゴミ", "おばあちゃん誕生日", "ピアノ",
                                  "雨水"};
        // An A4 photo-above calendar's cell (110 x 95, 27-pixel numbers): the holiday, three
        // own days, 節気 and 六曜 all show, at the largest size that holds them: at 11 the
        // 9-character day takes one row of 99 pixels, 5 rows and the number take 82.
        QTest::newRow("holiday + 節気 + 六曜 + three own days, large cell")
            << cellWith(27, "大安", false, crowded) << QSizeF(107, 93) << 20 << 11 << true
            << QList<int>{-1, 0, 1, 2, 3, 4} << QString() << false;
        // The same cell in a small calendar (60 x 44 inside, 12-pixel numbers): at the floor
        // four rows under the number hold the holiday, two own days and the 9-character one
        // wrapped onto two rows; ピアノ and 雨水 are hidden, "+2" after the last row.
        QTest::newRow("holiday + 節気 + 六曜 + three own days, small cell")
            << cellWith(12, "大安", false, crowded) << QSizeF(60, 44) << 9 << 7 << true
            << QList<int>{-1, 0, 1, 2} << "+2" << false;
        // Everything fits at the calendar's size: nothing shrinks.
        QTest::newRow("one holiday, room to spare")
            << cellWith(16, "大安", true, {"秋分の日"}) << QSizeF(100, 80) << 12 << 12 << true
            << QList<int>{-1, 0} << QString() << false;
        // A 9-character day in a 50-pixel cell wraps onto three rows at 12 rather than shrink.
        QTest::newRow("9-character own day wraps")
            << cellWith(16, QString(), false, {"おばあちゃん誕生日"}) << QSizeF(50, 60) << 12 << 12
            << false << QList<int>{0} << QString() << false;
        // 六曜 has no room beside the number: it is the first line under it.
        QTest::newRow("六曜 under a wide number")
            << cellWith(16, "友引", false, {}) << QSizeF(30, 60) << 12 << 12 << false
            << QList<int>{-1} << QString() << false;
        // Three own days and 旧暦 in a 40 x 30 cell: two rows at the floor (7), "+2" after
        // the second (21 + 2 + 7 <= 40).
        QTest::newRow("four lines, two rows: +2")
            << cellWith(12, QString(), false, {"燃えるゴミ", "誕生日", "ピアノ", "旧1/5"})
            << QSizeF(40, 30) << 12 << 7 << false << QList<int>{0, 1} << "+2" << false;
        // The second line fills its row: the mark cannot follow it and no row is free, so
        // that line is hidden too and the mark takes its row.
        QTest::newRow("full rows: the mark takes a row")
            << cellWith(12, QString(), false, {"燃えるゴミ", "ピアノの日", "x"}) << QSizeF(35, 30)
            << 12 << 7 << false << QList<int>{0} << "+2" << false;
        // No row under the number: the mark stands beside 六曜 on the number's line.
        QTest::newRow("no row below, mark beside 六曜")
            << cellWith(12, "大安", false, {"元日"}) << QSizeF(60, 14) << 7 << 7 << true
            << QList<int>{-1} << "+1" << false;
        // A cell of a 2 x 2 cm calendar (7 x 10 inside, a 12-pixel number): not even the
        // mark has room; the corner triangle says that 六曜 and the holiday are hidden.
        QTest::newRow("2 x 2 cm calendar") << cellWith(12, "先勝", false, {"元日"}) << QSizeF(7, 10)
                                           << 7 << 7 << false << QList<int>{} << QString() << true;
    }
    void crowdedCells()
    {
        QFETCH(CellContent, content);
        QFETCH(QSizeF, inside);
        QFETCH(int, largest);
        QFETCH(int, pixelSize);
        QFETCH(bool, cornerOnTop);
        QFETCH(QList<int>, shown);
        QFETCH(QString, mark);
        QFETCH(bool, sign);
        const Ruler ruler;
        const CellLayout layout = LayOutCell(content, inside, {largest, 7}, ruler);
        QCOMPARE(layout.pixelSize, pixelSize);
        QCOMPARE(layout.cornerOnTop, cornerOnTop);
        QCOMPARE(layout.shownLines(), shown);
        const int lines =
            int(content.lines.size()) + (content.corner.isEmpty() && !content.moon ? 0 : 1);
        QCOMPARE(layout.hidden, lines - int(shown.size()));
        QCOMPARE(layout.mark, mark);
        QCOMPARE(!layout.hiddenSign.isEmpty(), sign);
        // Never nothing: a hidden line is always marked.
        if (layout.hidden > 0) QVERIFY(!layout.mark.isEmpty() || !layout.hiddenSign.isEmpty());
        if (!mark.isEmpty()) QCOMPARE(layout.mark, QStringLiteral("+%1").arg(layout.hidden));

        // Everything shown lies inside the cell, whole lines only, none over another.
        const QRectF cell(QPointF(0, 0), inside);
        QList<QRectF> boxes;
        for (const CellText& t : layout.texts) {
            QVERIFY2(cell.contains(t.box), qPrintable(t.text));
            QCOMPARE(t.box.height(), double(layout.pixelSize));
            boxes << t.box;
        }
        for (int line : shown)
            if (line >= 0) QCOMPARE(joinedRows(layout, line), content.lines[line]);
        if (!layout.mark.isEmpty()) {
            QVERIFY(cell.contains(layout.markBox));
            boxes << layout.markBox;
        }
        if (!layout.moon.isEmpty()) boxes << layout.moon;
        // Below the number nothing overlaps it; on its line nothing overlaps it either.
        const QRectF number(0, 0, content.numberWidth, content.numberHeight);
        for (int i = 0; i < boxes.size(); ++i) {
            QVERIFY(!boxes[i].intersects(number));
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY(!boxes[i].intersects(boxes[j]));
        }
    }

    // The corner's content: 六曜 then the Moon at the right end of the number's line, the
    // Moon a square of the same size for every phase at one line size.
    void cornerOnTheNumbersLine()
    {
        const Ruler ruler;
        const CellLayout both =
            LayOutCell(cellWith(16, "仏滅", true, {}), QSizeF(100, 80), {12, 7}, ruler);
        QVERIFY(both.cornerOnTop);
        QCOMPARE(both.moon.size(), QSizeF(9, 9)); // 0.75 of 12
        QCOMPARE(both.moon.right(), 100.0);
        QCOMPARE(both.texts.size(), 1);
        QCOMPARE(both.texts[0].box.right() + 3, both.moon.left()); // a quarter of 12 apart
        // On the number's baseline: ascents 12.8 and 9.6.
        QCOMPARE(both.texts[0].box.top(), 16 * 0.8 - 12 * 0.8);

        const CellLayout moonOnly =
            LayOutCell(cellWith(16, QString(), true, {"元日"}), QSizeF(100, 80), {12, 7}, ruler);
        QCOMPARE(moonOnly.moon.size(), both.moon.size());
        QCOMPARE(moonOnly.shownLines(), (QList<int>{-1, 0}));
    }

    // Wrapping keeps words and breaks Japanese between characters, never wider than the row
    // unless one character is.
    void wrapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("fits") << "ピアノ" << 30.0 << QStringList{"ピアノ"};
        QTest::newRow("words") << "piano lesson" << 40.0 << QStringList{"piano", "lesson"};
        QTest::newRow("a word wider than the row")
            << "abcdefghij" << 20.0 << QStringList{"abcd", "efgh", "ij"};
        QTest::newRow("one character too wide") << "誕" << 5.0 << QStringList{"誕"};
    }
    void wrapping()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(QStringList, rows);
        QCOMPARE(WrapCellText(text, width, 10, Ruler()), rows);
    }

    // A long Japanese line is broken into rows that each fit and together say it all.
    void wrappingJapanese()
    {
        const Ruler ruler;
        const QString text = QStringLiteral("おばあちゃん誕生日");
        const QStringList rows = WrapCellText(text, 45, 10, ruler);
        QVERIFY(rows.size() >= 2);
        QCOMPARE(rows.join(QString()), text);
        for (const QString& row : rows)
            QVERIFY2(ruler.advance(row, 10) <= 45, qPrintable(row));
        // The small ゃ stays with the character before it.
        for (const QString& row : rows)
            QVERIFY(!row.startsWith(QChar(u'ゃ')));
    }
};

QTEST_MAIN(TestCellLayout)
#include "tst_celllayout.moc"
