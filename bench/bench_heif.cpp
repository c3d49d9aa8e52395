// HEIC photos beside JPEG ones from the same pictures: the wizard's photo list (the folder
// listed, ordered by the Exif date and a 96-pixel thumbnail made of each) and the year's PDF
// of the photo-above layout made from twelve 12-megapixel photos, as `pelmora-export --new`
// and then `pelmora-export year.pdf` do. The photos carry what a phone or camera writes: an
// Exif date, and a thumbnail (HEIC, 320 pixels) or Exif preview (JPEG, 160 pixels). They are
// encoded once into a cache folder (PELMORA_BENCH_HEIF=DIR, default
// /tmp/pelmora-bench-heif), as x265 takes a while. Each benchmark reports the process's peak
// resident memory so far and the most whole decodes held at once (DecodingMemory). One
// photo's decode for a print-sized part gives each format's cost, and the list is also timed
// from HEIC files without thumbnails (each then decoded whole).

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include "ExifFiles.h"
#include "HeifFiles.h"
#include "PhotoLike.h"
#include "PictureFiles.h"
#include "maker/CalendarMaker.h"
#include "model/yearpages/CalendarTemplate.h"
#include "output/DocumentPdf.h"
#include "render/HeifDecoder.h"
#include "render/PartFonts.h"
#include "render/PhotoThumbnail.h"
#include "render/PictureBudget.h"
#include "render/PictureLoader.h"

namespace
{

constexpr QSize kPhotoSize(4000, 3000); // 12 megapixels
constexpr int kPhotos = 12;

QString cacheFolder()
{
    const QString set = qEnvironmentVariable("PELMORA_BENCH_HEIF");
    return set.isEmpty() ? QStringLiteral("/tmp/pelmora-bench-heif") : set;
}

// The folder of twelve photos of `format` ("heic", "heic-bare": without a thumbnail, or
// "jpg"), written when missing.
QString folderOf(const QString& format)
{
    const QString folder = cacheFolder() + u'/' + format;
    QDir().mkpath(folder);
    const QString extension = format.startsWith(u"heic") ? QStringLiteral("heic") : format;
    const QString last =
        folder + QStringLiteral("/IMG_%1.").arg(kPhotos - 1, 4, 10, QChar('0')) + extension;
    if (QFile::exists(last)) return folder;
    const QImage image = PhotoLike(kPhotoSize);
    ExifBuild exif;
    exif.taken = QStringLiteral("2026:05:01 12:00:00");
    QByteArray bytes;
    if (format.startsWith(u"heic")) {
        HeifBuild b;
        b.quality = 80;
        b.exif = QByteArray("Exif\0\0", 6) + ExifTiff(exif);
        if (format == u"heic") {
            b.thumbnail = image;
            b.thumbnailSide = 320;
        }
        bytes = EncodedHeif(image, b);
    } else {
        exif.preview = EncodedPicture(image.scaled(160, 120), "JPEG", 80);
        bytes = WithExif(EncodedPicture(image, "JPEG", 90), exif);
    }
    for (int i = 0; i < kPhotos; ++i) {
        QFile file(folder + QStringLiteral("/IMG_%1.").arg(i, 4, 10, QChar('0')) + extension);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    }
    return folder;
}

void reportMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["decoding_MB"] = double(DecodingMemory::Peak()) / (1 << 20);
}

RenderContext context()
{
    RenderContext ctx;
    ctx.dpiX = ctx.dpiY = 96;
    return ctx;
}

void BM_PhotoList(benchmark::State& state, const QString& format)
{
    const QString folder = folderOf(format);
    DecodingMemory::ResetPeak();
    for (auto _ : state) {
        const QStringList listed = OrderPhotosByDate(PhotosInFolder(folder));
        for (const QString& path : listed)
            benchmark::DoNotOptimize(PhotoThumbnail(path, 96).size());
        if (listed.size() != kPhotos) state.SkipWithError("the folder was not listed whole");
    }
    reportMemory(state);
}

void BM_YearPdf(benchmark::State& state, const QString& format)
{
    const QString folder = folderOf(format);
    CalendarPlan plan;
    plan.year = 2027;
    plan.layout = [] {
        for (const CalendarTemplate& t : LoadCalendarTemplates().templates)
            if (t.name == u"photo-above") return t;
        return CalendarTemplate();
    }();
    plan.photos = OrderPhotosByDate(PhotosInFolder(folder));
    const QString out = cacheFolder() + QStringLiteral("/year-") + format + QStringLiteral(".pdf");
    DecodingMemory::ResetPeak();
    for (auto _ : state) {
        const Document doc = MakeCalendarDocument(plan, context());
        QList<int> pages;
        for (int p = 0; p < kPageCount; ++p)
            pages.append(p);
        if (WriteDocumentPdf(doc, pages, context(), out).status != ExportStatus::Written)
            state.SkipWithError("the PDF was not written");
    }
    reportMemory(state);
}

// One photo decoded for a part of 1000 x 750 pixels (a page's photo at print resolution):
// a JPEG at a quarter of its size by libjpeg's scaling, a HEIC whole and brought down.
void BM_DecodeOne(benchmark::State& state, const QString& format)
{
    const QString path = OrderPhotosByDate(PhotosInFolder(folderOf(format))).value(0);
    DecodingMemory::ResetPeak();
    for (auto _ : state) {
        const QImage image = LoadPartPicture(path, kPagePictureBytes, QSize(1000, 750));
        if (image.isNull()) state.SkipWithError("the photo was not decoded");
        benchmark::DoNotOptimize(image.constBits());
    }
    reportMemory(state);
}

} // namespace

BENCHMARK_CAPTURE(BM_DecodeOne, jpeg, QStringLiteral("jpg"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_DecodeOne, heic, QStringLiteral("heic"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_PhotoList, heic_without_thumbnails, QStringLiteral("heic-bare"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_PhotoList, jpeg, QStringLiteral("jpg"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PhotoList, heic, QStringLiteral("heic"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_YearPdf, jpeg, QStringLiteral("jpg"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_YearPdf, heic, QStringLiteral("heic"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    // libheif's version, for the record beside the figures.
    benchmark::AddCustomContext("libheif", HeifVersion().toStdString());
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
