// Fuzzes the table readers: the row splitter and the comma-text fields, the holiday list
// built for a year taken from the input (substitutes across a month's and a year's end,
// faulty rows costing only themselves, NUL bytes, occurrences below 1), and the paper table
// with the page setup form.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "model/days/Dates.h"
#include "model/files/TableText.h"
#include "ui/NumberText.h"
#include "ui/PageSetupForm.h"
#include "model/files/PaperTable.h"
#include "model/days/HolidayList.h"

namespace
{

void check(bool ok)
{
    if (!ok) std::abort();
}

void fields(const QList<QByteArray>& rows)
{
    for (const QByteArray& row : rows) {
        check(!row.contains('\n') && !row.contains('\r'));
        qsizetype total = 0;
        for (int i = 0;; ++i) {
            const auto field = GetField(row, i);
            if (!field) break;
            total += field->size();
            check(total <= row.size());
            check(i <= row.size());
            const TableNumberField number = ReadTableNumber(row, i);
            check(number.present);
            check(number.tooLarge || number.value == TableNumber(*field));
        }
    }
}

// Mostly real years, sometimes any 16-bit value (invalid years must fail cleanly).
int yearFrom(const QByteArray& text)
{
    if (text.size() < 2) return 2001;
    const auto lo = uint8_t(text[0]), hi = uint8_t(text[1]);
    return (lo & 1) ? int(int16_t(uint16_t(lo | (hi << 8)))) : 1950 + hi % 120;
}

// Every listed day is a holiday, once, in date order.
void checkListed(const HolidayList& list)
{
    for (int month = 0; month <= 13; ++month)
        for (int day = 0; day <= 32; ++day)
            list.IsHoliday(month, day);
    int last = 0;
    for (const HolidayDate& d : list.Holidays()) {
        check(list.IsHoliday(d.Month, d.Day));
        check(d.Month * 32 + d.Day > last);
        last = d.Month * 32 + d.Day;
    }
}

QList<int> daysOf(const HolidayList& list)
{
    QList<int> days;
    for (const HolidayDate& d : list.Holidays())
        days.append(d.Month * 32 + d.Day);
    return days;
}

// A row that must be refused on its own: a NUL in it, or a weekday rule whose occurrence
// is below 1.
bool plainlyFaulty(const QByteArray& row)
{
    if (row.contains('\0')) return true;
    const TableNumberField day = ReadTableNumber(row, 1);
    const TableNumberField occurrence = ReadTableNumber(row, 2);
    return day.present && !day.tooLarge && day.value == 0 && occurrence.present &&
           !occurrence.tooLarge && occurrence.value < 1;
}

void holidays(const QList<QByteArray>& rows, int year)
{
    HolidayList list(rows);
    const QList<QByteArray> loaded = list.rows();
    const bool law = list.followsLaw();
    const auto fault = list.BuildYear(year);
    if (fault) check(!fault->isEmpty());
    checkListed(list);
    if (year < 1 || year > 9998) return;

    // Rows alone: a Sunday holiday gives the next day, across a month's end, and a Sunday
    // December 31 gives the next year's January 1.
    if (!law) {
        for (const HolidayDate& d : list.Holidays()) {
            if (DayOfWeek(year, d.Month, d.Day) != 1) continue;
            if (d.Month == 12 && d.Day == 31) {
                HolidayList next(rows);
                (void)next.BuildYear(year + 1);
                check(next.IsHoliday(1, 1));
            } else if (IsValidDate(year, d.Month, d.Day + 1)) {
                check(list.IsHoliday(d.Month, d.Day + 1));
            } else {
                check(list.IsHoliday(d.Month + 1, 1));
            }
        }
    }

    // One bad row costs only itself: a short table's days are those of its rows taken one
    // by one, and it is faulty exactly when one of them is.
    if (law || loaded.size() > 16) return;
    QList<int> together;
    bool anyFault = false;
    for (const QByteArray& row : loaded) {
        HolidayList single(QList<QByteArray>{row});
        const bool faulty = single.BuildYear(year).has_value();
        anyFault = anyFault || faulty;
        if (plainlyFaulty(row)) check(faulty && single.Holidays().isEmpty());
        for (int day : daysOf(single))
            if (!together.contains(day)) together.append(day);
    }
    std::sort(together.begin(), together.end());
    check(anyFault == fault.has_value());
    check(daysOf(list) == together);
}

void paper(const QList<QByteArray>& rows, const QByteArray& text)
{
    if (rows.isEmpty()) return;
    const PaperTable table(rows);
    check(table.entryCount() == table.names().size());
    PageSetup setup;
    setup.PaperIndex = text.isEmpty() ? 0 : uint8_t(text[text.size() - 1]) % 16;
    PageSetupForm form(table, setup);
    for (int e = 0; e < table.entryCount(); ++e) {
        const int row = table.rowOfEntry(e);
        check(row >= 0 && row < rows.size() && table.entryOfRow(row) == e);
        form.selectEntry(e);
        form.leaveWidth();
        form.leaveHeight();
        PageSetup result = setup;
        if (ConfirmPageSetup(form, result))
            check(result.Width > 0 && result.Height > 0 && result.PaperIndex == uint32_t(row));
    }
}

void numbers(const QByteArray& text)
{
    const QString s = QString::fromLatin1(text.left(256));
    if (const auto v = ParseDecimal(s)) {
        const auto back = ParseDecimal(FormatGeneral(*v));
        check(back.has_value());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> rows = SplitTableRows(text);
    fields(rows);
    holidays(rows, yearFrom(text));
    paper(rows, text);
    numbers(text);
    return 0;
}
