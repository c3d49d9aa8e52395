#pragma once

// Gregorian dates of years 1..9999, shared by the holiday rules and the calendar renderer.

bool IsValidDate(int year, int month, int day);
// 1 = Sunday .. 7 = Saturday; the date must be valid.
int DayOfWeek(int year, int month, int day);
// Days in the month (28..31); the year and month must be valid.
int MonthLength(int year, int month);
