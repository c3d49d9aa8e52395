/*
 * Keeps each calendar part's display options and panel colour in that part's Extras. One table of
 * rows ties a stored key, a typed name and a bool member together, and parsing, comparing, reading
 * and writing all loop over it, so a new switch needs a member and a row. An option that is off
 * has no key when written here. Writing first reads the stored state back and touches only what
 * differs. The document-wide edit runs each calendar through read, change, compare and write, and
 * reports the pages it altered.
 */
#include "model/yearpages/CalendarOptions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <QCborMap>
#include <QCborValue>

#include "model/files/Cp932.h"

namespace
{

// The options in the order they are written and offered.
constexpr CalendarOptionRow kFlags[] = {
    {"holidayNames", "holiday-names", "祝日名", &CalendarOptions::holidayNames,
     CalendarOptionGroup::cellLines},
    {"rokuyo", "rokuyo", "六曜", &CalendarOptions::rokuyo, CalendarOptionGroup::cellLines},
    {"lunarDate", "kyureki", "旧暦", &CalendarOptions::lunarDate, CalendarOptionGroup::cellLines},
    {"solarTerms", "sekki", "二十四節気・雑節", &CalendarOptions::solarTerms,
     CalendarOptionGroup::cellLines},
    {"moonPhases", "moon", "月相", &CalendarOptions::moonPhases, CalendarOptionGroup::cellLines},
    {"mondayFirst", "monday-first", "月曜始まり", &CalendarOptions::mondayFirst,
     CalendarOptionGroup::weekLayout},
    {"neighbourDays", "other-months", "前後の月", &CalendarOptions::neighbourDays,
     CalendarOptionGroup::weekLayout},
    {"days", "own-days", "予定", &CalendarOptions::ownDays, CalendarOptionGroup::ownDays},
};
using Flag = CalendarOptionRow;
// The small font is a map rather than a bool, so it has no row in kFlags; reading, comparing and
// writing each handle it on their own.
constexpr char kSmallFontKey[] = "smallFont";

// The whole fixed-size name field is compared, so bytes after a terminator count as a difference
// too.
bool sameFont(const PartFont& a, const PartFont& b)
{
    return std::memcmp(a.Name, b.Name, kFontNameSize) == 0 && a.Size == b.Size &&
           a.Style == b.Style && a.Color == b.Color;
}

QCborMap fontEntry(const PartFont& font)
{
    QCborMap m;
    m.insert(QLatin1String("name"), FromCp932(FieldBytes(font.Name, kFontNameSize)));
    m.insert(QLatin1String("size"), font.Size);
    // Size, style and colour must stay within the ranges fontFromEntry accepts, or the font
    // written here reads back as none.
    m.insert(QLatin1String("style"), font.Style);
    // Widened to a signed 64-bit value so that 0xFFFFFFFF is stored as 4294967295 and not as a
    // negative number, which the reader refuses.
    m.insert(QLatin1String("color"), qint64(font.Color));
    return m;
}

// A font entry whose values are out of range is not used.
std::optional<PartFont> fontFromEntry(const QCborValue& value)
{
    // One missing, mistyped or out-of-range value drops the whole font; nothing is clamped. A size
    // of 1001 or a style of 16 gives no font even when the rest is good.
    if (!value.isMap()) return std::nullopt;
    const QCborMap m = value.toMap();
    const QCborValue name = m.value(QLatin1String("name"));
    const QCborValue size = m.value(QLatin1String("size"));
    const QCborValue style = m.value(QLatin1String("style"));
    const QCborValue colour = m.value(QLatin1String("color"));
    if (!name.isString() || !size.isInteger() || !style.isInteger() || !colour.isInteger())
        return std::nullopt;
    const qint64 points = size.toInteger();
    const qint64 bits = style.toInteger();
    const qint64 c = colour.toInteger();
    if (points < 1 || points > 1000 || bits < 0 || bits > 15 || c < 0 || c > 0xFFFFFFFFLL)
        return std::nullopt;
    // The limit is one byte short of the field, which keeps the copy below inside font.Name.
    const QByteArray bytes = Cp932Fallback(name.toString(), kFontNameSize - 1);
    PartFont font;
    std::memcpy(font.Name, bytes.constData(), size_t(bytes.size()));
    font.Size = int32_t(points);
    font.Style = uint8_t(bits);
    font.Color = uint32_t(c);
    return font;
}

} // namespace

std::span<const CalendarOptionRow> CalendarOptionRows()
{
    return kFlags;
}

QStringList CalendarOptionNames()
{
    QStringList names;
    for (const Flag& f : kFlags)
        names.append(QLatin1String(f.name));
    return names;
}

// Turns a comma-separated list into options, starting from the defaults. Blanks around a name and
// empty items are ignored, so "rokuyo, ,moon" sets two options. Matching is case-sensitive, and
// the first name not in the table ends the parse: it goes to `unknown` and no options are
// returned. `unknown` is left alone on success.
std::optional<CalendarOptions> CalendarOptionsNamed(const QString& list, QString* unknown)
{
    CalendarOptions options;
    for (const QString& part : list.split(u',', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty()) continue;
        const auto row = std::find_if(std::begin(kFlags), std::end(kFlags),
                                      [&](const Flag& f) { return name == QLatin1String(f.name); });
        if (row == std::end(kFlags)) {
            if (unknown) *unknown = name;
            return std::nullopt;
        }
        options.*row->member = true;
    }
    return options;
}

// Tests for any group but weekLayout, so the own days count as cell lines too, while mondayFirst
// alone gives false.
bool CalendarOptions::cellLines() const
{
    return std::any_of(std::begin(kFlags), std::end(kFlags), [this](const Flag& f) {
        return f.group != CalendarOptionGroup::weekLayout && this->*f.member;
    });
}

bool CalendarOptions::operator==(const CalendarOptions& other) const
{
    for (const Flag& f : kFlags)
        if (this->*f.member != other.*f.member) return false;
    if (smallFont.has_value() != other.smallFont.has_value()) return false;
    return !smallFont || sameFont(*smallFont, *other.smallFont);
}

CalendarOptions CalendarOptionsOf(const PartRecord& rec)
{
    CalendarOptions options;
    const QCborValue entry = rec.Extras.value(QLatin1String(kCalendarOptionsKey));
    if (!entry.isMap()) return options;
    const QCborMap m = entry.toMap();
    // Only a stored boolean true turns an option on; a missing key, false or the integer 1 reads
    // as off.
    for (const Flag& f : kFlags)
        options.*f.member = m.value(QLatin1String(f.key)).isTrue();
    options.smallFont = fontFromEntry(m.value(QLatin1String(kSmallFontKey)));
    return options;
}

void SetCalendarOptions(PartRecord& rec, const CalendarOptions& options)
{
    // Only the options that change are written: keys a later version keeps in the entry, and
    // a small font's values beside the four read here, stay as they came.
    const CalendarOptions before = CalendarOptionsOf(rec);
    // With nothing to change, Extras is not rewritten, even if the entry holds values that this
    // code reads as off or as no font.
    if (options == before) return;
    const QCborValue entry = rec.Extras.value(QLatin1String(kCalendarOptionsKey));
    QCborMap m = entry.isMap() ? entry.toMap() : QCborMap();
    for (const Flag& f : kFlags) {
        // Compared with the value as read, not as stored: a key holding the integer 1 reads as off
        // and stays in place while the option remains off.
        if (options.*f.member == before.*f.member) continue;
        if (options.*f.member)
            m.insert(QLatin1String(f.key), true);
        else
            m.remove(QLatin1String(f.key));
    }
    const bool sameSmallFont =
        options.smallFont.has_value() == before.smallFont.has_value() &&
        (!options.smallFont || sameFont(*options.smallFont, *before.smallFont));
    if (!sameSmallFont) {
        if (options.smallFont) {
            // Starts from the stored font map so its other keys survive; toMap() gives an empty
            // map when there is none or the value is of another type.
            QCborMap font = m.value(QLatin1String(kSmallFontKey)).toMap();
            const QCborMap known = fontEntry(*options.smallFont);
            for (auto it = known.begin(); it != known.end(); ++it)
                font.insert(it.key(), it.value());
            m.insert(QLatin1String(kSmallFontKey), font);
        } else
            m.remove(QLatin1String(kSmallFontKey));
    }
    // An entry left without keys is removed, so a calendar with everything off looks the same as
    // one never set.
    if (m.isEmpty())
        rec.Extras.remove(QLatin1String(kCalendarOptionsKey));
    else
        rec.Extras.insert(QLatin1String(kCalendarOptionsKey), m);
}

// `change` is called once per calendar on a copy of its options, and the record is written only if
// the copy ends up different. A page is marked once however many of its calendars change.
EditResult ChangeCalendarOptions(Document& doc, const std::function<void(CalendarOptions&)>& change)
{
    EditResult result;
    // Slots start at 1, so slot 0 is never visited, and the clamp keeps a bad count inside the
    // array. A count of 4 visits slots 1 to 3; a count of 1, 0 or below visits none.
    for (int p = 0; p < kPageCount; ++p)
        for (int s = 1; s < std::clamp(doc.partCount[p], 0, kSlotsPerPage); ++s) {
            PartRecord& rec = doc.records[p][s];
            if (rec.Kind != pkCalendar) continue;
            const CalendarOptions before = CalendarOptionsOf(rec);
            CalendarOptions after = before;
            change(after);
            if (after == before) continue;
            SetCalendarOptions(rec, after);
            result.changed.set(p);
        }
    return result;
}

CalendarCount CountCalendars(const Document& doc)
{
    CalendarCount count;
    for (int p = 0; p < kPageCount; ++p)
        for (int s = 1; s < std::clamp(doc.partCount[p], 0, kSlotsPerPage); ++s) {
            const PartRecord& rec = doc.records[p][s];
            if (rec.Kind != pkCalendar) continue;
            ++count.calendars;
            // The bool adds 1 or 0, so showingDays never exceeds calendars.
            count.showingDays += CalendarOptionsOf(rec).ownDays;
        }
    return count;
}

std::optional<uint32_t> CalendarPanel(const PartRecord& rec)
{
    const QCborValue value = rec.Extras.value(QLatin1String(kCalendarPanelKey));
    if (!value.isInteger()) return std::nullopt;
    const qint64 colour = value.toInteger();
    // A system colour or anything beyond 24 bits is no panel colour.
    if (colour < 0 || colour > 0xFFFFFF) return std::nullopt;
    return uint32_t(colour);
}

// Only the low 24 bits are compared and stored: 0xFF123456 is kept as 0x123456, which
// CalendarPanel accepts. Passing no colour removes a panel colour that reads as valid.
void SetCalendarPanel(PartRecord& rec, std::optional<uint32_t> colour)
{
    // A value read as no panel (a later version's) stays when there is still none.
    if (colour.has_value() ? CalendarPanel(rec) == (*colour & 0xFFFFFFu) : !CalendarPanel(rec))
        return;
    if (colour)
        rec.Extras.insert(QLatin1String(kCalendarPanelKey), qint64(*colour & 0xFFFFFFu));
    else
        rec.Extras.remove(QLatin1String(kCalendarPanelKey));
}
