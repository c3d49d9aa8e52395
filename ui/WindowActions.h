#pragma once

#include <optional>

#include <QList>
#include <QObject>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;

// Every command of the main window as a named action, with the menus, the parts' pop-up
// menu and the tool bar built from one table each in their final order. An action keeps
// the object name and the command number (property "tag") it always had; commands that
// need a document follow the document state here, in one place. The window connects each
// action to what it does.
class WindowActions : public QObject
{
    Q_OBJECT
public:
    explicit WindowActions(QMainWindow& window);

    // ﾌｧｲﾙ
    QAction* newDocument;
    QAction* makeCalendar; // ｶﾚﾝﾀﾞｰを作る
    QAction* open;
    QMenu* recentMenu;
    QAction* save;
    QAction* saveAs;
    QAction* saveImage;
    QAction* savePdf;
    QAction* saveAllImages; // 全ﾍﾟｰｼﾞを画像で保存
    QAction* pageSetup;
    QAction* print;
    QAction* printPreview;
    QAction* exit;
    // 編集
    QAction* undo;
    QAction* redo;
    QAction* copy;
    QAction* paste;
    QAction* duplicate;
    QAction* remove;
    QAction* centreAcross; // 左右中央 and 上下中央 of the selected part
    QAction* centreDown;
    // 追加
    QAction* addCalendar;
    QAction* addImage;
    QAction* addText;
    QAction* pageFill;
    QAction* pageOutline;
    // 表示
    QAction* toolBar;
    QAction* copyPage;
    QAction* makeYear;
    QAction* clearPage;
    QAction* zoomIn;
    QAction* zoomOut;
    QAction* zoom100;
    QAction* zoomFit;
    QMenu* tabStyleMenu;
    QActionGroup* tabStyles; // ﾀﾌﾞ, ﾎﾞﾀﾝ, ﾌﾗｯﾄﾎﾞﾀﾝ
    QMenu* tabPositionMenu;
    QActionGroup* tabPositions; // 上, 下, 左, 右
    QAction* editHolidays;
    QAction* ownDays; // 予定と記念日
    QMenu* viewMenu;
    // ﾍﾙﾌﾟ
    QAction* help;
    QAction* about;
    // The parts' pop-up menu.
    QMenu* partMenu;
    QAction* editPart;
    QAction* trimPhoto; // ﾄﾘﾐﾝｸﾞ and 表示方法: shown for photos only
    QMenu* fitMenu;
    QActionGroup* photoFits; // 引き伸ばす, 全体を表示, 枠いっぱい (data: the PhotoFit)
    QAction* copyPart;
    QAction* pastePart;
    QAction* bringToFront;
    QAction* sendToBack;
    QAction* centrePartAcross;
    QAction* centrePartDown;
    QAction* deletePart;

    QToolBar* tools;

    // Commands that need a document follow `exists`; true when that changed anything.
    bool setDocumentExists(bool exists);
    // The recent documents, newest first; the menu's items keep their actions.
    void setRecentFiles(const QStringList& files);
    QAction* recentItem(int index) const;
    static constexpr int kRecentCount = 8;

private:
    QAction* make(const char* name, int tag, const QString& caption);
    QMenu* menu(QWidget* parent, const char* name, int tag, const QString& caption);
    void buildToolBar(QMainWindow& window);

    QMainWindow& Window;
    QList<QAction*> DocumentActions; // every action whose command needs a document
    std::optional<bool> DocumentShown;
};

// Finds an action or menu by its object name ("Mm1_3", "ToolButton6", "Pm2").
QAction* findAction(const QObject* root, const QString& name);
