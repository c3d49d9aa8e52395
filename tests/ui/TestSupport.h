#pragma once

// Shared fixture pieces of the window tests: a main window on a scripted modal seam in a
// temporary program folder, and dialog scripts that act as a user would.

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTemporaryDir>

#include "ScriptedModalUi.h"
#include "ui/RenderPart.h"
#include "ui/PartControl.h"
#include "ui/PageView.h"
#include "ui/PartCommands.h"
#include "ui/DocumentCommands.h"
#include "ui/OutputCommands.h"
#include "ui/PartSelection.h"
#include "ui/PartTool.h"
#include "ui/PhotoLoader.h"
#include "ui/MainWindow.h"
#include "ui/WindowActions.h"

struct MainFixture {
    QTemporaryDir dir;
    ScriptedModalUi ui;
    std::unique_ptr<MainWindow> main;

    MainFixture()
    {
        SetProgramFolder(dir.path());
        MainWindow::Options o;
        o.ui = &ui;
        o.settingsPath = dir.filePath(QStringLiteral("pelmora.ini"));
        main = std::make_unique<MainWindow>(o);
        main->show();
        main->documents().newDocument();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

// Puts a part record on a page as a loaded document would, without marking the document;
// the record's Left and Top are page coordinates. Returns the part's control.
inline PartControl* placeRecord(MainWindow& w, int page, const PartRecord& rec)
{
    const auto out =
        w.edit([&](Document& doc) { return doc.add(page, rec); }, DocumentController::Step());
    return out.result.ok() ? w.control(page, out.result.slot) : nullptr;
}

// Moves and sizes a part as a drag by the mouse does, in page coordinates.
inline void placePart(MainWindow& w, int page, const PartControl* part, QRect bounds)
{
    w.edit([&](Document& doc) { return doc.setGeometry(page, part->slot(), bounds); },
           DocumentController::Step{QStringLiteral("移動")});
}

// Changes fields of the page setup, as the page setup dialog does (frames follow).
template <typename Change> void changePageSetup(MainWindow& w, Change change)
{
    PageSetup setup = w.document().setup;
    change(setup);
    w.output().applyPageSetup(setup);
}

// Shows the dialog as a modal run would (so it lays out and fills itself), lets `act`
// work on it, and answers with `result`.
template <typename Dialog, typename Act>
std::function<int(QDialog&)> dialogScript(Act act, int result = QDialog::Accepted)
{
    return [act, result](QDialog& d) {
        d.show();
        QApplication::processEvents();
        act(static_cast<Dialog&>(d));
        d.hide();
        return result;
    };
}

// Selects a part as a click on it does (null: nothing).
inline void selectControl(MainWindow& w, PartControl* part)
{
    for (int page = 0; page < kPageCount; ++page)
        if (const int s = w.pageView(page)->slotOf(part); s >= 0) {
            w.selection().select(page, s);
            return;
        }
    w.selection().clear();
}

// The control of the selected part, or null.
inline PartControl* selectedControl(MainWindow& w)
{
    return w.selection().isEmpty() ? nullptr
                                   : w.control(w.selection().page(), w.selection().slot());
}

// Where a part stands on its page, in page coordinates.
inline QPoint pagePosition(MainWindow& w, const PartControl* part)
{
    for (int page = 0; page < kPageCount; ++page)
        if (const int s = w.pageView(page)->slotOf(part); s > 0)
            return QPoint(w.document().part(page, s).Left, w.document().part(page, s).Top);
    return QPoint();
}
