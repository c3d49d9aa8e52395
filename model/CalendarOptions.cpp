/*
 * Keeps a calendar part's options as one CBOR map in the part's extras and reads them back. One
 * table ties each on/off key to its member, and comparing, reading and writing all loop over it;
 * the optional small font is a nested map with its own pair of helpers. Reading treats an absent
 * or malformed entry as options that are off, and writing leaves out whatever is off.
 */
#include "model/CalendarOptions.h"

#include <cstring>

#include <QCborMap>
#include <QCborValue>

#include "model/Cp932.h"

namespace
{

// Option keys in the entry, in the order they are written.
struct Flag {
    const char* key;
    bool CalendarOptions::*member;
};
// A new on/off option has to be listed here: a member missing from the table would be neither
// compared, read nor stored. Stored entries contain these key texts, so renaming one makes
// existing entries read as off.
constexpr Flag kFlags[] = {
    {"holidayNames", &CalendarOptions::holidayNames},
    {"rokuyo", &CalendarOptions::rokuyo},
    {"lunarDate", &CalendarOptions::lunarDate},
    {"solarTerms", &CalendarOptions::solarTerms},
    {"moonPhases", &CalendarOptions::moonPhases},
    {"mondayFirst", &CalendarOptions::mondayFirst},
    {"neighbourDays", &CalendarOptions::neighbourDays},
};
constexpr char kSmallFontKey[] = "smallFont";

bool sameFont(const TPartFont& a, const TPartFont& b)
{
    return std::memcmp(a.Name, b.Name, kFontNameSize) == 0 && a.Size == b.Size &&
           a.Style == b.Style && a.Color == b.Color;
}

QCborMap fontEntry(const TPartFont& font)
{
    QCborMap m;
    m.insert(QLatin1String("name"), FromCp932(FieldBytes(font.Name, kFontNameSize)));
    m.insert(QLatin1String("size"), font.Size);
    m.insert(QLatin1String("style"), font.Style);
    // Widened to 64 bits so that a colour with the top bit set, such as 0xFF000000, is stored as
    // the positive 4278190080, which the range test in fontFromEntry accepts.
    m.insert(QLatin1String("color"), qint64(font.Color));
    return m;
}

// A font entry whose values are out of range is not used.
std::optional<TPartFont> fontFromEntry(const QCborValue& value)
{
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
    const QByteArray bytes = Cp932Fallback(name.toString(), kFontNameSize - 1);
    TPartFont font;
    std::memcpy(font.Name, bytes.constData(), size_t(bytes.size()));
    font.Size = int32_t(points);
    font.Style = uint8_t(bits);
    font.Color = uint32_t(c);
    return font;
}

} // namespace

bool CalendarOptions::operator==(const CalendarOptions& other) const
{
    for (const Flag& f : kFlags)
        if (this->*f.member != other.*f.member) return false;
    if (smallFont.has_value() != other.smallFont.has_value()) return false;
    // Both fonts are set or both are empty here, so testing one is enough before dereferencing the
    // two.
    return !smallFont || sameFont(*smallFont, *other.smallFont);
}

CalendarOptions CalendarOptionsOf(const TPartRecord& rec)
{
    CalendarOptions options;
    const QCborValue entry = rec.Extras.value(QLatin1String(kCalendarOptionsKey));
    if (!entry.isMap()) return options;
    const QCborMap m = entry.toMap();
    // Only a CBOR true switches an option on; a missing key or an integer 1 reads as off.
    for (const Flag& f : kFlags)
        options.*f.member = m.value(QLatin1String(f.key)).isTrue();
    options.smallFont = fontFromEntry(m.value(QLatin1String(kSmallFontKey)));
    return options;
}

void SetCalendarOptions(TPartRecord& rec, const CalendarOptions& options)
{
    QCborMap m;
    for (const Flag& f : kFlags)
        if (options.*f.member) m.insert(QLatin1String(f.key), true);
    if (options.smallFont) m.insert(QLatin1String(kSmallFontKey), fontEntry(*options.smallFont));
    if (m.isEmpty())
        rec.Extras.remove(QLatin1String(kCalendarOptionsKey));
    else
        rec.Extras.insert(QLatin1String(kCalendarOptionsKey), m);
}
