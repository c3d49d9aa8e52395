/*
 * Makes, opens, saves and restores the window's document, keeping the controller, page views,
 * status text and recent list in step. Opening a file and restoring a recovery copy both read and
 * check the document first and then meet in load, which blanks the old document through
 * newDocument and fills in the new one with a single edit. Only after that is it marked as saved
 * or unsaved. Saving ends in saveTo, which touches the saved mark and the recent list once the
 * file is written. newDocument and openFile ask nothing about unsaved changes; open and openRecent
 * put that question before calling on them.
 */
#include "ui/DocumentCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QSettings>

#include "model/document/DocumentFile.h"
#include "model/files/FileNames.h"
#include "model/document/NewPartDefaults.h"
#include "model/owndays/OwnDays.h"
#include "model/document/PageGeometry.h"
#include "model/document/PartFields.h"
#include "maker/CalendarMaker.h"
#include "output/DocumentPages.h"
#include "model/files/PaperTable.h"
#include "ui/CalendarWizard.h"
#include "ui/ModalUi.h"
#include "ui/PageView.h"
#include "ui/PartSelection.h"
#include "ui/PartTool.h"
#include "ui/PhotoLoader.h"
#include "ui/RecoveryCopy.h"
#include "ui/RenderPart.h"
#include "ui/WindowActions.h"
#include "ui/WindowSettings.h"

const QString DocumentCommands::DocumentFilter = QStringLiteral("Pelmoraﾌｧｲﾙ|*.pmr");

namespace
{
const QString kRecentGroup = QStringLiteral("Recent");

void storeRecent(const QString& settingsPath, const QStringList& files)
{
    // With an unusable settings file the list is simply not stored.
    if (!SettingsFileUsable(settingsPath)) return;
    QSettings s(settingsPath, QSettings::IniFormat);
    // The old group goes first, because a shorter list would otherwise leave entries behind:
    // storing two files over three would keep the old File3. Keys count from 1, so files[0]
    // becomes File1.
    s.remove(kRecentGroup);
    s.beginGroup(kRecentGroup);
    for (int i = 0; i < files.size() && i < WindowActions::kRecentCount; ++i)
        s.setValue(QStringLiteral("File%1").arg(i + 1), files[i]);
    s.endGroup();
    s.sync();
}
} // namespace

// Lets go of the selection, the tool's state and the part controls while the old document still
// stands, and only then has the controller replace it. It does not ask about unsaved changes.
void DocumentCommands::newDocument()
{
    Selection.clear();
    Tool.reset();
    Pages.dropControls();
    for (int p = 0; p < kPageCount; ++p) {
        Pages.pageView(p)->horizontalScrollBar()->setValue(0);
        Pages.pageView(p)->verticalScrollBar()->setValue(0);
    }
    const RenderContext ctx = ScreenRenderContext();
    // The blank pages get their size from the page setup in force, which is why load puts a file's
    // setup in place before calling here.
    Controller.newDocument(PageSizePixels(Controller.document().setup, ctx.dpiX, ctx.dpiY));
    Status.setStatusText(0, QStringLiteral("新規ｶﾚﾝﾀﾞｰ"));
    Pages.setActivePage(0);
}

void DocumentCommands::makeCalendar()
{
    ModalUi& ui = Ui;
    const TemplateList templates = LoadCalendarTemplates();
    // Layouts that cannot be read are only reported; the command goes on with the rest and stops
    // when none is left.
    if (!templates.warnings.isEmpty())
        ui.showWarning(Parent, QStringLiteral("読み込めないﾚｲｱｳﾄがあるため、使わずに続けます。\n%1")
                                   .arg(templates.warnings.join(u'\n')));
    if (templates.templates.isEmpty()) return;
    RenderContext ctx = ScreenRenderContext();
    // The wizard and MakeCalendarDocument share this context, so the screen's own resolution does
    // not change the positions in the finished document.
    ctx.dpiX = ctx.dpiY = 96.0; // the document's own pixels
    CalendarWizard wizard(Parent, ui, templates, PaperTable(LoadPaperRows(ProgramFolder())), ctx);
    wizard.offer(LoadWizardChoices(SettingsPath),
                 Controller.exists() && !DaysOf(Controller.document()).isEmpty());
    if (ui.runDialog(wizard) != QDialog::Accepted) return;
    // Stored as soon as the wizard is accepted, so the choices are remembered even if the question
    // about replaced pages is answered with no.
    SaveWizardChoices(SettingsPath, wizard.choices());
    const CalendarPlan plan = wizard.plan();
    // The edit below needs a document to work on, so a blank one is made when there is none.
    if (!Controller.exists()) {
        if (!confirmSave()) return;
        newDocument();
    }
    QStringList used;
    for (int p = 0; p < kPageCount; ++p)
        if (Controller.document().count(p) > 1) used.append(QString::number(p + 1));
    if (!used.isEmpty() &&
        !ui.askYesNo(Parent, QStringLiteral("ﾍﾟｰｼﾞ %1 の部品は新しいｶﾚﾝﾀﾞｰに置き換わります。\n"
                                            "よろしいですか？")
                                 .arg(used.join(QStringLiteral("、")))))
        return;
    const Document made = MakeCalendarDocument(plan, ctx);
    // The edit replaces every record, so a selection kept from before would refer to parts that
    // are gone.
    Selection.clear();
    Pages.edit(
        [&](Document& doc) {
            const QCborMap extras = doc.extras;
            doc = made;
            doc.extras = extras; // the document's own values stay
            EditResult all;
            // Marks all pages as changed, since each one is replaced and has to be drawn again.
            all.changed.set();
            return all;
        },
        {QStringLiteral("ｶﾚﾝﾀﾞｰを作る")});
    Pages.setActivePage(0);
}

// Stopping at the save question or cancelling the file dialog leaves the open document as it was.
void DocumentCommands::open()
{
    if (!confirmSave()) return;
    ModalUi::FileRequest r;
    r.title = QStringLiteral("Pelmoraﾌｧｲﾙを開く");
    r.filter = DocumentFilter;
    r.defaultSuffix = QStringLiteral("pmr");
    r.directory = FolderOf(OpenFileName);
    r.fileName = WithoutExtension(OpenFileName);
    if (const auto path = Ui.chooseFile(Parent, r)) {
        // Set before reading, so the next dialog starts from this name even if the file cannot be
        // opened.
        OpenFileName = *path;
        openFile(*path);
    }
}

bool DocumentCommands::saveTo(const QString& path)
{
    // Writing comes first: when it fails, the document keeps its former path, its unsaved state
    // and its title, and the caller gets false.
    if (!WriteDocumentFile(path, EncodeDocument(Controller.document()))) {
        Ui.showError(Parent, DocumentWriteMessage());
        return false;
    }
    Status.setStatusText(0, BareName(path));
    Controller.markSaved(path);
    // The path is read back from the controller, so the recent list holds the name the controller
    // keeps.
    rememberRecent(Controller.path());
    return true;
}

bool DocumentCommands::save(bool chooseName)
{
    QString path = Controller.path();
    if (chooseName || path.isEmpty()) {
        // The folder offered is that of the document's own file, else of the last saved name, else
        // of the last opened one. A new document after opening D:/a/x.pmr, with nothing saved yet,
        // therefore starts in D:/a.
        const QString previous = SaveFileName.isEmpty() ? OpenFileName : SaveFileName;
        ModalUi::FileRequest r;
        r.save = true;
        r.title = QStringLiteral("Pelmoraﾌｧｲﾙを保存");
        r.filter = DocumentFilter;
        r.defaultSuffix = QStringLiteral("pmr");
        const QString own = Controller.path();
        r.directory = FolderOf(own.isEmpty() ? previous : own);
        r.fileName = SuggestedDocumentName(Controller.document(), own);
        r.confirmOverwrite = true;
        const auto chosen = Ui.chooseFile(Parent, r);
        // Cancelling counts as not saved, which also stops a command waiting in confirmSave.
        if (!chosen) return false;
        SaveFileName = path = *chosen;
    }
    return saveTo(path);
}

bool DocumentCommands::confirmSave()
{
    // The controller gets the saving as a callback. save(false) asks for a name if the document
    // has none, and its false result means the document must not be given up.
    return Controller.confirmDiscard(Ui, Parent, [this] { return save(false); });
}

// Reads and checks the whole file before load touches anything, so both failures below leave the
// open document in place.
bool DocumentCommands::openFile(const QString& path)
{
    const DecodedDocument decoded = ReadDocumentFile(path);
    if (!decoded.doc) {
        Ui.showError(Parent, DocumentReadMessage());
        return false;
    }
    // Pages are drawn from the page setup; a size no page can have is refused before
    // anything is allocated, and the open document stays.
    if (!PageSetupDrawable(decoded.doc->setup, ScreenRenderContext())) {
        Ui.showError(Parent, UnusablePageSetupMessage());
        return false;
    }
    const QString drawingError = load(*decoded.doc, QFileInfo(path).absolutePath());
    Status.setStatusText(0, BareName(path));
    // Follows load, which fills the document through an edit; marking it earlier would not cover
    // the file's contents.
    Controller.markSaved(path);
    rememberRecent(Controller.path());
    // Shown once the title, path and recent list are settled. A drawing error does not make the
    // opening fail, so the result is still true.
    if (!drawingError.isEmpty()) Ui.showError(Parent, drawingError);
    showExtrasLost(decoded.warnings);
    return true;
}

// Replaces the document without any question or message. The order matters: the page setup, then
// the blank document sized from it, then the folder, then the contents. The callers set the title
// and the saved state afterwards.
QString DocumentCommands::load(const Document& file, const QString& folder)
{
    // Photos still waiting for the document being closed are not decoded.
    Photos.dropQueued();
    DocumentController& controller = Controller;
    controller.apply(
        [&](Document& doc) {
            doc.setup = file.setup;
            return EditResult();
        },
        {});
    newDocument();
    // Has to be known before the edit below, whose refresh draws parts with photos that may lie in
    // this folder.
    controller.setFolder(folder);
    // The frames keep the size of the page setup on this screen and take the file's
    // colours; a part whose calendar cannot be drawn is still kept with its record, so
    // the document stays whole and the next save keeps it. The error is told once.
    // Photos are decoded in the background, the page shown first, so the window shows the
    // page's other parts at once.
    Pages.setPhotosInBackground(true);
    const QString drawingError = Pages
                                     .edit(
                                         [&](Document& doc) {
                                             EditResult all;
                                             doc.extras = file.extras;
                                             for (int p = 0; p < kPageCount; ++p) {
                                                 doc.setPageColours(p, FrameFill(file.frame(p)),
                                                                    FrameOutline(file.frame(p)));
                                                 doc.records[p][0].Extras = file.frame(p).Extras;
                                                 // Starts at 1 because slot 0, the frame, was dealt
                                                 // with above by its colours and Extras alone. A page
                                                 // with a count of 3 gets slots 1 and 2 copied, and
                                                 // partCount becomes 3, frame included.
                                                 for (int s = 1; s < file.count(p); ++s)
                                                     doc.records[p][s] = file.part(p, s);
                                                 doc.partCount[p] = file.count(p);
                                                 all.changed.set(p);
                                             }
                                             return all;
                                         },
                                         {})
                                     .drawingError;
    // Background decoding is meant for opening only, so it is switched off again as soon as the
    // edit returns.
    Pages.setPhotosInBackground(false);
    return drawingError;
}

void DocumentCommands::showExtrasLost(const QStringList& warnings)
{
    if (warnings.isEmpty()) return;
    Ui.showWarning(Parent, DocumentWarningMessage(warnings) +
                               QStringLiteral("\n次に保存すると、使える内容だけで書き直します。"));
}

void DocumentCommands::openAtStart(const QString& path)
{
    // A relative name is made absolute here, since the dialogs and the recent list go on using it
    // later.
    const QString full = QFileInfo(path).absoluteFilePath();
    OpenFileName = full;
    openFile(full);
}

QStringList DocumentCommands::recentFiles() const
{
    const QString settings = SettingsPath;
    if (!SettingsFileUsable(settings)) return {};
    QSettings s(settings, QSettings::IniFormat);
    s.beginGroup(kRecentGroup);
    QStringList files;
    for (int i = 1; i <= WindowActions::kRecentCount; ++i) {
        const QString f = s.value(QStringLiteral("File%1").arg(i)).toString();
        // Blank and repeated entries are skipped and the gap closes: File1 = a, File2 empty and
        // File3 = b gives a, b. An index into this list is therefore not always the key's number
        // less one.
        if (!f.isEmpty() && !files.contains(f)) files << f;
    }
    return files;
}

void DocumentCommands::rememberRecent(const QString& path)
{
    QStringList files = recentFiles();
    // Removing the path before putting it in front moves a known file up instead of listing it
    // twice: opening c with a, b, c stored gives c, a, b. The comparison is by exact text.
    files.removeAll(path);
    files.prepend(path);
    storeRecent(SettingsPath, files.mid(0, WindowActions::kRecentCount));
    RecentFilesChanged();
}

void DocumentCommands::openRecent(int index)
{
    QStringList files = recentFiles();
    // The list is read afresh from the settings and may be shorter than the menu the index came
    // from.
    if (index < 0 || index >= files.size()) return;
    const QString path = files[index];
    // Checked ahead of the save question, so nobody is asked to save for a file that is gone. The
    // dead entry is removed and the menu told.
    if (!QFileInfo::exists(path)) {
        Ui.showError(Parent, QStringLiteral("ﾌｧｲﾙが見つかりません。\n%1").arg(path));
        files.removeAt(index);
        storeRecent(SettingsPath, files);
        RecentFilesChanged();
        return;
    }
    if (!confirmSave()) return;
    OpenFileName = path;
    openFile(path);
}

// Goes through the copies left behind until one is restored or none remains. Each pass ends with
// its copy either dropped or adopted; a refused copy is dropped for good.
bool DocumentCommands::offerRecovery()
{
    RecoveryCopy& recovery = Controller.recovery();
    while (const auto left = recovery.nextLeft()) {
        const QString name = left->source.isEmpty() ? QStringLiteral("新規ｶﾚﾝﾀﾞｰ")
                                                    : QDir::toNativeSeparators(left->source);
        const QString question =
            QStringLiteral("前回の編集内容が残っています。復元しますか？\n%1\n(%2 の内容)")
                .arg(name, left->written.toString(QStringLiteral("yyyy/MM/dd HH:mm")));
        if (!Ui.askYesNo(Parent, question)) {
            recovery.drop(*left);
            continue;
        }
        const DecodedDocument decoded = ReadDocumentFile(left->path);
        // The same two conditions as in openFile, but a copy that fails them is dropped and the
        // next one offered.
        if (!decoded.doc || !PageSetupDrawable(decoded.doc->setup, ScreenRenderContext())) {
            Ui.showError(Parent, DocumentReadMessage());
            recovery.drop(*left);
            continue;
        }
        // The copy becomes this window's own: it stays until the restored document is saved
        // or the window closes, so a second crash before the next copy loses nothing either.
        recovery.adopt(*left);
        // A document that never had a file has no folder to look for photos in.
        const QString folder = left->source.isEmpty() ? QString() : FolderOf(left->source);
        const QString drawingError = load(*decoded.doc, folder);
        // Back under its own name, so that 保存 writes it where it came from; never saved
        // as it stands.
        Controller.markUnsaved(left->source);
        // Without a source, the title 新規ｶﾚﾝﾀﾞｰ that newDocument set during load stays.
        if (!left->source.isEmpty()) Status.setStatusText(0, BareName(left->source));
        if (!drawingError.isEmpty()) Ui.showError(Parent, drawingError);
        showExtrasLost(decoded.warnings);
        return true;
    }
    return false;
}
