// Fuzzes the iCalendar import and the own days' month index. The input is read twice:
// as an iCalendar file (after a fixed head, so the fuzzer reaches rules, zones and
// parameters at once) whose import must end within its step budget, give only entries
// the list can keep, and export to a file that imports again; and as a list of own days
// (eight bytes an entry: repeat, date, span up to a year, bounds, a left-out date), whose
// month index must list, for every day, exactly the entries a plain day-by-day check finds,
// in list order, up to the day's bound.

#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "model/owndays/ICalendar.h"
#include "model/owndays/OwnDays.h"

namespace
{

void check(bool ok)
{
    if (!ok) std::abort();
}

// The entry as the list defines it: a start on the day or up to span − 1 days before.
bool coversPlainly(const OwnDay& d, const QDate& day)
{
    for (int k = 0; k < d.span; ++k)
        if (d.startsOn(day.addDays(-k))) return true;
    return false;
}

OwnDayList daysFrom(const uint8_t* data, size_t size)
{
    OwnDayList list;
    for (size_t at = 0; at + 8 <= size && list.size() < 16; at += 8) {
        const uint8_t* b = data + at;
        OwnDay d;
        d.text = QStringLiteral("予定%1").arg(list.size());
        d.repeat = DayRepeat(b[0] % 5);
        d.off = b[0] & 0x80;
        d.date = QDate(2026, 1, 1).addDays(b[1] | (b[2] & 3) << 8);
        d.monthDay = 1 + b[3] % 31;
        d.weekdays = 1 + b[4] % 127;
        d.weeks = 1 + b[5] % 63;
        d.month = b[6] % 13;
        d.span = 1 + (b[7] | (b[2] >> 2 & 1) << 8) % kMaxDaySpan;
        if (b[2] & 0x10) d.first = d.date.addDays(-(b[3] % 200));
        if (b[2] & 0x20) d.last = d.date.addDays(b[4] % 400);
        if (d.first.isValid() && d.last.isValid() && d.last < d.first) d.last = d.first;
        if (b[2] & 0x40) d.except << d.date.addDays(b[5] % 60);
        d.leapOnly = b[2] & 0x80;
        if (d.problem().isEmpty()) list << d;
    }
    return list;
}

void checkIndex(const OwnDayList& list, int year, int month)
{
    const MonthDays index = IndexMonth(list, year, month);
    const QDate first(year, month, 1);
    check(index.entries.size() == first.daysInMonth());
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        QList<int> expected;
        for (int i = 0; i < list.size(); ++i)
            if (coversPlainly(list[i], QDate(year, month, day))) expected << i;
        const QList<int>& got = index.entries[day - 1];
        check(got.size() <= kMaxDayLines + 1);
        if (expected.size() <= kMaxDayLines) check(got == expected);
        for (int i : got)
            check(list[i].fallsOn(QDate(year, month, day)));
    }
}

const QByteArray kHead =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//fuzz//EN\r\n"
    "BEGIN:VEVENT\r\nUID:1@fuzz\r\nSUMMARY:予定\r\nDTSTART;VALUE=DATE:20270101\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const OwnDayList list = daysFrom(data, size);
    checkIndex(list, 2027, 1 + (size % 12));
    checkIndex(list, 2028, 2);

    ICalLimits limits;
    // A tenth of the budget keeps each run short; the bound is what is checked.
    limits.maxSteps = 200000;
    limits.maxRuleSteps = 50000;
    const QByteArray text = kHead + QByteArray(reinterpret_cast<const char*>(data), int(size));
    for (const QByteArray& file :
         {text, QByteArray(reinterpret_cast<const char*>(data), int(size))}) {
        const ICalImport imported = ImportICalendar(
            file,
            [](int) {
                return YearRange{2027, 2027};
            },
            limits);
        if (!imported.ok()) {
            check(imported.days.isEmpty());
            continue;
        }
        check(imported.days.size() <= limits.maxDays);
        for (const OwnDay& d : imported.days)
            check(d.problem().isEmpty());
        QStringList refused;
        const QByteArray written = ExportICalendar(imported.days, 2027, &refused);
        const ICalImport again = ImportICalendar(written, [](int) {
            return YearRange{2027, 2027};
        });
        check(again.ok() || again.error.contains(QStringLiteral("多すぎ")));
    }
    return 0;
}
