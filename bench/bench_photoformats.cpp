// What each photo format costs to decode: a 12-megapixel photo (4000 × 3000, gradients with
// sensor-like noise) as JPEG (quality 92), PNG, WebP lossy (quality 85) and lossless, and TIFF
// (LZW strips, uncompressed strips, uncompressed tiles), each loaded as the pages load it:
//   - at a 256-pixel thumbnail's size (the wizard's list),
//   - at 1500 × 1125, about what a print or the year's PDF draws of a photo-above page,
//   - at its own size.
// Each reports its wall time per decode; the files' sizes are given as counters.
// PELMORA_BENCH_PHOTOS names a folder to keep the generated photos in.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "PhotoEncoders.h"
#include "PhotoLike.h"
#include "render/PictureLoader.h"

namespace
{

const QSize kPhoto(4000, 3000);

struct Photos {
    QTemporaryDir temp;
    QString folder;

    Photos()
    {
        folder = qEnvironmentVariable("PELMORA_BENCH_PHOTOS");
        if (folder.isEmpty()) folder = temp.path();
        QDir().mkpath(folder);
    }

    // The photo in `format`, written once.
    QString path(const QString& format)
    {
        const QString name = QDir(folder).filePath(QStringLiteral("formats-%1").arg(format));
        if (QFile::exists(name)) return name;
        const QImage image = PhotoLike(kPhoto);
        QByteArray bytes;
        if (format == u"q92.jpg") {
            image.save(name, "JPEG", 92);
        } else if (format == u"image.png") {
            image.save(name, "PNG");
        } else if (format == u"lossy.webp" || format == u"lossless.webp") {
            bytes = WebpFile(image, {.lossless = format == u"lossless.webp", .quality = 85});
            QFile file(name);
            if (file.open(QIODevice::WriteOnly)) file.write(bytes);
        } else {
            TiffOptions o;
            o.layout = format == u"lzw.tif"     ? TiffLayout::RgbStrips
                       : format == u"tiles.tif" ? TiffLayout::RgbaTiles
                                                : TiffLayout::RgbOneStrip;
            WriteTiffFile(name, image, o);
        }
        return name;
    }
};

Photos& photos()
{
    static Photos p;
    return p;
}

void BM_Decode(benchmark::State& state, const char* format, QSize drawn)
{
    const QString path = photos().path(QString::fromLatin1(format));
    const PhotoHeader header = ReadPhotoHeader(path);
    if (!header.isValid()) {
        state.SkipWithError("photo not written");
        return;
    }
    const QSize size = drawn.isValid() ? PhotoDecodeSize(header, drawn) : QSize();
    for (auto _ : state) {
        const QImage image = LoadPartPicture(path, kPagePictureBytes, size);
        if (image.isNull()) state.SkipWithError("no picture");
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1 << 20);
}

const char* const kFormats[] = {"q92.jpg", "image.png", "lossy.webp", "lossless.webp",
                                "lzw.tif", "strip.tif", "tiles.tif"};

void registerAll()
{
    const std::pair<const char*, QSize> sizes[] = {
        {"thumbnail", QSize(256, 192)}, {"print", QSize(1500, 1125)}, {"whole", QSize()}};
    for (const char* format : kFormats)
        for (const auto& [name, drawn] : sizes)
            benchmark::RegisterBenchmark(
                (std::string("BM_Decode/") + format + "/" + name).c_str(),
                [format, drawn = drawn](benchmark::State& s) { BM_Decode(s, format, drawn); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    PictureDecodingScope scope;
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
