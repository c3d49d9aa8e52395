// What the window shows of the document's history and file: the Edit menu with undo and
// redo, 名前を付けて保存 and the recent documents in the File menu, Modified and the title.

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "ui/CommandNumbers.h"
#include "ui/TMain.h"

namespace
{
// The bare captions are kept because historyChanged rebuilds the whole text from them; a step name
// added to the current text would pile up.
const QString kUndoCaption = QStringLiteral("元に戻す");
const QString kRedoCaption = QStringLiteral("やり直し");
} // namespace

// The save action must already be in the window and in fileMenu, as the new File items are placed
// relative to it.
void TMain::buildDocumentMenus(QMenu* fileMenu, QAction* addMenuTitle)
{
    // File menu: 名前を付けて保存 after 保存, the recent documents after 開く.
    QAction* save = findAction(this, QStringLiteral("Mm1_3"));
    // The list is taken before anything is inserted, so the index still fits: with save at 3, the
    // new item goes before items[4].
    const QList<QAction*> items = fileMenu->actions();
    const qsizetype after = items.indexOf(save) + 1;
    QAction* saveAs =
        makeAction(QStringLiteral("SaveAsItem"), cmdSaveAs, QStringLiteral("名前を付けて保存"));
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    saveAs->setEnabled(false);
    // A null position makes Qt append, which covers save being the last item.
    fileMenu->insertAction(after < items.size() ? items[after] : nullptr, saveAs);
    RecentMenu = new QMenu(QStringLiteral("最近使ったﾌｧｲﾙ"), fileMenu);
    RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
    RecentMenu->menuAction()->setObjectName(QStringLiteral("RecentMenuTitle"));
    fileMenu->insertMenu(save, RecentMenu);
    rebuildRecentMenu();

    // Edit menu, between the File and Add menus.
    auto* edit = new QMenu(QStringLiteral(" 編集 "), menuBar());
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->menuAction()->setObjectName(QStringLiteral("EditMenuTitle"));
    QAction* undo = makeAction(QStringLiteral("UndoItem"), cmdUndo, kUndoCaption);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = makeAction(QStringLiteral("RedoItem"), cmdRedo, kRedoCaption);
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // No step exists yet; historyChanged enables these once the history has one.
    undo->setEnabled(false);
    redo->setEnabled(false);
    edit->addActions({undo, redo});
    addPartClipboardItems(edit);
    menuBar()->insertMenu(addMenuTitle, edit);
}

void TMain::historyChanged()
{
    // Set before updateTitle below, which reads Modified for the star.
    Modified = !History.atSavedState();
    const auto caption = [](const QString& base, const QString& step) {
        // Both arguments go in one call, so a percent sequence inside a step name is not itself
        // replaced.
        return step.isEmpty() ? base : QStringLiteral("%1: %2").arg(base, step);
    };
    QAction* undo = findAction(this, QStringLiteral("UndoItem"));
    QAction* redo = findAction(this, QStringLiteral("RedoItem"));
    undo->setEnabled(History.canUndo());
    undo->setText(caption(kUndoCaption, History.undoName()));
    redo->setEnabled(History.canRedo());
    redo->setText(caption(kRedoCaption, History.redoName()));
    updateTitle();
}

void TMain::updateTitle()
{
    if (!DocumentExists) {
        setWindowTitle(QStringLiteral("Pelmora"));
        return;
    }
    // A document without a file gets a placeholder name; otherwise the folder is dropped, so a
    // modified /a/b.x shows as b.x followed by a star.
    const QString name =
        DocumentPath.isEmpty() ? QStringLiteral("新規ｶﾚﾝﾀﾞｰ") : QFileInfo(DocumentPath).fileName();
    setWindowTitle(
        QStringLiteral("%1%2 — Pelmora").arg(name, Modified ? QStringLiteral("*") : QString()));
}
