// Redraw and composition costs of the picture makers: a calendar at a small and a large
// size (holiday table file read included), a month plain and with crowded cells, a text
// part, and a full A4 page of 39 parts, at 100 % and as the window draws it zoomed.

#include <cmath>

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include "BenchParts.h"
#include "model/files/Cp932.h"
#include "model/days/HolidayList.h"
#include "model/yearpages/CalendarOptions.h"
#include "model/document/Document.h"
#include "model/owndays/OwnDays.h"
#include "render/CalendarLayout.h"
#include "render/PageCompositor.h"
#include "render/PagePainter.h"
#include "render/PictureCache.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"

namespace
{

// A program folder holding a holiday table, so that each redraw reads the file.
struct TableFolder {
    QTemporaryDir dir;
    RenderContext ctx;

    TableFolder()
    {
        QFile f(dir.filePath(QStringLiteral("祭日設定.tbl")));
        if (f.open(QIODevice::WriteOnly)) {
            for (const QByteArray& row : HolidayList::DefaultRows())
                f.write(row + "\r\n");
        }
        ctx.tableFolder = dir.path();
    }
};

TableFolder& tables()
{
    static TableFolder folder;
    return folder;
}

void BM_CalendarRedraw(benchmark::State& state)
{
    const PartRecord rec = calendarRecord(int(state.range(0)), int(state.range(1)), 5);
    const RenderContext& ctx = tables().ctx;
    for (auto _ : state) {
        CalendarPicture pic = RenderCalendar(rec, ctx);
        benchmark::DoNotOptimize(pic.picture.keyed.constBits());
    }
}
BENCHMARK(BM_CalendarRedraw)->Args({136, 120})->Args({800, 600})->Unit(benchmark::kMillisecond);

// The A4 photo-above calendar (804 x 622, 20-point day numbers) of June 2027 drawn plain
// (argument 0) and with every cell option and three own days on every day (argument 1): what
// laying out the crowded cells costs a redraw. Argument 2 draws the crowded month through a
// painter at 300 dpi, as export, print and PDF draw it.
// The calendar of BM_CalendarMonthCells at w x h, plain or crowded, and its context.
std::pair<PartRecord, RenderContext> monthCells(bool crowded, int w = 804, int h = 622)
{
    static const std::shared_ptr<const DocumentDays> days = [] {
        Document doc;
        OwnDayList list;
        for (const QString& text :
             {QStringLiteral("燃えるゴミ"), QStringLiteral("おばあちゃん誕生日"),
              QStringLiteral("ピアノ")}) {
            OwnDay day;
            day.text = text;
            day.repeat = DayRepeat::Weekly;
            day.weekdays = 127;
            list << day;
        }
        SetDays(doc, list);
        return DocumentDaysOf(doc);
    }();
    PartRecord rec = CalendarPartRecord(2027, 6,
                                        {.place = {0, 0, w, h},
                                         .dayFont = DefaultFontAt(20),
                                         .weekdayFont = DefaultFontAt(12),
                                         .grid = true,
                                         .red = true,
                                         .blue = true});
    RenderContext ctx = tables().ctx;
    if (crowded) {
        CalendarOptions options;
        options.holidayNames = options.rokuyo = options.lunarDate = options.solarTerms = true;
        options.moonPhases = options.neighbourDays = options.ownDays = true;
        SetCalendarOptions(rec, options);
        SetShowsDays(rec, true);
        ctx.days = days;
    }
    return {rec, ctx};
}

void BM_CalendarMonthCells(benchmark::State& state)
{
    const auto [rec, ctx] = monthCells(state.range(0) > 0);
    const double scale = 300.0 / 96.0;
    QImage device;
    if (state.range(0) == 2)
        device = QImage(int(std::ceil(804 * scale)), int(std::ceil(622 * scale)),
                        QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (state.range(0) == 2) {
            device.fill(Qt::white);
            QPainter painter(&device);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(scale, scale);
            benchmark::DoNotOptimize(PaintCalendar(painter, rec, ctx, PaintTarget::OnPage));
        } else {
            CalendarPicture pic = RenderCalendar(rec, ctx);
            benchmark::DoNotOptimize(pic.picture.keyed.constBits());
        }
    }
}
BENCHMARK(BM_CalendarMonthCells)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// What the calendar dialog measures on each redraw: the crowded month's cells laid out at
// 804 x 622, where every line shows (argument 0), and at 400 x 300, where lines are hidden and
// the size that shows them is searched for (argument 1).
void BM_CalendarCellsFit(benchmark::State& state)
{
    const auto [rec, ctx] = state.range(0) ? monthCells(true, 400, 300) : monthCells(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(FitCalendarCells(rec, ctx).fitsAt);
}
BENCHMARK(BM_CalendarCellsFit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A year built from a table that switches the law on and adds one row of its own: what
// every calendar redraw pays for its holidays, table file read included.
void BM_HolidayYearWithLaw(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("祭日設定.tbl"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(*ToCp932(QStringLiteral(";@祝日法\r\n12,29,0,0,年末\r\n")));
    f.close();
    int year = 1948;
    for (auto _ : state) {
        HolidayList list(path);
        benchmark::DoNotOptimize(list.BuildYear(year));
        benchmark::DoNotOptimize(list.IsHoliday(5, 5));
        year = year == 2150 ? 1948 : year + 1;
    }
}
BENCHMARK(BM_HolidayYearWithLaw)->Unit(benchmark::kMicrosecond);

// A holiday table of 100,000 rows, all weekday rules on Sundays with their substitutes.
void BM_HolidayLongTable(benchmark::State& state)
{
    QList<QByteArray> rows;
    for (int i = 0; i < 100000; ++i)
        rows.append(QByteArray::number(1 + i % 12) + ",0," + QByteArray::number(1 + i % 4) +
                    ",1,x");
    for (auto _ : state) {
        HolidayList list(rows);
        benchmark::DoNotOptimize(list.BuildYear(2027));
        benchmark::DoNotOptimize(list.IsHoliday(5, 5));
    }
}
BENCHMARK(BM_HolidayLongTable)->Unit(benchmark::kMillisecond);

// A page of 39 small calendars over a table file of a million rows (weekday rules on
// Sundays, each with its substitute). Argument 0: the file is unchanged since the last
// drawing, as when a page is redrawn; 1: the file is touched before each page, so the page
// reads and builds the table once, as the first drawing after an edit does. The difference
// is what one read and build costs, which every calendar paid when each read the file.
void BM_PageOfCalendarsLongTable(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("祭日設定.tbl"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        QByteArray text;
        for (int i = 0; i < 1000000; ++i)
            text +=
                QByteArray::number(1 + i % 12) + ",0," + QByteArray::number(1 + i % 4) + ",1,x\r\n";
        f.write(text);
    }
    f.close();
    RenderContext ctx;
    ctx.tableFolder = dir.path();
    // The table as the drawing before left it: read and built.
    benchmark::DoNotOptimize(RenderCalendar(calendarRecord(136, 120, 1), ctx).error);
    QDateTime stamp = QDateTime::currentDateTime();
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            stamp = stamp.addSecs(1);
            if (f.open(QIODevice::ReadWrite))
                f.setFileTime(stamp, QFileDevice::FileModificationTime);
            f.close();
            state.ResumeTiming();
        }
        for (int i = 0; i < 39; ++i) {
            CalendarPicture pic = RenderCalendar(calendarRecord(136, 120, 1 + i % 12), ctx);
            benchmark::DoNotOptimize(pic.picture.keyed.constBits());
        }
    }
}
BENCHMARK(BM_PageOfCalendarsLongTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TextRedraw(benchmark::State& state)
{
    const PartRecord rec = textRecord(QStringLiteral("2027年 5月 Pelmora"), true);
    const RenderContext& ctx = tables().ctx;
    for (auto _ : state) {
        PartPicture pic = RenderText(rec, ctx);
        benchmark::DoNotOptimize(pic.keyed.constBits());
    }
}
BENCHMARK(BM_TextRedraw)->Unit(benchmark::kMillisecond);

void BM_ComposeA4Page(benchmark::State& state)
{
    const PartPicture frame = RenderFrame(FramePartRecord(QSize(793, 1122), 0xE0F0FF, 0x000000));

    // A camera-sized photo shown small, as image parts usually are.
    PartPicture photo;
    photo.image = QImage(1600, 1200, QImage::Format_RGB32);
    {
        QPainter p(&photo.image);
        p.fillRect(photo.image.rect(), QColor(40, 90, 160));
        p.fillRect(200, 200, 800, 600, QColor(220, 180, 60));
    }

    // 13 calendars, 13 texts and 13 images: 39 parts, the most a page holds.
    QList<PartPicture> pictures;
    QList<PageLayer> layers;
    pictures.reserve(39);
    for (int i = 0; i < 13; ++i) {
        const bool big = i == 0;
        const CalendarPicture cal = RenderCalendar(
            calendarRecord(big ? 600 : 136, big ? 400 : 120, i % 12 + 1), tables().ctx);
        pictures.append(cal.picture);
        pictures.append(RenderText(
            textRecord(QStringLiteral("%1月 Pelmora").arg(i % 12 + 1), i % 2 == 0), tables().ctx));
    }
    for (int i = 0; i < 26; ++i) {
        const int col = i % 5;
        const int row = i / 5;
        const QPoint at(20 + col * 150, 20 + row * 200);
        layers.append(PageLayer{&pictures[i], QRect(at, pictures[i].size()), false});
    }
    for (int i = 0; i < 13; ++i) {
        const QRect rect(30 + (i % 4) * 190, 100 + (i / 4) * 260, 180, 135);
        layers.append(PageLayer{&photo, rect, true});
    }

    QImage dest;
    for (auto _ : state) {
        const bool drawn = ComposePage(frame, layers, dest);
        benchmark::DoNotOptimize(drawn);
        benchmark::DoNotOptimize(dest.constBits());
    }
    state.counters["parts"] = double(layers.size());
}
BENCHMARK(BM_ComposeA4Page)->Unit(benchmark::kMillisecond);

// A stored A4 page of 39 parts: 13 calendars, 13 texts and 13 photos read from a JPEG file.
Document thirtyNineParts()
{
    const QString photoPath = tables().dir.filePath(QStringLiteral("photo.jpg"));
    if (!QFile::exists(photoPath)) {
        QImage photo(1600, 1200, QImage::Format_RGB32);
        photo.fill(QColor(40, 90, 160));
        QPainter(&photo).fillRect(200, 200, 800, 600, QColor(220, 180, 60));
        photo.save(photoPath, "JPEG");
    }
    Document doc = BlankDocument(); // A4
    for (int i = 0; i < 13; ++i) {
        PartRecord cal = calendarRecord(i == 0 ? 600 : 136, i == 0 ? 400 : 120, i % 12 + 1);
        cal.Left = 20 + (i % 5) * 150;
        cal.Top = 20 + (i / 5) * 200;
        doc.add(0, cal);
        PartRecord text = textRecord(QStringLiteral("%1月 Pelmora").arg(i % 12 + 1), i % 2 == 0);
        text.Left = cal.Left;
        text.Top = cal.Top + 130;
        doc.add(0, text);
        doc.add(0, ImagePartRecord(photoPath, 30 + (i % 4) * 190, 100 + (i / 4) * 260, 180, 135));
    }
    return doc;
}

// The page of 39 parts painted from the document, as the window's page picture, printing
// and the exporter draw it: every picture made anew (argument 0) or found in a picture
// cache (argument 1).
void BM_PaintDocumentPage(benchmark::State& state)
{
    const Document doc = thirtyNineParts();
    PictureCache cache;
    PagePaint options;
    options.cache = state.range(0) ? &cache : nullptr;
    QImage dest(793, 1122, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&dest);
        PaintPage(painter, doc, 0, tables().ctx, options);
        painter.end();
        benchmark::DoNotOptimize(dest.constBits());
    }
    state.counters["parts"] = double(doc.count(0) - 1);
}
BENCHMARK(BM_PaintDocumentPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The page of 39 parts as the window shows it zoomed to 200 %: every part drawn again
// through a painter scaled by two (texts as text, lines as rectangles, photos from the
// picture cache at their drawn size) onto the 1586 x 2244 pixels the page covers. One
// paint of the whole page has a 60 Hz frame, 16.7 ms.
void BM_PaintPageZoomed(benchmark::State& state)
{
    const Document doc = thirtyNineParts();
    const double scale = double(state.range(0)) / 100;
    PictureCache cache;
    PagePaint options;
    options.cache = &cache;
    options.deviceScale = scale;
    QImage dest(int(std::ceil(793 * scale)), int(std::ceil(1122 * scale)),
                QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&dest);
        painter.scale(scale, scale);
        PaintPage(painter, doc, 0, tables().ctx, options);
        painter.end();
        benchmark::DoNotOptimize(dest.constBits());
    }
    state.counters["parts"] = double(doc.count(0) - 1);
}
BENCHMARK(BM_PaintPageZoomed)->Arg(200)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
