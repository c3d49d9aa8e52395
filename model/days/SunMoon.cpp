/*
 * Finds when the Sun reaches a given longitude and when the Moon reaches a given phase, and turns
 * such instants into civil days in Japan. For the Sun, a mean equinox gives a starting instant,
 * which an iteration refines by evaluating the periodic series again and again. For the Moon, a
 * lunation number goes straight into a closed formula, with no iteration. Both paths yield
 * Terrestrial Time, so the shift to Universal Time has to come before a day is read off, and
 * JstDayOf does both. Nothing is stored between calls; the tables are constants.
 */
#include "model/days/SunMoon.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace
{

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
// Noon TT on 1 January 2000, the epoch from which the Sun's series and the decimal year of ΔT are
// counted.
constexpr double kJ2000 = 2451545.0;

// One term stands for a * cos(b + c * tau), tau being Julian millennia from J2000. With c = 0 it
// is a constant: the first row of kL0 adds 1.75347046 radians.
struct Term {
    double a; // amplitude, 1e-8 radian (longitude) or 1e-8 AU (radius)
    double b; // phase, radian
    double c; // frequency, radian per Julian millennium
};

// The Earth's heliocentric longitude and radius, VSOP87 as Meeus truncates it (appendix III).
constexpr Term kL0[] = {
    {175347046, 0, 0},
    {3341656, 4.6692568, 6283.0758500},
    {34894, 4.62610, 12566.15170},
    {3497, 2.7441, 5753.3849},
    {3418, 2.8289, 3.5231},
    {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194},
    {2343, 6.1352, 3930.2097},
    {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.6910},
    {1199, 1.1096, 1577.3435},
    {990, 5.233, 5884.927},
    {902, 2.045, 26.298},
    {857, 3.508, 398.149},
    {780, 1.179, 5223.694},
    {753, 2.533, 5507.553},
    {505, 4.583, 18849.228},
    {492, 4.205, 775.523},
    {357, 2.920, 0.067},
    {317, 5.849, 11790.629},
    {284, 1.899, 796.298},
    {271, 0.315, 10977.079},
    {243, 0.345, 5486.778},
    {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},
    {202, 2.458, 6069.777},
    {156, 0.833, 213.299},
    {132, 3.411, 2942.463},
    {126, 1.083, 20.775},
    {115, 0.645, 0.980},
    {103, 0.636, 4694.003},
    {102, 0.976, 15720.839},
    {102, 4.267, 7.114},
    {99, 6.21, 2146.17},
    {98, 0.68, 155.42},
    {86, 5.98, 161000.69},
    {85, 1.30, 6275.96},
    {85, 3.67, 71430.70},
    {80, 1.81, 17260.15},
    {79, 3.04, 12036.46},
    {75, 1.76, 5088.63},
    {74, 3.50, 3154.69},
    {74, 4.68, 801.82},
    {70, 0.83, 9437.76},
    {62, 3.98, 8827.39},
    {61, 1.82, 7084.90},
    {57, 2.78, 6286.60},
    {56, 4.39, 14143.50},
    {56, 3.47, 6279.55},
    {52, 0.19, 12139.55},
    {52, 1.33, 1748.02},
    {51, 0.28, 5856.48},
    {49, 0.49, 1194.45},
    {41, 5.37, 8429.24},
    {41, 2.40, 19651.05},
    {39, 6.17, 10447.39},
    {37, 6.04, 10213.29},
    {37, 2.57, 1059.38},
    {36, 1.71, 2352.87},
    {36, 1.78, 6812.77},
    {33, 0.59, 17789.85},
    {30, 0.44, 83996.85},
    {30, 2.74, 1349.87},
    {25, 3.16, 4690.48},
};
// The tables kL1 to kL5 are multiplied by tau to the power in their name. The first row here is
// the mean motion, 6283.32 radians or about 1000 turns per millennium.
constexpr Term kL1[] = {
    {628331966747, 0, 0},       {206059, 2.678235, 6283.075850},
    {4303, 2.6351, 12566.1517}, {425, 1.590, 3.523},
    {119, 5.796, 26.298},       {109, 2.966, 1577.344},
    {93, 2.59, 18849.23},       {72, 1.14, 529.69},
    {68, 1.87, 398.15},         {67, 4.41, 5507.55},
    {59, 2.89, 5223.69},        {56, 2.17, 155.42},
    {45, 0.40, 796.30},         {36, 0.47, 775.52},
    {29, 2.65, 7.11},           {21, 5.34, 0.98},
    {19, 1.85, 5486.78},        {19, 4.97, 213.30},
    {17, 2.99, 6275.96},        {16, 0.03, 2544.31},
    {16, 1.43, 2146.17},        {15, 1.21, 10977.08},
    {12, 2.83, 1748.02},        {12, 3.26, 5088.63},
    {12, 5.27, 1194.45},        {12, 2.08, 4694.00},
    {11, 0.77, 553.57},         {10, 1.30, 6286.60},
    {10, 4.24, 1349.87},        {9, 2.70, 242.73},
    {9, 5.64, 951.72},          {8, 5.30, 2352.87},
    {6, 2.65, 9437.76},         {6, 4.67, 4690.48},
};
constexpr Term kL2[] = {
    {52919, 0, 0},     {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},
    {16, 5.19, 26.30}, {16, 3.68, 155.42},        {10, 0.76, 18849.23},    {9, 2.06, 77713.77},
    {7, 0.83, 775.52}, {5, 4.66, 1577.34},        {4, 1.03, 7.11},         {4, 3.44, 5573.14},
    {3, 5.14, 796.30}, {3, 6.05, 5507.55},        {3, 1.19, 242.73},       {3, 6.12, 529.69},
    {3, 0.31, 398.15}, {3, 2.28, 553.57},         {2, 4.38, 5223.69},      {2, 3.75, 0.98},
};
constexpr Term kL3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0},          {17, 5.49, 12566.15}, {3, 5.20, 155.42},
    {1, 4.72, 3.52},        {1, 5.30, 18849.23}, {1, 5.97, 242.73},
};
// Amplitudes are written positive, so a negative constant takes a phase near π and a zero
// frequency: {114, 3.142, 0} adds about −114.
constexpr Term kL4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
constexpr Term kL5[] = {{1, 3.14, 0}};

// The radius uses the same form in AU: a mean of 1.00013989 and a yearly swing of about 0.0167.
constexpr Term kR0[] = {
    {100013989, 0, 0},
    {1670700, 3.0984635, 6283.0758500},
    {13956, 3.05525, 12566.15170},
    {3084, 5.1985, 77713.7715},
    {1628, 1.1739, 5753.3849},
    {1576, 2.8469, 7860.4194},
    {925, 5.453, 11506.770},
    {542, 4.564, 3930.210},
    {472, 3.661, 5884.927},
    {346, 0.964, 5507.553},
    {329, 5.900, 5223.694},
    {307, 0.299, 5573.143},
    {243, 4.273, 11790.629},
    {212, 5.847, 1577.344},
    {186, 5.022, 10977.079},
    {175, 3.012, 18849.228},
    {110, 5.055, 5486.778},
    {98, 0.89, 6069.78},
    {86, 5.69, 15720.84},
    {86, 1.27, 161000.69},
    {65, 0.27, 17260.15},
    {63, 0.92, 529.69},
    {57, 2.01, 83996.85},
    {56, 5.24, 71430.70},
    {49, 3.25, 2544.31},
    {47, 2.58, 775.52},
    {45, 5.54, 9437.76},
    {43, 6.01, 6275.96},
    {39, 5.36, 4694.00},
    {38, 2.39, 8827.39},
    {37, 0.83, 19651.05},
    {37, 4.90, 12139.55},
    {36, 1.67, 12036.46},
    {35, 1.84, 2942.46},
    {33, 0.24, 7084.90},
    {32, 0.18, 5088.63},
    {32, 1.78, 398.15},
    {28, 1.21, 6286.60},
    {28, 1.90, 6279.55},
    {26, 4.59, 10447.39},
};
constexpr Term kR1[] = {
    {103019, 1.107490, 6283.075850},
    {1721, 1.0644, 12566.1517},
    {702, 3.142, 0},
    {32, 1.02, 18849.23},
    {31, 2.84, 5507.55},
    {25, 1.32, 5223.69},
    {18, 1.42, 1577.34},
    {10, 5.91, 10977.08},
    {9, 1.42, 6275.96},
    {9, 0.27, 5486.78},
};
constexpr Term kR2[] = {
    {4359, 5.7846, 6283.0758}, {124, 5.579, 12566.152}, {12, 3.14, 0},
    {9, 3.63, 77713.77},       {6, 1.87, 5573.14},      {3, 5.47, 18849.23},
};
constexpr Term kR3[] = {{145, 4.273, 6283.076}, {7, 3.92, 12566.15}};
constexpr Term kR4[] = {{4, 2.56, 6283.08}};

// The sum stays in the tables' units of 1e-8; the caller scales it once, after joining the powers
// of tau. N comes from the array itself, so rows can be added without touching a count.
template <size_t N> double series(const Term (&terms)[N], double tau)
{
    double sum = 0;
    for (const Term& t : terms)
        sum += t.a * std::cos(t.b + t.c * tau);
    return sum;
}

double degrees360(double d)
{
    // fmod keeps the sign of its argument, hence the correction below: 725 gives 5, but −30 stays
    // −30 and becomes 330.
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// `d` brought into −180..180.
double degrees180(double d)
{
    // As a difference of two angles this gives the shorter way round with its sign: 350 becomes
    // −10, while 180 stays 180.
    d = degrees360(d);
    return d > 180.0 ? d - 360.0 : d;
}

double sinDeg(double d)
{
    return std::sin(d * kDegree);
}
double cosDeg(double d)
{
    return std::cos(d * kDegree);
}

// Nutation in longitude, degrees, to half an arcsecond (Meeus ch. 22, the short form).
double nutationInLongitude(double t)
{
    // t is in Julian centuries, not the millennia of the series. The three angles are the
    // longitude of the Moon's node and the mean longitudes of the Sun and the Moon, in degrees.
    const double omega = 125.04452 - 1934.136261 * t;
    const double sunMean = 280.4665 + 36000.7698 * t;
    const double moonMean = 218.3165 + 481267.8813 * t;
    // Amplitudes are arcseconds. The largest, 17.2, shifts the instant of a solar longitude by
    // about seven minutes, so it cannot be dropped.
    const double arcsec = -17.20 * sinDeg(omega) - 1.32 * sinDeg(2 * sunMean) -
                          0.23 * sinDeg(2 * moonMean) + 0.21 * sinDeg(2 * omega);
    return arcsec / 3600.0;
}

// Coefficients run from the constant term upwards: polynomial(2, {1, 3}) is 1 + 3 * 2 = 7.
double polynomial(double t, std::initializer_list<double> c)
{
    double sum = 0;
    double power = 1;
    for (const double k : c) {
        sum += k * power;
        power *= t;
    }
    return sum;
}

} // namespace

double DeltaTSeconds(double y)
{
    // A parabola in centuries from 1820, used by itself before 1800 and from 2150 on.
    const double longTerm = -20 + 32 * std::pow((y - 1820) / 100, 2);
    // The branches test only their upper bound and rely on the earlier ones having returned, so
    // their order matters. Each polynomial is fitted around its own base year, and the offset may
    // be negative: 1941 is −9 from 1950.
    if (y < 1800) return longTerm;
    if (y < 1860)
        return polynomial(y - 1800, {13.72, -0.332447, 0.0068612, 0.0041116, -0.00037436,
                                     0.0000121272, -0.0000001699, 0.000000000875});
    if (y < 1900)
        return polynomial(y - 1860,
                          {7.62, 0.5737, -0.251754, 0.01680668, -0.0004473624, 1.0 / 233174});
    if (y < 1920) return polynomial(y - 1900, {-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197});
    if (y < 1941) return polynomial(y - 1920, {21.20, 0.84493, -0.076100, 0.0020936});
    if (y < 1961) return polynomial(y - 1950, {29.07, 0.407, -1.0 / 233, 1.0 / 2547});
    if (y < 1986) return polynomial(y - 1975, {45.45, 1.067, -1.0 / 260, -1.0 / 718});
    if (y < 2005)
        return polynomial(y - 2000,
                          {63.86, 0.3345, -0.060374, 0.0017275, 0.000651814, 0.00002373599});
    // For 2020 this gives 62.92 + 6.44 + 2.24, about 71.6 seconds.
    if (y < 2050) return polynomial(y - 2000, {62.92, 0.32217, 0.005589});
    // The linear term bridges the fit and the parabola: at 2050 it gives 149.28 − 56.28 = 93.0, as
    // the branch above does, and at 2150 it vanishes.
    if (y < 2150) return longTerm - 0.5628 * (2150 - y);
    return longTerm;
}

double JdeToJdUt(double jde)
{
    // The year is taken from the TT instant itself; ΔT changes so slowly that the minute or so
    // between the scales does not matter here.
    const double year = 2000.0 + (jde - kJ2000) / 365.25;
    return jde - DeltaTSeconds(year) / 86400.0;
}

double SunApparentLongitude(double jde)
{
    const double tau = (jde - kJ2000) / 365250.0;
    // Nested multiplication, L0 + tau * (L1 + tau * (L2 ...)), in radians after the division. The
    // result may be many turns; it is reduced only at the end.
    const double l = (series(kL0, tau) +
                      tau * (series(kL1, tau) +
                             tau * (series(kL2, tau) +
                                    tau * (series(kL3, tau) +
                                           tau * (series(kL4, tau) + tau * series(kL5, tau)))))) /
                     1e8;
    // The radius serves only the aberration, which grows as the Earth comes nearer to the Sun.
    const double r =
        (series(kR0, tau) +
         tau * (series(kR1, tau) +
                tau * (series(kR2, tau) + tau * (series(kR3, tau) + tau * series(kR4, tau))))) /
        1e8;
    // Nutation wants centuries, ten to the millennium.
    const double t = tau * 10.0;
    // The series places the Earth as seen from the Sun; half a turn gives the Sun as seen from the
    // Earth.
    const double geometric = l / kDegree + 180.0;
    // To the FK5 system, then nutation and the aberration of the Sun's light.
    const double fk5 = -0.09033 / 3600.0;
    const double aberration = -20.4898 / 3600.0 / r;
    return degrees360(geometric + fk5 + nutationInLongitude(t) + aberration);
}

double SunLongitudeTime(double longitude, double nearJde)
{
    // Secant steps from the mean motion; three or four reach a hundredth of a second.
    double t0 = nearJde;
    // Wrapping the error lets the search cross 0 degrees: for target 0 with the Sun at 359 it is
    // +1, not −359.
    double d0 = degrees180(longitude - SunApparentLongitude(t0));
    double slope = 360.0 / 365.2422;
    // 1e-8 degree is about a millisecond of solar motion. If twelve steps do not get there, the
    // last estimate is returned without any sign of it.
    for (int i = 0; i < 12 && std::abs(d0) > 1e-8; ++i) {
        const double t1 = t0 + d0 / slope;
        const double d1 = degrees180(longitude - SunApparentLongitude(t1));
        // Equal times would divide by zero here, and equal errors would give a zero slope for the
        // next step to divide by; the previous slope is then kept. The error falls as time rises,
        // hence d0 − d1.
        if (t1 != t0 && d1 != d0) slope = (d0 - d1) / (t1 - t0);
        t0 = t1;
        d0 = d1;
    }
    return t0;
}

double MarchEquinoxGuess(int year)
{
    // A mean equinox plus whole mean years: 2024 gives 2460389.627, in the early hours of March
    // 20.
    return 2451623.80984 + 365.242374 * (year - 2000);
}

int LunationNear(double jde)
{
    // Inverts the linear part of MoonPhaseTime, so the epoch and month length must match there.
    // Rounding, unlike truncation, also works before the epoch: 20 days earlier is −0.68, giving
    // lunation −1.
    return int(std::lround((jde - 2451550.09766) / 29.530588861));
}

double MoonPhaseTime(int lunation, MoonPhase phase)
{
    // The enum's values serve as quarters of a lunation: lunation −1 with LastQuarter is k =
    // −0.25, a week before the new moon of lunation 0.
    const double k = lunation + int(phase) / 4.0;
    const double t = k / 1236.85;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    // The mean phase, without the periodic terms; those are added as days at the end.
    double jde =
        2451550.09766 + 29.530588861 * k + 0.00015437 * t2 - 0.000000150 * t3 + 0.00000000073 * t4;
    // Scales the larger terms containing m, whose size follows the slowly shrinking eccentricity
    // of the Earth's orbit; it is squared where 2 * m appears with e.
    const double e = 1 - 0.002516 * t - 0.0000074 * t2;
    // m and mm are the mean anomalies of the Sun and the Moon, f the Moon's argument of latitude,
    // omega its node. They are degrees and need no reduction before the sine.
    const double m = 2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3;
    const double mm =
        201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4;
    const double f =
        160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4;
    const double omega = 124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3;

    double c = 0;
    // New and full moon share their arguments and differ only in the larger amplitudes; the
    // quarters need a separate set.
    if (phase == MoonPhase::New || phase == MoonPhase::Full) {
        const bool isNew = phase == MoonPhase::New;
        c = (isNew ? -0.40720 : -0.40614) * sinDeg(mm) +
            (isNew ? 0.17241 : 0.17302) * e * sinDeg(m) +
            (isNew ? 0.01608 : 0.01614) * sinDeg(2 * mm) +
            (isNew ? 0.01039 : 0.01043) * sinDeg(2 * f) +
            (isNew ? 0.00739 : 0.00734) * e * sinDeg(mm - m) - 0.00514 * e * sinDeg(mm + m) +
            (isNew ? 0.00208 : 0.00209) * e * e * sinDeg(2 * m) - 0.00111 * sinDeg(mm - 2 * f) -
            0.00057 * sinDeg(mm + 2 * f) + 0.00056 * e * sinDeg(2 * mm + m) -
            0.00042 * sinDeg(3 * mm) + 0.00042 * e * sinDeg(m + 2 * f) +
            0.00038 * e * sinDeg(m - 2 * f) - 0.00024 * e * sinDeg(2 * mm - m) -
            0.00017 * sinDeg(omega) - 0.00007 * sinDeg(mm + 2 * m) +
            0.00004 * sinDeg(2 * mm - 2 * f) + 0.00004 * sinDeg(3 * m) +
            0.00003 * sinDeg(mm + m - 2 * f) + 0.00003 * sinDeg(2 * mm + 2 * f) -
            0.00003 * sinDeg(mm + m + 2 * f) + 0.00003 * sinDeg(mm - m + 2 * f) -
            0.00002 * sinDeg(mm - m - 2 * f) - 0.00002 * sinDeg(3 * mm + m) +
            0.00002 * sinDeg(4 * mm);
    } else {
        c = -0.62801 * sinDeg(mm) + 0.17172 * e * sinDeg(m) - 0.01183 * e * sinDeg(mm + m) +
            0.00862 * sinDeg(2 * mm) + 0.00804 * sinDeg(2 * f) + 0.00454 * e * sinDeg(mm - m) +
            0.00204 * e * e * sinDeg(2 * m) - 0.00180 * sinDeg(mm - 2 * f) -
            0.00070 * sinDeg(mm + 2 * f) - 0.00040 * sinDeg(3 * mm) -
            0.00034 * e * sinDeg(2 * mm - m) + 0.00032 * e * sinDeg(m + 2 * f) +
            0.00032 * e * sinDeg(m - 2 * f) - 0.00028 * e * e * sinDeg(mm + 2 * m) +
            0.00027 * e * sinDeg(2 * mm + m) - 0.00017 * sinDeg(omega) -
            0.00005 * sinDeg(mm - m - 2 * f) + 0.00004 * sinDeg(2 * mm + 2 * f) -
            0.00004 * sinDeg(mm + m + 2 * f) + 0.00004 * sinDeg(mm - 2 * m) +
            0.00003 * sinDeg(mm + m - 2 * f) + 0.00003 * sinDeg(3 * m) +
            0.00002 * sinDeg(2 * mm - 2 * f) + 0.00002 * sinDeg(mm - m + 2 * f) -
            0.00002 * sinDeg(3 * mm + m);
        // Moves the two quarters in opposite directions by about 0.003 day, some four minutes:
        // first quarter later, last quarter earlier.
        const double w = 0.00306 - 0.00038 * e * cosDeg(m) + 0.00026 * cosDeg(mm) -
                         0.00002 * cosDeg(mm - m) + 0.00002 * cosDeg(mm + m) +
                         0.00002 * cosDeg(2 * f);
        c += phase == MoonPhase::FirstQuarter ? w : -w;
    }

    // Corrections from the planets, common to all phases.
    constexpr double kPlanetary[14][3] = {
        {0.000325, 299.77, 0.107408},  {0.000165, 251.88, 0.016321}, {0.000164, 251.83, 26.651886},
        {0.000126, 349.42, 36.412478}, {0.000110, 84.66, 18.206239}, {0.000062, 141.74, 53.303771},
        {0.000060, 207.14, 2.453732},  {0.000056, 154.84, 7.306860}, {0.000047, 34.52, 27.261239},
        {0.000042, 207.19, 0.121824},  {0.000040, 291.34, 1.844379}, {0.000037, 161.72, 24.198154},
        {0.000035, 239.56, 25.513099}, {0.000023, 331.55, 3.592518},
    };
    double planets = 0;
    // Columns are amplitude in days, phase in degrees and degrees per lunation. The bound must
    // equal the number of rows, and only row 0 has a quadratic part.
    for (int i = 0; i < 14; ++i) {
        double argument = kPlanetary[i][1] + kPlanetary[i][2] * k;
        if (i == 0) argument -= 0.009173 * t2;
        planets += kPlanetary[i][0] * sinDeg(argument);
    }
    jde += c + planets;
    return jde;
}

int JstDayOf(double jde)
{
    // Julian days begin at noon, so half a day moves the boundary to midnight and 9/24 to midnight
    // in Japan. 15:00 UT on 1 January 2000 is 2451545.125, plus 0.875 gives 2451546, already
    // January 2.
    return int(std::floor(JdeToJdUt(jde) + 0.5 + 9.0 / 24.0));
}

int JulianDayNumber(int year, int month, int day)
{
    // 1 for January and February, else 0: they count as months 10 and 11 of the previous year,
    // which puts the leap day at the end of the year.
    const int a = (14 - month) / 12;
    const int y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    // (153 * m + 2) / 5 is the number of days before month m, counted from March: 0, 31, 61. For
    // 2000-01-01, y = 6799 and m = 10 give 2451545. The day is simply added, so day 0 is the last
    // of the preceding month.
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}
