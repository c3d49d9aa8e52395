#include "ui/WindowActions.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "model/files/FileNames.h"
#include "ui/CommandNumbers.h"

namespace
{
const char* const kTagProperty = "tag";

// A menu shows "&" as the mark of a shortcut letter unless it is doubled.
QString menuText(QString name)
{
    return name.replace(u'&', QStringLiteral("&&"));
}
} // namespace

QAction* findAction(const QObject* root, const QString& name)
{
    if (auto* a = root->findChild<QAction*>(name)) return a;
    if (auto* m = root->findChild<QMenu*>(name)) return m->menuAction();
    return nullptr;
}

QAction* WindowActions::make(const char* name, int tag, const QString& caption)
{
    auto* a = new QAction(caption, &Window);
    a->setObjectName(QLatin1String(name));
    a->setProperty(kTagProperty, tag);
    return a;
}

QMenu* WindowActions::menu(QWidget* parent, const char* name, int tag, const QString& caption)
{
    auto* m = new QMenu(caption, parent);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Title"));
    m->menuAction()->setProperty(kTagProperty, tag);
    return m;
}

WindowActions::WindowActions(QMainWindow& window) : QObject(&window), Window(window)
{
    struct Command {
        QAction* WindowActions::*member;
        const char* name;
        int tag;
        const char* caption;
        QList<QKeySequence> keys;
    };
    const Command commands[] = {
        {&WindowActions::newDocument, "Mm1_1", cmdNew, "新規作成", {QKeySequence::New}},
        {&WindowActions::makeCalendar,
         "MakeCalendarItem",
         0,
         "ｶﾚﾝﾀﾞｰを作る",
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}},
        {&WindowActions::open, "Mm1_2", cmdOpen, "開く", {QKeySequence::Open}},
        {&WindowActions::save, "Mm1_3", cmdSave, "保存", {QKeySequence::Save}},
        {&WindowActions::saveAs,
         "SaveAsItem",
         cmdSaveAs,
         "名前を付けて保存",
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
        {&WindowActions::saveImage, "Mm1_7", cmdSaveImage, "画像で保存", {}},
        {&WindowActions::savePdf, "Mm1_8", cmdSavePdf, "PDFで保存", {}},
        {&WindowActions::saveAllImages,
         "SaveAllImagesItem",
         cmdSaveAllImages,
         "全ﾍﾟｰｼﾞを画像で保存",
         {}},
        {&WindowActions::pageSetup, "Mm1_6", cmdPageSetup, "ﾍﾟｰｼﾞ設定", {}},
        {&WindowActions::print, "Mm1_4", cmdPrint, "印刷", {QKeySequence::Print}},
        {&WindowActions::printPreview, "Mm1_9", cmdPrintPreview, "印刷ﾌﾟﾚﾋﾞｭｰ", {}},
        {&WindowActions::exit, "Mm1_5", cmdExit, "終了", {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
        {&WindowActions::undo,
         "UndoItem",
         cmdUndo,
         "元に戻す",
         {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {&WindowActions::redo,
         "RedoItem",
         cmdRedo,
         "やり直し",
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
        {&WindowActions::copy,
         "EditCopyItem",
         cmdEditCopy,
         "ｺﾋﾟｰ",
         {QKeySequence(Qt::CTRL | Qt::Key_C)}},
        {&WindowActions::paste,
         "EditPasteItem",
         cmdEditPaste,
         "貼り付け",
         {QKeySequence(Qt::CTRL | Qt::Key_V)}},
        {&WindowActions::duplicate,
         "EditDuplicateItem",
         cmdEditDuplicate,
         "複製",
         {QKeySequence(Qt::CTRL | Qt::Key_D)}},
        {&WindowActions::remove, "EditDeleteItem", cmdEditDelete, "削除", {}},
        {&WindowActions::centreAcross, "EditCentreAcrossItem", cmdEditCentreAcross, "左右中央", {}},
        {&WindowActions::centreDown, "EditCentreDownItem", cmdEditCentreDown, "上下中央", {}},
        {&WindowActions::addCalendar, "Mm2_1", cmdAddCalendar, "ｶﾚﾝﾀﾞｰ", {}},
        {&WindowActions::addImage, "Mm2_2", cmdAddImage, "画像", {}},
        {&WindowActions::addText, "Mm2_3", cmdAddText, "文字", {}},
        {&WindowActions::pageFill, "Mm2_4", cmdPageFill, "背景色", {}},
        {&WindowActions::pageOutline, "Mm2_5", cmdPageOutline, "輪郭色", {}},
        {&WindowActions::toolBar, "Mm3_1", cmdToolBar, "ﾂｰﾙﾊﾞｰ", {}},
        {&WindowActions::copyPage, "Mm3_2", cmdCopyPage, "ﾍﾟｰｼﾞｺﾋﾟｰ", {}},
        {&WindowActions::makeYear, "Mm3_7", cmdMakeYear, "12か月作成", {}},
        {&WindowActions::clearPage, "Mm3_5", cmdClearPage, "ﾍﾟｰｼﾞｸﾘｱ", {}},
        {&WindowActions::zoomIn,
         "Mm3_8",
         cmdZoomIn,
         "拡大",
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}},
        {&WindowActions::zoomOut,
         "Mm3_9",
         cmdZoomOut,
         "縮小",
         {QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
        {&WindowActions::zoom100,
         "Mm3_10",
         cmdZoom100,
         "100%",
         {QKeySequence(Qt::CTRL | Qt::Key_0)}},
        {&WindowActions::zoomFit, "Mm3_11", cmdZoomFit, "ﾍﾟｰｼﾞ全体", {}},
        {&WindowActions::editHolidays, "Mm3_6", cmdEditHolidays, "祭日設定を編集", {}},
        {&WindowActions::ownDays, "Mm3_12", cmdOwnDays, "予定と記念日", {}},
        {&WindowActions::help, "Mm4_1", cmdHelp, "ﾍﾙﾌﾟ", {}},
        {&WindowActions::about, "Mm4_2", cmdAbout, "ﾊﾞｰｼﾞｮﾝ情報", {}},
        {&WindowActions::editPart, "Pm1", cmdEditPart, "変更", {}},
        {&WindowActions::trimPhoto, "TrimItem", 0, "ﾄﾘﾐﾝｸﾞ", {}},
        {&WindowActions::copyPart, "Pm5", cmdCopyPart, "ｺﾋﾟｰ", {}},
        {&WindowActions::pastePart, "Pm6", cmdPastePart, "貼り付け", {}},
        {&WindowActions::bringToFront, "Pm2", cmdBringToFront, "最前面", {}},
        {&WindowActions::sendToBack, "Pm3", cmdSendToBack, "最背面", {}},
        {&WindowActions::centrePartAcross, "Pm7", cmdCentreAcross, "左右中央", {}},
        {&WindowActions::centrePartDown, "Pm8", cmdCentreDown, "上下中央", {}},
        {&WindowActions::deletePart, "Pm4", cmdDeletePart, "削除", {}},
    };
    for (const Command& c : commands) {
        QAction* a = make(c.name, c.tag, QString::fromUtf8(c.caption));
        a->setShortcuts(c.keys);
        this->*c.member = a;
    }
    toolBar->setCheckable(true);
    makeCalendar->setIcon(QIcon(QStringLiteral(":/icons/make-calendar.png")));
    makeCalendar->setToolTip(makeCalendar->text());

    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("Mm"));
    QMenu* file = menu(bar, "Mm1", cmdFileMenu, QStringLiteral(" ﾌｧｲﾙ "));
    recentMenu = menu(file, "RecentMenu", cmdRecentMenu, QStringLiteral("最近使ったﾌｧｲﾙ"));
    for (int i = 0; i < kRecentCount; ++i)
        recentMenu->addAction(make(QStringLiteral("Recent%1").arg(i + 1).toLatin1().constData(),
                                   cmdRecentFirst + i, QString()));
    QMenu* edit = menu(bar, "EditMenu", cmdEditMenu, QStringLiteral(" 編集 "));
    QMenu* add = menu(bar, "Mm2", cmdAddMenu, QStringLiteral(" 追加 "));
    viewMenu = menu(bar, "Mm3", cmdViewMenu, QStringLiteral(" 表示 "));
    tabStyleMenu = menu(viewMenu, "Mm3_3", cmdTabStyleMenu, QStringLiteral("ﾀﾌﾞｽﾀｲﾙ"));
    tabPositionMenu = menu(viewMenu, "Mm3_4", cmdTabPositionMenu, QStringLiteral("ﾀﾌﾞ位置"));
    QMenu* helpMenu = menu(bar, "Mm4", cmdHelpMenu, QStringLiteral(" ﾍﾙﾌﾟ "));
    partMenu = menu(&window, "Pm", cmdPartMenu, QString());
    fitMenu = menu(partMenu, "FitMenu", 0, QStringLiteral("表示方法"));
    photoFits = new QActionGroup(this);
    const char* const fitNames[] = {"FitItem0", "FitItem1", "FitItem2"};
    const QString fitCaptions[] = {QStringLiteral("引き伸ばす"), QStringLiteral("全体を表示"),
                                   QStringLiteral("枠いっぱい")};
    for (int i = 0; i < 3; ++i) {
        QAction* a = make(fitNames[i], 0, fitCaptions[i]);
        a->setCheckable(true);
        a->setData(i);
        photoFits->addAction(a);
        fitMenu->addAction(a);
    }

    tabStyles = new QActionGroup(this);
    const char* const styleNames[] = {"Mm3_3_1", "Mm3_3_2", "Mm3_3_3"};
    const QString styleCaptions[] = {QStringLiteral("ﾀﾌﾞ"), QStringLiteral("ﾎﾞﾀﾝ"),
                                     QStringLiteral("ﾌﾗｯﾄﾎﾞﾀﾝ")};
    for (int i = 0; i < 3; ++i) {
        QAction* a = make(styleNames[i], cmdTabStyleFirst + i, styleCaptions[i]);
        a->setCheckable(true);
        a->setChecked(i == 0);
        a->setData(i);
        tabStyles->addAction(a);
        tabStyleMenu->addAction(a);
    }
    tabPositions = new QActionGroup(this);
    const char* const positionNames[] = {"Mm3_4_1", "Mm3_4_2", "Mm3_4_3", "Mm3_4_4"};
    const QString positionCaptions[] = {QStringLiteral("上"), QStringLiteral("下"),
                                        QStringLiteral("左"), QStringLiteral("右")};
    for (int i = 0; i < 4; ++i) {
        QAction* a = make(positionNames[i], cmdTabPositionFirst + i, positionCaptions[i]);
        a->setCheckable(true);
        a->setChecked(i == 0);
        a->setData(i);
        tabPositions->addAction(a);
        tabPositionMenu->addAction(a);
    }

    // The menus in their order; a null entry is a separator.
    struct Entry {
        QMenu* into;
        QList<QObject*> items;
    };
    const Entry menus[] = {
        {file,
         {newDocument, makeCalendar, nullptr, open, recentMenu, save, saveAs, saveImage, savePdf,
          saveAllImages, nullptr, pageSetup, print, printPreview, nullptr, exit}},
        {edit,
         {undo, redo, nullptr, copy, paste, duplicate, remove, nullptr, centreAcross, centreDown}},
        {add, {addCalendar, addImage, addText, pageFill, pageOutline}},
        {viewMenu,
         {toolBar, nullptr, copyPage, makeYear, clearPage, nullptr, zoomIn, zoomOut, zoom100,
          zoomFit, nullptr, tabStyleMenu, tabPositionMenu, nullptr, editHolidays, ownDays}},
        {helpMenu, {help, nullptr, about}},
        {partMenu,
         {editPart, trimPhoto, fitMenu, copyPart, pastePart, nullptr, bringToFront, sendToBack,
          centrePartAcross, centrePartDown, nullptr, deletePart}},
    };
    for (const Entry& m : menus)
        for (QObject* item : m.items) {
            if (!item)
                m.into->addSeparator();
            else if (auto* sub = qobject_cast<QMenu*>(item))
                m.into->addMenu(sub);
            else
                m.into->addAction(static_cast<QAction*>(item));
        }
    for (QMenu* m : {file, edit, add, viewMenu, helpMenu})
        bar->addMenu(m);
    buildToolBar(window);
    for (QAction* a : window.findChildren<QAction*>())
        if (NeedsDocument(a->property(kTagProperty).toInt())) DocumentActions.append(a);
}

void WindowActions::buildToolBar(QMainWindow& window)
{
    tools = new QToolBar(&window);
    tools->setObjectName(QStringLiteral("Tb"));
    tools->setMovable(false);
    tools->setFloatable(false);
    tools->setIconSize(QSize(16, 16));
    tools->setFixedHeight(27);
    tools->toggleViewAction()->setVisible(false);
    // A tool button is an action of its own (its name and hint are the tool bar's) that
    // runs the command's action and is enabled with it.
    struct Button {
        int number;
        QAction* command;
        const char* hint;
        const char* icon;
    };
    const Button buttons[] = {
        {1, newDocument, "新規作成", "new"},
        {18, makeCalendar, "ｶﾚﾝﾀﾞｰを作る", "make-calendar"},
        {2, open, "開く", "open"},
        {3, save, "保存", "save"},
        {16, saveImage, "画像で保存", "save-image"},
        {4, print, "印刷", "print"},
        {0, nullptr, nullptr, nullptr},
        {6, addCalendar, "ｶﾚﾝﾀﾞｰを追加", "add-calendar"},
        {7, addImage, "画像を追加", "add-image"},
        {8, addText, "文字を追加", "add-text"},
        {9, pageFill, "背景色", "background"},
        {17, pageOutline, "輪郭色", "outline"},
        {0, nullptr, nullptr, nullptr},
        {11, copyPage, "ﾍﾟｰｼﾞｺﾋﾟｰ", "page-copy"},
        {15, clearPage, "ﾍﾟｰｼﾞｸﾘｱ", "page-clear"},
        {0, nullptr, nullptr, nullptr},
        {13, help, "ﾍﾙﾌﾟ", "help"},
        {0, nullptr, nullptr, nullptr},
    };
    for (const Button& b : buttons) {
        if (!b.command) {
            tools->addSeparator();
            continue;
        }
        const QString hint = QString::fromUtf8(b.hint);
        QAction* a = make(QStringLiteral("ToolButton%1").arg(b.number).toLatin1().constData(),
                          b.command->property(kTagProperty).toInt(), hint);
        a->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(b.icon))));
        a->setToolTip(hint);
        a->setEnabled(b.command->isEnabled());
        QAction* command = b.command;
        connect(a, &QAction::triggered, command, &QAction::trigger);
        connect(command, &QAction::changed, a,
                [a, command] { a->setEnabled(command->isEnabled()); });
        tools->addAction(a);
        tools->widgetForAction(a)->setFixedSize(23, 22);
    }
    window.addToolBar(Qt::TopToolBarArea, tools);
}

bool WindowActions::setDocumentExists(bool exists)
{
    if (DocumentShown && *DocumentShown == exists) return false;
    DocumentShown = exists;
    for (QAction* a : DocumentActions)
        a->setEnabled(exists);
    return true;
}

QAction* WindowActions::recentItem(int index) const
{
    const QList<QAction*> items = recentMenu->actions();
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

void WindowActions::setRecentFiles(const QStringList& files)
{
    const QList<QAction*> items = recentMenu->actions();
    for (int i = 0; i < items.size(); ++i) {
        const bool used = i < files.size();
        items[i]->setVisible(used);
        items[i]->setText(
            used ? QStringLiteral("%1 %2").arg(i + 1).arg(menuText(FileNameOf(files[i])))
                 : QString());
        items[i]->setStatusTip(used ? files[i] : QString());
        items[i]->setToolTip(used ? files[i] : QString());
    }
    recentMenu->setEnabled(!files.isEmpty());
}
