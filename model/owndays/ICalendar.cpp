/*
 * Converts between iCalendar bytes and the program's list of own days, with libical doing the
 * parsing, the recurrence walks and the writing. An import scans the raw bytes, parses them,
 * collects every event's values, then turns each event into list entries where a rule fits exactly
 * and expands the remaining ones into single dates for a range of years the caller is asked for.
 * One account of steps, progress and the user's stop runs through these passes, and a walk that
 * would exceed its limits ends the import with a message. Export goes the other way and adds X-
 * properties for what iCalendar has no field for, which the import reads back.
 */
#include "model/owndays/ICalendar.h"

#include <memory>
#include <set>

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <libical/ical.h>

#include "model/owndays/ICalendarChecks.h"
#include "model/files/RegularFile.h"

namespace
{

// ---- the library's values ----

struct ComponentFree {
    // Freeing the root frees its whole tree, so the component pointers kept in Event are good only
    // while the root lives.
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct IteratorFree {
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};
using Iterator = std::unique_ptr<icalrecur_iterator, IteratorFree>;

// Japan keeps +9 hours all year: a time's Japan date is its UTC time nine hours on.
QDateTime japanTime(icaltimetype t)
{
    // Dates and floating times are taken as they stand, with no shift. Everything is labelled UTC
    // so that day and second arithmetic meets no clock changes.
    const QDate date(t.year, t.month, t.day);
    if (t.is_date || (!t.zone && !icaltime_is_utc(t)))
        return QDateTime(date, QTime(t.hour, t.minute, t.second), Qt::UTC);
    // A zoned time goes through UTC and then gains nine hours: 5 January 20:00 UTC becomes 6
    // January 05:00.
    const icaltimetype utc = icaltime_convert_to_zone(t, icaltimezone_get_utc_timezone());
    return QDateTime(QDate(utc.year, utc.month, utc.day), QTime(utc.hour, utc.minute, utc.second),
                     Qt::UTC)
        .addSecs(9 * 3600);
}

QDate japanDate(icaltimetype t)
{
    return japanTime(t).date();
}

// True when the time's dates are Japan dates for every occurrence: a date, a floating time,
// or a zone that is +9 hours both now and half a year on (no daylight saving).
bool keepsJapanDates(icaltimetype t)
{
    if (t.is_date || (!t.zone && !icaltime_is_utc(t))) return true;
    // A UTC time can fall on the next day in Japan (20:00 UTC on Monday is Tuesday there), so a
    // weekday or month day in its rule would name the wrong date.
    if (icaltime_is_utc(t) || !t.zone) return false;
    icaltimezone* zone = const_cast<icaltimezone*>(t.zone);
    // Half a year on, a zone with daylight saving shows its other offset, so comparing both
    // moments with +9 hours tells it apart from a fixed one.
    icaltimetype later = icaltime_add(t, icaldurationtype_from_int(182 * 24 * 3600));
    int dst = 0;
    return icaltimezone_get_utc_offset(zone, &t, &dst) == 9 * 3600 &&
           icaltimezone_get_utc_offset(zone, &later, &dst) == 9 * 3600;
}

// Days one occurrence covers, from its start to its end (an end at midnight is exclusive).
int spanOf(icaltimetype start, icaltimetype end)
{
    // No end, or an end not after the start, counts as one day.
    if (icaltime_is_null_time(end)) return 1;
    const QDateTime s = japanTime(start);
    QDateTime e = japanTime(end);
    if (e <= s) return 1;
    QDate last = e.date();
    // Dates from 1 May to 3 May end at midnight of the 3rd, so the last day is the 2nd and the
    // span 2. A timed event from 22:00 to 01:00 the next day also gives 2.
    if (e.time() == QTime(0, 0)) last = last.addDays(-1);
    return int(std::clamp<qint64>(s.date().daysTo(last) + 1, 1, kMaxDaySpan));
}

// Value of the first X- property with this name, compared without regard to case; empty when there
// is none, so callers can't tell a missing property from a blank one.
QString xValue(icalcomponent* ev, const char* name)
{
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_X_PROPERTY))
        if (qstricmp(icalproperty_get_x_name(p), name) == 0)
            return QString::fromUtf8(icalproperty_get_x(p)).trimmed();
    return QString();
}

// Entries in use in one of libical's BY arrays. The marker value ends a list, but a full array may
// hold no marker, hence the bound by size.
int count(const short* values, int size)
{
    int n = 0;
    while (n < size && values[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return n;
}

// Weekday bit (0 Sunday) of an encoded BYDAY value.
int weekdayBitOf(short v)
{
    // libical numbers Sunday as 1, so one is taken off. A value without a weekday gives -1, which
    // dayProduct refuses.
    return int(icalrecurrencetype_day_day_of_week(v)) - 1;
}

// The BYDAY list as weekdays x weeks, when it is exactly such a product. Positions 1..5 and
// -1 (the last) only; no position gives weeks = 0.
bool dayProduct(const icalrecurrencetype& r, int& weekdays, int& weeks)
{
    weekdays = 0;
    weeks = 0;
    // A set, so that a pair listed twice in BYDAY counts once in the comparison at the end.
    std::set<std::pair<int, int>> pairs;
    const int n = count(r.by_day, ICAL_BY_DAY_SIZE);
    for (int i = 0; i < n; ++i) {
        const int w = weekdayBitOf(r.by_day[i]);
        const int pos = icalrecurrencetype_day_position(r.by_day[i]);
        if (w < 0 || w > 6) return false;
        // -1 stands for a weekday without a position; it sets no bit in `weeks` but still enters
        // the pairs.
        int bit = -1;
        if (pos >= 1 && pos <= 5)
            bit = pos - 1;
        else if (pos == -1)
            bit = kLastWeek;
        else if (pos != 0)
            return false;
        weekdays |= 1 << w;
        if (bit >= 0) weeks |= 1 << bit;
        pairs.insert({w, bit});
    }
    // Positions mixed with plain weekdays are no product.
    if (weeks != 0 &&
        std::any_of(pairs.begin(), pairs.end(), [](const auto& p) { return p.second < 0; }))
        return false;
    // Two separate masks can only say "these weekdays in these weeks", so the number of pairs must
    // equal days times weeks. 1MO,1WE,2MO,2WE gives 4 = 2 x 2 and passes; 1MO,2WE gives 2 against
    // 4 and fails, since the masks would add 1WE and 2MO.
    int weekCount = 0;
    for (int b = 0; b <= kLastWeek; ++b)
        if (weeks & (1 << b)) ++weekCount;
    int dayCount = 0;
    for (int b = 0; b < 7; ++b)
        if (weekdays & (1 << b)) ++dayCount;
    // Plain weekdays have no weeks, so the factor is then 1: MO,WE gives 2 = 2 x 1.
    return int(pairs.size()) == dayCount * std::max(weekCount, 1);
}

// The rule as an entry of the list, when the list holds it exactly (start date, bounds
// and the remaining fields are set by the caller).
bool ruleToDay(const icalrecurrencetype& r, const QDate& start, OwnDay& d)
{
    // An interval above 1 and these BY parts have no field in an OwnDay, so such a rule is refused
    // here and its event is expanded into single dates. On false, `d` may be partly filled and
    // must not be used.
    const bool plain = (r.interval <= 1) && count(r.by_second, ICAL_BY_SECOND_SIZE) == 0 &&
                       count(r.by_minute, ICAL_BY_MINUTE_SIZE) == 0 &&
                       count(r.by_hour, ICAL_BY_HOUR_SIZE) == 0 &&
                       count(r.by_year_day, ICAL_BY_YEARDAY_SIZE) == 0 &&
                       count(r.by_week_no, ICAL_BY_WEEKNO_SIZE) == 0 &&
                       count(r.by_set_pos, ICAL_BY_SETPOS_SIZE) == 0;
    if (!plain) return false;
    const int days = count(r.by_day, ICAL_BY_DAY_SIZE);
    const int monthDays = count(r.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const int months = count(r.by_month, ICAL_BY_MONTH_SIZE);
    int weekdays = 0;
    int weeks = 0;
    if (days && !dayProduct(r, weekdays, weeks)) return false;
    // Qt counts Monday 1 to Sunday 7; the remainder by 7 makes Sunday 0 and so matches the weekday
    // bits.
    const int startBit = start.dayOfWeek() % 7;
    switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
        // A daily rule limited by BYDAY is the same as a weekly rule on those days; without BYDAY
        // all seven bits are set (127).
        if (monthDays || months || weeks) return false;
        d.repeat = DayRepeat::Weekly;
        d.weekdays = days ? weekdays : 127;
        return true;
    case ICAL_WEEKLY_RECURRENCE:
        if (monthDays || months || weeks) return false;
        d.repeat = DayRepeat::Weekly;
        // Without BYDAY a weekly rule repeats on the weekday of its start: a start on Wednesday
        // gives 1 << 3.
        d.weekdays = days ? weekdays : 1 << startBit;
        return true;
    case ICAL_MONTHLY_RECURRENCE:
        if (months) return false;
        if (!days) {
            if (monthDays > 1) return false;
            const int md = monthDays ? r.by_month_day[0] : start.day();
            // Days counted back from the month's end (BYMONTHDAY=-1) have no monthly entry and are
            // refused.
            if (md < 1 || md > 31) return false;
            d.repeat = DayRepeat::Monthly;
            d.monthDay = md;
            return true;
        }
        if (monthDays) return false;
        // Plain weekdays in a monthly rule mean every such weekday of each month, which is just a
        // weekly rule.
        d.repeat = weeks ? DayRepeat::NthWeekday : DayRepeat::Weekly;
        d.weekdays = weekdays;
        d.weeks = weeks;
        return true;
    case ICAL_YEARLY_RECURRENCE: {
        if (months > 1) return false;
        const int m = months ? r.by_month[0] : start.month();
        if (days) {
            // Without BYMONTH a position such as 2MO counts within the whole year, not within a
            // month, so the month is required. Without positions the rule would mean every such
            // weekday of one month, which the list can't hold.
            if (monthDays || !months || !weeks) return false;
            d.repeat = DayRepeat::NthWeekday;
            d.weekdays = weekdays;
            d.weeks = weeks;
            d.month = m;
            return true;
        }
        if (monthDays > 1) return false;
        const int md = monthDays ? r.by_month_day[0] : start.day();
        d.repeat = DayRepeat::Yearly;
        if (m == 2 && md == -1) { // the last day of February: 2/29, 2/28 in common years
            // 2000 is a leap year, so it can carry 2/29 whatever year the event starts in.
            d.date = QDate(2000, 2, 29);
            d.leapOnly = false;
            return true;
        }
        // Testing in the leap year 2000 lets 2/29 through and still refuses 4/31.
        if (md < 1 || !QDate(2000, m, md).isValid()) return false;
        d.date = QDate(start.year(), m, md);
        // The start's own year is kept where the date exists in it; 2/29 with a start in 2023
        // falls back to 2000.
        if (!d.date.isValid()) d.date = QDate(2000, m, md);
        d.leapOnly = m == 2 && md == 29; // the file's rule skips common years
        return true;
    }
    default:
        return false;
    }
}

icaltimetype dateValue(const QDate& d)
{
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    // Marks the value as a date, so that it is written without a time or zone.
    t.is_date = 1;
    return t;
}

// What the import keeps of a VEVENT between its passes. The list index of an Event is its key in
// `byUid`, `movedAway`, `made` and `expansions`, so events are appended and never removed or
// reordered.
struct Event {
    // Borrowed from the parsed tree, not owned.
    icalcomponent* component = nullptr;
    OwnDay base; // text, colour, day off
    // Keeps the file's zone, which walkRule puts back on each occurrence.
    icaltimetype start{};
    int duration = 0; // seconds from start to end
    // Days covered, from spanOf; expansion gives each occurrence this same span.
    int span = 1;
    QString name; // for messages
};

QString eventName(const Event& e)
{
    return QStringLiteral("予定「%1」").arg(e.base.text);
}

// libical's iterator ends every rule after this year.
constexpr int kLibraryLastYear = 2582;

// Stricter than the test in ruleToDay, which lets BYDAY, BYMONTHDAY and BYMONTH through: here any
// BY part may make steps that give no occurrence, and then COUNT says nothing about the length of
// the walk.
bool noByParts(const icalrecurrencetype& r)
{
    return count(r.by_second, ICAL_BY_SECOND_SIZE) == 0 &&
           count(r.by_minute, ICAL_BY_MINUTE_SIZE) == 0 &&
           count(r.by_hour, ICAL_BY_HOUR_SIZE) == 0 && count(r.by_day, ICAL_BY_DAY_SIZE) == 0 &&
           count(r.by_month_day, ICAL_BY_MONTHDAY_SIZE) == 0 &&
           count(r.by_year_day, ICAL_BY_YEARDAY_SIZE) == 0 &&
           count(r.by_week_no, ICAL_BY_WEEKNO_SIZE) == 0 &&
           count(r.by_month, ICAL_BY_MONTH_SIZE) == 0 &&
           count(r.by_set_pos, ICAL_BY_SETPOS_SIZE) == 0;
}

// What walking the rule from `from` to `to` may cost libical, in its steps: between two
// occurrences it steps on by the rule's frequency without returning (a rule that never
// matches steps to its last year), so the window's length, not the occurrences, is the bound.
qint64 ruleCost(const icalrecurrencetype& r, const QDate& from, const QDate& to)
{
    // A window that is empty or invalid still costs one step.
    if (!from.isValid() || !to.isValid() || to < from) return 1;
    const qint64 days = from.daysTo(to) + 1;
    // An interval below 1 counts as 1, which also keeps the divisions below from dividing by zero.
    const qint64 interval = std::max(1, int(r.interval));
    qint64 cost = 0;
    switch (r.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        cost = days * 86400 / interval;
        break;
    case ICAL_MINUTELY_RECURRENCE:
        // A rule for every 15 minutes over 365 days costs 365 * 1440 / 15 = 35040 steps.
        cost = days * 1440 / interval;
        break;
    case ICAL_HOURLY_RECURRENCE:
        cost = days * 24 / interval;
        break;
    case ICAL_DAILY_RECURRENCE:
        cost = days / interval;
        break;
    default: // a week's, month's or year's step costs about as much as five daily ones
        cost = days / 5;
        break;
    }
    // Without BY parts every step is an occurrence, and COUNT ends the walk.
    if (r.count > 0 && noByParts(r)) cost = std::min<qint64>(cost, r.count);
    // Integer division can give 0, as for a yearly rule over 3 days (3 / 5), so each walk is
    // charged at least one step.
    return std::max<qint64>(cost, 1);
}

// The import's running account: the steps charged so far and the user's progress bar.
struct Work {
    // References to the caller's arguments, so a Work must not outlive the import call that made
    // it.
    const ICalLimits& limits;
    const ImportProgress& progress;
    qint64 steps = 0;
    int done = 0;
    int total = 1;
    bool stopped = false;

    // False once the user stopped the import.
    bool advance(int by = 1)
    {
        // Capped at the total, so the bar can't run past its end. With `by` 0 the bar stays where
        // it is and the user merely gets a chance to stop.
        done = std::min(done + by, total);
        // Once stopped, the callback isn't called again and the answer stays false. Without a
        // callback an import can't be stopped.
        if (progress && !stopped && !progress(done, total)) stopped = true;
        return !stopped;
    }
};

QString tooFine(const Event& e, const icalrecurrencetype& r, const ICalLimits& limits)
{
    return eventName(e) +
           QStringLiteral("の繰り返しが細かすぎるか多すぎます（FREQ=%1、上限は%2回の計算）。")
               .arg(QLatin1String(FrequencyName(r.freq)))
               .arg(limits.maxSteps);
}

// Walks the rule from the event's start, giving each occurrence's start until `until`
// (exclusive, Japan date) or the rule's end. The walk is charged to `work` before libical
// runs it; a walk with an end has the rule's UNTIL drawn in to it (two days on, for the
// zones), so libical's own loop ends there too.
template <typename Visit>
QString walkRule(const Event& e, const icalrecurrencetype& r, const QDate& until, Work& work,
                 Visit visit)
{
    // A copy, because UNTIL may be changed below while the messages still describe the caller's
    // rule.
    icalrecurrencetype rule = r;
    const QDate from(e.start.year, e.start.month, e.start.day);
    QDate end(kLibraryLastYear, 12, 31);
    if (const QDate last(r.until.year, r.until.month, r.until.day);
        !icaltime_is_null_time(r.until) && last.isValid())
        end = std::min(end, last.addDays(1));
    // A rule with COUNT is left alone, since a rule may not have both COUNT and UNTIL; its walk is
    // ended by the date check in the loop instead.
    if (until.isValid() && r.count == 0 && until.addDays(2) < end) {
        end = until.addDays(2);
        icaltimetype stop = dateValue(end);
        // UNTIL has to be the same kind of value as the start: a date for a date, a UTC time for a
        // time.
        if (!e.start.is_date) {
            stop.is_date = 0;
            stop.zone = icaltimezone_get_utc_timezone();
        }
        rule.until = stop;
    }
    // Both limits are tested before the iterator exists, because libical may run a long way inside
    // a single call, where nothing here could interrupt it.
    const qint64 cost = ruleCost(rule, from, end);
    if (cost > work.limits.maxRuleSteps || work.steps + cost > work.limits.maxSteps)
        return tooFine(e, r, work.limits);
    work.steps += cost;
    Iterator it(icalrecur_iterator_new(rule, e.start));
    if (!it) return eventName(e) + QStringLiteral("の繰り返し規則を使えません。");
    for (qint64 returned = 1;; ++returned) {
        icaltimetype t = icalrecur_iterator_next(it.get());
        // A null time means that the rule has ended. The empty text returned is success.
        if (icaltime_is_null_time(t)) return QString();
        // Rules whose BY parts give many occurrences a step are charged for those too.
        if (returned > cost && ++work.steps > work.limits.maxSteps)
            return tooFine(e, r, work.limits);
        // Bounds the occurrences as well as the steps, for a rule that gives many of them for each
        // step charged.
        if (returned > work.limits.maxRuleSteps) return tooFine(e, r, work.limits);
        // Every 4096 occurrences the user may stop the walk. That also returns an empty text, so
        // the caller has to look at `work.stopped` to tell it from a finished rule.
        if (returned % 4096 == 0 && !work.advance(0)) return QString();
        // Without its zone the time would count as floating and japanDate would leave it
        // unshifted.
        t.zone = e.start.zone;
        const QDate d = japanDate(t);
        // Occurrences come in ascending order, so the first one at or past the limit ends the
        // walk.
        if (until.isValid() && d >= until) return QString();
        visit(d);
    }
}

QString textOf(const char* summary, int& shortened)
{
    // Line breaks and runs of blanks become single spaces, so a summary of blanks alone gets the
    // untitled text too.
    QString text = QString::fromUtf8(summary ? summary : "").simplified();
    if (text.isEmpty()) text = QStringLiteral("（無題）");
    // Length is counted in code points, so the cut can't split a surrogate pair.
    const QList<uint> chars = text.toUcs4();
    if (chars.size() > kMaxDayText) {
        text = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), kMaxDayText);
        ++shortened;
    }
    return text;
}

void addX(icalcomponent* ev, const char* name, const QString& value)
{
    icalproperty* p = icalproperty_new_x(value.toUtf8().constData());
    icalproperty_set_x_name(p, name);
    // The component takes over the property and frees it with itself.
    icalcomponent_add_property(ev, p);
}

// The export writes these and the import looks them up, so renaming one makes files already
// exported lose that value when read back.
constexpr char kColourProperty[] = "X-PELMORA-COLOUR";
constexpr char kOffProperty[] = "X-PELMORA-DAYOFF";
constexpr char kOpenStartProperty[] = "X-PELMORA-OPEN-START";
// Read by the import but not written by the export: a yearly event that has it keeps no year of
// its own.
constexpr char kOmitYearProperty[] = "X-APPLE-OMIT-YEAR";
// Indexed by weekday bit, so the order has to start with Sunday.
const char* const kByDay[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// The counterpart of ruleToDay: each text made here has to be one that ruleToDay maps back to the
// same entry. UNTIL is added by the caller.
QString ruleText(const OwnDay& d)
{
    const auto weekdayList = [&](bool withWeeks) {
        QStringList parts;
        for (int w = 0; w < 7; ++w) {
            if (!(d.weekdays & (1 << w))) continue;
            if (!withWeeks) {
                parts << QLatin1String(kByDay[w]);
                continue;
            }
            // Each weekday is paired with each week: Monday in the first and last week gives
            // 1MO,-1MO.
            for (int b = 0; b <= kLastWeek; ++b)
                if (d.weeks & (1 << b))
                    parts << QString::number(b == kLastWeek ? -1 : b + 1) +
                                 QLatin1String(kByDay[w]);
        }
        return parts.join(QLatin1Char(','));
    };
    switch (d.repeat) {
    case DayRepeat::Once:
        // An empty text tells the caller to write no rule, and with it no exceptions and no
        // open-start mark.
        return QString();
    case DayRepeat::Yearly:
        // 29 February has two forms: BYMONTHDAY=29 skips common years, while -1 falls on the 28th
        // in them.
        if (d.date.month() == 2 && d.date.day() == 29)
            return d.leapOnly ? QStringLiteral("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29")
                              : QStringLiteral("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1");
        return QStringLiteral("FREQ=YEARLY;BYMONTH=%1;BYMONTHDAY=%2")
            .arg(d.date.month())
            .arg(d.date.day());
    case DayRepeat::Monthly:
        return QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=%1").arg(d.monthDay);
    case DayRepeat::Weekly:
        return QStringLiteral("FREQ=WEEKLY;BYDAY=") + weekdayList(false);
    case DayRepeat::NthWeekday:
        // Month 0 stands for every month and becomes a monthly rule.
        return d.month ? QStringLiteral("FREQ=YEARLY;BYMONTH=%1;BYDAY=").arg(d.month) +
                             weekdayList(true)
                       : QStringLiteral("FREQ=MONTHLY;BYDAY=") + weekdayList(true);
    }
    return QString();
}

// The first start of the entry on or after `from`, within about 30 years.
QDate firstStart(const OwnDay& d, QDate from)
{
    return FirstStartIn(d, from, from.addYears(30));
}

bool writable(const QDate& d)
{
    return d.isValid() && d.year() >= kICalFirstYear && d.year() <= kICalLastYear;
}

// Why the entry cannot be written as the file's dates, or empty.
QString unwritable(const OwnDay& d, const QDate& start)
{
    const QString years = QStringLiteral("（iCalendar に書ける年は%1～%2年です）")
                              .arg(kICalFirstYear)
                              .arg(kICalLastYear);
    // The caller passes an invalid start when it found no day on which the entry begins.
    if (!start.isValid()) return QStringLiteral("日付がありません");
    if (!writable(start)) return QStringLiteral("%1年の日付").arg(start.year()) + years;
    // The file's end date is the day after the last.
    if (!writable(start.addDays(d.span)))
        return QStringLiteral("%1年まで続く日付").arg(start.addDays(d.span).year()) + years;
    if (d.last.isValid() && !writable(d.last))
        return QStringLiteral("終わりの日 %1年").arg(d.last.year()) + years;
    for (const QDate& x : d.except)
        if (!writable(x)) return QStringLiteral("除く日 %1年").arg(x.year()) + years;
    return QString();
}

} // namespace

// `days` is filled only after all expanding has succeeded and is emptied again when a final check
// fails, so a result with `error` or `cancelled` set holds no days. `skipped` and `shortened` may
// be filled even then.
ICalImport ImportICalendar(const QByteArray& bytes, const AskYears& askYears,
                           const ICalLimits& limits, const ImportProgress& progress)
{
    ICalImport out;
    QList<QByteArray> emptyProperties;
    // Runs before libical sees the bytes. Its event count also sizes the progress bar.
    out.error = ScanICalendar(bytes, limits, out.events, &emptyProperties);
    if (!out.error.isEmpty()) return out;
    // Reading, mapping and expanding each event are the three thirds of the progress bar.
    Work work{limits, progress};
    // At least 1, so that a calendar without events still has a bar with an end.
    work.total = std::max(1, out.events * 3);
    if (!work.advance(0)) {
        out.cancelled = true;
        return out;
    }

    // Otherwise libical may end the whole process on a malformed value instead of reporting it.
    // The setting belongs to the library, not to this call.
    icalerror_set_errors_are_fatal(0);
    const QByteArray text = bytes; // NUL-terminated copy for the parser
    Component root(icalparser_parse_string(text.constData()));
    if (!root) {
        out.error = QStringLiteral("iCalendar として読めません。");
        return out;
    }
    int untidy = 0;
    if (const QString e = FirstParseError(root.get(), untidy); !e.isEmpty()) {
        out.error = QStringLiteral("読めない部分があります: %1").arg(e);
        return out;
    }
    if (untidy > 0) {
        // libical names an unknown property only as "X": the names come from the lines.
        for (const QByteArray& name : std::as_const(emptyProperties))
            if (!IsReadProperty(name) && out.skipped.size() < untidy)
                out.skipped << QString::fromUtf8(name) + QStringLiteral("（値が空）");
        // Keeps the list as long as the count of untidy parts when the scan gave fewer names.
        while (out.skipped.size() < untidy)
            out.skipped << QStringLiteral("読めない項目");
    }
    // Checked before any date is read, because japanTime relies on the zones to convert.
    if (const QString e = ZoneProblem(root.get()); !e.isEmpty()) {
        out.error = e;
        return out;
    }
    QList<icalcomponent*> calendars;
    // The parser may return one calendar itself or a wrapper round several; both end up in
    // `calendars`.
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars << root.get();
    } else {
        for (icalcomponent* c =
                 icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
             c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars << c;
    }

    // First pass: every event's values and its rules, checked before any is expanded.
    QList<Event> events;
    QHash<QByteArray, int> byUid; // events with a rule, for the instances that move one
    // Held back until every event is read, since an instance may stand before its series in the
    // file.
    QList<icalcomponent*> moved;
    for (icalcomponent* cal : calendars)
        for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
             ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
            if (!work.advance()) {
                out.cancelled = true;
                return out;
            }
            if (icalcomponent_get_status(ev) == ICAL_STATUS_CANCELLED) continue;
            Event e;
            e.component = ev;
            e.base.text = textOf(icalcomponent_get_summary(ev), out.shortened);
            bool ok = false;
            const int colour = xValue(ev, kColourProperty).toInt(&ok);
            // A missing, unreadable or out-of-range colour leaves the default in place.
            if (ok && colour >= 0 && colour <= DayColourCount()) e.base.colour = colour;
            e.base.off =
                xValue(ev, kOffProperty).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
            e.start = icalcomponent_get_dtstart(ev);
            // Qt has to accept the date as well as libical, since all later arithmetic is done
            // with QDate.
            if (icaltime_is_null_time(e.start) || !icaltime_is_valid_time(e.start) ||
                !QDate(e.start.year, e.start.month, e.start.day).isValid()) {
                out.error =
                    eventName(e) + QStringLiteral("に正しい開始日 (DTSTART) がありません。");
                return out;
            }
            const icaltimetype end = icalcomponent_get_dtend(ev);
            e.span = spanOf(e.start, end);
            if (!icaltime_is_null_time(end))
                e.duration = int(std::clamp<qint64>(japanTime(e.start).secsTo(japanTime(end)), 0,
                                                    qint64(kMaxDaySpan) * 86400));
            // Runs before moved instances are set aside, so an unreadable rule ends the import in
            // those too.
            for (icalproperty* p : ICalProperties(ev, ICAL_RRULE_PROPERTY)) {
                const icalrecurrencetype r = icalproperty_get_rrule(p);
                if (r.freq == ICAL_NO_RECURRENCE) {
                    out.error =
                        eventName(e) + QStringLiteral("の繰り返し規則 (RRULE) が読めません。");
                    return out;
                }
                if (r.count > limits.maxCount) {
                    out.error = eventName(e) +
                                QStringLiteral("の繰り返し回数 COUNT=%1 が多すぎます（上限は%2）。")
                                    .arg(r.count)
                                    .arg(limits.maxCount);
                    return out;
                }
            }
            // A RECURRENCE-ID marks an event that stands for one occurrence of a series.
            if (!icaltime_is_null_time(icalcomponent_get_recurrenceid(ev))) {
                moved << ev;
                continue;
            }
            // The series is entered under the index it gets from the append below, so the insert
            // has to come first. A UID used by two series leads to the later one.
            const QByteArray uid = icalcomponent_get_uid(ev);
            if (!uid.isEmpty() && !ICalProperties(ev, ICAL_RRULE_PROPERTY).isEmpty())
                byUid.insert(uid, int(events.size()));
            events << e;
        }

    // An instance moved or changed by its own event leaves the series' date empty.
    QHash<int, QList<icaltimetype>> movedAway;
    for (icalcomponent* ev : moved) {
        // -1 when no series has this UID; the instance then stands as an ordinary single date.
        const int master = byUid.value(icalcomponent_get_uid(ev), -1);
        // RECURRENCE-ID is the date the series would have given, not the new one, so it is the
        // date to take out of the series.
        if (master >= 0) movedAway[master] << icalcomponent_get_recurrenceid(ev);
        Event e;
        e.component = ev;
        e.base.text = textOf(icalcomponent_get_summary(ev), out.shortened);
        // Colour and day off come from the series, while text, start and span are the instance's
        // own.
        if (master >= 0) {
            e.base.colour = events[master].base.colour;
            e.base.off = events[master].base.off;
        }
        e.start = icalcomponent_get_dtstart(ev);
        if (icaltime_is_null_time(e.start)) continue;
        e.span = spanOf(e.start, icalcomponent_get_dtend(ev));
        events << e;
    }

    // Second pass: each event as entries of the list, or marked for expanding.
    work.done = out.events;
    QList<int> toExpand;
    // By event index, in file order; no entry stands for the event's expansion.
    QList<std::pair<int, std::optional<OwnDay>>> made;
    for (int i = 0; i < events.size(); ++i) {
        if (!work.advance()) {
            out.cancelled = true;
            return out;
        }
        const Event& e = events[i];
        const QList<icalproperty*> rules = ICalProperties(e.component, ICAL_RRULE_PROPERTY);
        const bool moving = !icaltime_is_null_time(icalcomponent_get_recurrenceid(e.component));
        const QDate start = japanDate(e.start);
        OwnDay single = e.base;
        single.span = e.span;
        // A moved instance is one date even if its event carries a rule.
        if (rules.isEmpty() || moving) {
            single.repeat = DayRepeat::Once;
            single.date = start;
            made << std::pair{i, single};
        } else {
            OwnDay d = single;
            // The event stays a rule only with a single RRULE, a zone whose dates are Japan's, and
            // a form ruleToDay knows. Failing any of these, it is expanded.
            bool exact = rules.size() == 1 && keepsJapanDates(e.start) &&
                         ruleToDay(icalproperty_get_rrule(rules[0]), start, d);
            if (exact) {
                const icalrecurrencetype r = icalproperty_get_rrule(rules[0]);
                const bool omitYear = !xValue(e.component, kOmitYearProperty).isEmpty();
                // The export's mark says that its start was just a date to begin the file's rule
                // at, so the entry gets no first day. An omitted year is treated the same way.
                if (xValue(e.component, kOpenStartProperty)
                            .compare(QLatin1String("TRUE"), Qt::CaseInsensitive) != 0 &&
                    !omitYear)
                    d.first = start;
                if (d.repeat == DayRepeat::Yearly && omitYear)
                    d.date = QDate(2000, d.date.month(), d.date.day());
                // UNTIL is inclusive, and so is the entry's last day.
                if (!icaltime_is_null_time(r.until)) d.last = japanDate(r.until);
                if (r.count > 0) {
                    // The entry is the rule, so its own dates count to the COUNT-th: a few
                    // date checks each, where libical's walk would step to its last year
                    // whenever the rule ran out before the COUNT.
                    OwnDay counted = d;
                    // The bounds and exceptions are reset on the copy because COUNT runs from the
                    // event's start and includes occurrences that EXDATE later removes.
                    counted.first = start;
                    counted.last = QDate();
                    counted.except.clear();
                    // The event's own start is the first occurrence, whether or not the
                    // rule gives it.
                    const int n = counted.startsOn(start) ? r.count : r.count - 1;
                    qint64 tried = 0;
                    // With COUNT=1 and a start the rule doesn't give, n is 0 and the last day
                    // becomes the day before the start. An entry with a first day then fails the
                    // order check below and is expanded.
                    const QDate lastStart =
                        n > 0 ? NthStartFrom(counted, start, n, &tried) : start.addDays(-1);
                    // Fifty date checks are charged as one step, so this search counts against the
                    // same limit as libical's walks.
                    work.steps += tried / 50;
                    if (work.steps > limits.maxSteps) {
                        out.error = tooFine(e, r, limits);
                        return out;
                    }
                    if (lastStart.isValid()) d.last = lastStart;
                }
                for (icalproperty* p : ICalProperties(e.component, ICAL_EXDATE_PROPERTY))
                    d.except << japanDate(icalproperty_get_exdate(p));
                // The instance has an entry of its own, so without this exception the series would
                // show its old date as well.
                for (const icaltimetype& t : movedAway.value(i))
                    d.except << japanDate(t);
                // Too many exceptions, or a last day before the first, can't be stored in an
                // entry; expanding handles both.
                exact = d.except.size() <= kMaxDayExceptions &&
                        (!d.first.isValid() || !d.last.isValid() || d.first <= d.last);
            }
            if (exact) {
                made << std::pair{i, d};
            } else {
                toExpand << i;
                // The empty place keeps the event's position among the entries until its dates are
                // known.
                made << std::pair{i, std::optional<OwnDay>()};
            }
            // Extra dates of a series are single dates whatever its rule.
            if (exact)
                for (icalproperty* p : ICalProperties(e.component, ICAL_RDATE_PROPERTY)) {
                    OwnDay extra = single;
                    extra.repeat = DayRepeat::Once;
                    extra.date = japanDate(icalproperty_get_rdate(p).time);
                    // An RDATE may be a period instead of a time; its start then gives the date.
                    if (!icaltime_is_null_time(icalproperty_get_rdate(p).period.start))
                        extra.date = japanDate(icalproperty_get_rdate(p).period.start);
                    made << std::pair{i, extra};
                }
        }
    }

    // Expanding: occurrences of the chosen years, each a single date.
    QHash<int, OwnDayList> expansions;
    // The caller is asked for years only when some event needs them. No function, no answer or a
    // range outside 1 to 9999 cancels the import.
    if (!toExpand.isEmpty()) {
        const std::optional<YearRange> years =
            askYears ? askYears(int(toExpand.size())) : std::nullopt;
        if (!years || years->first < 1 || years->last > 9999 || years->last < years->first) {
            out.cancelled = true;
            return out;
        }
        const QDate from(years->first, 1, 1);
        // Exclusive: the years 2024 to 2026 run from 2024-01-01 up to but not including
        // 2027-01-01.
        const QDate until(years->last + 1, 1, 1);
        for (int i : toExpand) {
            if (!work.advance()) {
                out.cancelled = true;
                return out;
            }
            const Event& e = events[i];
            // Sorted and without repeats, so a day given by two rules, or by a rule and an RDATE,
            // makes one entry.
            std::set<QDate> starts;
            // An occurrence that began before the range still counts when it reaches into it: 3
            // days from 30 December end on 1 January, which is `from`.
            const auto take = [&](QDate d) {
                if (d.addDays(e.span - 1) >= from) starts.insert(d);
            };
            for (icalproperty* p : ICalProperties(e.component, ICAL_RRULE_PROPERTY)) {
                const QString err = walkRule(e, icalproperty_get_rrule(p), until, work, take);
                if (!err.isEmpty()) {
                    out.error = err;
                    return out;
                }
                // walkRule returns no message when the user stopped it, so the half-filled set has
                // to be dropped here.
                if (work.stopped) {
                    out.cancelled = true;
                    return out;
                }
            }
            for (icalproperty* p : ICalProperties(e.component, ICAL_RDATE_PROPERTY)) {
                const icaldatetimeperiodtype rd = icalproperty_get_rdate(p);
                const QDate d =
                    japanDate(icaltime_is_null_time(rd.period.start) ? rd.time : rd.period.start);
                if (d < until) take(d);
            }
            // Removal comes after every rule and RDATE has added its dates, since an exception
            // applies to the whole series.
            for (icalproperty* p : ICalProperties(e.component, ICAL_EXDATE_PROPERTY))
                starts.erase(japanDate(icalproperty_get_exdate(p)));
            for (const icaltimetype& t : movedAway.value(i))
                starts.erase(japanDate(t));
            OwnDayList list;
            for (const QDate& d : starts) {
                OwnDay one = e.base;
                one.repeat = DayRepeat::Once;
                one.date = d;
                one.span = e.span;
                list << one;
            }
            out.expanded += int(list.size());
            // Tested after each event, so that a huge expansion ends early instead of filling
            // memory first.
            if (out.expanded > limits.maxDays) {
                out.error = QStringLiteral(
                                "単独の日付に展開すると%1件を超えます。年の範囲を狭めてください。")
                                .arg(limits.maxDays);
                return out;
            }
            expansions.insert(i, list);
        }
    }

    // The answer is ignored: the work is done and there is nothing left to stop.
    if (progress) progress(work.total, work.total);
    // Each empty place is now filled with its event's dates, which may be none at all.
    for (const auto& [i, d] : made)
        out.days << (d ? OwnDayList{*d} : expansions.value(i));
    // The earlier check counted expanded dates alone; this one includes the rule entries.
    if (out.days.size() > limits.maxDays) {
        out.days.clear();
        out.error = QStringLiteral("日付が多すぎます（上限は%1件）。").arg(limits.maxDays);
        return out;
    }
    // Every entry has to pass the list's own check; one that fails rejects the whole import.
    for (const OwnDay& d : std::as_const(out.days))
        if (const QString p = d.problem(); !p.isEmpty()) {
            out.error = QStringLiteral("予定「%1」を使えません: %2").arg(d.text, p);
            out.days.clear();
            return out;
        }
    return out;
}

ICalImport ImportICalendarFile(const QString& path, const AskYears& askYears,
                               const ICalLimits& limits, const ImportProgress& progress)
{
    // The reader refuses a file that reaches its limit, so one byte more lets a file of exactly
    // maxBytes through.
    const RegularFileRead read = ReadRegularFile(path, limits.maxBytes + 1);
    ICalImport out;
    switch (read.status) {
    case RegularFileRead::Status::Read:
        return ImportICalendar(read.bytes, askYears, limits, progress);
    case RegularFileRead::Status::Missing:
        out.error = QStringLiteral("ﾌｧｲﾙがありません。");
        break;
    case RegularFileRead::Status::NotRegular:
        out.error = QStringLiteral("普通のﾌｧｲﾙではありません。");
        break;
    case RegularFileRead::Status::TooLarge:
        out.error = QStringLiteral("ﾌｧｲﾙが大きすぎます（上限は%1ﾊﾞｲﾄ）。").arg(limits.maxBytes);
        break;
    case RegularFileRead::Status::Failed:
        out.error = QStringLiteral("ﾌｧｲﾙを読めません。");
        break;
    }
    return out;
}

// An entry that can't be written is left out and its reason added to `refused`, if given; the
// others are still exported. `openStartYear` is where the search for a start begins for repeating
// entries that have neither a first day nor a yearly date.
QByteArray ExportICalendar(const OwnDayList& days, int openStartYear, QStringList* refused)
{
    icalerror_set_errors_are_fatal(0);
    Component cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Pelmora//Own days//JA"));
    icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
    const icaltimetype stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    int n = 0;
    for (const OwnDay& d : days) {
        // Counts refused entries too, so the number in a UID is the entry's position in the list,
        // and two entries with the same text still get different UIDs.
        ++n;
        QDate start;
        if (d.repeat == DayRepeat::Once) {
            start = d.date;
        } else if (d.first.isValid()) {
            // The first day is a bound and need not fit the rule: a Monday entry whose first day
            // is a Wednesday starts on the next Monday.
            start = firstStart(d, d.first);
        } else if (d.repeat == DayRepeat::Yearly) {
            start = firstStart(d, QDate(d.date.year(), 1, 1));
        } else {
            start = firstStart(d, QDate(openStartYear, 1, 1));
        }
        // DTSTART has to be a real occurrence, because readers of the file count it as one. A day
        // the entry doesn't start on is dropped, and the entry is refused as having no date.
        if (start.isValid() && !d.startsOn(start)) start = QDate();
        if (const QString why = unwritable(d, start); !why.isEmpty()) {
            if (refused) *refused << QStringLiteral("「%1」: %2").arg(d.text, why);
            continue;
        }
        icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        const QByteArray uid = QStringLiteral("%1-%2@pelmora")
                                   .arg(n)
                                   .arg(QString::fromLatin1(QByteArray::number(qHash(d.text), 16)))
                                   .toUtf8();
        icalcomponent_add_property(ev, icalproperty_new_uid(uid.constData()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(stamp));
        icalcomponent_add_property(ev, icalproperty_new_summary(d.text.toUtf8().constData()));
        icalcomponent_add_property(ev, icalproperty_new_dtstart(dateValue(start)));
        // The end date is exclusive: one day on 3 May ends on 4 May, which spanOf reads back as 1.
        icalcomponent_add_property(ev, icalproperty_new_dtend(dateValue(start.addDays(d.span))));
        const QString rule = ruleText(d);
        if (!rule.isEmpty()) {
            QString full = rule;
            // Written as a date, to match the date-only DTSTART.
            if (d.last.isValid())
                full += QStringLiteral(";UNTIL=") + d.last.toString(QStringLiteral("yyyyMMdd"));
            icalcomponent_add_property(ev, icalproperty_new_rrule(icalrecurrencetype_from_string(
                                               full.toUtf8().constData())));
            for (const QDate& x : d.except)
                icalcomponent_add_property(ev, icalproperty_new_exdate(dateValue(x)));
            // DTSTART can't be left out, so this mark tells the import that the entry had no first
            // day.
            if (!d.first.isValid()) addX(ev, kOpenStartProperty, QStringLiteral("TRUE"));
        }
        // Tells other calendar programs whether the day counts as busy; this import reads the X-
        // property instead.
        icalcomponent_add_property(
            ev, icalproperty_new_transp(d.off ? ICAL_TRANSP_OPAQUE : ICAL_TRANSP_TRANSPARENT));
        if (d.colour) addX(ev, kColourProperty, QString::number(d.colour));
        if (d.off) addX(ev, kOffProperty, QStringLiteral("TRUE"));
        // The calendar now owns the event and frees it.
        icalcomponent_add_component(cal.get(), ev);
    }
    // This form of the call hands its buffer to the caller, so the text is copied and the buffer
    // returned to libical.
    char* text = icalcomponent_as_ical_string_r(cal.get());
    const QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

QString ICalLibraryVersion()
{
    // ICAL_VERSION comes from the header, so this names the version compiled against, which may
    // differ from a shared library loaded at run time.
    return QStringLiteral("libical %1").arg(QLatin1String(ICAL_VERSION));
}
