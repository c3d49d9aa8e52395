#include "render/PartRenderers.h"
#include "model/document/PartFields.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "render/Colors.h"
#include "model/days/HolidayList.h"
#include "render/PartFonts.h"
#include "render/CalendarCells.h"
#include "render/CalendarLayout.h"
#include "model/yearpages/CalendarOptions.h"

namespace
{

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);
constexpr QRgb kPictureKey = 0xFFFFFFFF; // a calendar picture's transparent colour

constexpr const char* kWeekdayNames[2][7] = {
    {"日", "月", "火", "水", "木", "金", "土"},
    {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"},
};

// Draws `text` with the top-left of its text cell at (x, y), both truncated toward zero.
// Text in the picture's key colour is left out on a page, where the key would not hide it.
void textOut(QPainter& p, const QFontMetrics& metrics, double x, double y, const QString& text,
             PaintTarget target)
{
    if (target == PaintTarget::OnPage && p.pen().color().rgb() == kPictureKey) return;
    DrawPartText(p, QPointF(double(int(x)), double(int(y) + metrics.ascent())), text);
}

// One-pixel lines without their end point, as pixel-exact rectangles.
void verticalLine(QPainter& p, int x, int height)
{
    p.fillRect(QRect(x, 0, 1, height), kBlack);
}
void horizontalLine(QPainter& p, int y, int width)
{
    p.fillRect(QRect(0, y, width, 1), kBlack);
}

} // namespace

int DaysInMonth(int year, int month)
{
    int days = 0;
    while (days < 31 && IsValidDate(year, month, days + 1))
        ++days;
    return days;
}

int CalendarRowCount(int year, int month, bool mondayFirst)
{
    const int last = DaysInMonth(year, month);
    const int weekEnd = mondayFirst ? 1 : 7; // the weekday of the last column
    int rows = 2;
    for (int d = 1; d <= 31; ++d) {
        if (d == last) continue;
        if (!IsValidDate(year, month, d)) break;
        if (DayOfWeek(year, month, d) == weekEnd) ++rows;
    }
    return rows;
}

namespace
{

// A colour as the neighbouring months' days show it: most of the way to white.
QColor paleTint(const QColor& c)
{
    const auto toWhite = [](int v) { return v + (255 - v) * 3 / 5; };
    return QColor(toWhite(c.red()), toWhite(c.green()), toWhite(c.blue()));
}

// The Moon's phase as a shape in `box`: the new moon a disc, the full moon a ring, the
// quarters a ring with the dark half filled (the lit side is the right one at the first
// quarter), alike on every device whatever the fonts hold.
void paintMoon(QPainter& p, const QRectF& box, DayPhase phase, const QColor& colour,
               PaintTarget target)
{
    if (box.isEmpty() || phase == DayPhase::None) return;
    if (target == PaintTarget::OnPage && colour.rgb() == kPictureKey) return;
    p.save();
    const double pen = std::max(1.0, std::round(box.width() / 10));
    QPainterPath dark;
    if (phase == DayPhase::New) {
        dark.addEllipse(box);
    } else if (phase != DayPhase::Full) {
        dark.moveTo(box.center().x(), box.top());
        dark.arcTo(box, 90, phase == DayPhase::FirstQuarter ? 180 : -180);
        dark.closeSubpath();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(dark);
    if (phase != DayPhase::New) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, pen));
        p.drawEllipse(box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
    }
    p.restore();
}

// A small triangle filling the bottom right half of `box`: lines are hidden here.
void paintHiddenSign(QPainter& p, const QRectF& box, const QColor& colour, PaintTarget target)
{
    if (box.isEmpty()) return;
    if (target == PaintTarget::OnPage && colour.rgb() == kPictureKey) return;
    QPainterPath sign;
    sign.moveTo(box.right(), box.top());
    sign.lineTo(box.right(), box.bottom());
    sign.lineTo(box.left(), box.bottom());
    sign.closeSubpath();
    p.fillPath(sign, colour);
}

// A day number at the top left of its cell and the cell's texts where its layout puts them.
struct CellPainter {
    QPainter& p;
    const MonthCells& month;
    const QFontMetrics& dayMetrics;
    QFont dayFont;
    QColor smallColour;
    PaintTarget target;

    void paint(int c, int r, const QString& number, const QColor& colour, int day) const
    {
        const QRectF inside = month.grid.inside(c, r);
        p.setFont(dayFont);
        p.setPen(colour);
        textOut(p, dayMetrics, inside.x(), inside.y(), number, target);
        if (day < 1 || day > month.layouts.size()) return;
        const CellLayout& layout = month.layouts[day - 1];
        const DayCell& cell = month.cells[day - 1];
        QFont font = month.lineFont;
        font.setPixelSize(std::max(1, layout.pixelSize));
        const QFontMetrics metrics(font);
        if (target == PaintTarget::OnPage) font.setStyleStrategy(QFont::PreferAntialias);
        p.setFont(font);
        for (const CellText& t : layout.texts) {
            const bool corner = t.line == kCornerLine;
            p.setPen(corner ? smallColour : cell.lines[t.line].colour.value_or(smallColour));
            textOut(p, metrics, inside.x() + t.box.x(), inside.y() + t.box.y(), t.text, target);
        }
        if (!layout.moon.isEmpty()) {
            // Whole pixels, so that the shape is the same on the picture and on every device.
            const QRectF moon(std::floor(inside.x() + layout.moon.x()),
                              std::floor(inside.y() + layout.moon.y()), layout.moon.width(),
                              layout.moon.height());
            paintMoon(p, moon, cell.phase, smallColour, target);
        }
        if (!layout.mark.isEmpty()) {
            p.setPen(smallColour);
            textOut(p, metrics, inside.x() + layout.markBox.x(), inside.y() + layout.markBox.y(),
                    layout.mark, target);
        }
        paintHiddenSign(p, layout.hiddenSign.translated(inside.topLeft()), smallColour, target);
    }
};

} // namespace

QList<DayLine> DayLinesOfCell(const PartRecord& rec, const RenderContext& ctx, int year, int month,
                              int day)
{
    if (!ctx.days || !ShowsDays(rec)) return {};
    return DayLinesOn(*ctx.days, QDate(year, month, day));
}

std::optional<QString> PaintCalendar(QPainter& p, const PartRecord& rec, const RenderContext& ctx,
                                     PaintTarget target)
{
    CalendarOptions options = CalendarOptionsOf(rec);
    // In a document without days the option changes nothing.
    if (!ctx.days) options.ownDays = false;
    const int w = rec.Width;
    const int h = rec.Height;
    const int year = CalendarYear(rec);
    const int month = CalendarMonth(rec);
    const CalendarCellGrid grid = CalendarCellGrid::of(w, h, year, month, options.mondayFirst);
    const int rows = grid.rows;
    const double cellWidth = grid.cellWidth;
    const int rowHeight = grid.rowHeight;

    // A calendar over a photo may stand on a light panel of its own.
    if (const std::optional<uint32_t> panel = CalendarPanel(rec))
        p.fillRect(QRect(0, 0, w, h), ResolveColor(*panel));

    if (CalendarGrid(rec)) {
        verticalLine(p, 0, h);
        verticalLine(p, w - 1, h);
        horizontalLine(p, 0, w);
        horizontalLine(p, h - 1, w);
        double x = cellWidth;
        for (int i = 0; i < 6; ++i, x += cellWidth)
            verticalLine(p, int(x), h);
        int y = rowHeight;
        for (int i = 0; i < rows - 1; ++i, y += rowHeight)
            horizontalLine(p, y, w);
    }

    p.setBackgroundMode(Qt::TransparentMode);
    // Metrics of the font itself, not of the painter's device: a printer or PDF places the
    // texts where the screen does.
    const QFontMetrics headerMetrics(MakePartFont(rec.Font2, ctx.dpiY));
    p.setFont(PaintFont(rec.Font2, ctx, target));
    const int names = CalendarEnglish(rec) ? 1 : 0;
    for (int c = 0; c < 7; ++c) {
        const int weekday = options.mondayFirst ? (c + 1) % 7 : c; // 0 = Sunday
        const QString name = QString::fromUtf8(kWeekdayNames[names][weekday]);
        const double x = c * cellWidth + (cellWidth - headerMetrics.horizontalAdvance(name)) / 2.0;
        const double y = (rowHeight - headerMetrics.height()) / 2.0;
        QColor colour = ResolveColor(rec.Font2.Color);
        if (weekday == 0 && CalendarRed(rec))
            colour = kRed;
        else if (weekday == 6 && CalendarBlue(rec))
            colour = kBlue;
        p.setPen(colour);
        textOut(p, headerMetrics, x + 1, y + 1, name, target);
    }

    // Said before the table is read, so that no table row takes the blame.
    if (year < 1 || year > 9999)
        return QStringLiteral("カレンダーの年 %1 は扱える年 (1～9999) ではありません").arg(year);
    HolidayList holidays(ctx.holidayTablePath());
    // A faulty row is reported, but costs only its own day: the calendar is drawn with the
    // holidays of the other rows.
    const std::optional<QString> fault = holidays.BuildYear(year);

    const QFontMetrics dayMetrics(MakePartFont(rec.Font1, ctx.dpiY));
    const QFont dayFont = PaintFont(rec.Font1, ctx, target);
    p.setFont(dayFont);
    const QColor plain = ResolveColor(rec.Font1.Color);
    const auto dayColour = [&](int weekday, bool holiday) {
        if (CalendarRed(rec) && (weekday == 1 || holiday)) return kRed;
        if (CalendarBlue(rec) && weekday == 7) return kBlue;
        return plain;
    };

    const QColor smallColour = options.smallFont ? ResolveColor(options.smallFont->Color) : plain;
    const MonthCells monthCells = LayOutMonthCells(
        rec, options, ctx, holidays, CalendarRed(rec) ? std::optional<QColor>(kRed) : std::nullopt);
    const CellPainter cells{p, monthCells, dayMetrics, dayFont, smallColour, target};

    // A day's number centred in its cell, or at its top left with the cell's lines.
    const auto paintDay = [&](int c, int row, int d, const QColor& colour, bool ofMonth) {
        const QString text = QString::number(d);
        if (options.cellLines()) {
            cells.paint(c, row, text, colour, ofMonth ? d : 0);
            return;
        }
        const double x = c * cellWidth + (cellWidth - dayMetrics.horizontalAdvance(text)) / 2.0;
        const double y = row * rowHeight + (rowHeight - dayMetrics.height()) / 2.0;
        p.setPen(colour);
        textOut(p, dayMetrics, x + 1, y + 1, text, target);
    };

    int row = 1;
    int lastColumn = -1;
    for (int d = 1; IsValidDate(year, month, d); ++d) {
        const int weekday = DayOfWeek(year, month, d);
        const int c = grid.column(weekday);
        const QList<DayLine> own = DayLinesOfCell(rec, ctx, year, month, d);
        const bool ownOff =
            std::any_of(own.begin(), own.end(), [](const DayLine& l) { return l.off; });
        paintDay(c, row, d, dayColour(weekday, holidays.IsHoliday(month, d) || ownOff), true);
        lastColumn = c;
        if (c == 6) ++row;
    }

    if (options.neighbourDays && lastColumn >= 0) {
        // The previous month's last days before the 1st, the next month's first days after
        // the last day, in its own year's holiday colours.
        const auto paintNeighbours = [&](int y, int m, int fromDay, int toDay, int fromColumn,
                                         int inRow) {
            // The other year's table faults were the user's to hear about in its own month.
            HolidayList other(ctx.holidayTablePath());
            if (y != year) (void)other.BuildYear(y);
            const HolidayList& table = y == year ? holidays : other;
            for (int d = fromDay, c = fromColumn; d <= toDay; ++d, ++c) {
                const bool holiday = table.IsHoliday(m, d);
                paintDay(c, inRow, d, paleTint(dayColour(DayOfWeek(y, m, d), holiday)), false);
            }
        };
        const int firstColumn = grid.column(DayOfWeek(year, month, 1));
        if (firstColumn > 0) {
            const int py = month == 1 ? year - 1 : year;
            const int pm = month == 1 ? 12 : month - 1;
            if (IsValidDate(py, pm, 1)) {
                const int length = MonthLength(py, pm);
                paintNeighbours(py, pm, length - firstColumn + 1, length, 0, 1);
            }
        }
        if (lastColumn < 6) {
            const int ny = month == 12 ? year + 1 : year;
            const int nm = month == 12 ? 1 : month + 1;
            if (IsValidDate(ny, nm, 1))
                paintNeighbours(ny, nm, 1, 6 - lastColumn, lastColumn + 1, row);
        }
    }
    return fault;
}

CalendarPicture RenderCalendar(const PartRecord& rec, const RenderContext& ctx, qint64 budget)
{
    CalendarPicture out;
    if (!PictureFits(rec.Width, rec.Height, budget, true)) {
        out.picture = ErrorPartPicture();
        return out;
    }
    out.picture.transparent = true;
    out.picture.transparentColor = qRgb(255, 255, 255);
    if (rec.Width <= 0 || rec.Height <= 0) return out;
    QImage image(rec.Width, rec.Height, QImage::Format_RGB32);
    if (image.isNull()) return out;
    image.fill(Qt::white);
    {
        QPainter p(&image);
        out.error = PaintCalendar(p, rec, ctx);
    }
    out.picture.image = image;
    out.picture.updateKeyed();
    return out;
}
