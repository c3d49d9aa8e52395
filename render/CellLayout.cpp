/*
 * Places a cell's texts, moon shape and "+N" mark as rectangles, all texts at one pixel size, and
 * draws nothing itself. LayOutCell asks layOutWhole for a complete layout at the largest size,
 * then at the smallest, then at sizes halved between them; when the smallest fails too,
 * layOutCrowded leaves lines out and marks how many. Both layouts break lines with WrapCellText,
 * take text widths and row heights from a LineMeasure, and use the same test for whether the
 * corner stands beside the number. FontLineMeasure answers from a font's metrics and keeps what it
 * has measured.
 */
#include "render/CellLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QTextBoundaryFinder>

namespace
{

// A hair of tolerance, so that a text measured to exactly the room fits on every device.
constexpr double kSlack = 1e-6;

// A quarter of the size, rounded, and at least one pixel: 3 at size 12, 1 at size 1.
int gapOf(int pixelSize)
{
    return std::max(1, int(std::lround(pixelSize * 0.25)));
}

// Break positions of one kind after `from`, up to the text's end.
QList<qsizetype> boundaries(const QString& text, QTextBoundaryFinder::BoundaryType type)
{
    QList<qsizetype> out;
    QTextBoundaryFinder finder(type, text);
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary())
        out << p;
    // The text's end is always the last entry, so the list is never empty and a search through it
    // can reach the whole text.
    if (out.isEmpty() || out.last() != text.size()) out << text.size();
    return out;
}

// The space a row breaks at takes no room, so it is cut both before a piece is measured and before
// it is stored.
QString withoutTrailingSpace(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// The last of `ends` (after `start`, ascending) whose piece from `start` fits `width`, by
// halving: a longer piece is never narrower.
qsizetype lastFitting(const QString& text, qsizetype start, const QList<qsizetype>& ends,
                      double width, int pixelSize, const LineMeasure& measure)
{
    // `lo` is the last index known to fit and `hi` the first known not to, both starting outside
    // the list. With five ends of which three fit, index 2 fits, index 3 does not, and 2 is
    // returned; -1 means that not even the first piece fits.
    qsizetype lo = -1;
    qsizetype hi = ends.size();
    while (hi - lo > 1) {
        const qsizetype mid = (lo + hi) / 2;
        const QString piece = withoutTrailingSpace(text.mid(start, ends[mid] - start));
        if (measure.advance(piece, pixelSize) <= width + kSlack)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// The corner (六曜 and the Moon) at `pixelSize`: its text's advance and its whole width.
struct Corner {
    bool present = false;
    double textWidth = 0;
    double width = 0;
    double moon = 0; // the shape's diameter
};

Corner cornerOf(const CellContent& content, int s, const LineMeasure& measure)
{
    Corner c;
    c.present = !content.corner.isEmpty() || content.moon;
    if (!c.present) return c;
    c.textWidth = content.corner.isEmpty() ? 0 : measure.advance(content.corner, s);
    c.moon = content.moon ? MoonDiameter(s) : 0;
    // The gap counts only between a text and the moon. At size 12 a text 24 wide with the moon
    // takes 24 + 3 + 9 = 36; the moon alone takes 9.
    c.width = c.textWidth + (content.moon ? (c.textWidth > 0 ? gapOf(s) : 0) + c.moon : 0);
    return c;
}

void placeCorner(CellLayout& out, const CellContent& content, const Corner& corner, double x,
                 double top, double rowHeight)
{
    if (!content.corner.isEmpty())
        out.texts << CellText{kCornerLine, content.corner,
                              QRectF(x, top, corner.textWidth, rowHeight)};
    if (content.moon) {
        // Measured back from the corner's right end, which leaves the gap after the text without
        // working it out again.
        const double left = x + corner.width - corner.moon;
        out.moon = QRectF(left, top + (rowHeight - corner.moon) / 2, corner.moon, corner.moon);
    }
}

// The top of a text on the number's line whose baseline is the number's.
double topOnNumberLine(const CellContent& content, int s, const LineMeasure& measure)
{
    // A text with a larger ascent than the number's starts at the cell's top edge instead of above
    // it, and its baseline then falls below the number's.
    return std::max(0.0, content.numberAscent - measure.ascent(s));
}

// Every line whole at size `s`, or nothing when they do not fit.
std::optional<CellLayout> layOutWhole(const CellContent& content, const QSizeF& inside, int s,
                                      const LineMeasure& measure)
{
    CellLayout out;
    out.pixelSize = s;
    const double w = inside.width();
    const double h = inside.height();
    const double row = measure.height(s);
    // `y` is the top of the next free row. A corner on the number's line leaves it alone; one
    // below the number takes the first row.
    double y = content.numberHeight;
    const Corner corner = cornerOf(content, s, measure);
    if (corner.present) {
        const double top = topOnNumberLine(content, s, measure);
        if (content.numberWidth + gapOf(s) + corner.width <= w + kSlack &&
            top + row <= h + kSlack) {
            out.cornerOnTop = true;
            placeCorner(out, content, corner, w - corner.width, top, row);
        } else {
            if (corner.width > w + kSlack || y + row > h + kSlack) return std::nullopt;
            placeCorner(out, content, corner, 0, y, row);
            y += row;
        }
    }
    for (int i = 0; i < content.lines.size(); ++i)
        for (const QString& piece : WrapCellText(content.lines[i], w, s, measure)) {
            const double advance = measure.advance(piece, s);
            // Wrapping does not ensure the width: a single grapheme wider than the cell is still a
            // row. Such a size is refused here, and a smaller one may do.
            if (advance > w + kSlack || y + row > h + kSlack) return std::nullopt;
            out.texts << CellText{i, piece, QRectF(0, y, advance, row)};
            y += row;
        }
    return out;
}

// One line of the cell below the number, wrapped at the floor size.
struct Item {
    int line = kCornerLine;
    // The corner has exactly one row here, with an empty string when it is the moon alone, so that
    // it still counts as a row.
    QStringList rows;
    QList<double> widths;
    bool fits = true; // every row within the cell's width
};

// At the floor size, with lines that do not all fit: the first lines that do, and the mark.
CellLayout layOutCrowded(const CellContent& content, const QSizeF& inside, int s,
                         const LineMeasure& measure)
{
    const double w = inside.width();
    const double h = inside.height();
    const double row = measure.height(s);
    const int gap = gapOf(s);
    const Corner corner = cornerOf(content, s, measure);
    const double topLine = topOnNumberLine(content, s, measure);
    const bool cornerOnTop = corner.present &&
                             content.numberWidth + gap + corner.width <= w + kSlack &&
                             topLine + row <= h + kSlack;

    QList<Item> items;
    // Only a corner below the number competes with the lines for rows and counts among those that
    // can be hidden. Its width includes the moon.
    if (corner.present && !cornerOnTop)
        items << Item{kCornerLine, {content.corner}, {corner.width}, corner.width <= w + kSlack};
    for (int i = 0; i < content.lines.size(); ++i) {
        Item item;
        item.line = i;
        item.rows = WrapCellText(content.lines[i], w, s, measure);
        for (const QString& piece : item.rows) {
            item.widths << measure.advance(piece, s);
            item.fits = item.fits && item.widths.last() <= w + kSlack;
        }
        items << item;
    }
    // Whole rows only: 30 pixels under the number hold two rows of 12. A number taller than the
    // cell leaves none.
    const qsizetype rowsBelow =
        std::max<qsizetype>(0, qsizetype(std::floor((h - content.numberHeight) / row + kSlack)));
    const auto markWidth = [&](qsizetype hidden) {
        return measure.advance(QStringLiteral("+%1").arg(hidden), s);
    };

    CellLayout out;
    out.pixelSize = s;
    const auto showItems = [&](qsizetype count) {
        double y = content.numberHeight;
        for (qsizetype k = 0; k < count; ++k) {
            const Item& item = items[k];
            for (qsizetype r = 0; r < item.rows.size(); ++r, y += row) {
                if (item.line == kCornerLine)
                    placeCorner(out, content, corner, 0, y, row);
                else
                    out.texts << CellText{item.line, item.rows[r],
                                          QRectF(0, y, item.widths[r], row)};
            }
        }
    };
    const auto setMark = [&](qsizetype hidden, double x, double top) {
        out.hidden = int(hidden);
        out.mark = QStringLiteral("+%1").arg(hidden);
        out.markBox = QRectF(x, top, markWidth(hidden), row);
    };

    // The most lines, from the first, that leave room for the mark below the number.
    qsizetype fitting = 0; // lines that would fit whole, from the first
    for (qsizetype used = 0; fitting < items.size() && items[fitting].fits; ++fitting) {
        used += items[fitting].rows.size();
        if (used > rowsBelow) break;
    }
    // At least one item is hidden, since this runs only after the whole layout failed. Each step
    // back frees rows but raises N. With five one-row lines and room for three, "+2" is tried
    // beside the third; if it is too wide there, two lines stay and "+3" goes beside the second or
    // onto the free third row.
    for (qsizetype shown = std::min(fitting, items.size() - 1); shown >= 0; --shown) {
        const qsizetype hidden = items.size() - shown;
        const double mark = markWidth(hidden);
        if (mark > w + kSlack) continue;
        qsizetype used = 0;
        for (qsizetype k = 0; k < shown; ++k)
            used += items[k].rows.size();
        if (used > rowsBelow) continue;
        const double lastWidth = shown > 0 ? items[shown - 1].widths.last() : 0;
        // Below zero means no place was found, and the loop goes on with one line fewer.
        double top = -1;
        if (shown > 0 && lastWidth + gap + mark <= w + kSlack)
            top = content.numberHeight + (used - 1) * row;
        else if (used < rowsBelow)
            top = content.numberHeight + used * row;
        if (top < 0) continue;
        showItems(shown);
        if (cornerOnTop) {
            out.cornerOnTop = true;
            placeCorner(out, content, corner, w - corner.width, topLine, row);
        }
        setMark(hidden, w - mark, top);
        return out;
    }

    // No row under the number holds the mark: it goes on the number's line, beside the
    // corner when both have room, else in the corner's place.
    qsizetype hidden = items.size();
    // The corner's height was checked when `cornerOnTop` was set, so only the width is tested
    // here. The corner moves left to leave the right end to the mark.
    if (cornerOnTop) {
        const double mark = markWidth(hidden);
        if (content.numberWidth + gap + corner.width + gap + mark <= w + kSlack) {
            out.cornerOnTop = true;
            placeCorner(out, content, corner, w - mark - gap - corner.width, topLine, row);
            setMark(hidden, w - mark, topLine);
            return out;
        }
        // The corner gives up its place and becomes one more hidden line. A corner that was not on
        // top is already among `items` and must not be counted twice.
        ++hidden;
    }
    const double mark = markWidth(hidden);
    if (content.numberWidth + gap + mark <= w + kSlack && topLine + row <= h + kSlack) {
        setMark(hidden, w - mark, topLine);
        return out;
    }
    out.hidden = int(hidden);
    // Six tenths of the size, at least 3 pixels, but never beyond the cell: 5 at size 9. Under 2
    // pixels no sign is set, yet `hidden` still tells that lines are missing.
    const double side = std::min({std::max(3.0, std::round(s * 0.6)), w, h});
    if (side >= 2) out.hiddenSign = QRectF(w - side, h - side, side, side);
    return out;
}

} // namespace

// Looks the advance up by size and text and measures only on a miss. Being const does not make it
// read-only: it fills the caches without a lock, so one object must not be used from two threads
// at once.
double FontLineMeasure::advance(const QString& text, int pixelSize) const
{
    const std::pair<int, QString> key(pixelSize, text);
    const auto found = Advances.constFind(key);
    if (found != Advances.constEnd()) return *found;
    const double advance = metrics(pixelSize).horizontalAdvance(text);
    Advances.insert(key, advance);
    return advance;
}

double FontLineMeasure::ascent(int pixelSize) const
{
    return metrics(pixelSize).ascent();
}

double FontLineMeasure::height(int pixelSize) const
{
    return metrics(pixelSize).height();
}

QFont FontLineMeasure::at(int pixelSize) const
{
    QFont f = Font;
    // Qt does not accept a pixel size of zero or less.
    f.setPixelSize(std::max(1, pixelSize));
    return f;
}

// The reference stays good while other sizes are added, because a std::map does not move its
// entries.
const QFontMetricsF& FontLineMeasure::metrics(int pixelSize) const
{
    auto found = Metrics.find(pixelSize);
    if (found == Metrics.end())
        found = Metrics.emplace(pixelSize, QFontMetricsF(at(pixelSize))).first;
    return found->second;
}

QList<int> CellLayout::shownLines() const
{
    QList<int> out;
    // The whole list is searched because layOutCrowded adds a corner on the number's line after
    // the other texts. A moon without text counts as the corner too.
    const bool corner =
        !moon.isEmpty() || std::any_of(texts.begin(), texts.end(),
                                       [](const CellText& t) { return t.line == kCornerLine; });
    if (corner) out << kCornerLine;
    for (const CellText& t : texts)
        if (!out.contains(t.line)) out << t.line;
    return out;
}

double MoonDiameter(int pixelSize)
{
    // Whole pixels, at least 3: size 10 gives 7.5, rounded to 8.
    return std::max(3.0, std::round(pixelSize * 0.75));
}

CellLayout LayOutCell(const CellContent& content, const QSizeF& inside, CellSizes sizes,
                      const LineMeasure& measure)
{
    const int largest = std::max(1, sizes.largest);
    // A floor above the largest size is lowered to it, so the range is never empty.
    const int smallest = std::clamp(sizes.smallest, 1, largest);
    if (std::optional<CellLayout> whole = layOutWhole(content, inside, largest, measure))
        return *whole;
    std::optional<CellLayout> best = layOutWhole(content, inside, smallest, measure);
    if (!best) return layOutCrowded(content, inside, smallest, measure);
    // The largest size that fits, by halving between one that fits and one that does not.
    int fits = smallest;
    int fails = largest;
    // `best` is always the layout at `fits`. From 8 and 14, 11 fits and 12 does not, so the layout
    // at 11 is returned.
    while (fails - fits > 1) {
        const int mid = (fits + fails) / 2;
        if (std::optional<CellLayout> at = layOutWhole(content, inside, mid, measure)) {
            fits = mid;
            best = std::move(at);
        } else {
            fails = mid;
        }
    }
    return *best;
}

QStringList WrapCellText(const QString& text, double width, int pixelSize,
                         const LineMeasure& measure)
{
    // An empty text still gives one empty row, and a text that fits is returned untouched,
    // trailing spaces included.
    if (text.isEmpty() || measure.advance(text, pixelSize) <= width + kSlack) return {text};
    const QList<qsizetype> breaks = boundaries(text, QTextBoundaryFinder::Line);
    const QList<qsizetype> graphemes = boundaries(text, QTextBoundaryFinder::Grapheme);
    QStringList rows;
    qsizetype start = 0;
    while (start < text.size()) {
        // Never empty, since the last break is the text's end and `start` lies before it;
        // `ends.first()` below relies on this.
        QList<qsizetype> ends;
        for (qsizetype b : breaks)
            if (b > start) ends << b;
        qsizetype end = -1;
        const qsizetype k = lastFitting(text, start, ends, width, pixelSize, measure);
        if (k >= 0) {
            end = ends[k];
        } else {
            // The word alone is wider than the row: it is broken between its characters.
            QList<qsizetype> within;
            for (qsizetype g : graphemes)
                if (g > start && g <= ends.first()) within << g;
            const qsizetype g = lastFitting(text, start, within, width, pixelSize, measure);
            // When not even one grapheme fits, the first is taken all the same, so that `start`
            // moves on and the loop ends.
            end = within[std::max<qsizetype>(0, g)];
        }
        rows << withoutTrailingSpace(text.mid(start, end - start));
        start = end;
        // Spaces at a break belong to neither row: "ab cd" with room for three characters gives
        // "ab" and "cd". Spaces at the text's end add no row.
        while (start < text.size() && text[start].isSpace())
            ++start;
    }
    return rows;
}
