#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

// The almanac of a day as Japanese wall calendars print it: the 旧暦 date of the modern
// lunisolar calendar (a month from the day of one new moon to the day before the next, the
// month holding 冬至 is the 11th, a leap month where a year of 13 months first lacks a 中気),
// its 六曜, the 二十四節気 and 雑節 that fall on the day and the Moon's four phases, all
// computed from the Sun and the Moon (SunMoon.h) in Japan Standard Time. Years are computed
// once and kept; any thread may ask.

inline constexpr int kAlmanacFirstYear = 1900;
inline constexpr int kAlmanacLastYear = 2100;

struct LunarDate {
    int month = 0; // 1..12
    int day = 0;   // 1..30
    bool leap = false;
    bool operator==(const LunarDate&) const = default;
};

// The phase that falls on a day, if any.
enum class DayPhase { None, New, FirstQuarter, Full, LastQuarter };

struct AlmanacDay {
    LunarDate lunar;
    int rokuyo = 0;    // 0 大安, 1 赤口, 2 先勝, 3 友引, 4 先負, 5 仏滅
    QStringList terms; // 二十四節気 first, then 雑節, in the order of the year
    DayPhase phase = DayPhase::None;
};

// The almanac of every day of a Gregorian year.
struct YearAlmanac {
    int firstDay = 0; // Julian Day Number of January 1
    std::vector<AlmanacDay> days;
};
// Computes a year afresh (AlmanacOf keeps the years it computed).
std::shared_ptr<const YearAlmanac> ComputeAlmanacYear(int year);

// The day's almanac; nullopt outside kAlmanacFirstYear..kAlmanacLastYear or for no date.
std::optional<AlmanacDay> AlmanacOf(int year, int month, int day);

// "3/15", a leap month as "閏2/1".
QString LunarDateText(const LunarDate& date);
QString RokuyoName(int rokuyo);
// "新月", "上弦", "満月", "下弦"; empty for None.
QString PhaseName(DayPhase phase);
// "●", "◐", "○", "◑"; empty for None.
QString PhaseSymbol(DayPhase phase);

// The year as `pelmora-export --almanac` prints it: one line per day, tab-separated date,
// 旧暦, 六曜, the day's terms joined by "・", the phase's name. Empty outside the years.
QString AlmanacListing(int year);
