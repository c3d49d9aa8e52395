#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QMainWindow>

#include "model/document/Document.h"
#include "ui/CommandContext.h"
#include "ui/DocumentController.h"
#include "ui/WindowSettings.h"

class DocumentCommands;
class ModalUi;
class OutputCommands;
class PageView;
class PartCommands;
class PartControl;
class PartSelection;
class PartTool;
class PhotoLoader;
class QLabel;
class QPrinter;
class QPushButton;
class QTabWidget;
class WindowActions;

// The main window: wires the document controller, the twelve page views in the tab
// widget, the selection and the part tool, the actions and the command groups together,
// and keeps the window's settings and status bar. Every dialog and message goes through
// the modal seam it is given. The command groups see it only as their page views and
// status line.
class MainWindow : public QMainWindow, public PageViews, public StatusLine
{
    Q_OBJECT
public:
    struct Options {
        ModalUi* ui = nullptr;  // null: the real Qt dialogs
        QString settingsPath;   // empty: beside the executable (or the config folder)
        QString recoveryFolder; // empty: Pelmora in the user's cache folder
    };
    MainWindow();
    explicit MainWindow(const Options& options);
    ~MainWindow() override;

    DocumentController& controller() { return *Controller; }
    const DocumentController& controller() const { return *Controller; }
    const Document& document() const { return Controller->document(); }
    bool hasDocument() const { return Controller->exists(); }
    WindowActions& actions() { return *Actions; }
    DocumentCommands& documents() { return *Documents; }
    PartCommands& parts() { return *Parts; }
    OutputCommands& output() { return *Output; }
    PartSelection& selection() { return *Selection; }
    PartTool& tool() { return *Tool; }
    PhotoLoader& photos() const { return *Photos; }
    ModalUi& modalUi() { return *Ui; }

    // An edit through the document controller; the first part that could not be drawn
    // completely is returned, not shown.
    EditOutcome edit(const std::function<EditResult(Document&)>& operation,
                     const DocumentController::Step& step) override;

    int activePage() const override;
    void setActivePage(int page) override;
    PageView* pageView(int page) const override;
    // The control of a part, or null.
    PartControl* control(int page, int slot) const;

    // The pages' zoom in percent, the same on every page; records never depend on it.
    int zoom() const override { return Zoom; }
    // Shows the pages at `percent` (kept within 25..400 %), keeping the page point under
    // `anchor` (a point of the active page's visible area, its centre when none) in place.
    void setZoom(int percent, std::optional<QPoint> anchor = std::nullopt);
    void zoomIn(std::optional<QPoint> anchor = std::nullopt);
    void zoomOut(std::optional<QPoint> anchor = std::nullopt);
    // ﾍﾟｰｼﾞ全体: once, the zoom at which the whole page fits the active page's visible area.
    void zoomToFit();

    QString statusText(int panel) const override;
    void setStatusText(int panel, const QString& text) override;
    QTabWidget* tabs() const { return Tabs; }
    QPrinter& printer() { return *Printer; }

    // 元に戻す (`back`) or やり直し; the active page moves to what the step changed.
    void stepThroughHistory(bool back);
    // The page tabs' look: ﾀﾌﾞ, ﾎﾞﾀﾝ, ﾌﾗｯﾄﾎﾞﾀﾝ (0..2) and 上, 下, 左, 右 (0..3).
    void applyTabStyle(int style);
    void applyTabPosition(int position);

    QString settingsPath() const { return SettingsPath; }
    WindowSettings currentSettings() const;
    void saveSettings();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Only the commands set these, through their page views.
    void setPhotosInBackground(bool background) override { PhotosInBackground = background; }
    void dropControls() override;
    void buildPages();
    void buildStatusBar();
    void loadSettings();
    void pagesChanged(PageSet pages);
    // Undo, redo and the document's file moved: the Edit menu, the commands and the title
    // follow.
    void stateChanged();
    void selectionChanged(int before, int after);
    // The recent documents changed: the menu and the start hint follow.
    void recentFilesChanged();
    // The start hint over the pages (StartHint) while there is no document, listing the
    // recent documents; hidden once there is one.
    void updateStartHint();
    // The clickable ｶﾚﾝﾀﾞｰを作る hint over a new document's empty first page.
    void updateCalendarHint();
    void scrollPage(int steps);
    bool pageEvent(QObject* watched, QEvent* event); // presses, keys and drops on pages

    std::unique_ptr<ModalUi> OwnedUi;
    ModalUi* Ui = nullptr;
    QString SettingsPath;
    DocumentController* Controller = nullptr;
    PhotoLoader* Photos = nullptr;
    PartSelection* Selection = nullptr;
    WindowActions* Actions = nullptr;
    std::unique_ptr<PartTool> Tool;
    std::unique_ptr<DocumentCommands> Documents;
    std::unique_ptr<PartCommands> Parts;
    std::unique_ptr<OutputCommands> Output;
    QTabWidget* Tabs = nullptr;
    QLabel* StatusPanels[2] = {nullptr, nullptr};
    QLabel* RecoveryState = nullptr; // shown while recovery copies cannot be written
    QPushButton* CalendarHint = nullptr;
    std::unique_ptr<QPrinter> Printer;
    QString DrawingError; // the first drawing error of the edit in progress
    bool PhotosInBackground = false;
    int Zoom = 100;
    int WheelRemainder = 0;
    bool Shown = false;
    bool Closing = false;
};
