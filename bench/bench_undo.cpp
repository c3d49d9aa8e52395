// Undo and redo in the window: a page of 39 parts (13 photos, 13 calendars, 13 texts)
// with every picture cached, one part moved, then the move taken back and done again.
// Each iteration is one undo or one redo, page refresh included; one frame is 16 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include "model/Cp932.h"
#include "model/PartFields.h"
#include "render/PartFonts.h"
#include "ui/RenderPart.h"
#include "ui/DocumentCommands.h"
#include "ui/OutputCommands.h"
#include "ui/PageView.h"
#include "ui/PartCommands.h"
#include "ui/PartSelection.h"
#include "ui/PartTool.h"
#include "ui/PhotoLoader.h"
#include "ui/TMain.h"
#include "ui/WindowActions.h"

namespace
{

TPartRecord photo(const QString& path, int i)
{
    TPartRecord rec;
    rec.Kind = pkImage;
    SetPathAreaBytes(rec, ToCp932(path).value());
    rec.Left = 20 + 50 * i;
    rec.Top = 30;
    rec.Width = 240;
    rec.Height = 180;
    return rec;
}

TPartRecord calendar(int month)
{
    TPartRecord rec;
    rec.Kind = pkCalendar;
    rec.Left = 30 * month;
    rec.Top = 400;
    rec.Width = 200;
    rec.Height = 170;
    rec.Font1 = DefaultPartFont();
    rec.Font2 = DefaultPartFont();
    SetCalendarMonth(rec, month);
    SetCalendarYear(rec, 2027);
    SetCalendarGrid(rec, true);
    return rec;
}

TPartRecord text(int i)
{
    TPartRecord rec;
    rec.Kind = pkText;
    WriteCp932Field(rec.Text, kTextSize, QStringLiteral("令和九年 %1").arg(i));
    rec.Font1 = DefaultPartFont();
    rec.Font1.Size = 18;
    rec.Left = 40 * i;
    rec.Top = 700 + 10 * i;
    return rec;
}

void BM_UndoMove(benchmark::State& state)
{
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    TMain::Options options;
    options.settingsPath = dir.filePath(QStringLiteral("pelmora.ini"));
    options.recoveryFolder = dir.filePath(QStringLiteral("cache"));
    TMain w(options);
    w.documents().newDocument();
    QImage picture(3000, 2000, QImage::Format_RGB32); // a six-megapixel photo
    for (int i = 0; i < 13; ++i) {
        picture.fill(QColor::fromHsv(i * 25, 200, 220));
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        picture.save(path, "JPG", 90);
        w.edit([&](Document& d) { return d.add(0, photo(path, i)); }, DocumentController::Step());
        w.edit([&](Document& d) { return d.add(0, calendar(i % 12 + 1)); },
               DocumentController::Step());
        w.edit([&](Document& d) { return d.add(0, text(i)); }, DocumentController::Step());
    }
    w.edit([](Document& d) { return d.setGeometry(0, 7, QRect(300, 300, 240, 180)); },
           DocumentController::Step{QStringLiteral("移動")});
    for (auto _ : state) {
        if (w.controller().history().canUndo())
            w.actions().undo->trigger();
        else
            w.actions().redo->trigger();
    }
    state.counters["parts"] = w.document().count(0) - 1;
}
BENCHMARK(BM_UndoMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
