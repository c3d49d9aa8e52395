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
#include "ui/TMain.h"

struct MainFixture {
    QTemporaryDir dir;
    ScriptedModalUi ui;
    std::unique_ptr<TMain> main;

    MainFixture()
    {
        SetProgramFolder(dir.path());
        TMain::Options o;
        o.ui = &ui;
        o.settingsPath = dir.filePath(QStringLiteral("pelmora.ini"));
        main = std::make_unique<TMain>(o);
        main->show();
        main->NewDocument();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

// Puts a part record on a page as a loaded document would, without marking the document;
// the record's Left and Top are page coordinates. Returns the part's control.
inline PartControl* placeRecord(TMain& w, int page, const TPartRecord& rec)
{
    const auto out = w.Edit([&](Document& doc) { return doc.add(page, rec); }, TMain::Step());
    return out.result.ok() ? w.slot(page, out.result.slot) : nullptr;
}

// Moves and sizes a part as a drag by the mouse does, in page coordinates.
inline void placePart(TMain& w, int page, const PartControl* part, QRect bounds)
{
    w.Edit([&](Document& doc) { return doc.setGeometry(page, part->Tag, bounds); },
           TMain::Step{QStringLiteral("移動")});
}

// Changes fields of the page setup, as the page setup dialog does (frames follow).
template <typename Change> void changePageSetup(TMain& w, Change change)
{
    TPageSetup setup = w.pageSetup();
    change(setup);
    w.ApplyPageSetup(setup);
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
