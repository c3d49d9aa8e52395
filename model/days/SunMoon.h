#pragma once

// Positions and phases of the Sun and the Moon, accurate to well under a minute of time from
// 1900 to 2100: the Sun's apparent longitude from the VSOP87 series of the Earth as Meeus
// (Astronomical Algorithms, 2nd ed., ch. 25 and appendix III) truncates them, with nutation
// and aberration; the instants of the Moon's phases from Meeus's series (ch. 49); ΔT from the
// polynomials of Espenak and Meeus. Times are Julian Ephemeris Days (TT) unless they are
// called UT. Pure arithmetic, nothing of Qt.

// ΔT = TT − UT in seconds for a decimal year (Espenak and Meeus, 2006).
double DeltaTSeconds(double decimalYear);

// Universal Time of an instant in TT.
double JdeToJdUt(double jde);

// The Sun's apparent geocentric longitude, degrees 0..360, referred to the mean ecliptic and
// true equinox of the date.
double SunApparentLongitude(double jde);

// The instant (JDE) nearest `nearJde` at which the Sun's apparent longitude is `longitude`
// degrees; `nearJde` must be within a few weeks of it.
double SunLongitudeTime(double longitude, double nearJde);

// The JDE nearest the March equinox of `year`, a first guess for the instants of a year.
double MarchEquinoxGuess(int year);

enum class MoonPhase { New = 0, FirstQuarter = 1, Full = 2, LastQuarter = 3 };

// The instant (JDE) of the phase of lunation `lunation` (0 = the new moon of 2000-01-06;
// negative before it).
double MoonPhaseTime(int lunation, MoonPhase phase);

// The lunation whose new moon lies nearest `jde`.
int LunationNear(double jde);

// The civil day in Japan Standard Time (UTC+9) of an instant in TT, as a Julian Day Number.
int JstDayOf(double jde);

// Julian Day Number of a Gregorian date.
int JulianDayNumber(int year, int month, int day);
