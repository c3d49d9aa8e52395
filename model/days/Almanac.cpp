#include "model/days/Almanac.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <QMutex>
#include <QMutexLocker>

#include "model/days/Dates.h"
#include "model/days/SunMoon.h"

namespace
{

constexpr double kTropicalYear = 365.2422;

// Names of the 二十四節気 by the Sun's longitude / 15.
constexpr const char* kTermNames[24] = {
    "春分", "清明", "穀雨", "立夏", "小満", "芒種", "夏至", "小暑", "大暑", "立秋", "処暑", "白露",
    "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒", "立春", "雨水", "啓蟄",
};

// The JST day on which the Sun reaches `longitude` in Gregorian year `year`: longitudes from
// 285° (小寒, early January) to 345° fall before the March equinox of that year.
int solarDay(int year, double longitude)
{
    const double turn = longitude >= 285.0 ? (longitude - 360.0) / 360.0 : longitude / 360.0;
    return JstDayOf(SunLongitudeTime(longitude, MarchEquinoxGuess(year) + turn * kTropicalYear));
}

// Numbers the months (new moon days `starts`) from the one holding `solsticeFrom` up to the one
// before that holding `solsticeTo`: the first is the 11th, and in a run of 13 months the first
// month without a 中気 repeats the number before it as a leap month. Sequential numbering from
// the 11th month, rather than naming each month by its 中気, is what settles 2033, where the two
// rules part: it gives that year's 閏11月.
void numberMonths(const std::vector<int>& starts, const std::vector<int>& principalTerms,
                  int solsticeFrom, int solsticeTo, std::vector<LunarDate>& months)
{
    const auto monthHolding = [&](int day) {
        return int(std::upper_bound(starts.begin(), starts.end(), day) - starts.begin()) - 1;
    };
    const int from = monthHolding(solsticeFrom);
    const int to = monthHolding(solsticeTo);
    int leap = -1;
    if (to - from == 13) {
        for (int j = from + 1; j < to && leap < 0; ++j) {
            const auto term =
                std::lower_bound(principalTerms.begin(), principalTerms.end(), starts[size_t(j)]);
            if (term == principalTerms.end() || *term >= starts[size_t(j) + 1]) leap = j;
        }
    }
    int number = 11;
    for (int j = from; j < to; ++j) {
        if (j == leap) {
            months[size_t(j)] = {number, 0, true};
            continue;
        }
        if (j != from) number = number % 12 + 1;
        months[size_t(j)] = {number, 0, false};
    }
}

} // namespace

std::shared_ptr<const YearAlmanac> ComputeAlmanacYear(int year)
{
    auto out = std::make_shared<YearAlmanac>();
    out->firstDay = JulianDayNumber(year, 1, 1);
    const int lastDay = JulianDayNumber(year, 12, 31);
    out->days.resize(size_t(lastDay - out->firstDay + 1));
    const auto at = [&](int jdn) -> AlmanacDay* {
        if (jdn < out->firstDay || jdn > lastDay) return nullptr;
        return &out->days[size_t(jdn - out->firstDay)];
    };

    // 旧暦: the 冬至 before, in and after the year bound the two runs of months it touches.
    const int solstices[3] = {solarDay(year - 1, 270), solarDay(year, 270),
                              solarDay(year + 1, 270)};
    std::vector<int> principalTerms;
    for (int y = year - 1; y <= year + 1; ++y)
        for (int l = 0; l < 360; l += 30)
            principalTerms.push_back(solarDay(y, l));
    std::sort(principalTerms.begin(), principalTerms.end());

    const double from = SunLongitudeTime(270, MarchEquinoxGuess(year - 1) + 0.75 * kTropicalYear);
    const double to = SunLongitudeTime(270, MarchEquinoxGuess(year + 1) + 0.75 * kTropicalYear);
    std::vector<int> starts;
    for (int k = LunationNear(from) - 2; k <= LunationNear(to) + 2; ++k)
        starts.push_back(JstDayOf(MoonPhaseTime(k, MoonPhase::New)));
    std::vector<LunarDate> months(starts.size());
    numberMonths(starts, principalTerms, solstices[0], solstices[1], months);
    numberMonths(starts, principalTerms, solstices[1], solstices[2], months);
    for (int d = out->firstDay; d <= lastDay; ++d) {
        const size_t j =
            size_t(std::upper_bound(starts.begin(), starts.end(), d) - starts.begin()) - 1;
        AlmanacDay& day = *at(d);
        day.lunar = months[j];
        day.lunar.day = d - starts[j] + 1;
        day.rokuyo = (day.lunar.month + day.lunar.day) % 6;
    }

    // 二十四節気, then the 雑節 counted from them.
    int termDay[24];
    for (int i = 0; i < 24; ++i) {
        termDay[i] = solarDay(year, i * 15.0);
        if (AlmanacDay* day = at(termDay[i])) day->terms.append(QString::fromUtf8(kTermNames[i]));
    }
    const int spring = termDay[21]; // 立春
    const int vernal = termDay[0];
    const int autumnal = termDay[12];
    const struct {
        int day;
        const char* name;
    } extra[] = {
        {solarDay(year, 297), "土用入り"}, {spring - 1, "節分"},
        {vernal - 3, "彼岸入り"},          {vernal + 3, "彼岸明け"},
        {solarDay(year, 27), "土用入り"},  {spring + 87, "八十八夜"},
        {solarDay(year, 80), "入梅"},      {solarDay(year, 100), "半夏生"},
        {solarDay(year, 117), "土用入り"}, {spring + 209, "二百十日"},
        {spring + 219, "二百二十日"},      {autumnal - 3, "彼岸入り"},
        {autumnal + 3, "彼岸明け"},        {solarDay(year, 207), "土用入り"},
    };
    for (const auto& e : extra)
        if (AlmanacDay* day = at(e.day)) day->terms.append(QString::fromUtf8(e.name));

    // The Moon's phases.
    const double firstJde = out->firstDay - 0.5;
    for (int k = LunationNear(firstJde) - 1; k <= LunationNear(firstJde + 366) + 1; ++k)
        for (int p = 0; p < 4; ++p)
            if (AlmanacDay* day = at(JstDayOf(MoonPhaseTime(k, MoonPhase(p)))))
                day->phase = DayPhase(p + 1);
    return out;
}

namespace
{

std::shared_ptr<const YearAlmanac> yearAlmanac(int year)
{
    static QMutex mutex;
    static std::map<int, std::shared_ptr<const YearAlmanac>> years;
    {
        QMutexLocker lock(&mutex);
        if (const auto found = years.find(year); found != years.end()) return found->second;
    }
    // Computed outside the lock; two threads asking at once compute the same values.
    auto computed = ComputeAlmanacYear(year);
    QMutexLocker lock(&mutex);
    return years.emplace(year, std::move(computed)).first->second;
}

} // namespace

std::optional<AlmanacDay> AlmanacOf(int year, int month, int day)
{
    if (year < kAlmanacFirstYear || year > kAlmanacLastYear || !IsValidDate(year, month, day))
        return std::nullopt;
    const auto almanac = yearAlmanac(year);
    return almanac->days[size_t(JulianDayNumber(year, month, day) - almanac->firstDay)];
}

QString LunarDateText(const LunarDate& date)
{
    return QStringLiteral("%1%2/%3")
        .arg(date.leap ? QStringLiteral("閏") : QString())
        .arg(date.month)
        .arg(date.day);
}

QString RokuyoName(int rokuyo)
{
    static const char* const kNames[6] = {"大安", "赤口", "先勝", "友引", "先負", "仏滅"};
    return rokuyo >= 0 && rokuyo < 6 ? QString::fromUtf8(kNames[rokuyo]) : QString();
}

QString PhaseName(DayPhase phase)
{
    static const char* const kNames[5] = {"", "新月", "上弦", "満月", "下弦"};
    return QString::fromUtf8(kNames[int(phase)]);
}

QString PhaseSymbol(DayPhase phase)
{
    static const char* const kSymbols[5] = {"", "●", "◐", "○", "◑"};
    return QString::fromUtf8(kSymbols[int(phase)]);
}

QString AlmanacListing(int year)
{
    QString out;
    if (year < kAlmanacFirstYear || year > kAlmanacLastYear) return out;
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= MonthLength(year, m); ++d) {
            const AlmanacDay day = *AlmanacOf(year, m, d);
            out += QStringLiteral("%1-%2-%3\t%4\t%5\t%6\t%7\n")
                       .arg(year, 4, 10, QLatin1Char('0'))
                       .arg(m, 2, 10, QLatin1Char('0'))
                       .arg(d, 2, 10, QLatin1Char('0'))
                       .arg(LunarDateText(day.lunar), RokuyoName(day.rokuyo),
                            day.terms.join(QStringLiteral("・")), PhaseName(day.phase));
        }
    return out;
}
