/*
 * Runs one open document: an edit is applied to the value in place, its text parts are sized, the
 * result is recorded against a copy taken beforehand, and signals then announce it. Undo and redo
 * first close the run in progress, so a later edit cannot merge into a step from before them. The
 * history's saved mark decides isModified, which in turn gates the save question and the timed
 * recovery copy.
 */
#include "ui/DocumentController.h"

#include <chrono>

#include <QFileInfo>
#include <QTimer>

#include "model/document/DocumentFile.h"
#include "render/PartRenderers.h"
#include "ui/ModalUi.h"
#include "ui/RecoveryCopy.h"
#include "ui/RenderPart.h"

DocumentController::DocumentController(const QString& recoveryFolder, QObject* parent)
    : QObject(parent), Recovery(std::make_unique<RecoveryCopy>(recoveryFolder))
{
    RecoveryTimer = new QTimer(this);
    RecoveryTimer->setInterval(std::chrono::minutes(2));
    connect(RecoveryTimer, &QTimer::timeout, this, &DocumentController::writeRecoveryCopy);
    RecoveryTimer->start();
}

DocumentController::~DocumentController() = default;

EditResult DocumentController::apply(const std::function<EditResult(Document&)>& operation,
                                     const Step& step)
{
    // The history is given both states, so the old one is copied before the operation changes Doc
    // in place.
    const Document before = Doc;
    EditResult result = operation(Doc);
    if (!result.ok()) return result;
    SizeTextParts(Doc, result.changed, ScreenRenderContext());
    // isModified is asked before the history is emptied, so the new starting point inherits its
    // answer.
    if (step.name.isEmpty()) {
        History.clear(!isModified());
    } else {
        // The first edit of a run draws a fresh id and later ones reuse it: with LastRun at 4,
        // they all record 5. Edits outside a run record 0.
        if (step.inRun && Run == 0) Run = ++LastRun;
        History.record(before, Doc, result.changed, step.name, step.inRun ? Run : 0);
    }
    if (!step.inRun) commitRun();
    changed(result.changed);
    return result;
}

void DocumentController::commitRun()
{
    Run = 0;
}

PageSet DocumentController::undo()
{
    commitRun();
    if (!History.canUndo()) return {};
    const PageSet pages = History.undo(Doc);
    changed(pages);
    return pages;
}

PageSet DocumentController::redo()
{
    commitRun();
    if (!History.canRedo()) return {};
    const PageSet pages = History.redo(Doc);
    changed(pages);
    return pages;
}

void DocumentController::changed(PageSet pages)
{
    emit pagesChanged(pages);
    emit stateChanged();
}

void DocumentController::newDocument(QSize frame)
{
    commitRun();
    Exists = true;
    Doc = Document::Blank(Doc.setup, frame);
    Path.clear();
    Folder.clear();
    History.clear();
    PageSet all;
    all.set();
    changed(all);
}

void DocumentController::markSaved(const QString& path)
{
    Path = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    // An empty path leaves Folder as it was, so the last known place still serves for finding
    // photos.
    if (!Path.isEmpty()) Folder = QFileInfo(Path).absolutePath();
    History.markSaved();
    removeRecoveryCopy();
    emit stateChanged();
}

void DocumentController::markUnsaved(const QString& path)
{
    Path = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    // The emptied history starts away from the saved state, and the recovery copy stays, unlike in
    // markSaved.
    History.clear(false);
    emit stateChanged();
}

bool DocumentController::confirmDiscard(ModalUi& ui, QWidget* parent,
                                        const std::function<bool()>& save)
{
    if (!isModified()) return true;
    switch (ui.askYesNoCancel(parent, QStringLiteral("内容が変更されてます、保存しますか？"))) {
    case ModalUi::Answer::Yes:
        return save(); // a cancelled or failed save keeps the document
    case ModalUi::Answer::No:
        return true;
    case ModalUi::Answer::Cancel:
        break;
    }
    return false;
}

bool DocumentController::writeRecoveryCopy()
{
    // Nothing unsaved counts as success, and recoveryWritable is not emitted.
    if (!isModified()) return true;
    // Written whole or not at all: a crash while writing leaves the previous copy.
    const bool written = Recovery->write(EncodeDocument(Doc), Path);
    emit recoveryWritable(written);
    return written;
}

void DocumentController::removeRecoveryCopy()
{
    Recovery->remove();
}
