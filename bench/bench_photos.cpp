// Photos as a calendar user has them: 24-megapixel JPEGs (6000 × 4000, generated here as
// gradients with sensor-like noise), exported by pelmora-export run as a user runs it.
//   - one A4 page with one photo, a calendar and two texts (--page 1);
//   - a 2027 calendar of 12 such pages, each with its own photo (--all);
//   - one page holding 39 image parts of one photo (--page 1);
//   - the 256-pixel thumbnail a file manager asks for, of the one-photo page and of a page
//     of four photos (--thumbnail 256);
//   - djpeg -scale 1/8 decoding the same 12 photos one after the other, and the one photo
//     of the thumbnail's page, for comparison (skipped when djpeg is not installed);
//   - the window opening the 12-page calendar: the time to the first paint of page 1 with
//     its other parts, the time until every photo has arrived, and the memory the process
//     then holds.
// Each export reports its wall time and the peak resident memory of the process it ran.
// PELMORA_EXPORT names another exporter to measure (an older build, say);
// PELMORA_BENCH_PHOTOS names a folder to keep the generated photos and documents in, so
// that runs of different builds read the same files.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QDialog>
#include <QPrintPreviewWidget>
#include <QImage>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchParts.h"
#include "MeasuredRun.h"
#include "model/document/Document.h"
#include "model/document/DocumentFile.h"
#include "ui/ModalUi.h"
#include "ui/DocumentCommands.h"
#include "ui/OutputCommands.h"
#include "ui/PageView.h"
#include "ui/PartCommands.h"
#include "ui/PartSelection.h"
#include "ui/PartTool.h"
#include "ui/PhotoLoader.h"
#include "ui/MainWindow.h"
#include "ui/WindowActions.h"

namespace
{

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

struct Fixture {
    QTemporaryDir temp;
    QString folder;
    QStringList photos; // 12 files
    QString onePage, twelvePages, manyParts, fourPhotos;

    Fixture()
    {
        folder = qEnvironmentVariable("PELMORA_BENCH_PHOTOS");
        if (folder.isEmpty()) folder = temp.path();
        QDir().mkpath(folder);
        const QString first = QDir(folder).filePath(QStringLiteral("photo-01.jpg"));
        if (!QFile::exists(first)) photoLike(kPhotoWidth, kPhotoHeight, 1).save(first, "JPEG", 92);
        for (int i = 1; i <= 12; ++i) {
            const QString name =
                QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(i, 2, 10, QChar('0')));
            if (!QFile::exists(name)) QFile::copy(first, name);
            photos.append(name);
        }
        auto calendarPage = [&](Document& doc, int page, const QString& photo) {
            doc.add(page, ImagePartRecord(photo, 40, 40, 713, 475));
            PartRecord cal = calendarRecord(713, 420, page + 1);
            cal.Left = 40;
            cal.Top = 560;
            doc.add(page, cal);
            PartRecord title = textRecord(QStringLiteral("%1月").arg(page + 1), true);
            title.Left = 60;
            title.Top = 520;
            doc.add(page, title);
            PartRecord year = textRecord(QStringLiteral("2027年"), false);
            year.Left = 600;
            year.Top = 1000;
            doc.add(page, year);
        };
        Document one = BlankDocument();
        calendarPage(one, 0, photos[0]);
        Document twelve = BlankDocument();
        for (int p = 0; p < 12; ++p)
            calendarPage(twelve, p, photos[p]);
        Document many = BlankDocument();
        for (int i = 0; i < 39; ++i)
            many.add(0,
                     ImagePartRecord(photos[0], 10 + (i % 6) * 128, 10 + (i / 6) * 160, 120, 80));
        Document four = BlankDocument();
        for (int i = 0; i < 4; ++i)
            four.add(0,
                     ImagePartRecord(photos[i], 40 + (i % 2) * 360, 40 + (i / 2) * 520, 340, 500));
        onePage = QDir(folder).filePath(QStringLiteral("one.pmr"));
        twelvePages = QDir(folder).filePath(QStringLiteral("2027.pmr"));
        manyParts = QDir(folder).filePath(QStringLiteral("many.pmr"));
        WriteDocumentFile(onePage, EncodeDocument(one));
        WriteDocumentFile(twelvePages, EncodeDocument(twelve));
        WriteDocumentFile(manyParts, EncodeDocument(many));
        fourPhotos = QDir(folder).filePath(QStringLiteral("four.pmr"));
        WriteDocumentFile(fourPhotos, EncodeDocument(four));
    }
    QString out(const QString& name) const { return QDir(temp.path()).filePath(name); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

QString exporter()
{
    const QString chosen = qEnvironmentVariable("PELMORA_EXPORT");
#ifdef PELMORA_EXPORT_PATH
    return chosen.isEmpty() ? QStringLiteral(PELMORA_EXPORT_PATH) : chosen;
#else
    return chosen;
#endif
}

// Times `runs` (each a program run) per iteration; reports the largest peak memory seen.
void measure(benchmark::State& state, const QList<QStringList>& runs)
{
    double peak = 0;
    for (auto _ : state) {
        double seconds = 0;
        for (const QStringList& args : runs) {
            const MeasuredRun run = RunMeasured(args);
            if (!run.ok()) {
                state.SkipWithError(("failed: " + args.join(' ')).toStdString().c_str());
                return;
            }
            seconds += run.seconds;
            peak = std::max(peak, run.peakMb);
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MB"] = peak;
}

void BM_ExportOnePhotoPage(benchmark::State& state)
{
    const Fixture& f = fixture();
    measure(state, {{exporter(), "--page", "1", f.onePage, f.out("one.jpg")}});
}
BENCHMARK(BM_ExportOnePhotoPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ExportCalendarAll(benchmark::State& state)
{
    const Fixture& f = fixture();
    measure(state, {{exporter(), "--all", f.twelvePages, f.out("cal.jpg")}});
}
BENCHMARK(BM_ExportCalendarAll)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Export39PartPage(benchmark::State& state)
{
    const Fixture& f = fixture();
    measure(state, {{exporter(), "--page", "1", f.manyParts, f.out("many.jpg")}});
}
BENCHMARK(BM_Export39PartPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ThumbnailOnePhotoPage(benchmark::State& state)
{
    const Fixture& f = fixture();
    measure(state, {{exporter(), "--thumbnail", "256", f.onePage, f.out("one.png")}});
}
BENCHMARK(BM_ThumbnailOnePhotoPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ThumbnailFourPhotoPage(benchmark::State& state)
{
    const Fixture& f = fixture();
    measure(state, {{exporter(), "--thumbnail", "256", f.fourPhotos, f.out("four.png")}});
}
BENCHMARK(BM_ThumbnailFourPhotoPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DjpegScale8TwelvePhotos(benchmark::State& state)
{
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        state.SkipWithError("djpeg is not installed (package libjpeg-turbo-progs)");
        return;
    }
    QList<QStringList> runs;
    for (const QString& photo : fixture().photos)
        runs.append({djpeg, "-scale", "1/8", "-outfile", "/dev/null", photo});
    measure(state, runs);
}
BENCHMARK(BM_DjpegScale8TwelvePhotos)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The floor of the one-photo thumbnail: djpeg decoding its photo at 1/8, the scale the
// thumbnail decodes it at.
void BM_DjpegScale8OnePhoto(benchmark::State& state)
{
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        state.SkipWithError("djpeg is not installed (package libjpeg-turbo-progs)");
        return;
    }
    measure(state, {{djpeg, "-scale", "1/8", "-outfile", "/dev/null", fixture().photos[0]}});
}
BENCHMARK(BM_DjpegScale8OnePhoto)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Resident memory of this process now, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void BM_WindowOpensCalendar(benchmark::State& state)
{
    const Fixture& f = fixture();
    MainWindow::Options options;
    options.settingsPath = f.out(QStringLiteral("window.ini"));
    double firstPaint = 0, loaded = 0, resident = 0;
    for (auto _ : state) {
        MainWindow window(options);
        window.show();
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        window.documents().openFile(f.twelvePages);
        benchmark::DoNotOptimize(window.grab()); // page 1 painted
        const auto painted = std::chrono::steady_clock::now();
        window.photos().waitForAll();
        const auto done = std::chrono::steady_clock::now();
        firstPaint = std::chrono::duration<double>(painted - start).count();
        loaded = std::chrono::duration<double>(done - start).count();
        resident = residentMb();
        state.SetIterationTime(firstPaint);
        window.controller().markSaved(window.controller().path());
    }
    state.counters["all_photos_s"] = loaded;
    state.counters["resident_MB"] = resident;
}
BENCHMARK(BM_WindowOpensCalendar)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Resident memory and its peak since the last reset, in MB (VmRSS, VmHWM).
double statusMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toDouble() /
                   1024.0;
    return 0;
}

// Starts a new peak: the kernel sets VmHWM back to VmRSS.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// The window's dialogs answered as a user would for the outputs measured: the print
// preview is shown until it has drawn every page, the PDF goes to the given file.
class OutputUi final : public ModalUi
{
public:
    QString pdf;
    int previewPages = 0;

    bool askYesNo(QWidget*, const QString&) override { return false; }
    Answer askYesNoCancel(QWidget*, const QString&) override { return Answer::No; }
    void showError(QWidget*, const QString&) override {}
    void showWarning(QWidget*, const QString&) override {}
    std::optional<QString> chooseFile(QWidget*, const FileRequest&) override { return pdf; }
    std::optional<QColor> chooseColor(QWidget*, const QColor&) override { return {}; }
    std::optional<PartFont> chooseFont(QWidget*, const PartFont&) override { return {}; }
    std::optional<PrintChoice> choosePrint(QWidget*, QPrinter&, int) override { return {}; }
    int runDialog(QDialog& dialog) override
    {
        dialog.show();
        auto* view = dialog.findChild<QPrintPreviewWidget*>();
        const auto start = std::chrono::steady_clock::now();
        while (view && view->pageCount() < previewPages &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(120))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        dialog.close();
        return QDialog::Rejected;
    }
    bool showProgress(QWidget*, const QString&, int, int) override { return true; }
    bool openUrl(const QString&) override { return false; }
};

// The window's memory around 印刷ﾌﾟﾚﾋﾞｭｰ and PDFで保存 of the twelve-photo calendar: where it
// starts with the calendar open, its peak during each and where it is after each, beside
// the exporter's peak for the same PDF.
void BM_WindowOutputMemory(benchmark::State& state)
{
    const Fixture& f = fixture();
    OutputUi ui;
    ui.pdf = f.out(QStringLiteral("window.pdf"));
    ui.previewPages = 12;
    MainWindow::Options options;
    options.ui = &ui;
    options.settingsPath = f.out(QStringLiteral("window-memory.ini"));
    // First, while this process is small: a child's peak as the kernel reports it includes
    // the resident memory of the process that started it.
    resetPeak();
    const MeasuredRun exported =
        RunMeasured({exporter(), f.twelvePages, f.out(QStringLiteral("cal.pdf"))});
    double start = 0, previewPeak = 0, afterPreview = 0, pdfPeak = 0, afterPdf = 0;
    for (auto _ : state) {
        MainWindow window(options);
        window.show();
        window.documents().openFile(f.twelvePages);
        window.photos().waitForAll();
        QCoreApplication::processEvents();
        start = statusMb("VmRSS:");
        resetPeak();
        window.output().printPreview();
        previewPeak = statusMb("VmHWM:");
        afterPreview = statusMb("VmRSS:");
        resetPeak();
        window.output().saveDocumentPdf(ui.pdf);
        pdfPeak = statusMb("VmHWM:");
        afterPdf = statusMb("VmRSS:");
        window.controller().markSaved(window.controller().path());
    }
    state.counters["start_MB"] = start;
    state.counters["preview_peak_MB"] = previewPeak;
    state.counters["after_preview_MB"] = afterPreview;
    state.counters["pdf_peak_MB"] = pdfPeak;
    state.counters["after_pdf_MB"] = afterPdf;
    state.counters["export_pdf_peak_MB"] = exported.ok() ? exported.peakMb : 0;
}
BENCHMARK(BM_WindowOutputMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
