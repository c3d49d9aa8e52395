// Saving the document to its file and opening a document file, the save question, the
// recent documents and the recovery copy kept while there are unsaved changes.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>

#include "model/DocumentFile.h"
#include "model/FileNames.h"
#include "model/PageGeometry.h"
#include "output/DocumentPages.h"
#include "model/PartFields.h"
#include "ui/RecoveryCopy.h"
#include "ui/RenderPart.h"
#include "ui/PartControl.h"
#include "ui/CommandNumbers.h"
#include "ui/TMain.h"

const QString TMain::DocumentFilter = QStringLiteral("Pelmoraﾌｧｲﾙ|*.pmr");

namespace
{
constexpr int kRecentCount = 8;
const QString kRecentGroup = QStringLiteral("Recent");

// A menu shows "&" as the mark of a shortcut letter unless it is doubled.
QString menuText(QString name)
{
    return name.replace(u'&', QStringLiteral("&&"));
}
} // namespace

bool TMain::SaveDocument(const QString& path)
{
    if (!WriteDocumentFile(path, EncodeDocument(Doc))) {
        Ui->showError(this, DocumentWriteMessage());
        return false;
    }
    setStatusText(0, BareName(path));
    DocumentFolder = QFileInfo(path).absolutePath();
    documentSaved(path);
    return true;
}

bool TMain::Save(bool chooseName)
{
    QString path = DocumentPath;
    if (chooseName || path.isEmpty()) {
        const QString previous = SaveFileName.isEmpty() ? OpenFileName : SaveFileName;
        ModalUi::FileRequest r;
        r.save = true;
        r.title = QStringLiteral("Pelmoraﾌｧｲﾙを保存");
        r.filter = DocumentFilter;
        r.defaultSuffix = QStringLiteral("pmr");
        r.directory = FolderOf(previous);
        r.fileName = BareName(previous);
        r.confirmOverwrite = true;
        const auto chosen = Ui->chooseFile(this, r);
        if (!chosen) return false;
        SaveFileName = path = *chosen;
    }
    return SaveDocument(path);
}

bool TMain::ConfirmSave()
{
    if (!Modified) return true;
    switch (Ui->askYesNoCancel(this, QStringLiteral("内容が変更されてます、保存しますか？"))) {
    case ModalUi::Answer::Yes:
        return Save(false); // a cancelled or failed save keeps the document
    case ModalUi::Answer::No:
        return true;
    case ModalUi::Answer::Cancel:
        break;
    }
    return false;
}

void TMain::documentSaved(const QString& path)
{
    DocumentPath = QFileInfo(path).absoluteFilePath();
    History.markSaved();
    historyChanged();
    rememberRecent(DocumentPath);
    RemoveRecoveryCopy();
}

bool TMain::OpenDocument(const QString& path)
{
    const DecodedDocument decoded = ReadDocumentFile(path);
    if (!decoded.doc) {
        Ui->showError(this, DocumentReadMessage());
        return false;
    }
    // Pages are drawn from the page setup; a size no page can have is refused before
    // anything is allocated, and the open document stays.
    if (!PageSetupDrawable(decoded.doc->setup, ScreenRenderContext())) {
        Ui->showError(this, UnusablePageSetupMessage());
        return false;
    }
    const QString drawingError = loadDocument(*decoded.doc, QFileInfo(path).absolutePath());
    setStatusText(0, BareName(path));
    documentSaved(path);
    if (!drawingError.isEmpty()) showRenderError(drawingError);
    showExtrasLost(decoded.warnings);
    return true;
}

QString TMain::loadDocument(const Document& file, const QString& folder)
{
    Doc.setup = file.setup;
    // Photos still waiting for the document being closed are not decoded.
    QueuedPhotos.clear();
    PhotoPool.clear();
    NewDocument();
    DocumentFolder = folder;
    // The frames keep the size of the page setup on this screen and take the file's
    // colours; a part whose calendar cannot be drawn is still kept with its record, so
    // the document stays whole and the next save keeps it. The error is told once.
    // Photos are decoded in the background, the page shown first, so the window shows the
    // page's other parts at once.
    PhotosInBackground = true;
    const QString drawingError =
        Edit(
            [&](Document& doc) {
                EditResult all;
                doc.extras = file.extras;
                for (int p = 0; p < kPageCount; ++p) {
                    doc.setPageColours(p, FrameFill(file.frame(p)), FrameOutline(file.frame(p)));
                    doc.records[p][0].Extras = file.frame(p).Extras;
                    for (int s = 1; s < file.count(p); ++s)
                        doc.records[p][s] = file.part(p, s);
                    doc.partCount[p] = file.count(p);
                    all.changed.set(p);
                }
                return all;
            },
            Step())
            .drawingError;
    PhotosInBackground = false;
    return drawingError;
}

void TMain::showExtrasLost(const QStringList& warnings)
{
    if (warnings.isEmpty()) return;
    Ui->showWarning(this, DocumentWarningMessage(warnings) +
                              QStringLiteral("\n次に保存すると、使える内容だけで書き直します。"));
}

void TMain::OpenAtStart(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    OpenFileName = full;
    OpenDocument(full);
}

// ---- recent documents ----

QStringList TMain::recentFiles() const
{
    if (!SettingsFileUsable(SettingsPath)) return {};
    QSettings s(SettingsPath, QSettings::IniFormat);
    s.beginGroup(kRecentGroup);
    QStringList files;
    for (int i = 1; i <= kRecentCount; ++i) {
        const QString f = s.value(QStringLiteral("File%1").arg(i)).toString();
        if (!f.isEmpty() && !files.contains(f)) files << f;
    }
    return files;
}

namespace
{
void storeRecent(const QString& settingsPath, const QStringList& files)
{
    if (!SettingsFileUsable(settingsPath)) return;
    QSettings s(settingsPath, QSettings::IniFormat);
    s.remove(kRecentGroup);
    s.beginGroup(kRecentGroup);
    for (int i = 0; i < files.size() && i < kRecentCount; ++i)
        s.setValue(QStringLiteral("File%1").arg(i + 1), files[i]);
    s.endGroup();
    s.sync();
}
} // namespace

void TMain::rememberRecent(const QString& path)
{
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    storeRecent(SettingsPath, files.mid(0, kRecentCount));
    rebuildRecentMenu();
}

void TMain::rebuildRecentMenu()
{
    if (!RecentMenu) return;
    // The items stay and change their text: one of them may be the item being chosen.
    if (RecentMenu->actions().isEmpty())
        for (int i = 0; i < kRecentCount; ++i)
            RecentMenu->addAction(
                makeAction(QStringLiteral("Recent%1").arg(i + 1), cmdRecentFirst + i, QString()));
    const QStringList files = recentFiles();
    const QList<QAction*> items = RecentMenu->actions();
    for (int i = 0; i < items.size(); ++i) {
        const bool used = i < files.size();
        items[i]->setVisible(used);
        items[i]->setText(
            used ? QStringLiteral("%1 %2").arg(i + 1).arg(menuText(FileNameOf(files[i])))
                 : QString());
        items[i]->setStatusTip(used ? files[i] : QString());
        items[i]->setToolTip(used ? files[i] : QString());
    }
    RecentMenu->setEnabled(!files.isEmpty());
}

void TMain::OpenRecent(int index)
{
    QStringList files = recentFiles();
    if (index < 0 || index >= files.size()) return;
    const QString path = files[index];
    if (!QFileInfo::exists(path)) {
        Ui->showError(this, QStringLiteral("ﾌｧｲﾙが見つかりません。\n%1").arg(path));
        files.removeAt(index);
        storeRecent(SettingsPath, files);
        rebuildRecentMenu();
        return;
    }
    if (!ConfirmSave()) return;
    OpenFileName = path;
    OpenDocument(path);
}

// ---- recovery copy ----

QString TMain::recoveryPath() const
{
    return Recovery->path();
}

void TMain::WriteRecoveryCopy()
{
    if (!DocumentExists || !Modified) return;
    // Written whole or not at all: a crash while writing leaves the previous copy.
    RecoveryState->setVisible(!Recovery->write(EncodeDocument(Doc), DocumentPath));
}

void TMain::RemoveRecoveryCopy()
{
    Recovery->remove();
}

bool TMain::OfferRecovery()
{
    while (const auto left = Recovery->nextLeft()) {
        const QString name = left->source.isEmpty() ? QStringLiteral("新規ｶﾚﾝﾀﾞｰ")
                                                    : QDir::toNativeSeparators(left->source);
        const QString question =
            QStringLiteral("前回の編集内容が残っています。復元しますか？\n%1\n(%2 の内容)")
                .arg(name, left->written.toString(QStringLiteral("yyyy/MM/dd HH:mm")));
        if (!Ui->askYesNo(this, question)) {
            Recovery->drop(*left);
            continue;
        }
        const DecodedDocument decoded = ReadDocumentFile(left->path);
        if (!decoded.doc || !PageSetupDrawable(decoded.doc->setup, ScreenRenderContext())) {
            Ui->showError(this, DocumentReadMessage());
            Recovery->drop(*left);
            continue;
        }
        // The copy becomes this window's own: it stays until the restored document is saved
        // or the window closes, so a second crash before the next copy loses nothing either.
        Recovery->adopt(*left);
        const QString folder = left->source.isEmpty() ? QString() : FolderOf(left->source);
        const QString drawingError = loadDocument(*decoded.doc, folder);
        if (!left->source.isEmpty()) {
            // Back under its own name, so that 保存 writes it where it came from.
            DocumentPath = QFileInfo(left->source).absoluteFilePath();
            setStatusText(0, BareName(left->source));
        }
        Modified = true;
        History.clear(false); // never saved as it stands
        historyChanged();
        if (!drawingError.isEmpty()) showRenderError(drawingError);
        showExtrasLost(decoded.warnings);
        return true;
    }
    return false;
}
