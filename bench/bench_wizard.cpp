// The calendar maker with camera-sized photos: the dialog's photo list for 24 photos of 24
// megapixels (ordering by the Exif date and the thumbnails shown), once with the previews
// cameras embed and once without them (then each JPEG is decoded at an eighth of its size),
// and making the year from 12 such photos followed by the PDF of all twelve pages, as
// `pelmora-export --new` and then `pelmora-export year.pdf` do. Build in Release to read
// the numbers; the goals are well within a second for the list and 3 s for the PDF.

#include <memory>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "PictureFiles.h"
#include "ExifFiles.h"
#include "PhotoLike.h"
#include "model/yearpages/CalendarTemplate.h"
#include "maker/CalendarMaker.h"
#include "output/DocumentPdf.h"
#include "render/PartFonts.h"
#include "ui/CalendarWizard.h"
#include "ui/ModalUi.h"

namespace
{

constexpr QSize kPhotoSize(6000, 4000); // 24 megapixels

struct Photos {
    QTemporaryDir dir;
    QString withPreviews;
    QString plain;
};

// Two folders of 24 photos: one JPEG written under 24 names, once with an Exif date and
// preview, once bare.
Photos& photos()
{
    static Photos p = [] {
        Photos out;
        const QImage image = PhotoLike(kPhotoSize);
        const QByteArray bare = EncodedPicture(image, "JPEG", 90);
        const QByteArray preview = EncodedPicture(image.scaled(160, 107), "JPEG", 80);
        out.withPreviews = out.dir.filePath(QStringLiteral("camera"));
        out.plain = out.dir.filePath(QStringLiteral("plain"));
        QDir().mkpath(out.withPreviews);
        QDir().mkpath(out.plain);
        for (int i = 0; i < 24; ++i) {
            const QString name = QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QChar('0'));
            const QString taken =
                QStringLiteral("2026:%1:01 12:00:00").arg(i / 2 + 1, 2, 10, QChar('0'));
            QFile a(out.withPreviews + name);
            a.open(QIODevice::WriteOnly);
            a.write(WithExif(bare, ExifBuild{false, taken, preview}));
            QFile b(out.plain + name);
            b.open(QIODevice::WriteOnly);
            b.write(bare);
        }
        return out;
    }();
    return p;
}

class NoDialogs final : public ModalUi
{
public:
    bool askYesNo(QWidget*, const QString&) override { return false; }
    Answer askYesNoCancel(QWidget*, const QString&) override { return Answer::Cancel; }
    void showError(QWidget*, const QString&) override {}
    void showWarning(QWidget*, const QString&) override {}
    std::optional<QString> chooseFile(QWidget*, const FileRequest&) override { return {}; }
    std::optional<QColor> chooseColor(QWidget*, const QColor&) override { return {}; }
    std::optional<PartFont> chooseFont(QWidget*, const PartFont&) override { return {}; }
    std::optional<PrintChoice> choosePrint(QWidget*, QPrinter&, int) override { return {}; }
    int runDialog(QDialog&) override { return 0; }
    bool showProgress(QWidget*, const QString&, int, int) override { return true; }
    bool openUrl(const QString&) override { return false; }
};

RenderContext context()
{
    RenderContext ctx;
    ctx.dpiX = ctx.dpiY = 96;
    return ctx;
}

// A fresh dialog each round, so no thumbnail is kept from the round before: the time until
// the row lists the photos (their thumbnails then coming in from the dialog's threads), or
// until every thumbnail is in.
void photoList(benchmark::State& state, bool previews, bool allThumbnails)
{
    const QString folder = previews ? photos().withPreviews : photos().plain;
    NoDialogs ui;
    const TemplateList templates = LoadCalendarTemplates();
    const PaperTable papers(BuiltInPaperRows());
    for (auto _ : state) {
        auto wizard = std::make_unique<CalendarWizard>(nullptr, ui, templates, papers, context());
        wizard->setPhotoFolder(folder);
        if (allThumbnails) wizard->waitForThumbnails();
        benchmark::DoNotOptimize(wizard->photos().size());
        state.PauseTiming();
        wizard.reset();
        state.ResumeTiming();
    }
}

void BM_PhotoListWithPreviews(benchmark::State& state)
{
    photoList(state, true, true);
}
void BM_PhotoListDecodedSmallShown(benchmark::State& state)
{
    photoList(state, false, false);
}
void BM_PhotoListDecodedSmall(benchmark::State& state)
{
    photoList(state, false, true);
}

void BM_NewYearThenPdf(benchmark::State& state)
{
    QTemporaryDir out;
    CalendarPlan plan;
    plan.year = 2027;
    plan.layout = [] {
        for (const CalendarTemplate& t : LoadCalendarTemplates().templates)
            if (t.name == u"photo-above") return t;
        return CalendarTemplate();
    }();
    plan.photos = OrderPhotosByDate(PhotosInFolder(photos().plain)).mid(0, 12);
    for (auto _ : state) {
        const Document doc = MakeCalendarDocument(plan, context());
        QList<int> pages;
        for (int p = 0; p < kPageCount; ++p)
            pages.append(p);
        if (WriteDocumentPdf(doc, pages, context(), out.filePath(QStringLiteral("year.pdf")))
                .status != ExportStatus::Written)
            state.SkipWithError("the PDF was not written");
    }
}

} // namespace

BENCHMARK(BM_PhotoListWithPreviews)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PhotoListDecodedSmallShown)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_PhotoListDecodedSmall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_NewYearThenPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
