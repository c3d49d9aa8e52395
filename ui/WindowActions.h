#pragma once

#include <array>
#include <optional>

#include <QList>
#include <QObject>

class DocumentCommands;
class DocumentController;
class MainWindow;
class OutputCommands;
class PartCommands;
class PartSelection;
class QAction;
class QActionGroup;
class QMenu;
class QToolBar;

// The commands of the main window, one row each in the actions' table.
enum class Act {
    // ﾌｧｲﾙ
    NewDocument,
    MakeCalendar, // ｶﾚﾝﾀﾞｰを作る
    Open,
    Save,
    SaveAs,
    SaveImage,
    SavePdf,
    SaveAllImages, // 全ﾍﾟｰｼﾞを画像で保存
    PageSetup,
    Print,
    PrintPreview,
    Exit,
    // 編集: the part commands act on the selected part
    Undo,
    Redo,
    Copy,
    Paste,
    Duplicate,
    Remove,
    CentreAcross, // 左右中央
    CentreDown,   // 上下中央
    // 追加
    AddCalendar,
    AddImage,
    AddText,
    PageFill,
    PageOutline,
    // 表示
    ToolBar,
    CopyPage,
    MakeYear,
    ClearPage,
    ZoomIn,
    ZoomOut,
    Zoom100,
    ZoomFit,
    EditHolidays,
    OwnDays, // 予定と記念日
    // ﾍﾙﾌﾟ
    Help,
    About,
    // The parts' pop-up menu.
    EditPart,
    TrimPhoto, // ﾄﾘﾐﾝｸﾞ: shown for photos only
    CopyPart,
    PastePart,
    BringToFront,
    SendToBack,
    CentrePartAcross,
    CentrePartDown,
    DeletePart,
};
inline constexpr int kActCount = int(Act::DeletePart) + 1;

// Every command of the main window as an action made from one table: a row holds its
// object name and command number (property "tag", kept for accessibility), caption,
// shortcuts, whether it needs a document and what it does. The menus, the parts' pop-up
// menu and the tool bar are built from a table each in their final order. Commands that
// need a document follow the document state here and do nothing without one, however
// they are reached; any command first closes the arrow-key run in progress.
class WindowActions : public QObject
{
    Q_OBJECT
public:
    // What the commands act on.
    struct Context {
        MainWindow& window; // zoom, pages, history, tab look, closing
        DocumentController& controller;
        PartSelection& selection;
        DocumentCommands& documents;
        PartCommands& parts;
        OutputCommands& output;
    };
    WindowActions(MainWindow& window, const Context& context);

    QAction* action(Act command) const { return Actions[std::size_t(command)]; }
    // The tool bar's button that runs `command`, or null when it has none.
    QAction* button(Act command) const { return Buttons[std::size_t(command)]; }

    QMenu* fileMenu() const { return FileMenu; }
    QMenu* recentMenu() const { return RecentMenu; }
    QMenu* editMenu() const { return EditMenu; }
    QMenu* addMenu() const { return AddMenu; }
    QMenu* viewMenu() const { return ViewMenu; }
    QMenu* tabStyleMenu() const { return TabStyleMenu; }
    QMenu* tabPositionMenu() const { return TabPositionMenu; }
    QMenu* helpMenu() const { return HelpMenu; }
    QMenu* partMenu() const { return PartMenu; }
    QMenu* fitMenu() const { return FitMenu; }
    QActionGroup* tabStyles() const { return TabStyles; } // ﾀﾌﾞ, ﾎﾞﾀﾝ, ﾌﾗｯﾄﾎﾞﾀﾝ
    QActionGroup* tabPositions() const { return TabPositions; } // 上, 下, 左, 右
    QActionGroup* photoFits() const { return PhotoFits; } // 引き伸ばす, 全体を表示, 枠いっぱい
    QToolBar* tools() const { return Tools; }

    // Commands that need a document follow `exists`; true when that changed anything.
    bool setDocumentExists(bool exists);
    // The recent documents, newest first; the menu's items keep their actions.
    void setRecentFiles(const QStringList& files);
    QAction* recentItem(int index) const;
    static constexpr int kRecentCount = 8;

private:
    QAction* make(const char* name, int tag, const QString& caption);
    QMenu* menu(QWidget* parent, const char* name, int tag, const QString& caption);
    void buildMenus(MainWindow& window);
    void buildToolBar(MainWindow& window);
    void connectMenus();
    // Runs `run` as a command: refused without a document when `needsDocument`.
    template <typename Run> void on(QAction* action, bool needsDocument, Run run);

    Context Target;
    std::array<QAction*, kActCount> Actions{};
    std::array<QAction*, kActCount> Buttons{};
    QMenu* FileMenu = nullptr;
    QMenu* RecentMenu = nullptr;
    QMenu* EditMenu = nullptr;
    QMenu* AddMenu = nullptr;
    QMenu* ViewMenu = nullptr;
    QMenu* TabStyleMenu = nullptr;
    QMenu* TabPositionMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    QMenu* PartMenu = nullptr;
    QMenu* FitMenu = nullptr;
    QActionGroup* TabStyles = nullptr;
    QActionGroup* TabPositions = nullptr;
    QActionGroup* PhotoFits = nullptr;
    QToolBar* Tools = nullptr;
    QList<QAction*> DocumentActions; // every action whose command needs a document
    std::optional<bool> DocumentShown;
};
