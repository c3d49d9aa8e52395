/*
 * Builds a calendar document from a plan and prepares the inputs a plan needs.
 * MakeCalendarDocument goes through the pages and, on each, the layout's parts: it works out the
 * part's month, turns its fractional frame into a pixel rectangle inside the margins, and hands
 * that to the photo, calendar or title builder. All positions are in pixels at 96 dpi, so the
 * context that measures titles has to use the same resolution. The remaining functions choose a
 * paper size, word a month's title, and find and order photos before the plan is made.
 */
#include "maker/CalendarMaker.h"

#include <algorithm>
#include <cmath>

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "model/files/Cp932.h"
#include "model/files/ExifData.h"
#include "model/files/FileNames.h"
#include "model/files/PhotoFormats.h"
#include "model/document/PageGeometry.h"
#include "model/document/PartFields.h"
#include "model/document/PartStrings.h"
#include "model/document/PhotoFit.h"
#include "render/HeifDecoder.h"
#include "render/PartRenderers.h"
#include "render/PictureLoader.h"

namespace
{

// A point is 1/72 inch and a document pixel 1/96 inch, so 40 pixels become 30 points.
constexpr double kPointsPerPixel = 72.0 / 96.0;
constexpr double kDefaultTitleSize = 0.7;
constexpr double kDefaultDaySize = 0.55;

PartFont fontNamed(const char* cp932Name)
{
    // The size set here is a placeholder, since the part builders replace it with one worked out
    // from the frame. A name longer than the record's field is cut and still ends in a zero byte.
    PartFont f;
    std::snprintf(f.Name, sizeof f.Name, "%s", cp932Name);
    f.Size = 12;
    f.Color = kWindowTextColor;
    return f;
}

// Rounds to whole points, with a floor that keeps text in tiny frames from vanishing: 20 pixels
// give 15 points, while 3 pixels would give 2 and are raised to 4.
int points(double pixels)
{
    return std::max(4, int(std::lround(pixels * kPointsPerPixel)));
}

QRect pixelRect(const QRectF& fraction, const QRectF& area)
{
    // Rounding waits until the end, so it does not add up: a frame starting at 0.5 of an area 700
    // wide that begins at 40 starts at pixel 390.
    return QRectF(area.x() + fraction.x() * area.width(), area.y() + fraction.y() * area.height(),
                  fraction.width() * area.width(), fraction.height() * area.height())
        .toRect();
}

// The printable area of the page in document pixels: the page within its margins.
QRectF printableArea(const PageSetup& setup)
{
    const QSize page = PageSizePixels(setup, 96, 96);
    const double left = setup.LeftMargin * 96 * kInchPerMm;
    const double top = setup.TopMargin * 96 * kInchPerMm;
    const double width = page.width() - left - setup.RightMargin * 96 * kInchPerMm;
    const double height = page.height() - top - setup.BottomMargin * 96 * kInchPerMm;
    // Margins that leave a pixel or less would give frames of no size or a negative one, so the
    // whole page is used instead.
    if (width <= 1 || height <= 1) return QRectF(QPointF(0, 0), QSizeF(page));
    return QRectF(left, top, width, height);
}

PartRecord photoPart(const QString& path, const QRect& r)
{
    PartRecord rec;
    rec.Kind = pkImage;
    SetImagePath(rec, path);
    rec.Left = r.x();
    rec.Top = r.y();
    // A very small frame can round to nothing; the part keeps at least one pixel each way.
    rec.Width = std::max(1, r.width());
    rec.Height = std::max(1, r.height());
    SetPhotoFit(rec, PhotoFit::Fill);
    return rec;
}

PartRecord calendarPart(const CalendarPlan& plan, const TemplatePart& part, const QRect& r,
                        int year, int month)
{
    PartRecord rec;
    rec.Kind = pkCalendar;
    rec.Left = r.x();
    rec.Top = r.y();
    // Seven weekday columns need at least a pixel each.
    rec.Width = std::max(7, r.width());
    rec.Height = std::max(7, r.height());
    SetCalendarYear(rec, year);
    SetCalendarMonth(rec, month);
    SetCalendarGrid(rec, plan.grid);
    SetCalendarEnglish(rec, plan.englishWeekdays);
    SetCalendarRed(rec, plan.red);
    SetCalendarBlue(rec, plan.blue);
    // Numbers sized to the cells: a row's share of the height, and two digits in a column.
    const double row = double(rec.Height) / std::max(1, CalendarRowCount(year, month));
    const double column = rec.Width / 7.0;
    // The tighter of the two bounds wins. In a part 700 by 300 with 6 rows, a row is 50 and a
    // column 100, so the default share gives min(27.5, 50) = 27.5 pixels, or 21 points.
    const double day = std::min(row * (part.size > 0 ? part.size : kDefaultDaySize), column * 0.5);
    rec.Font1 = plan.dayFont;
    rec.Font1.Size = points(day);
    rec.Font2 = plan.weekdayFont;
    rec.Font2.Size = points(std::min(day * 0.75, row * 0.6));
    SetCalendarOptions(rec, plan.cellOptions);
    if (part.panel) SetCalendarPanel(rec, kLightPanelColour);
    return rec;
}

PartRecord titlePart(const CalendarPlan& plan, const TemplatePart& part, const QRect& r, int year,
                     int month, const RenderContext& ctx)
{
    PartRecord rec;
    rec.Kind = pkText;
    SetPartText(rec, MonthTitle(plan.titleStyle, year, month));
    rec.Font1 = plan.titleFont;
    rec.Font1.Size = points(r.height() * (part.size > 0 ? part.size : kDefaultTitleSize));
    // A title on a panel is an opaque text of the panel's colour, as the calendar below it.
    SetTextTransparent(rec, !part.panel);
    SetTextBackground(rec, part.panel ? kLightPanelColour : kWhite);
    // Too wide a title for its frame is brought down until it fits.
    QSize size = MeasureText(rec, ctx);
    while (size.width() > r.width() && rec.Font1.Size > 4) {
        // Shrinks in proportion to the overflow, which takes few measurements: 40 points measuring
        // 500 pixels in a frame 400 wide become 32. Text does not scale exactly with its point
        // size, hence the new measurement after it.
        rec.Font1.Size = std::max(4, rec.Font1.Size * r.width() / std::max(1, size.width()));
        size = MeasureText(rec, ctx);
        if (size.width() > r.width()) --rec.Font1.Size;
    }
    // The record takes the measured text's own rectangle, not the frame's: text 250 wide in a
    // frame at 100 that is 400 wide starts at 175.
    rec.Left = r.x() + (r.width() - size.width()) / 2;
    rec.Top = r.y() + (r.height() - size.height()) / 2;
    rec.Width = size.width();
    rec.Height = size.height();
    // Centred in its frame, it stays centred there when the user writes a longer title.
    SetTextAnchor(rec, TextAnchor::Centre);
    return rec;
}

} // namespace

// The day and weekday fonts are copied from the title font, which works because that member is
// declared before them. Bold is set later, in the body, so the copies do not get it.
CalendarPlan::CalendarPlan()
    : titleFont(fontNamed("\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e")),
      dayFont(titleFont), weekdayFont(titleFont)
{
    year = DefaultCalendarYear();
    titleFont.Style = fsBold;
}

QString MonthTitle(MonthTitleStyle style, int year, int month)
{
    switch (style) {
    case MonthTitleStyle::YearMonth:
        return QStringLiteral("%1年%2月").arg(year).arg(month);
    case MonthTitleStyle::Month:
        return QStringLiteral("%1月").arg(month);
    case MonthTitleStyle::English:
        return QLocale(QLocale::English).standaloneMonthName(month, QLocale::LongFormat);
    case MonthTitleStyle::Era: {
        // The era that has begun by the end of the month.
        struct Era {
            QDate start;
            const char16_t* name;
        };
        static const Era eras[] = {{QDate(2019, 5, 1), u"令和"},
                                   {QDate(1989, 1, 8), u"平成"},
                                   {QDate(1926, 12, 25), u"昭和"},
                                   {QDate(1912, 7, 30), u"大正"},
                                   {QDate(1868, 1, 25), u"明治"}};
        const QDate first(year, month, 1);
        // The table runs from the newest era to the oldest and the first match wins, so a new era
        // belongs at the top. January 1989 starts before January 8 but shares its month, so it
        // already counts as 平成.
        for (const Era& era : eras) {
            if (first < era.start &&
                !(first.year() == era.start.year() && first.month() == era.start.month()))
                continue;
            // An era's first calendar year is year 1, written 元 instead of a digit; 2027 gives
            // 2027 - 2019 + 1 = 9.
            const int n = year - era.start.year() + 1;
            const QString number = n == 1 ? QStringLiteral("元") : QString::number(n);
            return QString::fromUtf16(era.name) + number + QStringLiteral("年%1月").arg(month);
        }
        // Months before the oldest era in the table get the plain year and month.
        return QStringLiteral("%1年%2月").arg(year).arg(month);
    }
    case MonthTitleStyle::None:
        break;
    }
    return {};
}

int DefaultCalendarYear()
{
    return QDate::currentDate().year() + 1;
}

bool PaperSetup(const PaperTable& table, int row, bool landscape, PageSetup& setup)
{
    // Refusals come before the first write to the setup, so the caller's setup is unchanged when
    // this returns false.
    if (row < 1 || table.entryOfRow(row) < 0) return false;
    bool okWidth = false, okHeight = false;
    const double w = table.widthText(row).toDouble(&okWidth);
    const double h = table.heightText(row).toDouble(&okHeight);
    if (!okWidth || !okHeight || !IsPageLength(w) || !IsPageLength(h)) return false;
    // Starts from a fresh setup, so margins and other fields the caller had set are lost.
    setup = PageSetup{};
    setup.PaperIndex = uint32_t(row);
    // Sorting the two lengths makes the result independent of how the table lists them: 210 and
    // 297 give 297 by 210 when landscape and 210 by 297 otherwise.
    setup.Width = landscape ? std::max(w, h) : std::min(w, h);
    setup.Height = landscape ? std::min(w, h) : std::max(w, h);
    return true;
}

int PagesOfPlan(const CalendarPlan& plan)
{
    // The layout must hold at least one month a page, as it is the divisor here. Three months a
    // page give 4 pages.
    return std::min(kPageCount, 12 / plan.layout.monthsPerPage());
}

Document MakeCalendarDocument(const CalendarPlan& plan, const RenderContext& ctx)
{
    Document doc = Document::Blank(plan.setup, PageSizePixels(plan.setup, 96, 96));
    const QRectF area = printableArea(plan.setup);
    const int perPage = plan.layout.monthsPerPage();
    // Counts across pages, so photos continue from one page to the next instead of restarting.
    int photo = 0;
    for (int page = 0; page < PagesOfPlan(plan); ++page) {
        for (const TemplatePart& part : plan.layout.parts) {
            // Months counted from January of the plan's year, starting at 0. With April as first
            // month and one month a page, page 9 gives 3 + 9 = 12, which is January of the next
            // year.
            const int months = plan.firstMonth - 1 + page * perPage + part.month;
            const int year = plan.year + months / 12;
            const int month = months % 12 + 1;
            const QRect r = pixelRect(part.rect, area);
            PartRecord rec;
            if (part.kind == TemplatePartKind::Photo) {
                // Without photos the frame gets no record at all; this also keeps the remainder
                // below from dividing by zero.
                if (plan.photos.isEmpty()) continue;
                rec = photoPart(plan.photos.at(photo++ % plan.photos.size()), r);
            } else if (part.kind == TemplatePartKind::Calendar) {
                rec = calendarPart(plan, part, r, year, month);
            } else {
                if (plan.titleStyle == MonthTitleStyle::None) continue;
                rec = titlePart(plan, part, r, year, month, ctx);
            }
            doc.add(page, rec);
        }
    }
    return doc;
}

QStringList PhotosInFolder(const QString& folder, QStringList* unusable)
{
    QStringList out;
    const QFileInfoList files =
        QDir(folder).entryInfoList(PhotoNamePatterns(), QDir::Files, QDir::Name);
    for (const QFileInfo& info : files)
        out.append(info.absoluteFilePath());
    if (unusable) *unusable = UndecodableFileNames(folder, PhotoExtensions());
    return out;
}

QStringList OrderPhotosByDate(const QStringList& paths)
{
    struct Keyed {
        QString taken;
        QString name;
        QString path;
    };
    // Dates are looked up once per path here, not in the comparison, which the sort calls many
    // times.
    std::vector<Keyed> keyed;
    keyed.reserve(paths.size());
    for (const QString& path : paths)
        keyed.push_back({PhotoDateTaken(path), FileNameOf(path), path});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.taken.isEmpty() != b.taken.isEmpty()) return b.taken.isEmpty();
        // Dates are compared as text, which follows time only while they run from year to second
        // at fixed widths.
        if (a.taken != b.taken) return a.taken < b.taken;
        // Names differing only in case count as equal, and the stable sort then keeps their given
        // order.
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    QStringList out;
    for (const Keyed& k : keyed)
        out.append(k.path);
    return out;
}
