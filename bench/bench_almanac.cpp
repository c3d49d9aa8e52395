// The almanac and the calendar cells: a year of the almanac computed afresh (the Sun's 71
// solar terms and about 90 lunar phases, then every day's 旧暦), and a large month drawn
// plain and with every cell option (the almanac of its year already kept, as at every redraw
// after the first).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "BenchParts.h"
#include "model/days/Almanac.h"
#include "model/yearpages/CalendarOptions.h"
#include "render/PartRenderers.h"

namespace
{

void BM_AlmanacYear(benchmark::State& state)
{
    int year = 1900;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeAlmanacYear(year)->days.data());
        year = year == 2100 ? 1900 : year + 1;
    }
    state.counters["per_month_us"] = benchmark::Counter(
        double(state.iterations()) * 12, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AlmanacYear)->Unit(benchmark::kMillisecond);

void BM_MonthDrawn(benchmark::State& state)
{
    QTemporaryDir dir; // no table there: the built-in rows
    RenderContext ctx;
    ctx.tableFolder = dir.path();
    PartRecord rec = calendarRecord(700, 600, 1);
    if (state.range(0) != 0) {
        CalendarOptions all;
        all.holidayNames = all.rokuyo = all.lunarDate = all.solarTerms = all.moonPhases = true;
        all.mondayFirst = all.neighbourDays = true;
        SetCalendarOptions(rec, all);
    }
    for (auto _ : state) {
        CalendarPicture pic = RenderCalendar(rec, ctx);
        benchmark::DoNotOptimize(pic.picture.keyed.constBits());
    }
}
// The plain month runs twice: the first run of a drawing in a process pays for warming the
// glyph caches, so compare the last two.
BENCHMARK(BM_MonthDrawn)
    ->ArgName("allOptions")
    ->Arg(0)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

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
