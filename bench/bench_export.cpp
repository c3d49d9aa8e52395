// Exporting a composed A4 page (793 × 1122 at 96 dpi: a photo-like picture and a calendar
// on a white frame) as JPEG and as BMP, the way the export command writes it.
// Set PELMORA_BENCH_PAGE_PPM to a path to also get the page as PPM, for comparing with
// other encoders on the same pixels.

#include <cstdlib>

#include <QDir>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchParts.h"

#include "output/ImageExport.h"
#include "model/PartFields.h"
#include "render/PageCompositor.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"

namespace
{

const QImage& a4Page()
{
    static const QImage page = [] {
        TPartRecord frameRec;
        frameRec.Kind = pkFrame;
        frameRec.Width = 793;
        frameRec.Height = 1122;
        SetFrameFill(frameRec, 0xFFFFFF);
        SetFrameOutline(frameRec, 0xFFFFFF);
        const PartPicture frame = RenderFrame(frameRec);

        PartPicture photo;
        photo.image = photoLike(1200, 800, 7);

        TPartRecord cal;
        cal.Kind = pkCalendar;
        cal.Width = 700;
        cal.Height = 420;
        SetCalendarMonth(cal, 5);
        SetCalendarGrid(cal, true);
        SetCalendarRed(cal, true);
        SetCalendarBlue(cal, true);
        SetCalendarYear(cal, 2024);
        cal.Font1 = DefaultPartFont();
        cal.Font1.Size = 24;
        cal.Font2 = DefaultPartFont();
        cal.Font2.Size = 14;
        RenderContext ctx;
        ctx.tableFolder = QStringLiteral("/nonexistent"); // the built-in holidays
        const CalendarPicture calendar = RenderCalendar(cal, ctx);

        QImage out;
        ComposePage(frame,
                    {PageLayer{&photo, QRect(46, 40, 700, 560), true},
                     PageLayer{&calendar.picture, QRect(46, 640, 700, 420), false}},
                    out);
        return out;
    }();
    return page;
}

void exportAs(benchmark::State& state, const char* name)
{
    const QImage& page = a4Page();
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    for (auto _ : state) {
        if (!WritePageImage(page, path)) state.SkipWithError("write failed");
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

void BM_ExportJpeg(benchmark::State& state)
{
    exportAs(state, "page.jpg");
}
void BM_ExportBmp(benchmark::State& state)
{
    exportAs(state, "page.bmp");
}

BENCHMARK(BM_ExportJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportBmp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterFontSubstitutions();
    if (const QString ppm = qEnvironmentVariable("PELMORA_BENCH_PAGE_PPM"); !ppm.isEmpty())
        a4Page().save(ppm, "PPM");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
