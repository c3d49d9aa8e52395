/*
 * Turns cp932 table rows into the holiday dates of one year and looks dates up among them. A
 * constructor fills Rows, BuildYear rewrites and extends them in place and then compiles Dates,
 * and IsHoliday searches Dates, so it finds nothing until BuildYear has succeeded. The numbers and
 * names are taken from a row by field index, and a missing field or impossible date ends the build
 * through fail.
 */
#include "render/HolidayList.h"

#include <optional>

#include "model/Cp932.h"
#include "model/TableText.h"

namespace
{

int monthLength(int year, int month)
{
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    // The month indexes the table unchecked, so callers must have it within 1..12 first.
    return kLengths[month - 1];
}

QByteArray cp932(const char* utf8)
{
    return ToCp932(QString::fromUtf8(utf8)).value_or(QByteArray());
}

const QByteArray& substituteName()
{
    static const QByteArray name = cp932("振替休日");
    return name;
}

[[noreturn]] void fail(const QByteArray& row, const QString& reason)
{
    throw THolidayError(
        QStringLiteral("祝日表の行 \"%1\" が正しくありません: %2").arg(FromCp932(row), reason));
}

// Why year-month-day is no date, in the words of the error message.
QString invalidDateReason(int year, int month, int day)
{
    if (year < 1 || year > 9999)
        return QStringLiteral("%1年は扱える年 (1～9999) ではありません").arg(year);
    if (month < 1 || month > 12) return QStringLiteral("%1月という月はありません").arg(month);
    return QStringLiteral("%1年%2月%3日という日付はありません").arg(year).arg(month).arg(day);
}

QByteArray field(const QByteArray& row, int index, const QString& missing)
{
    std::optional<QByteArray> f = GetField(row, index);
    if (!f) fail(row, missing);
    return *f;
}

int numberField(const QByteArray& row, int index, const QString& missing)
{
    return TableNumber(field(row, index, missing));
}

QString noMonthDay()
{
    return QStringLiteral("月と日の欄がありません");
}

} // namespace

THolidayError::THolidayError(const QString& message)
    : std::runtime_error(message.toUtf8().toStdString())
{
}

bool IsValidDate(int year, int month, int day)
{
    // The order matters: monthLength is reached only once the month is known to be in range.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= monthLength(year, month);
}

int DayOfWeek(int year, int month, int day)
{
    // Sakamoto's method on the proleptic Gregorian calendar; 0 = Sunday.
    static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, which puts the leap day last. For
    // 2000-01-01 the sum is 1999 + 499 - 19 + 4 + 0 + 1 = 2484, remainder 6, so 7, a Saturday.
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7 + 1;
}

THolidayList::THolidayList(const QString& tablePath)
{
    // Only a failed read brings in the built-in rows; a table read as an empty list stays empty.
    if (std::optional<QList<QByteArray>> rows = ReadTableFile(tablePath))
        Rows = *rows;
    else
        Rows = DefaultRows();
    removeComments();
}

THolidayList::THolidayList(const QList<QByteArray>& rows) : Rows(rows)
{
    removeComments();
}

QList<QByteArray> THolidayList::DefaultRows()
{
    static const QList<QByteArray> rows = {
        cp932("  1, 1, 0, 0,元旦"),         cp932("  1, 0, 2, 2, 成人の日"),
        cp932("  2,11, 0, 0,建国記念の日"), cp932("  3,20, 0, 0,春分の日"),
        cp932("  4,29, 0, 0,みどりの日"),   cp932("  5, 3, 0, 0,憲法記念日"),
        cp932("  5, 4, 0, 0,国民の休日"),   cp932("  5, 5, 0, 0,こどもの日"),
        cp932("  7,20, 0, 0,海の日"),       cp932("  9,15, 0, 0,敬老の日"),
        cp932("  9,23, 0, 0,秋分の日"),     cp932(" 10, 8, 0, 0,体育の日"),
        cp932(" 11, 3, 0, 0,文化の日"),     cp932(" 11,23, 0, 0,勤労感謝の日"),
        cp932(" 12,24, 0, 0,天皇誕生日"),
    };
    return rows;
}

void THolidayList::removeComments()
{
    // Only a semicolon in the very first byte marks a comment; a row with a blank before it is
    // kept.
    Rows.removeIf([](const QByteArray& row) { return row.startsWith(';'); });
}

void THolidayList::BuildYear(int32_t year)
{
    // Cleared first, so a throw further down leaves no dates of an earlier build.
    Dates.clear();
    // Errors name the row as the table file has it, also once it has been rewritten.
    QList<QByteArray> source = Rows;

    // Weekday rules ("the n-th Monday of January") become fixed rows of this year.
    for (qsizetype i = 0; i < Rows.size(); ++i) {
        const QByteArray& row = source[i];
        // A day of 0 marks a weekday rule; other rows are already fixed dates.
        if (numberField(row, 1, noMonthDay()) != 0) continue;
        const QString tooShort =
            QStringLiteral("曜日の指定には月, 0, 何回目, 曜日の4つの欄が要ります");
        const int month = numberField(row, 0, tooShort);
        const int occurrence = numberField(row, 2, tooShort);
        const int weekday = numberField(row, 3, tooShort);
        int matches = 0;
        bool resolved = false;
        for (int d = 1; d <= 30 && !resolved; ++d) {
            // A bad year or month fails here at day 1, and February fails on its first missing day
            // if the occurrence has not come by then.
            if (!IsValidDate(year, month, d)) fail(row, invalidDateReason(year, month, d));
            if (DayOfWeek(year, month, d) != weekday) continue;
            // For 2024 the row "1, 0, 2, 2" matches Mondays on the 1st and 8th, and the second
            // match fixes it as January 8.
            if (++matches >= occurrence) {
                const QByteArray name = field(row, 4, QStringLiteral("祝日の名前の欄がありません"));
                Rows[i] = QString::asprintf(" %2d,%2d, 0, 0,", month, d).toLatin1() + name;
                resolved = true;
            }
        }
        if (!resolved)
            fail(row, QStringLiteral("%1年%2月の1日から30日に当てはまる曜日がありません")
                          .arg(year)
                          .arg(month));
    }

    // A holiday on a Sunday makes the next day a substitute holiday.
    for (qsizetype i = 0; i < Rows.size(); ++i) {
        // Copies, because the inserts below may move the lists' elements.
        const QByteArray row = Rows[i];
        const QByteArray from = source[i];
        const int month = numberField(row, 0, noMonthDay());
        const int day = numberField(row, 1, noMonthDay());
        if (!IsValidDate(year, month, day)) fail(from, invalidDateReason(year, month, day));
        if (DayOfWeek(year, month, day) != 1) continue;
        if (!IsValidDate(year, month, day + 1))
            fail(from, QStringLiteral("%1年%2月%3日は月末の日曜日なので振替休日の日付がありません")
                           .arg(year)
                           .arg(month)
                           .arg(day));
        // The new row is visited next but falls on a Monday, so it adds no further one. January 1,
        // 2023, a Sunday, gives " 1, 2," and the name.
        Rows.insert(i + 1,
                    QString::asprintf("%2d,%2d,", month, day + 1).toLatin1() + substituteName());
        // Keeps both lists in step, so source[i] still belongs to Rows[i].
        source.insert(i + 1, from);
    }

    // Filled aside and assigned last, so Dates is either complete or empty.
    QList<THolidayDate> dates;
    dates.reserve(Rows.size());
    for (const QByteArray& row : std::as_const(Rows))
        dates.append({numberField(row, 0, noMonthDay()), numberField(row, 1, noMonthDay())});
    Dates = dates;
}

bool THolidayList::IsHoliday(int32_t month, int32_t day) const
{
    // A date listed twice, as when a substitute falls on another holiday, does not change the
    // answer.
    for (const THolidayDate& d : Dates) {
        if (d.Month == month && d.Day == day) return true;
    }
    return false;
}
