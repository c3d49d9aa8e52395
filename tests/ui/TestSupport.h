#pragma once

// Shared fixture pieces of the window tests: a main window on a scripted modal seam in a
// temporary program folder, and dialog scripts that act as a user would.

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTemporaryDir>

#include "ui/ModalUi.h"
#include "ui/RenderPart.h"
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
