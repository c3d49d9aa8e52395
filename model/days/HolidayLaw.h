#pragma once

#include <QList>
#include <QString>

// The national holidays of Japan as the 国民の祝日に関する法律 and the special laws beside it
// define them, for each day from the law's start (1948-07-20) to the end of 2150: the named
// holidays with the dates they had in each year, the equinox days from the standard
// formulas, 振替休日 and 国民の休日. Pure date arithmetic; nothing is read from a file.

struct LawHoliday {
    int month = 0;
    int day = 0;
    QString name;
};

constexpr int kLawFirstYear = 1948;
constexpr int kLawLastYear = 2150;

// The year's holidays in date order; empty outside kLawFirstYear..kLawLastYear.
QList<LawHoliday> LawHolidays(int year);

// Day of March (春分の日) or September (秋分の日) of the equinox holiday, for 1900..2150.
int VernalEquinoxDay(int year);
int AutumnalEquinoxDay(int year);
