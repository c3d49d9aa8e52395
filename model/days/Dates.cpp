/*
 * Stateless Gregorian calendar arithmetic, in which the validity check gets its last day from the
 * month length.
 */
#include "model/days/Dates.h"

int MonthLength(int year, int month)
{
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kLengths[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    // The month range is tested before MonthLength, which indexes its table unchecked.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= MonthLength(year, month);
}

int DayOfWeek(int year, int month, int day)
{
    // Sakamoto's method on the proleptic Gregorian calendar; 0 = Sunday.
    static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the previous year, so a leap day shifts only later dates:
    // 2024-01-01 gives (2023 + 505 - 20 + 5 + 0 + 1) % 7 + 1 = 2, Monday.
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7 + 1;
}
