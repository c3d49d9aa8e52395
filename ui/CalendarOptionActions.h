#pragma once

#include <optional>

#include <QObject>

#include "model/yearpages/CalendarOptions.h"

class QAction;
class QMenu;

// The calendar dialog's cell options as named, checkable actions of its pop-up menu (祝日名,
// 六曜, 旧暦, 二十四節気・雑節, 月相, 月曜始まり, 前後の月) and the "小さい文字のﾌｫﾝﾄ" item, added
// after the menu's existing items. It owns the actions and the chosen small font, and
// remembers the options last confirmed in this run, which a new calendar starts from.
class CalendarOptionActions : public QObject
{
    Q_OBJECT
public:
    CalendarOptionActions(QMenu* menu, QObject* parent);

    void show(const CalendarOptions& options);
    CalendarOptions options() const;

    // The small lines' font the font dialog starts from: the chosen one, else the day
    // numbers' at 40 % of its size.
    PartFont smallFontOr(const PartFont& dayFont) const;
    void setSmallFont(const PartFont& font);

    // The options of the calendar confirmed last; a new calendar is offered them.
    static CalendarOptions lastConfirmed();
    static void confirm(const CalendarOptions& options);

    QAction* holidayNamesAction;
    QAction* rokuyoAction;
    QAction* lunarDateAction;
    QAction* solarTermsAction;
    QAction* moonPhasesAction;
    QAction* mondayFirstAction;
    QAction* neighbourDaysAction;
    QAction* smallFontAction; // not checkable: opens the font dialog

signals:
    // A check changed by the user: the preview redraws.
    void changed();

private:
    std::optional<PartFont> SmallFont;
};
