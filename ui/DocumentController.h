#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "model/document/Document.h"
#include "model/document/DocumentHistory.h"

class ModalUi;
class QTimer;
class QWidget;
class RecoveryCopy;

// The open document without any widget: the document value, its undo history, the file
// it belongs to, whether it has unsaved changes, and the recovery copy kept while it has.
// Every change goes through apply; undo and redo step through the history. Listeners learn
// which pages changed (to redraw them) and when the history or the saved state moved.
class DocumentController : public QObject
{
    Q_OBJECT
public:
    // What an edit is in the undo history. A step has the name the Edit menu shows. Edits
    // made as part of a run (a drag, a row of arrow-key moves) are one step until the run is
    // committed. An edit without a name is no step: it makes a new starting point, the
    // history is emptied and the saved state is left as it was (loading a document).
    struct Step {
        QString name;
        bool inRun = false;
    };

    // `recoveryFolder` holds the recovery copies; `textContext` measures text parts.
    explicit DocumentController(const QString& recoveryFolder, QObject* parent = nullptr);
    ~DocumentController() override;

    const Document& document() const { return Doc; }
    const DocumentHistory& history() const { return History; }
    // False until 新規作成 or 開く made a document.
    bool exists() const { return Exists; }
    // Unsaved changes: the document is not at the state last saved or opened.
    bool isModified() const { return Exists && !History.atSavedState(); }
    // The document's own file: the one opened or last saved; empty for a new document.
    QString path() const { return Path; }
    // Folder of the document last opened or saved: photos whose stored path is gone are
    // looked for there.
    QString folder() const { return Folder; }
    void setFolder(const QString& folder) { Folder = folder; }

    // The one edit path: applies `operation`, sizes the text parts of the pages it changed,
    // records the change as `step` and tells which pages changed. A change that leaves the
    // document as it was makes no step.
    EditResult apply(const std::function<EditResult(Document&)>& operation, const Step& step);
    // The run in progress (a drag, a row of key moves) is over: the next edit in a run
    // starts a step of its own.
    void commitRun();
    // Takes back (or does again) one step; the pages it changed, none when there was none.
    PageSet undo();
    PageSet redo();

    // A blank document of twelve white frames of `frame` pixels, no file, nothing unsaved.
    void newDocument(QSize frame);
    // The document as it now stands is the one in `path` (empty: a new document).
    void markSaved(const QString& path);
    // The document as it stands has never been saved (a restored recovery copy), but belongs
    // to `path` (empty: a new document).
    void markUnsaved(const QString& path);

    // The save question before the document is replaced or closed. True when the command
    // may go on: nothing unsaved, いいえ, or はい and `save` saved it.
    bool confirmDiscard(ModalUi& ui, QWidget* parent, const std::function<bool()>& save);

    RecoveryCopy& recovery() { return *Recovery; }
    // Writes the recovery copy when there are unsaved changes (every two minutes as well);
    // false when it could not be written.
    bool writeRecoveryCopy();
    void removeRecoveryCopy();

signals:
    // Emitted after the document changed on `pages` (an edit, undo, redo, a new document).
    void pagesChanged(PageSet pages);
    // The undo and redo steps, the saved state or the file changed.
    void stateChanged();
    // Whether the recovery copy could be written the last time it was tried.
    void recoveryWritable(bool writable);

private:
    void changed(PageSet pages);

    Document Doc;
    DocumentHistory History;
    bool Exists = false;
    QString Path;
    QString Folder;
    int Run = 0;     // merge id of the run in progress; 0: none
    int LastRun = 0; // merge ids are never reused
    std::unique_ptr<RecoveryCopy> Recovery;
    QTimer* RecoveryTimer = nullptr;
};
