#pragma once

#include <QFrame>

class QAction;
class QMenu;
class QVBoxLayout;

// A compact column of buttons beside a dialog's preview that shows a pop-up menu's
// actions in sight: each button is the action itself (QToolButton::setDefaultAction), so
// its text, check state and enabled state follow the action, and pressing it is choosing
// the menu item. A submenu becomes a heading with a button per action. Owns only its
// buttons and headings; the actions stay the menu's.
class ActionPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ActionPanel(QWidget* parent);

    // A button for `action`; `text`, when given, is shown instead of the action's own
    // (two items named ﾌｫﾝﾄ in different submenus).
    void addAction(QAction* action, const QString& text = QString());
    // A heading with the submenu's title and a button for each of its actions.
    void addMenu(QMenu* menu);
    void addHeading(const QString& text);
    // One button that opens `menu` (the menu's actions stay where they are as well).
    void addMenuButton(const QString& text, QMenu* menu);

    // The width the column takes.
    static constexpr int kWidth = 92;
    static constexpr int kButtonHeight = 19;
    // Room between groups of buttons.
    void addSpacing(int pixels);

private:
    QVBoxLayout* Column;
};
