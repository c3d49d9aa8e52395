#pragma once

#include <map>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Where the texts of one calendar day cell go, as a pure function of what the cell says, the
// room it has and how its font measures, so that every output places them alike and tests can
// check a layout without pixels.
//
// The rule: the day number stands at the top left. 六曜 and the Moon's phase (the corner)
// stand on the number's line at the right end, when they fit beside the number; else they
// are the first line under it. The other lines (holiday name, own days, 節気, 旧暦) follow
// under the number, top down, a line wider than the cell wrapped onto more rows. All of a
// cell's lines share one size: the largest size, from `largest` down to `smallest` (the
// readable floor), at which every line shows whole. Only when they do not fit at the floor
// are lines left out, from the last one up, and the last row shown ends with "+N", N the
// number of lines not shown (the corner counts as one); where even that mark has no room, a
// small triangle in the cell's bottom right corner says that something is hidden.

// How a cell's lines measure: one face at whole pixel sizes.
class LineMeasure
{
public:
    virtual ~LineMeasure() = default;
    virtual double advance(const QString& text, int pixelSize) const = 0;
    virtual double ascent(int pixelSize) const = 0;
    virtual double height(int pixelSize) const = 0; // of one row
};

// The measure of a font's own metrics (not a device's), kept per size, with the advances it
// measured: a month's cells measure the same texts at the same sizes many times.
class FontLineMeasure final : public LineMeasure
{
public:
    explicit FontLineMeasure(const QFont& font) : Font(font) {}
    double advance(const QString& text, int pixelSize) const override;
    double ascent(int pixelSize) const override;
    double height(int pixelSize) const override;
    // The font at `pixelSize`.
    QFont at(int pixelSize) const;

private:
    const QFontMetricsF& metrics(int pixelSize) const;
    QFont Font;
    mutable std::map<int, QFontMetricsF> Metrics;
    mutable QHash<std::pair<int, QString>, double> Advances;
};

// What a cell holds besides its number.
struct CellContent {
    double numberWidth = 0;  // the day number's advance
    double numberHeight = 0; // the number's row: the day font's height
    double numberAscent = 0;
    QString corner;    // 六曜, at the right end of the number's line
    bool moon = false; // the Moon's phase, a round shape after the corner's text
    QStringList lines; // under the number, top down
};

// The lines' pixel sizes: at most `largest`, at least `smallest` (the readable floor).
struct CellSizes {
    int largest = 0;
    int smallest = 0;
};

// One row of text, in coordinates from the top left of the cell's inside.
struct CellText {
    int line = 0; // index in CellContent::lines; kCornerLine for the corner's text
    QString text; // the whole line or the part of it wrapped onto this row
    QRectF box;   // left, top, advance and row height
};
inline constexpr int kCornerLine = -1;

struct CellLayout {
    int pixelSize = 0;        // of every text of the cell, the mark's too
    bool cornerOnTop = false; // the corner stands on the number's line
    QList<CellText> texts;    // top down
    QRectF moon;              // the phase's square; empty when none is shown
    int hidden = 0;           // lines not shown, the corner counted as one
    QString mark;             // "+N" when lines are hidden and it has room
    QRectF markBox;
    QRectF hiddenSign; // the corner triangle's square when the mark has no room

    bool complete() const { return hidden == 0; }
    // The lines that show, each once: the corner (kCornerLine) first, then by index.
    QList<int> shownLines() const;
};

// The Moon's shape is this share of the lines' largest size across, the same in every cell.
double MoonDiameter(int largestPixelSize);

CellLayout LayOutCell(const CellContent& content, const QSizeF& inside, CellSizes sizes,
                      const LineMeasure& measure);

// `text` broken into rows no wider than `width` at `pixelSize`: at line-break opportunities,
// within a word only when the word alone is wider. A grapheme wider than `width` is a row of
// its own.
QStringList WrapCellText(const QString& text, double width, int pixelSize,
                         const LineMeasure& measure);
