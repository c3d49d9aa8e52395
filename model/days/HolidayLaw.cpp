#include "model/days/HolidayLaw.h"

#include <array>

#include "model/days/Dates.h"

namespace
{

// Holidays are kept per day of the year while a year is built: index 0 is January 1.
struct YearDays {
    int year;
    std::array<int, 13> monthStart{}; // day index of each month's first day
    std::array<const char16_t*, 366> named{};
    std::array<const char16_t*, 366> added{}; // 振替休日 and 国民の休日

    explicit YearDays(int y) : year(y)
    {
        for (int m = 1; m <= 12; ++m)
            monthStart[m] = monthStart[m - 1] + (m > 1 ? MonthLength(y, m - 1) : 0);
        monthStart[0] = 0;
    }
    int index(int month, int day) const { return monthStart[month] + day - 1; }
    int count() const { return monthStart[12] + 31; }
};

// Days count from the law's start on 1948-07-20 and, for the rules added later, from the
// day each amendment took effect; dates are compared as yyyymmdd.
constexpr int kLawStart = 19480720;
constexpr int kSubstituteStart = 19730412;
constexpr int kCitizensHolidayStart = 19851227;
constexpr int kNextFreeDayStart = 20070101;

int dateKey(int year, int month, int day)
{
    return year * 10000 + month * 100 + day;
}

// Day of the n-th Monday of the month.
int nthMonday(int year, int month, int n)
{
    const int first = 1 + (2 - DayOfWeek(year, month, 1) + 7) % 7;
    return first + 7 * (n - 1);
}

// The standard equinox formula: int(base + 0.242194 (Y - 1980) - int((Y - leapFrom) / 4)),
// int() truncating toward zero as C++ conversions and integer division do.
int equinoxDay(int year, double base1900, double base1980, double base2100)
{
    if (year <= 1979) return int(base1900 + 0.242194 * (year - 1980) - (year - 1983) / 4);
    const double base = year <= 2099 ? base1980 : base2100;
    return int(base + 0.242194 * (year - 1980) - (year - 1980) / 4);
}

void addNamed(YearDays& days, int month, int day, const char16_t* name)
{
    if (dateKey(days.year, month, day) < kLawStart) return;
    days.named[days.index(month, day)] = name;
}

void addNamedHolidays(YearDays& d)
{
    const int y = d.year;
    addNamed(d, 1, 1, u"元日");
    addNamed(d, 1, y < 2000 ? 15 : nthMonday(y, 1, 2), u"成人の日");
    if (y >= 1967) addNamed(d, 2, 11, u"建国記念の日");
    if (y >= 2020) addNamed(d, 2, 23, u"天皇誕生日");
    addNamed(d, 3, VernalEquinoxDay(y), u"春分の日");
    if (y <= 1988)
        addNamed(d, 4, 29, u"天皇誕生日");
    else if (y <= 2006)
        addNamed(d, 4, 29, u"みどりの日");
    else
        addNamed(d, 4, 29, u"昭和の日");
    addNamed(d, 5, 3, u"憲法記念日");
    if (y >= 2007) addNamed(d, 5, 4, u"みどりの日");
    addNamed(d, 5, 5, u"こどもの日");

    // The Olympic Games of Tokyo moved three holidays in 2020 and 2021.
    if (y == 2020) {
        addNamed(d, 7, 23, u"海の日");
        addNamed(d, 7, 24, u"スポーツの日");
        addNamed(d, 8, 10, u"山の日");
    } else if (y == 2021) {
        addNamed(d, 7, 22, u"海の日");
        addNamed(d, 7, 23, u"スポーツの日");
        addNamed(d, 8, 8, u"山の日");
    } else {
        if (y >= 1996) addNamed(d, 7, y <= 2002 ? 20 : nthMonday(y, 7, 3), u"海の日");
        if (y >= 2016) addNamed(d, 8, 11, u"山の日");
        if (y >= 1966) {
            addNamed(d, 10, y <= 1999 ? 10 : nthMonday(y, 10, 2),
                     y <= 2019 ? u"体育の日" : u"スポーツの日");
        }
    }
    if (y >= 1966) addNamed(d, 9, y <= 2002 ? 15 : nthMonday(y, 9, 3), u"敬老の日");
    addNamed(d, 9, AutumnalEquinoxDay(y), u"秋分の日");
    addNamed(d, 11, 3, u"文化の日");
    addNamed(d, 11, 23, u"勤労感謝の日");
    if (y >= 1989 && y <= 2018) addNamed(d, 12, 23, u"天皇誕生日");

    // Days set by laws of their own; they count as national holidays.
    struct OneOff {
        int year, month, day;
        const char16_t* name;
    };
    static constexpr OneOff kOneOffs[] = {
        {1959, 4, 10, u"皇太子明仁親王の結婚の儀"},
        {1989, 2, 24, u"昭和天皇の大喪の礼"},
        {1990, 11, 12, u"即位礼正殿の儀"},
        {1993, 6, 9, u"皇太子徳仁親王の結婚の儀"},
        {2019, 5, 1, u"天皇の即位の日"},
        {2019, 10, 22, u"即位礼正殿の儀"},
    };
    for (const OneOff& o : kOneOffs) {
        if (o.year == y) addNamed(d, o.month, o.day, o.name);
    }
}

// Days of the year as (month, day) for a day index.
void monthDayOf(const YearDays& d, int index, int& month, int& day)
{
    month = 12;
    while (d.monthStart[month] > index)
        --month;
    day = index - d.monthStart[month] + 1;
}

int keyOfIndex(const YearDays& d, int index)
{
    int month = 0, day = 0;
    monthDayOf(d, index, month, day);
    return dateKey(d.year, month, day);
}

// 振替休日: a national holiday on a Sunday makes the next day a holiday; since 2007 the
// nearest following day that is not a national holiday.
void addSubstitutes(YearDays& d)
{
    const int last = d.count() - 1;
    const int jan1 = DayOfWeek(d.year, 1, 1); // 1 = Sunday
    for (int i = 0; i <= last; ++i) {
        if (!d.named[i] || (jan1 - 1 + i) % 7 != 0) continue;
        const int key = keyOfIndex(d, i);
        if (key < kSubstituteStart) continue;
        int next = i + 1;
        if (key >= kNextFreeDayStart) {
            while (next <= last && d.named[next])
                ++next;
        }
        if (next <= last && !d.named[next]) d.added[next] = u"振替休日";
    }
}

// 国民の休日: a day between two national holidays that is neither a Sunday nor a holiday.
void addCitizensHolidays(YearDays& d)
{
    const int last = d.count() - 1;
    const int jan1 = DayOfWeek(d.year, 1, 1);
    for (int i = 1; i < last; ++i) {
        if (d.named[i] || d.added[i] || !d.named[i - 1] || !d.named[i + 1]) continue;
        if ((jan1 - 1 + i) % 7 == 0 || keyOfIndex(d, i) < kCitizensHolidayStart) continue;
        d.added[i] = u"国民の休日";
    }
}

} // namespace

int VernalEquinoxDay(int year)
{
    return equinoxDay(year, 20.8357, 20.8431, 21.8510);
}

int AutumnalEquinoxDay(int year)
{
    return equinoxDay(year, 23.2588, 23.2488, 24.2488);
}

QList<LawHoliday> LawHolidays(int year)
{
    QList<LawHoliday> out;
    if (year < kLawFirstYear || year > kLawLastYear) return out;
    YearDays days(year);
    addNamedHolidays(days);
    addSubstitutes(days);
    addCitizensHolidays(days);
    for (int i = 0; i < days.count(); ++i) {
        const char16_t* name = days.named[i] ? days.named[i] : days.added[i];
        if (!name) continue;
        LawHoliday h;
        monthDayOf(days, i, h.month, h.day);
        h.name = QString::fromUtf16(name);
        out.append(h);
    }
    return out;
}
