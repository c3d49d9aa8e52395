// The start hint of the empty window: shown over the pages while no document is open.

#include <QTabWidget>

#include "ui/CommandNumbers.h"
#include "ui/StartHint.h"
#include "ui/TMain.h"

void TMain::updateStartHint()
{
    if (!Pc) return; // the menus are built before the pages
    auto* hint = Pc->findChild<StartHint*>(QString(), Qt::FindDirectChildrenOnly);
    if (!hint) {
        if (DocumentExists) return;
        StartHint::Commands commands;
        commands.newDocument = [this] { runCommand(cmdNew); };
        commands.open = [this] { runCommand(cmdOpen); };
        commands.openRecent = [this](int index) { OpenRecent(index); };
        hint = new StartHint(Pc, commands);
    }
    hint->setRecentFiles(recentFiles());
    hint->setVisible(!DocumentExists);
    if (!DocumentExists) hint->raise();
}
