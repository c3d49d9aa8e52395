#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include <QMainWindow>
#include <QPointer>

#include "model/Document.h"
#include "render/PictureCache.h"
#include "render/RenderContext.h"
#include "ui/DragZones.h"
#include "ui/ModalUi.h"
#include "ui/WindowSettings.h"

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QScrollArea;
class QTabWidget;
class QToolBar;
class TImageEx;
class PrintSink;

// The main window, a view of the open document: owns the document value, the Modified
// flag, the drag state and the modal seam through which every dialog and message is
// shown. Twelve pages are tabs, each a scrolling area whose content widget holds one
// control per part record in page coordinates; PartSlots (page × 40 + slot, slot 0 the
// page frame) refers to them. Every change goes through Edit, which applies a document
// operation and rebuilds the changed pages' controls from their records. Page
// operations, part editing, dragging, documents and output live in their own files.
class TMain : public QMainWindow
{
    Q_OBJECT
public:
    struct Options {
        ModalUi* ui = nullptr; // null: the real Qt dialogs
        QString settingsPath;  // empty: beside the executable (or the config folder)
    };
    TMain();
    explicit TMain(const Options& options);
    ~TMain() override;

    // ---- document state ----
    std::array<TImageEx*, kPageCount * kSlotsPerPage> PartSlots{};
    TImageEx* CurrentPart = nullptr;
    int PressX = 0, PressY = 0, PressWidth = 0, PressHeight = 0;
    QRect PressBounds;     // the pressed part's page bounds at the press
    QPoint PressPagePoint; // where the press was, in page coordinates
    int DragNumber = 0;    // counts left presses: the moves of one drag make one step
    TDragZone DragMode = dzNone;
    TDragZone HoverZone = dzNone;
    bool Modified = false;

    // How an edit marks the document: always, never (page setup, loading), or only when
    // every changed part could be drawn (an edit from a part dialog).
    enum class Mark { Modified, Unmodified, ModifiedIfDrawn };
    // What an edit is called in the history of steps, and whether it joins the step before
    // it: consecutive edits with the same non-empty `mergeKey` form one step (a run of
    // arrow-key moves of one part).
    struct EditStep {
        QString name;
        QString mergeKey;
    };
    struct EditOutcome {
        EditResult result;
        QString drawingError; // the first part that could not be drawn completely
    };
    // The one edit path: applies `operation` to the document, refreshes the pages it
    // changed from their records and marks the document. Drawing errors are returned,
    // not shown.
    EditOutcome Edit(const std::function<EditResult(Document&)>& operation,
                     Mark mark = Mark::Modified, const EditStep& step = {});
    // Steps the edits so far make (edits that leave the document unmodified are none), and
    // the last of them; a command that is no edit ends a run of merging edits.
    int StepCount = 0;
    EditStep LastStep;
    void endStepMerge() { LastStep.mergeKey.clear(); }
    const Document& document() const { return Doc; }
    const TPageSetup& pageSetup() const { return Doc.setup; }

    TImageEx*& slot(int page, int s) { return PartSlots[page * kSlotsPerPage + s]; }
    TImageEx* slot(int page, int s) const { return PartSlots[page * kSlotsPerPage + s]; }
    int PartCount(int page) const { return Doc.count(page); }
    bool hasDocument() const { return DocumentExists; }
    int activePage() const;
    void setActivePage(int page);
    QScrollArea* pageArea(int page) const; // "Sb01".."Sb12"
    QWidget* pageContent(int page) const;  // parent of the page's part controls
    QPoint scrollOffset(int page) const;
    QPoint pagePosition(const TImageEx* part) const; // page coordinates of a part
    ModalUi& modalUi() { return *Ui; }
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString& text);

    // ---- commands ----
    void MenuItemClick(QObject* sender);
    void runCommand(int tag, QObject* sender = nullptr);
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

    // ---- parts ----
    int FindFreeSlot(int page, int slot); // -1: none
    void EditCalendarPart(int page, int slot);
    void EditImagePart(int page, int slot);
    void EditTextPart(int page, int slot);
    void SetFrameColours(int page, uint32_t fill, uint32_t outline);
    void ImageDblClick(TImageEx* sender);
    void BringPartToFront();
    void SendPartToBack();
    void DeletePart();
    void updatePageExtent(int page);
    // Rebuilds the page's controls from its records, reusing a control whose record is
    // unchanged; a drawing error is kept in `firstError` when that is still empty.
    void refreshPage(int page, QString& firstError);
    // Removes every part control; the next refresh builds them all afresh.
    void dropControls();

    // ---- selection and keys (Selection.cpp) ----
    // The part a left click or Tab chose on the page shown: outlined, with handles on an
    // image part, and the target of the arrow keys, Delete and Enter.
    TImageEx* Selected = nullptr;
    void selectPart(TImageEx* part);
    void clearSelection();
    // The next (or previous) part in slot order, wrapping at the ends.
    void selectNextPart(bool backwards);
    void moveSelectedPart(int dx, int dy);
    // A key pressed in the window; true when it acted on the selection.
    bool partKey(int key, Qt::KeyboardModifiers modifiers);
    // ---- photos dropped from the file manager (PhotoDrop.cpp) ----
    // Adds one image part per picture file, the first with its top-left at `at` (page
    // coordinates), each next one 10 pixels further right and down, in one step.
    void dropPhotos(int page, QPoint at, const QStringList& paths);
    // The size a new image part takes for a picture shown at `shown`: the picture's own,
    // or the largest with its proportions that fits the page when it is larger.
    QSize newPhotoSize(int page, QSize shown) const;

    // ---- dragging ----
    void ImageMouseDown(TImageEx* sender, Qt::MouseButton button, QPoint pos);
    // With Shift held, a corner drag keeps the picture's proportions.
    void ImageMouseMove(TImageEx* sender, QPoint pos, Qt::KeyboardModifiers modifiers = {});
    void ImageMouseUp(TImageEx* sender, Qt::MouseButton button);

    // ---- documents ----
    bool SaveDocument(const QString& path);
    bool OpenDocument(const QString& path);
    // A document named on the command line opens as the Open command would after its dialog.
    void OpenAtStart(const QString& path);
    QString OpenFileName;  // Od's file name
    QString SaveFileName;  // Sd's file name
    QString ImageFileName; // Spd's file name
    QString PictureFolder; // Opd's initial folder
    // Folder of the document last opened or saved: photos whose stored path is gone are
    // looked for there.
    QString DocumentFolder;

    // ---- output ----
    bool RenderPage(int page, QImage& dest) const;
    void SavePageImage(int page, const QString& path);
    // The document's own file names and the pictures its image parts use.
    QStringList documentFiles() const;
    void PrintPages();
    void PrintPagesTo(PrintSink& sink, int first, int end);
    void PageSetupCommand();
    // Takes a page setup and sizes every frame to it; the document stays unmodified.
    void ApplyPageSetup(const TPageSetup& setup);
    void OpenHelp();
    // Opens the user's copy of the holiday table in the desktop's editor, making the copy
    // from the program's table first.
    void EditHolidayTable();
    void CloseHelpWindow();
    void ShowAbout();

    // Shows the text of a drawing error, as the program's general error handler would.
    void showRenderError(const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildPages();
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormMouseWheel(int steps);
    void enableDocumentCommands();
    void applyTabStyle(int style);
    void applyTabPosition(int position);
    QAction* makeAction(const QString& name, int tag, const QString& caption);
    void attachPartHandlers(TImageEx* part);
    TImageEx* createControl(int page, int32_t kind);
    void drawControl(TImageEx& part, const TPartRecord& rec, const RenderContext& ctx,
                     QString& firstError);
    void destroyControl(TImageEx* part);
    // A part's place on a new part: the top-left corner of the page's visible area.
    QPoint visibleTopLeft(int page) const { return scrollOffset(page); }
    template <typename Dialog>
    void editInDialog(int page, int slot, bool (*show)(Dialog&, TPartRecord&));
    EditResult placePart(int page, int slot, TPartRecord rec, Mark mark, QString* drawingError);
    // The path as the document keeps it (cp932, within the path area), or a warning shown
    // and nothing.
    std::optional<QByteArray> storablePicturePath(const QString& path);
    void updateSelectionOverlay(int page);
    int currentSelectedSlot() const; // slot of the selection on the page shown, or -1
    bool pageEvent(QObject* watched, QEvent* event); // presses, keys and drops on pages
    // Slot of the selected part on the page shown; -1 when there is none.
    int currentSlot() const;
    int pageOf(const TImageEx* part) const; // -1: not on a page

    std::unique_ptr<ModalUi> OwnedUi;
    ModalUi* Ui = nullptr;
    QString SettingsPath;
    bool DocumentExists = false;
    bool Shown = false;
    bool Closing = false;
    int WheelRemainder = 0;
    Document Doc;
    // Part pictures kept across redraws, page copies, undo and output; drawing the page
    // picture fills it, so it is mutable.
    mutable PictureCache Pictures;
    QWidget* Discarded = nullptr; // holds removed part controls until they are deleted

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
