/*
 * Answers questions about part kinds from one constant table, built on first use. Lookups by
 * number go through an index of pointers into that table, lookups by name scan it, and the
 * yes-or-no questions find a row first and answer false when there is none. Rows live until the
 * program ends, so callers may keep the pointers.
 */
#include "model/document/PartKinds.h"

#include <array>
#include <vector>

#include "model/document/PartFields.h"
#include "model/document/PartStrings.h"

namespace
{

bool never(const PartRecord&)
{
    return false;
}

bool always(const PartRecord&)
{
    return true;
}

QString textDetail(const PartRecord& rec)
{
    return QStringLiteral("「%1」").arg(PartText(rec));
}

QString photoDetail(const PartRecord& rec)
{
    return ImagePath(rec);
}

QString monthDetail(const PartRecord& rec)
{
    return QStringLiteral("%1年%2月").arg(CalendarYear(rec)).arg(CalendarMonth(rec));
}

const std::array<PartKindInfo, 4>& table()
{
    // The values are positional and must follow the field order of PartKindInfo; swapping two of
    // the neighbouring bools would still compile.
    static const std::array<PartKindInfo, 4> rows{{
        {pkText, QLatin1StringView("text"), QStringLiteral("文字"), QStringLiteral("文字追加"),
         true, true, true, PictureCharge::Picture, TextTransparent, textDetail},
        {pkImage, QLatin1StringView("image"), QStringLiteral("画像"), QStringLiteral("画像追加"),
         true, true, false, PictureCharge::Photo, never, photoDetail},
        {pkCalendar, QLatin1StringView("calendar"), QStringLiteral("ｶﾚﾝﾀﾞｰ"),
         QStringLiteral("ｶﾚﾝﾀﾞｰ追加"), true, true, false, PictureCharge::Picture, always,
         monthDetail},
        // The page's frame, in slot 0 of every page; never placed or copied by a user.
        {pkFrame, QLatin1StringView("frame"), QString(), QString(), false, false, false,
         PictureCharge::Picture, never, nullptr},
    }};
    return rows;
}

// Kind numbers are small: a lookup by number is one index into this.
const std::vector<const PartKindInfo*>& byNumber()
{
    static const std::vector<const PartKindInfo*> index = [] {
        std::vector<const PartKindInfo*> out;
        for (const PartKindInfo& row : table()) {
            // Resizing fills the gaps with null, so a number between two kinds reads as unknown.
            // Rows may stand in any order here.
            if (size_t(row.number) >= out.size()) out.resize(size_t(row.number) + 1);
            out[size_t(row.number)] = &row;
        }
        return out;
    }();
    return index;
}

} // namespace

std::span<const PartKindInfo> PartKinds()
{
    return table();
}

const PartKindInfo* FindPartKind(int32_t number)
{
    const std::vector<const PartKindInfo*>& index = byNumber();
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (number < 0 || size_t(number) >= index.size()) return nullptr;
    return index[size_t(number)];
}

const PartKindInfo* FindPartKind(QStringView name)
{
    for (const PartKindInfo& row : table())
        if (name == row.name) return &row;
    // The comparison is case-sensitive, so "Text" finds no row.
    return nullptr;
}

QString PartKindName(int32_t number)
{
    const PartKindInfo* row = FindPartKind(number);
    return row ? QString(row->name) : QStringLiteral("unknown");
}

bool PlaceableKind(int32_t number)
{
    const PartKindInfo* row = FindPartKind(number);
    return row && row->placed;
}

bool CopiedKind(int32_t number)
{
    const PartKindInfo* row = FindPartKind(number);
    return row && row->copied;
}

bool PhotoKind(int32_t number)
{
    const PartKindInfo* row = FindPartKind(number);
    return row && row->charge == PictureCharge::Photo;
}

bool KeyedPicture(const PartRecord& rec)
{
    const PartKindInfo* row = FindPartKind(rec.Kind);
    // The answer can depend on the record as well as the kind: a text part is keyed only while its
    // background is transparent, a calendar always.
    return row && row->keyed && row->keyed(rec);
}
