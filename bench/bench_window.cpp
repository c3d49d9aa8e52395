// A filled frame's trimmed window on a 24-megapixel JPEG (6000 × 4000, gradients with
// noise): the picture its frame shows, made by decoding the window alone
// (LoadPartPicture with the region) and, for comparison, by decoding the whole photo at the
// window's scale and cutting the window out of it (FramePhoto), as before windows were decoded
// alone. Arguments: the trim's zoom, and the frame's device pixels across (a 400 × 300 frame
// on the screen, decoded at libjpeg's scales; the same frame at 300 dpi, 1250 × 938, at the
// printer's size). Each reports the picture's pixels
// and, for the whole decode, the pixels decoded.

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "PhotoLike.h"
#include "model/document/PhotoFit.h"
#include "render/PhotoFraming.h"
#include "render/PictureLoader.h"

namespace
{

struct Photo {
    QTemporaryDir dir;
    QString path;
    PhotoHeader header;
};

Photo& photo()
{
    static Photo p = [] {
        Photo out;
        const QImage image = PhotoLike(QSize(6000, 4000));
        out.path = out.dir.filePath(QStringLiteral("photo.jpg"));
        image.save(out.path, "JPEG", 90);
        out.header = ReadPhotoHeader(out.path);
        return out;
    }();
    return p;
}

struct Request {
    QSizeF frame;
    PhotoTrim trim;
    QSize decodeSize;
    QRectF region;
};

Request request(benchmark::State& state)
{
    Request r;
    r.frame = QSizeF(double(state.range(1)), state.range(1) * 0.75);
    r.trim = PhotoTrim{0.35, 0.6, double(state.range(0))};
    const QSizeF shown = photo().header.shown();
    const QSizeF whole = WholePhotoDrawnSize(shown, r.frame, PhotoFit::Fill, r.trim);
    // The screen's picture at libjpeg's scales, a printer's at its own size.
    r.decodeSize = state.range(1) <= 400 ? PhotoDecodeSize(photo().header, whole)
                                         : DeviceDecodeSize(photo().header, whole);
    const QRectF window = FillWindow(shown, r.frame, r.trim);
    r.region = QRectF(window.x() / shown.width(), window.y() / shown.height(),
                      window.width() / shown.width(), window.height() / shown.height());
    return r;
}

// Decoded alone, or the whole photo decoded at the window's scale and the window cut out.
void window(benchmark::State& state, bool alone)
{
    const Request r = request(state);
    const QRectF region = alone ? r.region : QRectF();
    const PictureDecodingScope decoding;
    QSize size;
    for (auto _ : state) {
        const QImage window =
            FramePhoto(LoadPartPicture(photo().path, kPagePictureBytes, r.decodeSize, region),
                       r.frame, PhotoFit::Fill, r.trim, 0xFFFFFFFF, region);
        size = window.size();
    }
    state.counters["picture px"] = double(size.width()) * size.height();
    if (!alone) state.counters["decoded px"] = double(r.decodeSize.width()) * r.decodeSize.height();
}

void BM_WindowDecodedAlone(benchmark::State& state)
{
    window(state, true);
}

void BM_WindowCutFromWholePhoto(benchmark::State& state)
{
    window(state, false);
}

void windows(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"zoom", "frame"});
    for (const int zoom : {1, 4})
        for (const int frame : {400, 1250})
            b->Args({zoom, frame});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}

} // namespace

BENCHMARK(BM_WindowDecodedAlone)->Apply(windows);
BENCHMARK(BM_WindowCutFromWholePhoto)->Apply(windows);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
