/*
 * Keeps the user's own days: reads and writes them as CBOR under one key of the document's extras,
 * works out the dates they fall on, and describes, sorts and indexes them. Occurrences come from
 * forEachStart, which proposes candidate dates for a repeat and lets OwnDay::startsOn decide.
 * IndexMonth spreads these starts over the days of a month as indexes into the list, and the line
 * and occurrence functions read that index. DocumentDaysOf keeps the last list parsed and
 * DocumentDays::month the months built from it; both hold a mutex, because their caches are
 * shared.
 */
#include "model/owndays/OwnDays.h"

#include <algorithm>

#include <mutex>

#include <QCborArray>
#include <QCryptographicHash>
#include <QVarLengthArray>

#include "model/document/BoundedCbor.h"
#include "model/yearpages/CalendarOptions.h"
#include "model/document/PartFields.h"

namespace
{

// A mark's place in the table below, counted from 1, is the number an entry stores (0 is no mark),
// so reordering the table would recolour saved entries.
struct ColourMark {
    const char* name;
    QRgb rgb;
};
// Marks that stay apart from the red of days off and the blue of Saturdays.
constexpr ColourMark kColours[] = {
    {"橙", qRgb(230, 120, 0)},  {"緑", qRgb(0, 140, 60)},  {"青緑", qRgb(0, 140, 150)},
    {"紫", qRgb(130, 60, 170)}, {"茶", qRgb(140, 90, 40)}, {"灰", qRgb(110, 110, 110)},
};

// Indexed by the value of DayRepeat in dayFrom and dayToCbor, and stored in files: the order has
// to follow the enum, and a changed word would make saved entries unreadable.
const char* const kRepeatNames[] = {"once", "yearly", "monthly", "weekly", "nth"};
const char* const kWeekdayChars[] = {"日", "月", "火", "水", "木", "金", "土"};

// The bit of a weekday in the masks, Sunday 0 to Saturday 6, which is also the order of
// kWeekdayChars. A Wednesday gives 3, so it is chosen when `weekdays & 8` is not zero.
int weekdayBit(const QDate& d)
{
    return d.dayOfWeek() % 7; // Qt: 1 Monday .. 7 Sunday
}

QString dateText(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

// Gives a null date for anything but a string of exactly ten characters that reads as yyyy-MM-dd;
// the length test refuses a date with a time after it.
QDate dateFrom(const QCborValue& v)
{
    if (!v.isString()) return QDate();
    const QString s = v.toString();
    if (s.size() != 10) return QDate();
    return QDate::fromString(s, Qt::ISODate);
}

// Names the set bits from Sunday on: mask 65 (bits 0 and 6) gives 日・土.
QString weekdayList(int mask)
{
    QStringList names;
    for (int b = 0; b < 7; ++b)
        if (mask & (1 << b)) names << QString::fromUtf8(kWeekdayChars[b]);
    return names.join(QStringLiteral("・"));
}

const QString kText = QStringLiteral("text");
const QString kColour = QStringLiteral("colour");
const QString kOff = QStringLiteral("off");
const QString kRepeat = QStringLiteral("repeat");
const QString kDate = QStringLiteral("date");
const QString kLeapOnly = QStringLiteral("leapOnly");
const QString kMonthDay = QStringLiteral("monthDay");
const QString kWeekdays = QStringLiteral("weekdays");
const QString kWeeks = QStringLiteral("weeks");
const QString kMonth = QStringLiteral("month");
const QString kSpan = QStringLiteral("span");
const QString kFirst = QStringLiteral("first");
const QString kLast = QStringLiteral("last");
const QString kExcept = QStringLiteral("except");

// A key added above belongs in this list too. Otherwise dayFrom would leave it in `unknown`, and
// dayToCbor would write it a second time from there.
const QStringList& knownKeys()
{
    static const QStringList keys{kText,     kColour, kOff,   kRepeat, kDate,  kLeapOnly, kMonthDay,
                                  kWeekdays, kWeeks,  kMonth, kSpan,   kFirst, kLast,     kExcept};
    return keys;
}

bool knownKey(const QCborValue& key)
{
    return key.isString() && knownKeys().contains(key.toString());
}

// A missing value is no fault and gives the fallback; a wrong type or a number out of range sets
// `bad`. The flag is never cleared here, so one flag can gather the faults of several calls.
int intOr(const QCborValue& v, int fallback, int low, int high, bool& bad)
{
    if (v.isUndefined()) return fallback;
    if (!v.isInteger() || v.toInteger() < low || v.toInteger() > high) {
        bad = true;
        return fallback;
    }
    return int(v.toInteger());
}

// Reads one entry, or nothing when it cannot be taken as it stands: numbers out of range refuse
// the entry and are not clamped. Text and repeat are required, and other missing keys take the
// defaults that dayToCbor leaves out. Keys not known here stay in `unknown`, so that saving the
// entry writes them back.
std::optional<OwnDay> dayFrom(const QCborValue& value)
{
    if (!value.isMap()) return std::nullopt;
    const QCborMap m = value.toMap();
    OwnDay d;
    bool bad = false;
    if (!m.value(kText).isString()) return std::nullopt;
    d.text = m.value(kText).toString();
    d.colour = intOr(m.value(kColour), 0, 0, DayColourCount(), bad);
    d.off = m.value(kOff).toBool(false);
    const QString repeat = m.value(kRepeat).toString();
    const auto it = std::find_if(std::begin(kRepeatNames), std::end(kRepeatNames),
                                 [&](const char* n) { return repeat == QLatin1String(n); });
    if (it == std::end(kRepeatNames)) return std::nullopt;
    d.repeat = DayRepeat(it - std::begin(kRepeatNames));
    d.date = dateFrom(m.value(kDate));
    d.leapOnly = m.value(kLeapOnly).toBool(false);
    d.monthDay = intOr(m.value(kMonthDay), 1, 1, 31, bad);
    d.weekdays = intOr(m.value(kWeekdays), 0, 0, 127, bad);
    d.weeks = intOr(m.value(kWeeks), 0, 0, 63, bad);
    d.month = intOr(m.value(kMonth), 0, 0, 12, bad);
    d.span = intOr(m.value(kSpan), 1, 1, kMaxDaySpan, bad);
    d.first = dateFrom(m.value(kFirst));
    d.last = dateFrom(m.value(kLast));
    if (m.contains(kExcept)) {
        const QCborValue except = m.value(kExcept);
        // The size is tested before any date is parsed. One unreadable exception refuses the whole
        // entry, since dropping just that date would let the entry show on a day it should skip.
        if (!except.isArray() || except.toArray().size() > kMaxDayExceptions) return std::nullopt;
        for (const QCborValue& e : except.toArray()) {
            const QDate x = dateFrom(e);
            if (!x.isValid()) return std::nullopt;
            d.except << x;
        }
    }
    // The known keys are taken out of a copy: inserting the others one by one would search
    // the map for each, which an entry of many keys makes take minutes.
    d.unknown = m;
    for (const QString& key : knownKeys())
        d.unknown.remove(key);
    // problem() catches what depends on the repeat: a weekly entry without a weekdays key passes
    // intOr with 0 and is refused here.
    if (bad || !d.problem().isEmpty()) return std::nullopt;
    return d;
}

// The counterpart of dayFrom. Values equal to its defaults (no colour, not off, a span of 1, month
// 0) are left out, and just the fields the repeat uses are written, so a weekday mask left over in
// a yearly entry is gone after saving and reading back.
QCborMap dayToCbor(const OwnDay& d)
{
    // The pairs are gathered and the map built from them at once: inserting a later
    // version's keys one by one would search the map for each, which an entry of many keys
    // makes take minutes.
    QList<std::pair<QCborValue, QCborValue>> pairs;
    // 14 is the number of known keys, the most that are added before the unknown ones.
    pairs.reserve(14 + d.unknown.size());
    const auto add = [&](const QString& key, const QCborValue& value) {
        pairs.append({QCborValue(key), value});
    };
    add(kText, d.text);
    if (d.colour) add(kColour, d.colour);
    if (d.off) add(kOff, true);
    add(kRepeat, QLatin1String(kRepeatNames[int(d.repeat)]));
    switch (d.repeat) {
    case DayRepeat::Once:
        add(kDate, dateText(d.date));
        break;
    case DayRepeat::Yearly:
        add(kDate, dateText(d.date));
        if (d.leapOnly) add(kLeapOnly, true);
        break;
    case DayRepeat::Monthly:
        add(kMonthDay, d.monthDay);
        break;
    case DayRepeat::Weekly:
        add(kWeekdays, d.weekdays);
        break;
    case DayRepeat::NthWeekday:
        add(kWeekdays, d.weekdays);
        add(kWeeks, d.weeks);
        if (d.month) add(kMonth, d.month);
        break;
    }
    if (d.span != 1) add(kSpan, d.span);
    if (d.first.isValid()) add(kFirst, dateText(d.first));
    if (d.last.isValid()) add(kLast, dateText(d.last));
    if (!d.except.isEmpty()) {
        QCborArray except;
        for (const QDate& x : d.except)
            except.append(dateText(x));
        add(kExcept, except);
    }
    // Known keys are passed over because the entry's own fields have already supplied them; a
    // stale copy in `unknown` would give the map the same key twice.
    for (auto k = d.unknown.begin(); k != d.unknown.end(); ++k)
        if (!knownKey(k.key())) pairs.append({k.key(), k.value()});
    return CborMapOf(pairs);
}

// Calls `visit` with each start of `d` from `from` to `to` in date order until it returns
// false. Only the dates a repeat can start on are tried, so an entry costs what it shows:
// one date for a single day, one or two a year for a yearly one.
template <typename Visit>
void forEachStart(const OwnDay& d, QDate from, QDate to, Visit visit, qint64* tried = nullptr)
{
    // The entry's own limits narrow the window before the walk, so a question up to the year 9999
    // ends at the entry's last day. A null limit leaves that side as asked.
    if (d.first.isValid() && from < d.first) from = d.first;
    if (d.last.isValid() && to > d.last) to = d.last;
    if (!from.isValid() || !to.isValid() || to < from) return;
    // True means go on. `visit` is called just for a valid date inside the window that startsOn
    // accepts, and its answer is passed on; a rejected candidate lets the walk continue. `tried`
    // counts candidates, accepted or not.
    const auto tryDate = [&](const QDate& x) {
        if (tried) ++*tried;
        return !(x.isValid() && x >= from && x <= to && d.startsOn(x)) || visit(x);
    };
    switch (d.repeat) {
    case DayRepeat::Once:
        tryDate(d.date);
        return;
    case DayRepeat::Yearly:
        if (!d.date.isValid()) return;
        for (int y = from.year(); y <= to.year(); ++y) {
            // 2/29 makes an invalid date in a common year. It moves to 2/28 unless the entry keeps
            // to leap years, in which case the invalid date goes to tryDate and is passed over.
            QDate x(y, d.date.month(), d.date.day());
            if (!x.isValid() && !d.leapOnly && d.date.month() == 2 && d.date.day() == 29)
                x = QDate(y, 2, 28);
            if (!tryDate(x)) return;
        }
        return;
    case DayRepeat::Monthly:
        // The walk steps from first to first, since adding months to a 31st would drift to shorter
        // days. Day 31 in April is an invalid date and is passed over, so the entry has no start
        // that month.
        for (QDate m(from.year(), from.month(), 1); m.isValid() && m <= to; m = m.addMonths(1))
            if (!tryDate(QDate(m.year(), m.month(), d.monthDay))) return;
        return;
    case DayRepeat::Weekly:
        // Each day is tried and startsOn picks those in the mask, so `tried` rises by seven a week
        // whichever weekdays are chosen.
        for (QDate x = from; x.isValid() && x <= to; x = x.addDays(1))
            if (!tryDate(x)) return;
        return;
    case DayRepeat::NthWeekday:
        // The chosen weekdays of the chosen weeks of each month, in date order.
        for (QDate m(from.year(), from.month(), 1); m.isValid() && m <= to; m = m.addMonths(1)) {
            if (d.month != 0 && m.month() != d.month) continue;
            // Room for seven weekdays with at most six dates each: five numbered weeks and the
            // last one.
            QVarLengthArray<QDate, 42> dates;
            for (int w = 0; w < 7; ++w) {
                if (!(d.weekdays & (1 << w))) continue;
                // The first such weekday on or after the 1st. June 2024 begins on a Saturday (6);
                // for Tuesday (2) this is (2 - 6 + 7) % 7 = 3 days on, 4 June.
                const QDate firstOne = m.addDays((w - weekdayBit(m) + 7) % 7);
                QDate lastOne = firstOne;
                // From 4 June this visits 11, 18 and 25 June and stops at 2 July, leaving 25 June
                // as the last. A fifth week that the month lacks gives no date.
                for (int b = 0; b < 5; ++b) {
                    const QDate x = firstOne.addDays(7 * b);
                    if (x.month() != m.month()) break;
                    lastOne = x;
                    if (d.weeks & (1 << b)) dates.append(x);
                }
                if (d.weeks & (1 << kLastWeek)) dates.append(lastOne);
            }
            // Dates were gathered weekday by weekday, while callers rely on date order. The last
            // week may also be the fourth or fifth, so a date chosen both ways appears twice and
            // must be visited once.
            std::sort(dates.begin(), dates.end());
            const auto end = std::unique(dates.begin(), dates.end());
            for (auto x = dates.begin(); x != end; ++x)
                if (!tryDate(*x)) return;
        }
        return;
    }
}

} // namespace

// The rule for whether an occurrence begins on a date; forEachStart merely proposes dates. A
// change to a repeat has to be made in both: a date never proposed is not found, and one proposed
// but refused here is dropped.
bool OwnDay::startsOn(const QDate& d) const
{
    if (!d.isValid()) return false;
    if (first.isValid() && d < first) return false;
    if (last.isValid() && d > last) return false;
    bool on = false;
    switch (repeat) {
    case DayRepeat::Once:
        on = d == date;
        break;
    case DayRepeat::Yearly:
        if (!date.isValid()) return false;
        on = d.month() == date.month() && d.day() == date.day();
        // A 2/29 day shows on 2/28 of common years unless it keeps to leap years.
        if (!on && !leapOnly && date.month() == 2 && date.day() == 29)
            on = d.month() == 2 && d.day() == 28 && !QDate::isLeapYear(d.year());
        break;
    case DayRepeat::Monthly:
        on = d.day() == monthDay;
        break;
    case DayRepeat::Weekly:
        on = weekdays & (1 << weekdayBit(d));
        break;
    case DayRepeat::NthWeekday:
        if (month != 0 && d.month() != month) return false;
        if (!(weekdays & (1 << weekdayBit(d)))) return false;
        // Days 1 to 7 are week bit 0, 8 to 14 bit 1 and so on: the 15th gives (15 - 1) / 7 = 2,
        // the third week. A day is in the last week when seven days later is past the month's end,
        // as 25 + 7 > 30.
        on = (weeks & (1 << ((d.day() - 1) / 7))) ||
             ((weeks & (1 << kLastWeek)) && d.day() + 7 > d.daysInMonth());
        break;
    }
    // An exception names a start, so it removes the whole run of `span` days beginning there and
    // not a single day out of a run.
    return on && !except.contains(d);
}

// A run covers `d` if it starts at most span - 1 days earlier: with a span of 3 and the 10th,
// starts from the 8th to the 10th are looked for, and the first one found settles it.
bool OwnDay::fallsOn(const QDate& d) const
{
    if (!d.isValid()) return false;
    bool on = false;
    forEachStart(*this, d.addDays(1 - std::clamp(span, 1, kMaxDaySpan)), d, [&](const QDate&) {
        on = true;
        return false;
    });
    return on;
}

// Empty when the entry is usable, otherwise the first fault as text for the user. Fields are
// checked where the repeat uses them, so a yearly entry may hold any weekday mask. dayFrom refuses
// entries by this same test, which means that a stricter rule here also drops entries from
// existing files.
QString OwnDay::problem() const
{
    if (text.trimmed().isEmpty()) return QStringLiteral("文字を入れてください。");
    // Counted in code points: a character stored as a surrogate pair counts once.
    if (text.toUcs4().size() > kMaxDayText)
        return QStringLiteral("文字は%1字までです。").arg(kMaxDayText);
    // A NUL (from a file; nothing types one) would end the text when drawn or exported.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
        text.contains(QLatin1Char('\t')) || text.contains(QChar(0)))
        return QStringLiteral("文字に改行やﾀﾌﾞは入れられません。");
    if (colour < 0 || colour > DayColourCount()) return QStringLiteral("色の印が違います。");
    if ((repeat == DayRepeat::Once || repeat == DayRepeat::Yearly) && !date.isValid())
        return QStringLiteral("日付を入れてください。");
    if (repeat == DayRepeat::Monthly && (monthDay < 1 || monthDay > 31))
        return QStringLiteral("日は1～31です。");
    if ((repeat == DayRepeat::Weekly || repeat == DayRepeat::NthWeekday) &&
        (weekdays <= 0 || weekdays > 127))
        return QStringLiteral("曜日を選んでください。");
    if (repeat == DayRepeat::NthWeekday && (weeks <= 0 || weeks > 63))
        return QStringLiteral("第何週かを選んでください。");
    if (month < 0 || month > 12) return QStringLiteral("月は1～12です。");
    if (span < 1 || span > kMaxDaySpan) return QStringLiteral("日数は1～%1です。").arg(kMaxDaySpan);
    if (first.isValid() && last.isValid() && last < first)
        return QStringLiteral("終わりの日が始めの日より前です。");
    if (except.size() > kMaxDayExceptions) return QStringLiteral("除く日が多すぎます。");
    return QString();
}

int DayColourCount()
{
    return int(std::size(kColours));
}

// Numbers start at 1; for 0 or a number past the table the colour is invalid, which callers can
// test with isValid().
QColor DayColour(int colour)
{
    if (colour < 1 || colour > DayColourCount()) return QColor();
    return QColor(kColours[colour - 1].rgb);
}

QString DayColourName(int colour)
{
    if (colour < 1 || colour > DayColourCount()) return QStringLiteral("なし");
    return QString::fromUtf8(kColours[colour - 1].name);
}

// Puts the rule into words: weekdays 1, weeks 2 and month 5 give 毎年5月の第2 日曜日. Span, limits and
// exceptions follow when set, and a missing limit leaves its side of the ～ empty. The entry should
// be one that passes problem(), as the date is used without a check.
QString DescribeDay(const OwnDay& d)
{
    QString when;
    switch (d.repeat) {
    case DayRepeat::Once:
        when = d.date.toString(QStringLiteral("yyyy年M月d日"));
        break;
    case DayRepeat::Yearly:
        when = QStringLiteral("毎年 %1月%2日").arg(d.date.month()).arg(d.date.day());
        if (d.date.month() == 2 && d.date.day() == 29)
            when +=
                d.leapOnly ? QStringLiteral("（閏年のみ）") : QStringLiteral("（平年は2月28日）");
        break;
    case DayRepeat::Monthly:
        when = QStringLiteral("毎月 %1日").arg(d.monthDay);
        break;
    case DayRepeat::Weekly:
        when = QStringLiteral("毎週 ") + weekdayList(d.weekdays);
        break;
    case DayRepeat::NthWeekday: {
        QStringList weeks;
        // The numbered weeks come first and the last one after them: bits 0 and 2 with kLastWeek
        // give 第1・3・最終, kLastWeek alone gives 最終.
        for (int b = 0; b < 5; ++b)
            if (d.weeks & (1 << b)) weeks << QString::number(b + 1);
        QString nth =
            weeks.isEmpty() ? QString() : QStringLiteral("第") + weeks.join(QStringLiteral("・"));
        if (d.weeks & (1 << kLastWeek))
            nth += (nth.isEmpty() ? QString() : QStringLiteral("・")) + QStringLiteral("最終");
        when = (d.month ? QStringLiteral("毎年%1月の").arg(d.month) : QStringLiteral("毎月 ")) +
               nth + QStringLiteral(" ") + weekdayList(d.weekdays) + QStringLiteral("曜日");
        break;
    }
    }
    if (d.span > 1) when += QStringLiteral("から%1日間").arg(d.span);
    if (d.first.isValid() || d.last.isValid())
        when += QStringLiteral("（%1～%2）")
                    .arg(d.first.isValid() ? dateText(d.first) : QString(),
                         d.last.isValid() ? dateText(d.last) : QString());
    if (!d.except.isEmpty()) when += QStringLiteral("、%1日を除く").arg(d.except.size());
    return when;
}

// Unreadable entries are left out and counted, and the others keep their order. A missing value is
// an empty list with nothing skipped; a value that is not an array counts as one skipped.
OwnDayList DaysFromCbor(const QCborValue& value, int* skipped)
{
    OwnDayList days;
    int bad = 0;
    if (value.isArray()) {
        for (const QCborValue& v : value.toArray()) {
            // Once the list is full, further entries are not parsed at all but still count as
            // skipped.
            std::optional<OwnDay> d = days.size() < kMaxDays ? dayFrom(v) : std::nullopt;
            if (d)
                days << *d;
            else
                ++bad;
        }
    } else if (!value.isUndefined()) {
        ++bad;
    }
    if (skipped) *skipped = bad;
    return days;
}

QCborValue DaysToCbor(const OwnDayList& days)
{
    QCborArray list;
    for (const OwnDay& d : days)
        list.append(dayToCbor(d));
    return list;
}

OwnDayList DaysOf(const Document& doc, int* skipped)
{
    return DaysFromCbor(doc.extras.value(QLatin1String(kDaysKey)), skipped);
}

// Null when the document has no own days. One parsed list is kept for the whole process, so asking
// for two documents in turn parses each time. The caller's shared pointer keeps its list alive
// after another has taken its place here.
std::shared_ptr<const DocumentDays> DocumentDaysOf(const Document& doc)
{
    const QCborValue value = doc.extras.value(QLatin1String(kDaysKey));
    if (value.isUndefined()) return nullptr;
    // Every page painted asks again; the list is parsed anew only when it changed.
    static std::mutex mutex;
    static QCborValue lastValue;
    static std::shared_ptr<const DocumentDays> last;
    const std::lock_guard lock(mutex);
    // The stored value itself is compared, so an edit is noticed without anyone having to clear
    // the cache.
    if (last && value == lastValue) return last;
    auto days = std::make_shared<DocumentDays>();
    days->list = DaysFromCbor(value);
    days->digest = QCryptographicHash::hash(value.toCbor(), QCryptographicHash::Sha256);
    lastValue = value;
    last = days;
    return last;
}

bool ShowsDays(const PartRecord& rec)
{
    return rec.Kind == pkCalendar && CalendarOptionsOf(rec).ownDays;
}

// Reads all the options and writes them back with one changed, so the calendar's other settings
// stay as they are.
void SetShowsDays(PartRecord& rec, bool show)
{
    CalendarOptions options = CalendarOptionsOf(rec);
    options.ownDays = show;
    SetCalendarOptions(rec, options);
}

// Replaces the whole stored value: entries that DaysOf skipped are not in the list it gave and are
// gone after this. An empty list removes the key, so that DocumentDaysOf gives null again. The
// result marks the pages having a calendar that shows own days.
EditResult SetDays(Document& doc, const OwnDayList& days)
{
    EditResult result;
    if (days.isEmpty())
        doc.extras.remove(QLatin1String(kDaysKey));
    else
        doc.extras.insert(QLatin1String(kDaysKey), DaysToCbor(days));
    // The clamp keeps a part count out of range from reading past the page's records; slot 0 is
    // not looked at.
    for (int p = 0; p < kPageCount; ++p)
        for (int s = 1; s < std::clamp(doc.partCount[p], 0, kSlotsPerPage); ++s)
            if (ShowsDays(doc.records[p][s])) result.changed.set(p);
    return result;
}

// Null when nothing starts in the range. A run that began before `from` is not found, even if it
// reaches into the range; a caller who wants it moves `from` back by span - 1 days, as SortedDays
// does.
QDate FirstStartIn(const OwnDay& day, const QDate& from, const QDate& to)
{
    QDate found;
    forEachStart(day, from, to, [&](const QDate& x) {
        found = x;
        return false;
    });
    return found;
}

// `n` counts from 1 and `from` itself may be the first. The result is null when the entry has
// fewer starts up to the end of 9999. `tried` is added to, not reset, so a caller can sum the work
// over several calls.
QDate NthStartFrom(const OwnDay& day, const QDate& from, int n, qint64* tried)
{
    QDate found;
    int seen = 0;
    forEachStart(
        day, from, QDate(9999, 12, 31),
        [&](const QDate& x) {
            if (++seen < n) return true;
            found = x;
            return false;
        },
        tried);
    return found;
}

// Lists, for each day of the month, the entries on it as indexes into `days`; the result is
// therefore valid only together with that same list in that order. An impossible month gives no
// entries. `cut` counts entries left off, once for each day, and `cutDays` the days that lost at
// least one.
MonthDays IndexMonth(const OwnDayList& days, int year, int month)
{
    MonthDays out;
    out.year = year;
    out.month = month;
    const QDate first(year, month, 1);
    if (!first.isValid()) return out;
    const int length = first.daysInMonth();
    const QDate end(year, month, length);
    out.entries.resize(length);
    QList<bool> hasOff(length, false);
    QList<bool> lost(length, false);
    for (int i = 0; i < days.size(); ++i) {
        const OwnDay& day = days[i];
        const int span = std::clamp(day.span, 1, kMaxDaySpan);
        // Starts come in date order, so each day of the month is taken once however many
        // occurrences cover it, and the walk ends once the month is covered.
        int coveredTo = 0; // day of the month covered so far
        // A daily entry with a span of 3 in June starts on 30 May, 31 May and 1 June at first:
        // these runs add days 1, 2 and 3 in turn, because each begins after coveredTo. This relies
        // on the starts coming in date order.
        forEachStart(day, first.addDays(1 - span), end, [&](const QDate& start) {
            const int from = std::max(coveredTo + 1, start < first ? 1 : start.day());
            const QDate stop = start.addDays(span - 1);
            const int to = stop > end ? length : stop.day();
            for (int k = from; k <= to; ++k) {
                QList<int>& list = out.entries[k - 1];
                // A full day still takes its first day-off entry, or the day would lose its
                // day-off state to the limit. A list can thus hold one more than kMaxDayLines.
                if (list.size() < kMaxDayLines || (day.off && !hasOff[k - 1])) {
                    list << i;
                    hasOff[k - 1] = hasOff[k - 1] || day.off;
                } else {
                    ++out.cut;
                    lost[k - 1] = true;
                }
            }
            coveredTo = std::max(coveredTo, to);
            return coveredTo < length;
        });
    }
    out.cutDays = int(std::count(lost.begin(), lost.end(), true));
    return out;
}

// The key is unique because a month is below 16: May 2024 gives 2024 * 16 + 5 = 32389. The lock is
// held while an index is built, so two threads do not build the same month. Indexes already handed
// out survive the clearing through their shared pointers. `list` must not change once a month has
// been asked for, as the kept indexes point into it.
std::shared_ptr<const MonthDays> DocumentDays::month(int year, int month) const
{
    const int key = year * 16 + month;
    const std::lock_guard lock(mutex);
    if (const auto it = months.constFind(key); it != months.constEnd()) return *it;
    // A document's calendars show a few years at most; past that the oldest are not kept.
    if (months.size() >= 120) months.clear();
    auto index = std::make_shared<const MonthDays>(IndexMonth(list, year, month));
    months.insert(key, index);
    return index;
}

// Builds the index anew on each call; the variant with a cache is DocumentDays::month.
std::shared_ptr<const MonthDays> MonthDaysOf(const OwnDayList& days, int year, int month)
{
    return std::make_shared<const MonthDays>(IndexMonth(days, year, month));
}

namespace
{

// value() gives an empty list for a day the index lacks, so an empty index yields no lines. `days`
// has to be the list the index was made from.
QList<DayLine> linesOn(const OwnDayList& days, const MonthDays& month, int day)
{
    QList<DayLine> lines;
    for (int i : month.entries.value(day - 1))
        lines << DayLine{days[i].text, days[i].colour, days[i].off};
    return lines;
}

} // namespace

// Indexes the whole month for a single day, so that the limit on lines and the day-off exception
// apply as they do in a calendar. For many days of one document the overload below is cheaper.
QList<DayLine> DayLinesOn(const OwnDayList& days, const QDate& d)
{
    if (!d.isValid() || days.isEmpty()) return {};
    return linesOn(days, IndexMonth(days, d.year(), d.month()), d.day());
}

QList<DayLine> DayLinesOn(const DocumentDays& days, const QDate& d)
{
    if (!d.isValid() || days.list.isEmpty()) return {};
    return linesOn(days.list, *days.month(d.year(), d.month()), d.day());
}

// One item for each day an entry covers, so a span of 3 gives three. They come by date and, within
// a day, in list order. A year that QDate does not know ends the loop at once, and the counts are
// then set to zero.
QList<DayOccurrence> DayOccurrencesIn(const OwnDayList& days, int year, int* cut, int* cutDays)
{
    QList<DayOccurrence> out;
    int lost = 0;
    int lostDays = 0;
    for (int m = 1; m <= 12 && QDate(year, m, 1).isValid() && !days.isEmpty(); ++m) {
        const std::shared_ptr<const MonthDays> month = MonthDaysOf(days, year, m);
        for (int d = 0; d < month->entries.size(); ++d)
            for (int i : month->entries[d])
                out << DayOccurrence{QDate(year, m, d + 1), i};
        lost += month->cut;
        lostDays += month->cutDays;
    }
    if (cut) *cut = lost;
    if (cutDays) *cutDays = lostDays;
    return out;
}

// Orders by the first day shown in `year`, then by text; entries that do not appear that year go
// to the end. The sort is stable, so full ties keep their list order.
OwnDayList SortedDays(const OwnDayList& days, int year)
{
    QList<std::pair<QDate, int>> keys;
    for (int i = 0; i < days.size(); ++i) {
        const QDate jan1(year, 1, 1);
        QDate firstOn =
            FirstStartIn(days[i], jan1.addDays(1 - std::clamp(days[i].span, 1, kMaxDaySpan)),
                         QDate(year, 12, 31));
        // A run reaching over from December is first seen in this year on 1 January, and is sorted
        // there.
        if (firstOn.isValid() && firstOn < jan1) firstOn = jan1;
        keys << std::pair{firstOn, i};
    }
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first.isValid() != b.first.isValid()) return a.first.isValid();
        if (a.first != b.first) return a.first < b.first;
        return days[a.second].text < days[b.second].text;
    });
    OwnDayList out;
    for (const auto& k : keys)
        out << days[k.second];
    return out;
}

// The lowest and highest year among the document's calendars. 0 in `low` means none found yet,
// which works because years below 1 are passed over.
std::pair<int, int> DocumentYears(const Document& doc)
{
    int low = 0;
    int high = 0;
    for (int p = 0; p < kPageCount; ++p)
        for (int s = 1; s < std::clamp(doc.partCount[p], 0, kSlotsPerPage); ++s) {
            const PartRecord& rec = doc.records[p][s];
            const int y = CalendarYear(rec);
            if (rec.Kind != pkCalendar || y < 1 || y > 9999) continue;
            low = low ? std::min(low, y) : y;
            high = std::max(high, y);
        }
    // Without a usable calendar both ends are the current year, so the pair is a valid range in
    // any case.
    if (!low) low = high = QDate::currentDate().year();
    return {low, high};
}
