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
#include "render/PageCompositor.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"

namespace
{

const QImage& a4Page()
{
    static const QImage page = [] {
        const PartPicture frame = RenderFrame(FramePartRecord(QSize(793, 1122), kWhite, kWhite));

        PartPicture photo;
        photo.image = photoLike(1200, 800, 7);

        const PartRecord cal = CalendarPartRecord(2024, 5,
                                                  {.place = {0, 0, 700, 420},
                                                   .dayFont = DefaultFontAt(24),
                                                   .weekdayFont = DefaultFontAt(14),
                                                   .grid = true,
                                                   .red = true,
                                                   .blue = true});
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
    const ExportFormat format = ExportFormatOf(path); // once, as the exporter asks it
    for (auto _ : state) {
        if (!WritePicture(page, path, format)) state.SkipWithError("write failed");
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
