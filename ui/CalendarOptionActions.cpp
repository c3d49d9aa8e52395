/*
 * Turns the model's table of calendar options into checkable menu items, and their check states
 * back into a CalendarOptions. Each item keeps its row, whose pointer to member lets show and
 * options copy values without naming single options. The small font has no check state and is held
 * beside the items. The last confirmed options are shared by all instances.
 */
#include "ui/CalendarOptionActions.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QMenu>

namespace
{

CalendarOptions& remembered()
{
    static CalendarOptions options;
    return options;
}

} // namespace

CalendarOptionActions::CalendarOptionActions(QMenu* menu, QObject* parent) : QObject(parent)
{
    std::optional<CalendarOptionGroup> group;
    for (const CalendarOptionRow& row : CalendarOptionRows()) {
        // The empty optional differs from the first row's group, so a separator precedes the first
        // item too; a group's rows must be adjacent in the table.
        if (row.group != group) menu->addSeparator();
        group = row.group;
        QAction* action = menu->addAction(QString::fromUtf8(row.caption));
        action->setCheckable(true);
        action->setObjectName(QLatin1String(row.key) + QLatin1String("Action"));
        // Unlike toggled, triggered is not emitted by setChecked, so show does not set off
        // changed.
        connect(action, &QAction::triggered, this, &CalendarOptionActions::changed);
        Items.push_back({&row, action});
    }
    menu->addSeparator();
    SmallFontAction = menu->addAction(QStringLiteral("小さい文字のﾌｫﾝﾄ"));
    SmallFontAction->setObjectName(QStringLiteral("smallFontAction"));
}

QAction* CalendarOptionActions::action(bool CalendarOptions::*option) const
{
    const auto item = std::find_if(Items.begin(), Items.end(),
                                   [&](const Item& i) { return i.row->member == option; });
    return item == Items.end() ? nullptr : item->action;
}

std::vector<QAction*> CalendarOptionActions::optionActions() const
{
    std::vector<QAction*> actions;
    for (const Item& item : Items)
        actions.push_back(item.action);
    return actions;
}

void CalendarOptionActions::show(const CalendarOptions& o)
{
    for (const Item& item : Items)
        item.action->setChecked(o.*item.row->member);
    SmallFont = o.smallFont;
}

CalendarOptions CalendarOptionActions::options() const
{
    CalendarOptions o;
    for (const Item& item : Items)
        o.*item.row->member = item.action->isChecked();
    o.smallFont = SmallFont;
    return o;
}

// The derived font is not stored, so until setSmallFont is called or show brings one, the result
// follows the day font.
PartFont CalendarOptionActions::smallFontOr(const PartFont& dayFont) const
{
    if (SmallFont) return *SmallFont;
    PartFont font = dayFont;
    // Size 12 gives 4.8, rounded to 5; size 1 gives 0.4, rounded to 0 and raised to 1.
    font.Size = std::max(1, int(std::lround(dayFont.Size * 0.4)));
    return font;
}

void CalendarOptionActions::setSmallFont(const PartFont& font)
{
    SmallFont = font;
}

CalendarOptions CalendarOptionActions::lastConfirmed()
{
    return remembered();
}

void CalendarOptionActions::confirm(const CalendarOptions& options)
{
    remembered() = options;
}
