/*
 * Builds the main window's menus, its tool bar and the pop-up menu of a part, and ties their
 * actions to the objects that carry out the commands. One table describes the commands; the
 * constructor makes the actions from it first, because the menus and the tool bar then look them
 * up by Act. A command from the table checks for a document where it needs one, calls commitRun
 * and then runs its function. Actions that need a document are also gathered in DocumentActions,
 * which setDocumentExists switches together, while some menus adjust their own items as they open.
 */
#include "ui/WindowActions.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "model/files/FileNames.h"
#include "model/document/PartKinds.h"
#include "model/document/PhotoFit.h"
#include "ui/CommandNumbers.h"
#include "ui/DocumentCommands.h"
#include "ui/DocumentController.h"
#include "ui/MainWindow.h"
#include "ui/OutputCommands.h"
#include "ui/PartCommands.h"
#include "ui/PartSelection.h"

namespace
{
// Every action and menu title made here carries its command number under this property, and the
// tool bar reads it back to give a button the number of its command.
const char* const kTagProperty = "tag";

// A menu shows "&" as the mark of a shortcut letter unless it is doubled.
QString menuText(QString name)
{
    return name.replace(u'&', QStringLiteral("&&"));
}

using Context = WindowActions::Context;

// Document does two things in on(): the action joins DocumentActions, and a trigger is dropped
// when there is no document.
enum class Need { Nothing, Document };

// A row of the actions' table.
struct CommandRow {
    // Also the index into Actions, so the order of the rows has no effect on the menus.
    Act id;
    const char* name; // the object name
    // Two rows, MakeCalendar and TrimPhoto, have 0 here, so a tag does not identify a command by
    // itself.
    int tag;          // the command number
    const char* caption;
    // Some commands have two rows that make the same call, such as Copy in the edit menu and
    // CopyPart in the pop-up menu. Only the edit menu's row holds the keys, since Qt treats one
    // shortcut on two enabled actions as ambiguous and triggers neither.
    QList<QKeySequence> keys;
    Need need;
    // A plain function pointer, so the lambdas in the table capture nothing and take all they use
    // from the context.
    void (*run)(const Context&); // null: the action is wired apart (a check or a group)
};

// The slot selected on the page in front. The menus below count only values above 0 as a
// selection.
int activeSlot(const Context& c)
{
    return c.selection.slotOn(c.window.activePage());
}

// Hands out the table and its row count. The table is static, so the pointer stays valid and the
// rows are built once, on the first call. The add commands pass slot -1 to the same edit functions
// that EditPart's neighbours use for pages, where EditPart itself passes the selected slot.
const CommandRow* commandTable(std::size_t& count)
{
    // clang-format off
    static const CommandRow table[] = {
        {Act::NewDocument, "Mm1_1", cmdNew, "新規作成", {QKeySequence::New}, Need::Nothing,
         [](const Context& c) { if (c.documents.confirmSave()) c.documents.newDocument(); }},
        {Act::MakeCalendar, "MakeCalendarItem", 0, "ｶﾚﾝﾀﾞｰを作る", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}, Need::Nothing,
         [](const Context& c) { c.documents.makeCalendar(); }},
        {Act::Open, "Mm1_2", cmdOpen, "開く", {QKeySequence::Open}, Need::Nothing,
         [](const Context& c) { c.documents.open(); }},
        {Act::Save, "Mm1_3", cmdSave, "保存", {QKeySequence::Save}, Need::Document,
         [](const Context& c) { c.documents.save(false); }},
        {Act::SaveAs, "SaveAsItem", cmdSaveAs, "名前を付けて保存", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, Need::Document,
         [](const Context& c) { c.documents.save(true); }},
        {Act::SaveImage, "Mm1_7", cmdSaveImage, "画像で保存", {}, Need::Document,
         [](const Context& c) { c.output.saveImage(); }},
        {Act::SavePdf, "Mm1_8", cmdSavePdf, "PDFで保存", {}, Need::Document,
         [](const Context& c) { c.output.savePdf(); }},
        {Act::SaveAllImages, "SaveAllImagesItem", cmdSaveAllImages, "全ﾍﾟｰｼﾞを画像で保存", {}, Need::Document,
         [](const Context& c) { c.output.saveAllImages(); }},
        {Act::PageSetup, "Mm1_6", cmdPageSetup, "ﾍﾟｰｼﾞ設定", {}, Need::Document,
         [](const Context& c) { c.output.pageSetup(); }},
        {Act::Print, "Mm1_4", cmdPrint, "印刷", {QKeySequence::Print}, Need::Document,
         [](const Context& c) { c.output.print(); }},
        {Act::PrintPreview, "Mm1_9", cmdPrintPreview, "印刷ﾌﾟﾚﾋﾞｭｰ", {}, Need::Document,
         [](const Context& c) { c.output.printPreview(); }},
        {Act::Exit, "Mm1_5", cmdExit, "終了", {QKeySequence(Qt::CTRL | Qt::Key_Q)}, Need::Nothing,
         [](const Context& c) { c.window.close(); }},
        {Act::Undo, "UndoItem", cmdUndo, "元に戻す", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, Need::Nothing,
         [](const Context& c) { c.window.stepThroughHistory(true); }},
        {Act::Redo, "RedoItem", cmdRedo, "やり直し", {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}, Need::Nothing,
         [](const Context& c) { c.window.stepThroughHistory(false); }},
        {Act::Copy, "EditCopyItem", cmdEditCopy, "ｺﾋﾟｰ", {QKeySequence(Qt::CTRL | Qt::Key_C)}, Need::Document,
         [](const Context& c) { c.parts.copy(activeSlot(c)); }},
        {Act::Paste, "EditPasteItem", cmdEditPaste, "貼り付け", {QKeySequence(Qt::CTRL | Qt::Key_V)}, Need::Document,
         [](const Context& c) { c.parts.paste(); }},
        {Act::Duplicate, "EditDuplicateItem", cmdEditDuplicate, "複製", {QKeySequence(Qt::CTRL | Qt::Key_D)}, Need::Document,
         [](const Context& c) { c.parts.duplicate(activeSlot(c)); }},
        {Act::Remove, "EditDeleteItem", cmdEditDelete, "削除", {}, Need::Document,
         [](const Context& c) { c.parts.deleteSelected(); }},
        {Act::CentreAcross, "EditCentreAcrossItem", cmdEditCentreAcross, "左右中央", {}, Need::Document,
         [](const Context& c) { c.parts.centre(activeSlot(c), true); }},
        {Act::CentreDown, "EditCentreDownItem", cmdEditCentreDown, "上下中央", {}, Need::Document,
         [](const Context& c) { c.parts.centre(activeSlot(c), false); }},
        {Act::AddCalendar, "Mm2_1", cmdAddCalendar, "ｶﾚﾝﾀﾞｰ", {}, Need::Document,
         [](const Context& c) { c.parts.editCalendar(c.window.activePage(), -1); }},
        {Act::AddImage, "Mm2_2", cmdAddImage, "画像", {}, Need::Document,
         [](const Context& c) { c.parts.editImage(c.window.activePage(), -1); }},
        {Act::AddText, "Mm2_3", cmdAddText, "文字", {}, Need::Document,
         [](const Context& c) { c.parts.editText(c.window.activePage(), -1); }},
        {Act::PageFill, "Mm2_4", cmdPageFill, "背景色", {}, Need::Document,
         [](const Context& c) { c.parts.choosePageColour(true); }},
        {Act::PageOutline, "Mm2_5", cmdPageOutline, "輪郭色", {}, Need::Document,
         [](const Context& c) { c.parts.choosePageColour(false); }},
        {Act::ToolBar, "Mm3_1", cmdToolBar, "ﾂｰﾙﾊﾞｰ", {}, Need::Nothing,
         nullptr},
        {Act::CopyPage, "Mm3_2", cmdCopyPage, "ﾍﾟｰｼﾞｺﾋﾟｰ", {}, Need::Document,
         [](const Context& c) { c.parts.copyPage(); }},
        {Act::MakeYear, "Mm3_7", cmdMakeYear, "12か月作成", {}, Need::Document,
         [](const Context& c) { c.parts.makeYear(); }},
        {Act::ClearPage, "Mm3_5", cmdClearPage, "ﾍﾟｰｼﾞｸﾘｱ", {}, Need::Document,
         [](const Context& c) { c.parts.clearPage(); }},
        {Act::ZoomIn, "Mm3_8", cmdZoomIn, "拡大", {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, Need::Nothing,
         [](const Context& c) { c.window.zoomIn(); }},
        {Act::ZoomOut, "Mm3_9", cmdZoomOut, "縮小", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, Need::Nothing,
         [](const Context& c) { c.window.zoomOut(); }},
        {Act::Zoom100, "Mm3_10", cmdZoom100, "100%", {QKeySequence(Qt::CTRL | Qt::Key_0)}, Need::Nothing,
         [](const Context& c) { c.window.setZoom(100); }},
        {Act::ZoomFit, "Mm3_11", cmdZoomFit, "ﾍﾟｰｼﾞ全体", {}, Need::Nothing,
         [](const Context& c) { c.window.zoomToFit(); }},
        {Act::EditHolidays, "Mm3_6", cmdEditHolidays, "祭日設定を編集", {}, Need::Nothing,
         [](const Context& c) { c.output.editHolidayTable(); }},
        {Act::OwnDays, "Mm3_12", cmdOwnDays, "予定と記念日", {}, Need::Nothing,
         [](const Context& c) { c.parts.showOwnDays(); }},
        {Act::Help, "Mm4_1", cmdHelp, "ﾍﾙﾌﾟ", {}, Need::Nothing,
         [](const Context& c) { c.output.help(); }},
        {Act::About, "Mm4_2", cmdAbout, "ﾊﾞｰｼﾞｮﾝ情報", {}, Need::Nothing,
         [](const Context& c) { c.output.about(); }},
        {Act::EditPart, "Pm1", cmdEditPart, "変更", {}, Need::Document,
         [](const Context& c) { c.parts.editPart(c.window.activePage(), activeSlot(c)); }},
        {Act::TrimPhoto, "TrimItem", 0, "ﾄﾘﾐﾝｸﾞ", {}, Need::Nothing,
         [](const Context& c) { c.parts.trimPhoto(); }},
        {Act::CopyPart, "Pm5", cmdCopyPart, "ｺﾋﾟｰ", {}, Need::Document,
         [](const Context& c) { c.parts.copy(activeSlot(c)); }},
        {Act::PastePart, "Pm6", cmdPastePart, "貼り付け", {}, Need::Document,
         [](const Context& c) { c.parts.paste(); }},
        {Act::BringToFront, "Pm2", cmdBringToFront, "最前面", {}, Need::Document,
         [](const Context& c) { c.parts.bringToFront(); }},
        {Act::SendToBack, "Pm3", cmdSendToBack, "最背面", {}, Need::Document,
         [](const Context& c) { c.parts.sendToBack(); }},
        {Act::CentrePartAcross, "Pm7", cmdCentreAcross, "左右中央", {}, Need::Document,
         [](const Context& c) { c.parts.centre(activeSlot(c), true); }},
        {Act::CentrePartDown, "Pm8", cmdCentreDown, "上下中央", {}, Need::Document,
         [](const Context& c) { c.parts.centre(activeSlot(c), false); }},
        {Act::DeletePart, "Pm4", cmdDeletePart, "削除", {}, Need::Document,
         [](const Context& c) { c.parts.deleteSelected(); }},
    };
    // clang-format on
    count = std::size(table);
    return table;
}
} // namespace

// Makes an action owned by the window, with its object name and tag but no behaviour. The name is
// copied, so callers may pass a temporary string.
QAction* WindowActions::make(const char* name, int tag, const QString& caption)
{
    auto* a = new QAction(caption, &Target.window);
    a->setObjectName(QLatin1String(name));
    a->setProperty(kTagProperty, tag);
    return a;
}

QMenu* WindowActions::menu(QWidget* parent, const char* name, int tag, const QString& caption)
{
    auto* m = new QMenu(caption, parent);
    m->setObjectName(QLatin1String(name));
    // A menu's title is an action of its own, so it gets the name and tag as well: "Mm1" has the
    // title action "Mm1Title".
    m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Title"));
    m->menuAction()->setProperty(kTagProperty, tag);
    return m;
}

// Wires an action to a command. The function is stored by value in the connection, because the
// trigger comes long after this call has returned.
template <typename Run> void WindowActions::on(QAction* action, bool needsDocument, Run run)
{
    if (needsDocument) DocumentActions.append(action);
    connect(action, &QAction::triggered, this, [this, needsDocument, run] {
        // Looks at the document again at the moment of the trigger, since the enabled state is
        // only as fresh as the last time it was set.
        if (needsDocument && !Target.controller.exists()) return;
        // After any command the next arrow-key move starts a step of its own.
        Target.controller.commitRun();
        run();
    });
}

// The order matters: the table's actions come first, the menus and the tool bar take them from
// Actions, and connectMenus needs the groups, menus and Tools that the two build steps create.
WindowActions::WindowActions(MainWindow& window, const Context& context)
    : QObject(&window), Target(context)
{
    std::size_t count = 0;
    const CommandRow* table = commandTable(count);
    for (std::size_t i = 0; i < count; ++i) {
        const CommandRow& c = table[i];
        QAction* a = make(c.name, c.tag, QString::fromUtf8(c.caption));
        a->setShortcuts(c.keys);
        Actions[std::size_t(c.id)] = a;
        // A row without a function gets no trigger here and its need is not read. That is the case
        // for ToolBar, which connectMenus ties to the bar's visibility.
        if (c.run) on(a, c.need == Need::Document, [run = c.run, this] { run(Target); });
    }
    // Checks in debug builds that no slot of Actions is left empty, so a new Act without a row in
    // the table shows up at start.
    Q_ASSERT(std::find(Actions.begin(), Actions.end(), nullptr) == Actions.end());
    action(Act::ToolBar)->setCheckable(true);
    QAction* makeCalendar = action(Act::MakeCalendar);
    makeCalendar->setIcon(QIcon(QStringLiteral(":/icons/make-calendar.png")));
    makeCalendar->setToolTip(makeCalendar->text());

    buildMenus(window);
    buildToolBar(window);
    connectMenus();
}

void WindowActions::buildMenus(MainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("Mm"));
    FileMenu = menu(bar, "Mm1", cmdFileMenu, QStringLiteral(" ﾌｧｲﾙ "));
    RecentMenu = menu(FileMenu, "RecentMenu", cmdRecentMenu, QStringLiteral("最近使ったﾌｧｲﾙ"));
    // The items are made once and kept; setRecentFiles only changes their texts and hides those
    // without a file. Each one holds its own index for openRecent.
    for (int i = 0; i < kRecentCount; ++i) {
        QAction* item = make(QStringLiteral("Recent%1").arg(i + 1).toLatin1().constData(),
                             cmdRecentFirst + i, QString());
        RecentMenu->addAction(item);
        // No document is needed to open a file, so these items stay out of DocumentActions.
        on(item, false, [this, i] { Target.documents.openRecent(i); });
    }
    EditMenu = menu(bar, "EditMenu", cmdEditMenu, QStringLiteral(" 編集 "));
    AddMenu = menu(bar, "Mm2", cmdAddMenu, QStringLiteral(" 追加 "));
    // Greys the title of the whole menu while there is no document, besides the items in it.
    DocumentActions.append(AddMenu->menuAction());
    ViewMenu = menu(bar, "Mm3", cmdViewMenu, QStringLiteral(" 表示 "));
    TabStyleMenu = menu(ViewMenu, "Mm3_3", cmdTabStyleMenu, QStringLiteral("ﾀﾌﾞｽﾀｲﾙ"));
    TabPositionMenu = menu(ViewMenu, "Mm3_4", cmdTabPositionMenu, QStringLiteral("ﾀﾌﾞ位置"));
    HelpMenu = menu(bar, "Mm4", cmdHelpMenu, QStringLiteral(" ﾍﾙﾌﾟ "));
    // Belongs to the window and is not put on the menu bar below, because it opens as a pop-up
    // menu.
    PartMenu = menu(&window, "Pm", cmdPartMenu, QString());
    DocumentActions.append(PartMenu->menuAction());
    FitMenu = menu(PartMenu, "FitMenu", 0, QStringLiteral("表示方法"));

    // The choices of a group: object name, caption; each carries its index as data.
    struct Choice {
        const char* name;
        int tag;
        const char* caption;
    };
    // Makes a set of checkable actions of which one at most is checked, as QActionGroup is
    // exclusive by default. The handlers in connectMenus work with the index stored in each
    // action, not with its tag.
    const auto group = [this](QMenu* into, std::initializer_list<Choice> choices,
                              bool firstChecked) {
        auto* g = new QActionGroup(this);
        int i = 0;
        for (const Choice& c : choices) {
            QAction* a = make(c.name, c.tag, QString::fromUtf8(c.caption));
            a->setCheckable(true);
            a->setChecked(firstChecked && i == 0);
            // Counts from 0 in the order of the list, so "Mm3_4_3" carries 2. Moving a choice
            // changes the number its handler receives.
            a->setData(i++);
            g->addAction(a);
            into->addAction(a);
        }
        return g;
    };
    // The order has to match the values of PhotoFit, because the index is cast to it when a choice
    // is made and compared with it when the menu opens. Nothing is checked at first; the pop-up
    // menu sets the mark from the selected photo.
    PhotoFits = group(FitMenu,
                      {{"FitItem0", 0, "引き伸ばす"},
                       {"FitItem1", 0, "全体を表示"},
                       {"FitItem2", 0, "枠いっぱい"}},
                      false);
    TabStyles = group(TabStyleMenu,
                      {{"Mm3_3_1", cmdTabStyleFirst, "ﾀﾌﾞ"},
                       {"Mm3_3_2", cmdTabStyleFirst + 1, "ﾎﾞﾀﾝ"},
                       {"Mm3_3_3", cmdTabStyleFirst + 2, "ﾌﾗｯﾄﾎﾞﾀﾝ"}},
                      true);
    TabPositions = group(TabPositionMenu,
                         {{"Mm3_4_1", cmdTabPositionFirst, "上"},
                          {"Mm3_4_2", cmdTabPositionFirst + 1, "下"},
                          {"Mm3_4_3", cmdTabPositionFirst + 2, "左"},
                          {"Mm3_4_4", cmdTabPositionFirst + 3, "右"}},
                         true);

    // The menus in their order; an empty entry is a separator.
    struct Item {
        // An item has either a command or a submenu, and with neither it stands for a separator.
        std::optional<Act> command;
        QMenu* sub = nullptr;
    };
    const Item separator{};
    const auto sub = [](QMenu* m) { return Item{std::nullopt, m}; };
    struct Entry {
        QMenu* into;
        QList<Item> items;
    };
    // The menu pointers are copied into this table, so all menus and submenus must have been made
    // before it. The order of the items here is the order on screen.
    const Entry menus[] = {
        {FileMenu,
         {{Act::NewDocument},
          {Act::MakeCalendar},
          separator,
          {Act::Open},
          sub(RecentMenu),
          {Act::Save},
          {Act::SaveAs},
          {Act::SaveImage},
          {Act::SavePdf},
          {Act::SaveAllImages},
          separator,
          {Act::PageSetup},
          {Act::Print},
          {Act::PrintPreview},
          separator,
          {Act::Exit}}},
        {EditMenu,
         {{Act::Undo},
          {Act::Redo},
          separator,
          {Act::Copy},
          {Act::Paste},
          {Act::Duplicate},
          {Act::Remove},
          separator,
          {Act::CentreAcross},
          {Act::CentreDown}}},
        {AddMenu,
         {{Act::AddCalendar},
          {Act::AddImage},
          {Act::AddText},
          {Act::PageFill},
          {Act::PageOutline}}},
        {ViewMenu,
         {{Act::ToolBar},
          separator,
          {Act::CopyPage},
          {Act::MakeYear},
          {Act::ClearPage},
          separator,
          {Act::ZoomIn},
          {Act::ZoomOut},
          {Act::Zoom100},
          {Act::ZoomFit},
          separator,
          sub(TabStyleMenu),
          sub(TabPositionMenu),
          separator,
          {Act::EditHolidays},
          {Act::OwnDays}}},
        {HelpMenu, {{Act::Help}, separator, {Act::About}}},
        {PartMenu,
         {{Act::EditPart},
          {Act::TrimPhoto},
          sub(FitMenu),
          {Act::CopyPart},
          {Act::PastePart},
          separator,
          {Act::BringToFront},
          {Act::SendToBack},
          {Act::CentrePartAcross},
          {Act::CentrePartDown},
          separator,
          {Act::DeletePart}}},
    };
    for (const Entry& m : menus)
        for (const Item& item : m.items) {
            if (item.command)
                m.into->addAction(action(*item.command));
            else if (item.sub)
                m.into->addMenu(item.sub);
            else
                m.into->addSeparator();
        }
    // PartMenu is left out as it is a pop-up, and the submenus already hang in their parents
    // through the table.
    for (QMenu* m : {FileMenu, EditMenu, AddMenu, ViewMenu, HelpMenu})
        bar->addMenu(m);
}

void WindowActions::connectMenus()
{
    // Uses toggled rather than triggered, so the bar also follows when code changes the check
    // mark.
    connect(action(Act::ToolBar), &QAction::toggled, Tools, &QToolBar::setVisible);
    // The group reports a choice by the user or a trigger, but not a setChecked call, so code can
    // set the mark without applying the style again.
    connect(TabStyles, &QActionGroup::triggered, this,
            [this](QAction* style) { Target.window.applyTabStyle(style->data().toInt()); });
    connect(TabPositions, &QActionGroup::triggered, this, [this](QAction* position) {
        Target.window.applyTabPosition(position->data().toInt());
    });
    // These choices are not wired through on(), so commitRun is called here by hand, before the
    // change as with the other commands.
    connect(PhotoFits, &QActionGroup::triggered, this, [this](QAction* fit) {
        Target.controller.commitRun();
        Target.parts.setPhotoFit(PhotoFit(fit->data().toInt()));
    });

    // The tab style goes with tabs on top, the position with plain tabs.
    connect(ViewMenu, &QMenu::aboutToShow, this, [this] {
        // The first action of each group is the default. With ﾀﾌﾞ and 上 checked both menus are
        // open; choosing 左 greys the styles until 上 is back, and choosing ﾎﾞﾀﾝ greys the positions
        // until ﾀﾌﾞ is back.
        TabStyleMenu->setEnabled(TabPositions->actions().first()->isChecked());
        TabPositionMenu->setEnabled(TabStyles->actions().first()->isChecked());
    });
    // The pop-up menu also opens over a dialog's preview, where the page must not change.
    connect(PartMenu, &QMenu::aboutToShow, this, [this] {
        // A modal dialog in front means the menu was opened over that dialog. Copying, pasting and
        // the photo items are then all switched off.
        const bool onPage = QApplication::activeModalWidget() == nullptr;
        const Document& document = Target.controller.document();
        const int page = Target.window.activePage();
        const int s = Target.selection.slotOn(page);
        action(Act::CopyPart)->setEnabled(onPage && s > 0);
        action(Act::PastePart)->setEnabled(onPage && Target.parts.clipboardPart().has_value());
        // A photo's own items: its trimming and how it fills its frame.
        const bool photo =
            onPage && document.isPart(page, s) && PhotoKind(document.part(page, s).Kind);
        action(Act::TrimPhoto)->setVisible(photo);
        FitMenu->menuAction()->setVisible(photo);
        if (photo) {
            const int fit = int(PhotoFitOf(document.part(page, s)));
            // Moves the check mark to the way this photo is fitted. setChecked does not make the
            // group emit triggered, so opening the menu does not change the photo.
            for (QAction* item : PhotoFits->actions())
                item->setChecked(item->data().toInt() == fit);
        }
    });
    // The 編集 menu's part items are greyed while it is open when they have nothing to work
    // on; the shortcuts stay live and simply do nothing then.
    const Act partItems[] = {Act::Copy,   Act::Paste,        Act::Duplicate,
                             Act::Remove, Act::CentreAcross, Act::CentreDown};
    // The list of items is captured by value, as the local array is gone by the time the menu
    // opens.
    connect(EditMenu, &QMenu::aboutToShow, this, [this, partItems] {
        const bool selected = Target.selection.slotOn(Target.window.activePage()) > 0;
        for (Act item : partItems)
            action(item)->setEnabled(selected);
        // Must follow the loop, which has set Paste by the selection like the rest. Paste depends
        // on a copied part instead, and works with nothing selected.
        action(Act::Paste)
            ->setEnabled(Target.controller.exists() && Target.parts.clipboardPart().has_value());
    });
    // A disabled action ignores its shortcut, so the greying has to end with the menu. Otherwise
    // Ctrl+C would stay dead after a part is selected later. setDocumentExists would not restore
    // it, because it returns early while the document state is unchanged.
    connect(EditMenu, &QMenu::aboutToHide, this, [this, partItems] {
        for (Act item : partItems)
            action(item)->setEnabled(Target.controller.exists());
    });
}

void WindowActions::buildToolBar(MainWindow& window)
{
    Tools = new QToolBar(&window);
    Tools->setObjectName(QStringLiteral("Tb"));
    Tools->setMovable(false);
    Tools->setFloatable(false);
    Tools->setIconSize(QSize(16, 16));
    Tools->setFixedHeight(27);
    // Takes the bar's own entry out of the menu Qt offers for showing and hiding tool bars, which
    // leaves Act::ToolBar as the switch wired here.
    Tools->toggleViewAction()->setVisible(false);
    // A tool button is an action of its own (its name and hint are the tool bar's) that
    // runs the command's action and is enabled with it.
    struct Button {
        // Only forms the object name, such as "ToolButton18". The position on the bar comes from
        // the order of the rows, and separators do not use the number.
        int number;
        std::optional<Act> command; // none: a separator
        const char* hint;
        const char* icon;
    };
    const Button buttons[] = {
        {1, Act::NewDocument, "新規作成", "new"},
        {18, Act::MakeCalendar, "ｶﾚﾝﾀﾞｰを作る", "make-calendar"},
        {2, Act::Open, "開く", "open"},
        {3, Act::Save, "保存", "save"},
        {16, Act::SaveImage, "画像で保存", "save-image"},
        {4, Act::Print, "印刷", "print"},
        {0, std::nullopt, nullptr, nullptr},
        {6, Act::AddCalendar, "ｶﾚﾝﾀﾞｰを追加", "add-calendar"},
        {7, Act::AddImage, "画像を追加", "add-image"},
        {8, Act::AddText, "文字を追加", "add-text"},
        {9, Act::PageFill, "背景色", "background"},
        {17, Act::PageOutline, "輪郭色", "outline"},
        {0, std::nullopt, nullptr, nullptr},
        {11, Act::CopyPage, "ﾍﾟｰｼﾞｺﾋﾟｰ", "page-copy"},
        {15, Act::ClearPage, "ﾍﾟｰｼﾞｸﾘｱ", "page-clear"},
        {0, std::nullopt, nullptr, nullptr},
        {13, Act::Help, "ﾍﾙﾌﾟ", "help"},
        {0, std::nullopt, nullptr, nullptr},
    };
    for (const Button& b : buttons) {
        if (!b.command) {
            Tools->addSeparator();
            continue;
        }
        const QString hint = QString::fromUtf8(b.hint);
        QAction* command = action(*b.command);
        QAction* a = make(QStringLiteral("ToolButton%1").arg(b.number).toLatin1().constData(),
                          command->property(kTagProperty).toInt(), hint);
        a->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(b.icon))));
        a->setToolTip(hint);
        // The changed signal below reports later changes only, so the present state is copied once
        // here.
        a->setEnabled(command->isEnabled());
        // Passes the click on to the command's action, so a button goes through the same document
        // check and commitRun as the menu item.
        connect(a, &QAction::triggered, command, &QAction::trigger);
        // The signal comes for a change of any property of the command, not just its enabled
        // state. Setting the same state again has no effect.
        connect(command, &QAction::changed, a,
                [a, command] { a->setEnabled(command->isEnabled()); });
        // The command may already be in DocumentActions from the constructor's loop; its button
        // then joins it and is switched in the same pass.
        if (DocumentActions.contains(command)) DocumentActions.append(a);
        Buttons[std::size_t(*b.command)] = a;
        Tools->addAction(a);
        // The tool button widget exists only once addAction has put the action on the bar, so this
        // has to come after it.
        Tools->widgetForAction(a)->setFixedSize(23, 22);
    }
    window.addToolBar(Qt::TopToolBarArea, Tools);
}

// Switches all actions that need a document and tells whether anything changed. DocumentShown
// starts without a value, so the first call takes effect for true and for false; a repeated call
// with the same state leaves the actions alone and returns false.
bool WindowActions::setDocumentExists(bool exists)
{
    if (DocumentShown && *DocumentShown == exists) return false;
    DocumentShown = exists;
    for (QAction* a : DocumentActions)
        a->setEnabled(exists);
    return true;
}

// Gives the item at an index counted from 0, or null when the index is negative or past the last
// item.
QAction* WindowActions::recentItem(int index) const
{
    const QList<QAction*> items = RecentMenu->actions();
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

// Fills the fixed items from the list, first file first. With two files the first two items are
// shown and the others hidden and emptied; files beyond the number of items are left out. Item i
// calls openRecent(i), so the list must be in the order openRecent counts in.
void WindowActions::setRecentFiles(const QStringList& files)
{
    const QList<QAction*> items = RecentMenu->actions();
    for (int i = 0; i < items.size(); ++i) {
        const bool used = i < files.size();
        items[i]->setVisible(used);
        // The file name goes in last, so a "%1" inside it is kept as text and not taken for a
        // place to fill. The menu text shows the name after its number, as in "1 name".
        items[i]->setText(
            used ? QStringLiteral("%1 %2").arg(i + 1).arg(menuText(FileNameOf(files[i])))
                 : QString());
        // The tips hold the path as given, without doubling "&", since the mark for a shortcut
        // letter concerns the menu text.
        items[i]->setStatusTip(used ? files[i] : QString());
        items[i]->setToolTip(used ? files[i] : QString());
    }
    // With no files all items are hidden, so the submenu is greyed instead of opening empty.
    RecentMenu->setEnabled(!files.isEmpty());
}
