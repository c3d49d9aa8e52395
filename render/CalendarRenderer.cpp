#include "render/PartRenderers.h"
#include "model/PartFields.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "render/Colors.h"
#include "model/HolidayList.h"
#include "render/PartFonts.h"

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

QList<DayLine> DayLinesOfCell(const TPartRecord& rec, const RenderContext& ctx, int year, int month,
                              int day)
{
    if (!ctx.days || !ShowsDays(rec)) return {};
    return DayLinesOn(ctx.days->list, QDate(year, month, day));
}

int DaysInMonth(int year, int month)
{
    int days = 0;
    while (days < 31 && IsValidDate(year, month, days + 1))
        ++days;
    return days;
}

int CalendarRowCount(int year, int month)
{
    const int last = DaysInMonth(year, month);
    int rows = 2;
    for (int d = 1; d <= 31; ++d) {
        if (d == last) continue;
        if (!IsValidDate(year, month, d)) break;
        if (DayOfWeek(year, month, d) == 7) ++rows;
    }
    return rows;
}

std::optional<QString> PaintCalendar(QPainter& p, const TPartRecord& rec, const RenderContext& ctx,
                                     PaintTarget target)
{
    const int w = rec.Width;
    const int h = rec.Height;
    const int year = CalendarYear(rec);
    const int month = CalendarMonth(rec);
    const int rows = CalendarRowCount(year, month);
    const double cellWidth = w / 7.0;
    const int rowHeight = h / rows;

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
        const QString name = QString::fromUtf8(kWeekdayNames[names][c]);
        const double x = c * cellWidth + (cellWidth - headerMetrics.horizontalAdvance(name)) / 2.0;
        const double y = (rowHeight - headerMetrics.height()) / 2.0;
        QColor colour = ResolveColor(rec.Font2.Color);
        if (c == 0 && CalendarRed(rec))
            colour = kRed;
        else if (c == 6 && CalendarBlue(rec))
            colour = kBlue;
        p.setPen(colour);
        textOut(p, headerMetrics, x + 1, y + 1, name, target);
    }

    // Said before the table is read, so that no table row takes the blame.
    if (year < 1 || year > 9999)
        return QStringLiteral("カレンダーの年 %1 は扱える年 (1～9999) ではありません").arg(year);
    THolidayList holidays(ctx.holidayTablePath());
    // A faulty row is reported, but costs only its own day: the calendar is drawn with the
    // holidays of the other rows.
    const std::optional<QString> fault = holidays.BuildYear(year);

    const QFontMetrics dayMetrics(MakePartFont(rec.Font1, ctx.dpiY));
    p.setFont(PaintFont(rec.Font1, ctx, target));
    const QColor plain = ResolveColor(rec.Font1.Color);
    int row = 1;
    for (int d = 1; IsValidDate(year, month, d); ++d) {
        const int weekday = DayOfWeek(year, month, d);
        const int c = weekday - 1;
        const QString text = QString::number(d);
        const double x = c * cellWidth + (cellWidth - dayMetrics.horizontalAdvance(text)) / 2.0;
        const double y = row * rowHeight + (rowHeight - dayMetrics.height()) / 2.0;
        QColor colour = plain;
        const QList<DayLine> own = DayLinesOfCell(rec, ctx, year, month, d);
        const bool ownOff =
            std::any_of(own.begin(), own.end(), [](const DayLine& l) { return l.off; });
        if (CalendarRed(rec) && (weekday == 1 || holidays.IsHoliday(month, d) || ownOff))
            colour = kRed;
        else if (CalendarBlue(rec) && weekday == 7)
            colour = kBlue;
        p.setPen(colour);
        textOut(p, dayMetrics, x + 1, y + 1, text, target);
        if (weekday == 7) ++row;
    }
    return fault;
}

CalendarPicture RenderCalendar(const TPartRecord& rec, const RenderContext& ctx, qint64 budget)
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
