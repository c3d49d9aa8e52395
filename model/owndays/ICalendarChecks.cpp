/*
 * Guards an iCalendar import on both sides of libical's parser. ScanICalendar works on the raw
 * bytes: it joins folded lines, counts parameters and events, and follows BEGIN and END with a
 * stack. Once libical has built its component tree, FirstParseError and ZoneProblem walk it
 * recursively, the one weighing the error properties the parser left there, the other estimating
 * how often a zone's rules switch. Each of the three returns an empty string when it has no
 * objection and the message of the first fault otherwise. ZoneProblem is of use only if it runs
 * before libical expands a zone.
 */
#include "model/owndays/ICalendarChecks.h"

#include <algorithm>

#include <QStringDecoder>

#include "model/owndays/ICalendar.h"

namespace
{

// Components that may hold each other, and how deep: VCALENDAR > VEVENT > VALARM and
// VCALENDAR > VTIMEZONE > STANDARD. Anything deeper is no calendar a program writes.
constexpr int kMaxNesting = 3;

// Kinds that may not lie inside one another: a VTODO in a VEVENT is a fault, a VALARM in a VEVENT
// is not. The name must already be in upper case.
bool isEventLike(const QByteArray& name)
{
    return name == "VEVENT" || name == "VTODO" || name == "VJOURNAL";
}

// The text goes in last, so a percent sequence that a name from the file brought along is not
// taken for a place marker here.
QString lineProblem(int line, const QString& what)
{
    return QStringLiteral("%1行目: %2").arg(line).arg(what);
}

// The name of a content line (before its first ';' or ':'), its parameters (';' outside
// quotes before the value) and whether its value is empty.
struct ContentLine {
    QByteArray name;
    int parameters = 0;
    bool emptyValue = false;
};

// Walks one whole logical line up to the first colon outside quotes. For
// DTSTART;TZID="A;B":20240101 the first ';' counts and the quoted one does not, giving the name
// DTSTART, one parameter and a value that is not empty. Without a colon emptyValue stays false;
// without either separator the whole line is the name.
ContentLine contentLine(const QByteArray& line)
{
    ContentLine out;
    bool quoted = false;
    qsizetype nameEnd = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ';' || c == ':')) {
            if (nameEnd < 0) nameEnd = i;
            // The walk ends at the value, since the semicolons in it, as between the parts of an
            // RRULE, are not parameters.
            if (c == ':') {
                out.emptyValue = line.mid(i + 1).trimmed().isEmpty();
                break;
            }
            ++out.parameters;
        }
    }
    out.name = line.left(nameEnd < 0 ? line.size() : nameEnd).trimmed().toUpper();
    return out;
}

} // namespace

// `events` starts again from zero, while names are appended to `emptyProperties` without clearing
// it. The size is tested first, so an oversized file is turned away before it is searched or
// split. Line numbers in the messages count physical lines from 1.
QString ScanICalendar(const QByteArray& bytes, const ICalLimits& limits, int& events,
                      QList<QByteArray>* emptyProperties)
{
    events = 0;
    if (bytes.size() > limits.maxBytes)
        return QStringLiteral("ﾌｧｲﾙが大きすぎます（%1ﾊﾞｲﾄ、上限は%2ﾊﾞｲﾄ）。")
            .arg(bytes.size())
            .arg(limits.maxBytes);
    // libical reads C strings, which would end at a NUL and lose the rest of the file.
    if (bytes.contains('\0')) return QStringLiteral("文字でないﾃﾞｰﾀが含まれています。");
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(bytes);
    if (utf8.hasError()) return QStringLiteral("UTF-8 の文字でない部分があります。");
    QList<QByteArray> stack;
    int lineNo = 0;
    bool seenBegin = false;
    // Lines folded onto several are one content line: its parameters are counted whole,
    // before libical's parser (whose work grows with their square) sees them.
    QByteArray logical;
    int logicalLine = 0;
    // Judges the gathered line and empties the buffer. It runs when the next unfolded line begins,
    // because only then is it certain that no continuation follows. An empty buffer, as before the
    // first line or after a blank one, passes.
    const auto endLogical = [&]() -> QString {
        if (logical.isEmpty()) return QString();
        const ContentLine c = contentLine(logical);
        logical.clear();
        if (c.parameters > limits.maxParameters)
            return lineProblem(logicalLine,
                               QStringLiteral("%1 の引数が多すぎます（%2個、上限は%3個）。")
                                   .arg(QString::fromLatin1(c.name.left(40)))
                                   .arg(c.parameters)
                                   .arg(limits.maxParameters));
        if (c.emptyValue && emptyProperties) *emptyProperties << c.name;
        return QString();
    };
    for (QByteArray line : bytes.split('\n')) {
        ++lineNo;
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
            // One space or tab marks the fold; further ones belong to the content and are kept.
            logical += line.mid(1);
            continue;
        }
        if (const QString e = endLogical(); !e.isEmpty()) return e;
        logical = line;
        logicalLine = lineNo;
        line = line.trimmed();
        if (line.isEmpty()) continue;
        const QByteArray upper = line.toUpper();
        if (!seenBegin && upper != "BEGIN:VCALENDAR")
            return QStringLiteral(
                "iCalendar のﾌｧｲﾙではありません（BEGIN:VCALENDAR で始まっていません）。");
        if (upper.startsWith("BEGIN:")) {
            seenBegin = true;
            const QByteArray name = upper.mid(6);
            if (stack.isEmpty() && name != "VCALENDAR")
                return lineProblem(lineNo, QStringLiteral("%1 が VCALENDAR の外にあります。")
                                               .arg(QString::fromLatin1(name)));
            // The whole stack is searched and not just the parent, so VEVENT > VALARM > VEVENT is
            // refused as well.
            if (isEventLike(name))
                for (const QByteArray& outer : stack)
                    if (isEventLike(outer))
                        return lineProblem(lineNo,
                                           QStringLiteral("予定の中に予定 (%1) があります。")
                                               .arg(QString::fromLatin1(name)));
            stack << name;
            if (stack.size() > kMaxNesting)
                return lineProblem(lineNo, QStringLiteral("部分の入れ子が深すぎます。"));
            // The count rises before the comparison: exactly maxEvents events pass and the next
            // one ends the scan.
            if (name == "VEVENT" && ++events > limits.maxEvents)
                return QStringLiteral("予定が多すぎます（上限は%1件）。").arg(limits.maxEvents);
        } else if (upper.startsWith("END:")) {
            const QByteArray name = upper.mid(4);
            // The test for an empty stack has to come first, as last() needs an element.
            if (stack.isEmpty() || stack.last() != name)
                return lineProblem(lineNo, QStringLiteral("END:%1 が始まりの BEGIN と合いません。")
                                               .arg(QString::fromLatin1(name)));
            stack.removeLast();
        }
    }
    // A file that does not end in a line break leaves its last line in the buffer, with no later
    // line to have it judged.
    if (const QString e = endLogical(); !e.isEmpty()) return e;
    if (!seenBegin) return QStringLiteral("iCalendar のﾌｧｲﾙではありません（空です）。");
    // The innermost open part is named: a file cut off inside an alarm is told that END:VALARM is
    // missing.
    if (!stack.isEmpty())
        return QStringLiteral("ﾌｧｲﾙが途中で切れています（END:%1 がありません）。")
            .arg(QString::fromLatin1(stack.last()));
    return QString();
}

namespace
{

// Properties the import reads: a parse error in one of them changes what the file says.
constexpr const char* kUsedProperties[] = {
    "DTSTART", "DTEND", "DURATION", "RRULE", "RDATE",    "EXDATE",    "RECURRENCE-ID",
    "SUMMARY", "UID",   "STATUS",   "TZID",  "TZOFFSET", "X-PELMORA", "X-APPLE-OMIT-YEAR"};

bool isZonePart(icalcomponent_kind kind)
{
    return kind == ICAL_VTIMEZONE_COMPONENT || kind == ICAL_XSTANDARD_COMPONENT ||
           kind == ICAL_XDAYLIGHT_COMPONENT;
}

bool finerThanDaily(icalrecurrencetype_frequency f)
{
    return f == ICAL_SECONDLY_RECURRENCE || f == ICAL_MINUTELY_RECURRENCE ||
           f == ICAL_HOURLY_RECURRENCE;
}

} // namespace

// Matches by prefix, so TZOFFSET covers TZOFFSETFROM and TZOFFSETTO, and X-PELMORA every name
// beginning with it.
bool IsReadProperty(const QByteArray& name)
{
    return std::any_of(std::begin(kUsedProperties), std::end(kUsedProperties),
                       [&](const char* used) { return name.startsWith(used); });
}

// `untidy` is only added to, so the caller sets it to zero. `inZone` is handed down: below a
// VTIMEZONE an error in any property stops the import. libical keeps its iterators in the
// component, so descending into a child leaves this level's walk where it was.
QString FirstParseError(icalcomponent* c, int& untidy, bool inZone)
{
    inZone = inZone || isZonePart(icalcomponent_isa(c));
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
        const QString message = QString::fromUtf8(icalproperty_get_xlicerror(p));
        icalparameter* type = icalproperty_get_first_parameter(p, ICAL_XLICERRORTYPE_PARAMETER);
        // An error without a type becomes the NONE kind, which is not among the property-only
        // kinds below and therefore stops the import.
        const icalparameter_xlicerrortype kind =
            type ? icalparameter_get_xlicerrortype(type) : ICAL_XLICERRORTYPE_NONE;
        const bool propertyOnly = kind == ICAL_XLICERRORTYPE_VALUEPARSEERROR ||
                                  kind == ICAL_XLICERRORTYPE_PARAMETERVALUEPARSEERROR ||
                                  kind == ICAL_XLICERRORTYPE_PARAMETERNAMEPARSEERROR;
        // The property is recognised by its name anywhere in the message, so even a chance mention
        // makes the error count.
        const bool used =
            std::any_of(std::begin(kUsedProperties), std::end(kUsedProperties),
                        [&](const char* name) { return message.contains(QLatin1String(name)); });
        if (!propertyOnly || used || inZone) return message;
        ++untidy;
    }
    for (icalcomponent* k = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); k;
         k = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
        const QString e = FirstParseError(k, untidy, inZone);
        if (!e.isEmpty()) return e;
    }
    return QString();
}

const char* FrequencyName(icalrecurrencetype_frequency f)
{
    return icalrecur_freq_to_string(f) ? icalrecur_freq_to_string(f) : "?";
}

// Gathers the properties before handing them out, so that a caller may make libical calls that
// move the component's property iterator while going through them. The pointers still belong to
// the component.
QList<icalproperty*> ICalProperties(icalcomponent* c, icalproperty_kind kind)
{
    QList<icalproperty*> out;
    for (icalproperty* p = icalcomponent_get_first_property(c, kind); p;
         p = icalcomponent_get_next_property(c, kind))
        out << p;
    return out;
}

namespace
{

// Real zones change a few times a year; libical keeps every change up to the year asked
// about (at most the last year a valid time has), and a daily rule from year 1 took it
// 8 s and 80 MB.
constexpr qint64 kMaxZoneChanges = 100000;

// A rough count up to the year 3000, made from the frequency, interval and start year alone; a
// missing start counts as year 1. A daily rule from 1970 gives 1031 * 366 = 377,346 and is over
// the limit, a weekly one 1031 * 53 = 54,643 and passes.
qint64 zoneChanges(const icalrecurrencetype& r, const icaltimetype& start)
{
    const int from = icaltime_is_null_time(start) ? 1 : std::max(1, int(start.year));
    const qint64 years = std::max(1, 3000 - from + 1);
    // An interval of zero would otherwise be a division by zero.
    const qint64 interval = std::max(1, int(r.interval));
    switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
        return years * 366 / interval;
    case ICAL_WEEKLY_RECURRENCE:
        return years * 53 / interval;
    case ICAL_MONTHLY_RECURRENCE:
        return years * 12 / interval;
    // Meant for yearly rules: at most 3000 changes, far below the limit, so the interval need not
    // be considered.
    default:
        return years;
    }
}

} // namespace

QString ZoneProblem(icalcomponent* c)
{
    for (icalcomponent* k = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); k;
         k = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(k) == ICAL_VTIMEZONE_COMPONENT) {
            icalproperty* id = icalcomponent_get_first_property(k, ICAL_TZID_PROPERTY);
            const char* tzid = id ? icalproperty_get_tzid(id) : nullptr;
            for (icalcomponent* part = icalcomponent_get_first_component(k, ICAL_ANY_COMPONENT);
                 part; part = icalcomponent_get_next_component(k, ICAL_ANY_COMPONENT)) {
                // Read before the walk below: it moves the same property iterator.
                const icaltimetype partStart = icalcomponent_get_dtstart(part);
                for (icalproperty* p : ICalProperties(part, ICAL_RRULE_PROPERTY)) {
                    const icalrecurrencetype r = icalproperty_get_rrule(p);
                    // The finer frequencies must be caught first, as zoneChanges would count an
                    // hourly rule like a yearly one.
                    if (finerThanDaily(r.freq) || zoneChanges(r, partStart) > kMaxZoneChanges)
                        return QStringLiteral("時間帯 %1 の規則 (FREQ=%2) は細かすぎます"
                                              "（1日より細かい規則と、%3回を超えて切り替わる"
                                              "規則は使えません）。")
                            .arg(QString::fromUtf8(tzid ? tzid : ""),
                                 QLatin1String(FrequencyName(r.freq)))
                            .arg(kMaxZoneChanges);
                }
            }
        }
        if (const QString e = ZoneProblem(k); !e.isEmpty()) return e;
    }
    return QString();
}
