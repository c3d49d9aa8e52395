// Undo and redo in the window: a page of 39 parts (13 photos, 13 calendars, 13 texts)
// with every picture cached, one part moved, then the move taken back and done again.
// Each iteration is one undo or one redo, page refresh included; one frame is 16 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include "PartRecords.h"
#include "ui/RenderPart.h"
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

// Builds the page once, outside the timed loop, so the figures cover the undo and redo steps but
// not the encoding of JPEGs or the adding of parts.
void BM_UndoMove(benchmark::State& state)
{
    // Declared before the window, so it is destroyed after it: the photos, settings and recovery
    // folder outlast every use the window makes of them.
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    MainWindow::Options options;
    options.settingsPath = dir.filePath(QStringLiteral("pelmora.ini"));
    options.recoveryFolder = dir.filePath(QStringLiteral("cache"));
    MainWindow w(options);
    w.documents().newDocument();
    QImage picture(3000, 2000, QImage::Format_RGB32); // a six-megapixel photo
    for (int i = 0; i < 13; ++i) {
        // Hues run from 0 to 300 in steps of 25, inside HSV's 0 to 359, so no two photos share a
        // colour.
        picture.fill(QColor::fromHsv(i * 25, 200, 220));
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        picture.save(path, "JPG", 90);
        // Months wrap after December: i = 12 gives January again.
        const int month = i % 12 + 1;
        const PartRecord parts[] = {
            ImagePartRecord(path, 20 + 50 * i, 30, 240, 180),
            CalendarPartRecord(2027, month,
                               {.place = {30 * month, 400, 200, 170},
                                .dayFont = DefaultPartFont(),
                                .weekdayFont = DefaultPartFont(),
                                .grid = true}),
            TextPartRecord(QStringLiteral("令和九年 %1").arg(i),
                           {.place = {40 * i, 700 + 10 * i, 0, 0}, .font = DefaultFontAt(18)}),
        };
        for (const PartRecord& part : parts)
            w.edit([&](Document& d) { return d.add(0, part); }, DocumentController::Step());
    }
    // Slot 0 holds the page's frame, so slot 7 is the photo added at i = 2. It goes from (120, 30)
    // to (300, 300) and keeps its 240 × 180 size.
    w.edit([](Document& d) { return d.setGeometry(0, 7, QRect(300, 300, 240, 180)); },
           DocumentController::Step{QStringLiteral("移動")});
    for (auto _ : state) {
        // Undoing the single named step leaves nothing to undo, so the next pass redoes it and the
        // two alternate.
        if (w.controller().history().canUndo())
            w.actions().action(Act::Undo)->trigger();
        else
            w.actions().action(Act::Redo)->trigger();
    }
    // Less the frame record: 40 records give 39 parts.
    state.counters["parts"] = w.document().count(0) - 1;
}
BENCHMARK(BM_UndoMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
