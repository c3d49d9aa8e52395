#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QThreadPool>

#include "model/Document.h"
#include "model/DocumentHistory.h"
#include "model/PhotoFit.h"
#include "render/PictureCache.h"
#include "render/RenderContext.h"
#include "ui/DragZones.h"
#include "ui/ModalUi.h"
#include "ui/WindowSettings.h"

class QAction;
class QLabel;
class QMenu;
class QPainter;
class QPrinter;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class QToolBar;
class PartControl;
class PrintSink;
class RecoveryCopy;
struct PagePaint;

// The main window, a view of the open document: owns the document value, its undo
// history, the Modified flag (which follows the history), the drag state and the modal
// seam through which every dialog and message is shown. Twelve pages are tabs, each a
// scrolling area whose content widget holds one control per part record in page
// coordinates; PartSlots (page × 40 + slot, slot 0 the page frame) refers to them. Every
// change goes through Edit, which applies a document operation, records it as a step and
// rebuilds the changed pages' controls from their records. Page operations, part editing,
// dragging, history, documents and output live in their own files.
class TMain : public QMainWindow
{
    Q_OBJECT
public:
    struct Options {
        ModalUi* ui = nullptr;  // null: the real Qt dialogs
        QString settingsPath;   // empty: beside the executable (or the config folder)
        QString recoveryFolder; // empty: Pelmora in the user's cache folder
    };
    TMain();
    explicit TMain(const Options& options);
    ~TMain() override;

    // ---- document state ----
    std::array<PartControl*, kPageCount * kSlotsPerPage> PartSlots{};
    PartControl* CurrentPart = nullptr;
    QRect PressBounds;       // the pressed part's page bounds at the press
    QPoint PressScreenPoint; // where the press was on the page's content widget (screen)
    TDragZone DragMode = dzNone;
    TDragZone HoverZone = dzNone;
    int DragMergeId = 0; // the merge id of the drag in progress
    bool Modified = false;

    // What an edit is in the undo history. A step has the name the Edit menu shows; edits
    // in a row with the same non-zero merge id are one step (a drag, a run of key moves).
    // An edit without a name is no step: it makes a new starting point, the history is
    // emptied and Modified is left as it was (loading a document, test fixtures).
    struct Step {
        QString name;
        int mergeId = 0;
    };
    struct EditOutcome {
        EditResult result;
        QString drawingError; // the first part that could not be drawn completely
    };
    // The one edit path: applies `operation` to the document, refreshes the pages it
    // changed from their records, records the change as `step` in the undo history and
    // lets Modified follow it. A change that leaves the document as it was makes no step.
    // Drawing errors are returned, not shown.
    EditOutcome Edit(const std::function<EditResult(Document&)>& operation, const Step& step);
    // A fresh merge id, one per drag and one per run of arrow-key moves.
    int newMergeId() { return ++LastMergeId; }
    // Undo and redo of the last step; the pages it changed are redrawn and the active page
    // moves to the lowest of them unless it is among them.
    void Undo();
    void Redo();
    const DocumentHistory& history() const { return History; }
    const Document& document() const { return Doc; }
    const TPageSetup& pageSetup() const { return Doc.setup; }

    PartControl*& slot(int page, int s) { return PartSlots[page * kSlotsPerPage + s]; }
    PartControl* slot(int page, int s) const { return PartSlots[page * kSlotsPerPage + s]; }
    int PartCount(int page) const { return Doc.count(page); }
    bool hasDocument() const { return DocumentExists; }
    int activePage() const;
    void setActivePage(int page);
    QScrollArea* pageArea(int page) const; // "Sb01".."Sb12"
    QWidget* pageContent(int page) const;  // parent of the page's part controls
    QPoint scrollOffset(int page) const;
    QPoint pagePosition(const PartControl* part) const; // page coordinates of a part
    ModalUi& modalUi() { return *Ui; }
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString& text);

    // ---- commands ----
    void MenuItemClick(QObject* sender);
    void runCommand(int tag, QObject* sender = nullptr);
    void MakeCalendar();
    void TrimPhoto();
    // Asks whether to save unsaved changes before the document is replaced or closed.
    // False when the command must stop: the user chose キャンセル, or chose はい and the
    // save did not happen.
    bool ConfirmSave();

    // ---- settings ----
    void LoadSettings();
    void SaveSettings();
    QString settingsPath() const { return SettingsPath; }
    WindowSettings currentSettings() const;

    // ---- page operations ----
    void NewDocument();
    void ClearPage(int page);
    void CopyPage();
    // Makes the other eleven pages from the active one, a month apart each.
    void MakeYear();

    // ---- parts ----
    int FindFreeSlot(int page, int slot); // -1: none
    void EditCalendarPart(int page, int slot);
    void EditImagePart(int page, int slot);
    void EditTextPart(int page, int slot);
    // Colours a page frame as a loaded document would: no step, Modified untouched.
    void SetFrameColours(int page, uint32_t fill, uint32_t outline);
    void ImageDblClick(PartControl* sender);
    void BringPartToFront();
    void SendPartToBack();
    void DeletePart();
    // The clipboard holds a copy of the part in `slot` of the active page.
    void CopyPart(int slot);
    // The clipboard's part onto the active page, at its own place or 10 px further right
    // and down when the page holds it there; its new slot, or -1.
    int PastePart();
    // A copy of the part in `slot` 10 px further right and down; its new slot, or -1.
    int DuplicatePart(int slot);
    void updatePageExtent(int page);
    // Rebuilds the page's controls from its records, reusing a control whose record is
    // unchanged; a drawing error is kept in `firstError` when that is still empty.
    void refreshPage(int page, QString& firstError);
    // Removes every part control; the next refresh builds them all afresh.
    void dropControls();

    // ---- selection and keys (Selection.cpp) ----
    // The part a left click or Tab chose on the page shown: outlined, with handles on an
    // image part, and the target of the arrow keys, Delete and Enter.
    PartControl* Selected = nullptr;
    void selectPart(PartControl* part);
    void clearSelection();
    // The next (or previous) part in slot order, wrapping at the ends.
    void selectNextPart(bool backwards);
    // Moves the selected part by (dx, dy), held back as a drag is so that it stays where the
    // page can be scrolled to it. Presses in a row on one part are one step.
    void moveSelectedPart(int dx, int dy);
    // The next arrow-key move starts a step of its own: after a change of selection and
    // after any other command.
    void endKeyRun() { KeyMergeId = newMergeId(); }
    // A key pressed in the window; true when it acted on the selection.
    bool partKey(int key, Qt::KeyboardModifiers modifiers);
    // ---- photos dropped from the file manager (PhotoDrop.cpp) ----
    // Adds one image part per picture file, the first with its top-left at `at` (page
    // coordinates), each next one 10 pixels further right and down, in one step.
    void dropPhotos(int page, QPoint at, const QStringList& paths);
    // The size a new image part takes for a picture shown at `shown`: the picture's own,
    // or the largest with its proportions that fits the page when it is larger.
    QSize newPhotoSize(int page, QSize shown) const;

    // ---- zoom (Zooming.cpp) ----
    // The pages' zoom in percent, the same on every page; records never depend on it.
    int zoom() const { return Zoom; }
    // Shows the pages at `percent` (kept within 25..400 %), keeping the page point under
    // `anchor` (a point of the active page's visible area, its centre when none) in place.
    void setZoom(int percent, std::optional<QPoint> anchor = std::nullopt);
    void zoomIn(std::optional<QPoint> anchor = std::nullopt);
    void zoomOut(std::optional<QPoint> anchor = std::nullopt);
    // ﾍﾟｰｼﾞ全体: once, the zoom at which the whole page fits the active page's visible area.
    void zoomToFit();
    // Where the control of a part with record `rec` stands on its page's content widget.
    QRect controlBounds(const TPartRecord& rec) const;
    // A point of a page's content widget in page coordinates.
    QPoint toPage(QPoint content) const;

    // ---- dragging ----
    void ImageMouseDown(PartControl* sender, Qt::MouseButton button, QPoint pos);
    // With Shift held, a corner drag keeps the picture's proportions.
    void ImageMouseMove(PartControl* sender, QPoint pos, Qt::KeyboardModifiers modifiers = {});
    void ImageMouseUp(PartControl* sender, Qt::MouseButton button);

    // ---- documents ----
    bool SaveDocument(const QString& path);
    bool OpenDocument(const QString& path);
    // 保存 writes to the document's own file; a document without one, or `chooseName`,
    // asks for a name first. False when nothing was written.
    bool Save(bool chooseName);
    // Opens the n-th (0-based) of the recent documents, asking the save question first.
    void OpenRecent(int index);
    QStringList recentFiles() const;
    // The document's own file: the one opened or last saved; empty for a new document.
    QString documentPath() const { return DocumentPath; }
    // This window's recovery copy, kept while there are unsaved changes (written every two
    // minutes).
    QString recoveryPath() const;
    void WriteRecoveryCopy();
    void RemoveRecoveryCopy();
    // At start: offers, newest first, each recovery copy that no running window owns,
    // naming its document and time; true when one was restored. A restored document keeps
    // its own file (a new one stays 新規ｶﾚﾝﾀﾞｰ) and is marked as changed; the copies not
    // yet offered stay for the next start.
    bool OfferRecovery();
    // A document named on the command line opens as the Open command would after its dialog.
    void OpenAtStart(const QString& path);
    QString OpenFileName;  // Od's file name
    QString SaveFileName;  // Sd's file name
    QString ImageFileName; // Spd's file name
    QString PictureFolder; // Opd's initial folder
    // Folder of the document last opened or saved: photos whose stored path is gone are
    // looked for there.
    QString DocumentFolder;

    // ---- photos ----
    // Whether a photo of a part is still being decoded in the background.
    bool photosLoading() const;
    // Waits until every photo asked for is decoded and shown.
    void waitForPhotos();
    // Decodes the photo of an image part again, in the background, when its control now
    // shows it larger than it was decoded (after a drag has resized it).
    void ensurePhotoSize(PartControl& part);

    // ---- output ----
    // The screen's context with the document's folder, for drawing the document's pages.
    RenderContext OutputContext() const;
    bool RenderPage(int page, QImage& dest) const;
    void SavePageImage(int page, const QString& path);
    // The document's own file names and the pictures its image parts use.
    QStringList documentFiles() const;
    void PrintPages();
    void PrintPagesTo(PrintSink& sink, int first, int end);
    // One PDF of every page with parts, placed on paper as printing places it.
    void SaveDocumentPdf(const QString& path);
    // The pages with parts as they will print, in Qt's print preview; its print button
    // runs the print command.
    void PrintPreview();
    // Draws every page with parts onto the printer, one printer page each.
    void PaintPrintedPages(QPrinter& printer);
    QString PdfFileName; // the PDF dialog's file name
    void PageSetupCommand();
    // Takes a page setup and sizes every frame to it, a step of its own: the file keeps
    // the page setup, so a changed paper has to be saved.
    void ApplyPageSetup(const TPageSetup& setup);
    void OpenHelp();
    // Opens the user's copy of the holiday table in the desktop's editor, making the copy
    // from the program's table first.
    void EditHolidayTable();
    void CloseHelpWindow();
    void ShowAbout();

    // Shows the text of a drawing error, as the program's general error handler would.
    void showRenderError(const QString& message);
    std::optional<TPartRecord> clipboardPart() const;
    // ｺﾋﾟｰ, 貼り付け, 複製 and 削除 of the selected part, at the end of the 編集 menu.
    void addPartClipboardItems(QMenu* edit);
    void runEditPartCommand(int tag);
    int addCopyOf(TPartRecord rec, QPoint at, const QString& stepName);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    // The Edit menu, 名前を付けて保存 and the recent documents: added to the menus built by
    // buildMenus in this one place.
    void buildDocumentMenus(QMenu* fileMenu, QAction* addMenuTitle);
    void rebuildRecentMenu();
    void rememberRecent(const QString& path);
    // After any change of the document or its history: Modified, the Edit menu's items and
    // the window title follow.
    void historyChanged();
    void updateTitle();
    // Refreshes the pages in `pages`; the first drawing error goes to `firstError`.
    void refreshPages(PageSet pages, QString& firstError);
    void stepTo(PageSet pages);
    // The document as it now stands is the one in `path` (empty: a new document).
    void documentSaved(const QString& path);
    // Puts `file` in place of the document as a new starting point, its photos looked for
    // in `folder` too; the first drawing error, not shown.
    QString loadDocument(const Document& file, const QString& folder);
    // Says once what of an opened document's extension block could not be used.
    void showExtrasLost(const QStringList& warnings);
    void buildToolBar();
    void buildPages();
    void FormCreate();
    void FormShow();
    bool FormClose(); // false: the window stays open
    void FormMouseWheel(int steps);
    // Puts the page's controls where the zoom shows their records and sizes the page.
    void layoutPage(int page);
    // A control of a part other than a photo, drawn at the zoom through the page painter;
    // false at 100 %, where its picture shows.
    bool paintZoomed(const PartControl& part, QPainter& painter) const;
    // Device pixels per page pixel that a photo shown on `widget` is decoded for.
    double photoScale(const QWidget& widget) const;
    // Every action whose command needs a document (NeedsDocument) follows `enabled`, and
    // so does DocumentExists.
    void setDocumentCommandsEnabled(bool enabled);
    // The PDF and print preview commands, put into the file menu beside their kin.
    void addPdfAndPreviewItems(QMenu* fileMenu);
    // ---- making a calendar, a photo's fit and trimming (CalendarWizardCommands.cpp) ----
    void addCalendarWizardItems(QMenu* fileMenu, QMenu* partMenu);
    void updateCalendarHint();
    void setCurrentPhotoFit(PhotoFit fit);
    // A single picture dropped onto a photo replaces its picture; false when no photo is
    // under `at` (page coordinates).
    bool replacePhotoAt(int page, QPoint at, const QString& path);
    QPushButton* CalendarHint = nullptr;
    void applyTabStyle(int style);
    void applyTabPosition(int position);
    QAction* makeAction(const QString& name, int tag, const QString& caption);
    void attachPartHandlers(PartControl* part);
    PartControl* createControl(int page, int32_t kind);
    void drawControl(PartControl& part, const TPartRecord& rec, const RenderContext& ctx,
                     QString& firstError);
    void destroyControl(PartControl* part);
    // Shows the photo of an image part: decoded here (or found in the cache), or, when
    // `background`, the placeholder until the photo threads have decoded it.
    void drawPhoto(PartControl& part, const TPartRecord& rec, bool background);
    void requestPhoto(PartControl& part, const TPartRecord& rec, int priority);
    void photoArrived(PartControl* part, int request, const PartPicture& picture);
    void startQueuedPhotos();
    RenderContext photoContext() const;
    PagePaint photoOptions(const PartControl& part) const;
    // A part's place on a new part: the top-left corner of the page's visible area.
    QPoint visibleTopLeft(int page) const { return scrollOffset(page); }
    template <typename Dialog>
    void editInDialog(int page, int slot, bool (*show)(Dialog&, TPartRecord&));
    EditResult placePart(int page, int slot, TPartRecord rec, QString* drawingError,
                         QPoint shift = QPoint());
    // False, with a warning shown, for a path longer than the system allows.
    bool storablePicturePath(const QString& path);
    void updateSelectionOverlay(int page);
    int currentSelectedSlot() const; // slot of the selection on the page shown, or -1
    bool pageEvent(QObject* watched, QEvent* event); // presses, keys and drops on pages
    // Slot of the selected part on the page shown; -1 when there is none.
    int currentSlot() const;
    int pageOf(const PartControl* part) const; // -1: not on a page

    static const QString DocumentFilter; // the file dialogs' filter for documents
    std::unique_ptr<ModalUi> OwnedUi;
    ModalUi* Ui = nullptr;
    QString SettingsPath;
    bool DocumentExists = false;
    bool Shown = false;
    bool Closing = false;
    int WheelRemainder = 0;
    int Zoom = 100;
    Document Doc;
    DocumentHistory History;
    int LastMergeId = 0;
    int KeyMergeId = 0; // the merge id the arrow-key moves share until endKeyRun
    QString DocumentPath;
    std::unique_ptr<RecoveryCopy> Recovery;
    QTimer* RecoveryTimer = nullptr;
    QLabel* RecoveryState = nullptr; // shown while recovery copies cannot be written
    QMenu* RecentMenu = nullptr;
    // Part pictures kept across redraws, page copies, undo and output; drawing the page
    // picture fills it, so it is mutable.
    mutable PictureCache Pictures;
    // Decodes photos while a document opens (both cores); waited for before the cache goes.
    mutable QThreadPool PhotoPool;
    bool PhotosInBackground = false; // set while a document opens
    struct QueuedPhoto {
        std::function<void()> decode;
        int priority = 0;
    };
    std::vector<QueuedPhoto> QueuedPhotos; // started once the window has painted
    QWidget* Discarded = nullptr;          // holds removed part controls until they are deleted

public:
    // Widgets, named as the program's forms name them.
    QToolBar* Tb = nullptr;
    QTabWidget* Pc = nullptr;
    QLabel* SbPanel[2] = {nullptr, nullptr};
    QMenu* Pm = nullptr;
    QMenu* Mm3 = nullptr;
    std::unique_ptr<QPrinter> Printer;
};

// Finds an action or menu by its object name ("Mm1_3", "ToolButton6", "Pm2").
QAction* findAction(const QObject* root, const QString& name);
