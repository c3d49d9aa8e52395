#pragma once

#include <optional>
#include <vector>

#include <QObject>

#include "model/yearpages/CalendarOptions.h"

class QAction;
class QMenu;

// The calendar dialog's cell options as checkable actions of its pop-up menu, one per row of
// the model's table (CalendarOptionRows: 祝日名 … 前後の月, 予定) in the table's order with a
// separator between groups, and the "小さい文字のﾌｫﾝﾄ" item, added after the menu's existing
// items. It owns the actions and the chosen small font, and remembers the options last
// confirmed in this run, which a new calendar starts from.
class CalendarOptionActions : public QObject
{
    Q_OBJECT
public:
    CalendarOptionActions(QMenu* menu, QObject* parent);

    void show(const CalendarOptions& options);
    CalendarOptions options() const;

    // The item of one option of the table (nullptr for a member that has no row); its
    // object name is the row's key followed by "Action".
    QAction* action(bool CalendarOptions::*option) const;
    // Every option's item, in the table's order.
    std::vector<QAction*> optionActions() const;
    // "小さい文字のﾌｫﾝﾄ": not checkable, it opens the font dialog (the dialog connects it).
    QAction* smallFontAction() const { return SmallFontAction; }

    // The small lines' font the font dialog starts from: the chosen one, else the day
    // numbers' at 40 % of its size.
    PartFont smallFontOr(const PartFont& dayFont) const;
    void setSmallFont(const PartFont& font);

    // The options of the calendar confirmed last; a new calendar is offered them.
    static CalendarOptions lastConfirmed();
    static void confirm(const CalendarOptions& options);

signals:
    // A check changed by the user: the preview redraws.
    void changed();

private:
    struct Item {
        const CalendarOptionRow* row;
        QAction* action;
    };
    std::vector<Item> Items; // in the table's order
    QAction* SmallFontAction;
    std::optional<PartFont> SmallFont;
};
