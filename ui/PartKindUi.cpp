/*
 * Finds a part kind's row in a fixed table by its number, and builds a part's hint by calling that
 * row's function.
 */
#include "ui/PartKindUi.h"

#include <array>

#include "model/document/PartFields.h"
#include "model/document/PartStrings.h"
#include "model/files/FileNames.h"
#include "ui/PartCommands.h"

namespace
{

QString textHint(const PartRecord& rec)
{
    return PartText(rec);
}

QString photoHint(const PartRecord& rec)
{
    return FileNameOf(ImagePath(rec));
}

QString monthHint(const PartRecord& rec)
{
    return QStringLiteral("%1年%2月").arg(CalendarYear(rec)).arg(CalendarMonth(rec));
}

// The frame row's edit and hint are null, so callers test them before calling; rows without a
// duration take the default 5000.
const std::array<PartKindUi, 4> kRows{{
    {pkText, &PartCommands::editText, textHint},
    {pkImage, &PartCommands::editImage, photoHint},
    {pkCalendar, &PartCommands::editCalendar, monthHint},
    {pkFrame, nullptr, nullptr, -1},
}};

} // namespace

const PartKindUi* FindPartKindUi(int32_t number)
{
    for (const PartKindUi& row : kRows)
        if (row.number == number) return &row;
    return nullptr;
}

QString PartHint(const PartRecord& rec)
{
    const PartKindUi* row = FindPartKindUi(rec.Kind);
    // Both an unknown kind (null row) and pkFrame (null hint) give an empty string.
    return row && row->hint ? row->hint(rec) : QString();
}
