#include "ui/CalendarOptionActions.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QMenu>

#include "ui/DialogParts.h"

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
    menu->addSeparator();
    const auto add = [&](const char* caption, int tag, const char* name) {
        QAction* action = AddTaggedItem(menu, QString::fromUtf8(caption), tag, true, false);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, &CalendarOptionActions::changed);
        return action;
    };
    holidayNamesAction = add("祝日名", 4, "holidayNamesAction");
    rokuyoAction = add("六曜", 5, "rokuyoAction");
    lunarDateAction = add("旧暦", 6, "lunarDateAction");
    solarTermsAction = add("二十四節気・雑節", 7, "solarTermsAction");
    moonPhasesAction = add("月相", 8, "moonPhasesAction");
    menu->addSeparator();
    mondayFirstAction = add("月曜始まり", 9, "mondayFirstAction");
    neighbourDaysAction = add("前後の月", 10, "neighbourDaysAction");
    menu->addSeparator();
    smallFontAction = AddTaggedItem(menu, QStringLiteral("小さい文字のﾌｫﾝﾄ"), 11, false, false);
    smallFontAction->setObjectName(QStringLiteral("smallFontAction"));
}

void CalendarOptionActions::show(const CalendarOptions& o)
{
    holidayNamesAction->setChecked(o.holidayNames);
    rokuyoAction->setChecked(o.rokuyo);
    lunarDateAction->setChecked(o.lunarDate);
    solarTermsAction->setChecked(o.solarTerms);
    moonPhasesAction->setChecked(o.moonPhases);
    mondayFirstAction->setChecked(o.mondayFirst);
    neighbourDaysAction->setChecked(o.neighbourDays);
    SmallFont = o.smallFont;
}

CalendarOptions CalendarOptionActions::options() const
{
    CalendarOptions o;
    o.holidayNames = holidayNamesAction->isChecked();
    o.rokuyo = rokuyoAction->isChecked();
    o.lunarDate = lunarDateAction->isChecked();
    o.solarTerms = solarTermsAction->isChecked();
    o.moonPhases = moonPhasesAction->isChecked();
    o.mondayFirst = mondayFirstAction->isChecked();
    o.neighbourDays = neighbourDaysAction->isChecked();
    o.smallFont = SmallFont;
    return o;
}

PartFont CalendarOptionActions::smallFontOr(const PartFont& dayFont) const
{
    if (SmallFont) return *SmallFont;
    PartFont font = dayFont;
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
