// Writing the 12-page calendar as one PDF, each page holding a 24-megapixel photo, a
// calendar and a text, the way "PDFで保存" and pelmora-export write it. Each run writes the
// PDF in a child process so that its peak memory (peak_MB) is the writer's own, not that of
// making the photos; file_MB is the PDF's size and cpu_s the writer's processor time. Build in
// Release to read the numbers.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "PartRecords.h"
#include "output/DocumentPdf.h"

namespace
{

constexpr QSize kPhotoSize(6000, 4000); // 24 megapixels

// Smooth gradients with sensor-like noise: about as hard to encode as a real photo.
QImage photoLike(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator rng{quint32(seed)};
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(24u)) - 12;
            line[x] = qRgb(std::clamp(60 + x * 180 / w + n + seed * 9, 0, 255),
                           std::clamp(90 + (x + y) * 100 / (w + h) + n, 0, 255),
                           std::clamp(200 - y * 150 / h + n, 0, 255));
        }
    }
    return image;
}

struct Calendar {
    QTemporaryDir dir;
    Document doc;
};

// Twelve photo files (one picture written under twelve names: each page decodes its own).
Calendar& calendar()
{
    static Calendar c = [] {
        Calendar out;
        const QString first = out.dir.filePath(QStringLiteral("photo-01.jpg"));
        photoLike(kPhotoSize, 1).save(first, "JPEG", 90);
        out.doc = BlankDocument();
        for (int p = 0; p < kPageCount; ++p) {
            const QString path =
                out.dir.filePath(QStringLiteral("photo-%1.jpg").arg(p + 1, 2, 10, QChar('0')));
            if (p > 0) QFile::copy(first, path);
            PutPart(out.doc, p, ImagePartRecord(path, 46, 40, 700, 467));
            PutPart(out.doc, p,
                    CalendarPartRecord(2027, p + 1,
                                       {.place = {46, 560, 700, 480},
                                        .dayFont = DefaultFontAt(20),
                                        .weekdayFont = DefaultPartFont(),
                                        .grid = true,
                                        .red = true,
                                        .blue = true}));
            PutPart(
                out.doc, p,
                TextPartRecord(
                    QStringLiteral("2027年 %1月").arg(p + 1),
                    {.place = {300, 515, 1, 1}, .font = DefaultFontAt(24), .transparent = true}));
        }
        return out;
    }();
    return c;
}

void BM_CalendarPdf(benchmark::State& state)
{
    Calendar& c = calendar();
    RenderContext ctx;
    ctx.tableFolder = QCoreApplication::applicationDirPath(); // built-in holidays if none
    const QString pdf = c.dir.filePath(QStringLiteral("calendar.pdf"));
    double peakMb = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            const bool ok = WriteDocumentPdf(c.doc, PagesWithParts(c.doc), ctx, pdf).status ==
                            ExportStatus::Written;
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("PDF not written");
        peakMb = std::max(peakMb, usage.ru_maxrss / 1024.0);
        cpuSeconds += usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                      usage.ru_stime.tv_usec / 1e6;
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["file_MB"] = QFileInfo(pdf).size() / 1048576.0;
    // The writer's own processor time, which a busy machine does not stretch as it does
    // the wall-clock time.
    state.counters["cpu_s"] = cpuSeconds / double(state.iterations());
}
BENCHMARK(BM_CalendarPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterFontSubstitutions();
    calendar(); // the photos are made before timing
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
