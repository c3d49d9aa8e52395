#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "ui/CommandContext.h"

class PartTool;
class PhotoLoader;

// The commands that make, open and save documents: 新規作成, 開く, 保存, 名前を付けて保存,
// the recent documents, the save question, and the recovery copies offered at start. The
// file dialogs remember their folders and names here.
class DocumentCommands
{
public:
    // The recent documents are kept in the settings file at `settingsPath`;
    // `recentFilesChanged` is called when that list changes.
    DocumentCommands(const CommandContext& context, PhotoLoader& photos, PartTool& tool,
                     StatusLine& status, QString settingsPath,
                     std::function<void()> recentFilesChanged)
        : Controller(context.controller), Selection(context.selection), Pages(context.pages),
          Ui(context.ui), Parent(context.parent), Photos(photos), Tool(tool), Status(status),
          SettingsPath(std::move(settingsPath)), RecentFilesChanged(std::move(recentFilesChanged))
    {
    }

    // A blank document of twelve pages after the save question's answer allowed it.
    void newDocument();
    // ｶﾚﾝﾀﾞｰを作る: the wizard, then its twelve pages in place of the document's, one step
    // (a question names the pages that hold parts first).
    void makeCalendar();
    // 開く: the save question, the file dialog, then the document.
    void open();
    // Opens `path` in place of the document; false (with the message shown) when it cannot.
    bool openFile(const QString& path);
    // 保存 writes to the document's own file; a document without one, or `chooseName`,
    // asks for a name first. False when nothing was written.
    bool save(bool chooseName);
    // Writes the document to `path`, which becomes its own file.
    bool saveTo(const QString& path);
    // Asks whether to save unsaved changes before the document is replaced or closed.
    // False when the command must stop: the user chose キャンセル, or chose はい and the
    // save did not happen.
    bool confirmSave();
    // Opens the n-th (0-based) of the recent documents, asking the save question first.
    void openRecent(int index);
    QStringList recentFiles() const;
    // At start: offers, newest first, each recovery copy that no running window owns,
    // naming its document and time; true when one was restored. A restored document keeps
    // its own file (a new one stays 新規ｶﾚﾝﾀﾞｰ) and is marked as changed; the copies not
    // yet offered stay for the next start.
    bool offerRecovery();
    // A document named on the command line opens as the Open command would after its dialog.
    void openAtStart(const QString& path);

    // The names the open and save dialogs last took.
    QString openFileName() const { return OpenFileName; }
    QString saveFileName() const { return SaveFileName; }

    static const QString DocumentFilter; // the file dialogs' filter for documents

private:
    // Puts `file` in place of the document as a new starting point, its photos looked for
    // in `folder` too; the first drawing error, not shown.
    QString load(const Document& file, const QString& folder);
    void rememberRecent(const QString& path);
    // Says once what of an opened document's extension block could not be used.
    void showExtrasLost(const QStringList& warnings);

    DocumentController& Controller;
    PartSelection& Selection;
    PageViews& Pages;
    ModalUi& Ui;
    QWidget* Parent;
    PhotoLoader& Photos;
    PartTool& Tool;
    StatusLine& Status;
    QString SettingsPath;
    std::function<void()> RecentFilesChanged;
    QString OpenFileName;
    QString SaveFileName;
};
