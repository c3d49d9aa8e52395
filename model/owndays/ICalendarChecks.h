#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <libical/ical.h>

struct ICalLimits;

// The checks that keep libical's work bounded, for ICalendar.cpp only (it keeps the library
// out of every other file): the file's structure and content lines before the parser sees
// them (its work on a line grows with the square of the line's parameters), the parse
// errors that cost the import something, and time zones whose rules libical would expand
// into millions of changes.

// The first fault of the file's structure, or empty. Counts the events on the way and names
// the properties whose value is empty (libical drops them, with a parse error).
QString ScanICalendar(const QByteArray& bytes, const ICalLimits& limits, int& events,
                      QList<QByteArray>* emptyProperties = nullptr);

// True when the import reads the property (`name` as the file spells it, upper case).
bool IsReadProperty(const QByteArray& name);

// The first parse error the library noted that costs the import something, anywhere in the
// tree. Errors in a property the import does not read (an empty description, a calendar's
// X-WR-CALDESC without a value) only cost that property, which libical has dropped: they are
// counted in `untidy` and the import goes on.
QString FirstParseError(icalcomponent* c, int& untidy, bool inZone = false);

// A time zone's changes are expanded by libical, rule by rule, up to the year asked about:
// a rule finer than a day, or one changing the zone more than 100,000 times, is refused.
QString ZoneProblem(icalcomponent* c);

QList<icalproperty*> ICalProperties(icalcomponent* c, icalproperty_kind kind);
const char* FrequencyName(icalrecurrencetype_frequency f);
