// Fuzzes the table readers: the row splitter and the comma-text fields, the holiday list
// built for a year taken from the input, and the paper table with the page setup form.

#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "model/TableText.h"
#include "output/NumberText.h"
#include "output/PageSetupForm.h"
#include "output/PaperTable.h"
#include "model/HolidayList.h"

namespace
{

void check(bool ok)
{
    if (!ok) std::abort();
}

void fields(const QList<QByteArray>& rows)
{
    for (const QByteArray& row : rows) {
        check(!row.contains('\n') && !row.contains('\r') && !row.contains('\0'));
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

void holidays(const QList<QByteArray>& rows, int year)
{
    THolidayList list(rows);
    if (const auto fault = list.BuildYear(year)) {
        check(!fault->isEmpty());
        return;
    }
    for (int month = 0; month <= 13; ++month)
        for (int day = 0; day <= 32; ++day)
            list.IsHoliday(month, day);
    // Every listed day is a holiday, once, in date order.
    int last = 0;
    for (const THolidayDate& d : list.Holidays()) {
        check(list.IsHoliday(d.Month, d.Day));
        check(d.Month * 32 + d.Day > last);
        last = d.Month * 32 + d.Day;
    }
}

void paper(const QList<QByteArray>& rows, const QByteArray& text)
{
    if (rows.isEmpty()) return;
    const PaperTable table(rows);
    check(table.entryCount() == table.names().size());
    TPageSetup setup;
    setup.PaperIndex = text.isEmpty() ? 0 : uint8_t(text[text.size() - 1]) % 16;
    PageSetupForm form(table, setup);
    for (int e = 0; e < table.entryCount(); ++e) {
        const int row = table.rowOfEntry(e);
        check(row >= 0 && row < rows.size() && table.entryOfRow(row) == e);
        form.selectEntry(e);
        form.leaveWidth();
        form.leaveHeight();
        TPageSetup result = setup;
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
