#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "model/owndays/OwnDays.h"

// Reading and writing the user's own days as iCalendar (RFC 5545) through libical, which
// stays inside ICalendar.cpp and its checks (ICalendarChecks.cpp). Import maps each event's
// recurrence onto an OwnDay where the list can hold it exactly and expands the rest into single
// dates for a range of years; every day is a date in Japan time. The import's work is bounded
// before libical runs (see ICalLimits) and it can be told to stop, so that it may run on a thread
// of its own.

struct ICalLimits {
    qint64 maxBytes = 8 * 1024 * 1024; // of the file
    int maxEvents = 10000;             // VEVENT components
    int maxDays = kMaxDays;            // entries the import may give
    int maxCount = 10000;              // a rule's COUNT
    // The library's rule iterator, charged before it runs (it cannot be stopped inside one
    // step): the days its window covers (a fifth of them for weekly and coarser rules), or
    // the steps of a rule finer than a day. A step costs libical about 3.5 µs.
    qint64 maxSteps = 2000000;    // in all
    qint64 maxRuleSteps = 500000; // for one rule
    int maxParameters = 200;      // parameters of one property (libical's parser is quadratic)
};

struct YearRange {
    int first = 0;
    int last = 0;
};

struct ICalImport {
    OwnDayList days;        // the entries read, in the file's order
    int events = 0;         // events read
    int expanded = 0;       // single dates made from rules the list cannot hold
    int shortened = 0;      // texts cut to kMaxDayText characters
    bool cancelled = false; // the user declined the range question or stopped the import
    QStringList skipped;    // untidy properties left out, for the user
    QString error;          // the first problem; no entries then
    bool ok() const { return error.isEmpty() && !cancelled; }
};

// Asked once, only when some events need expanding (how many is passed): the years to
// expand them for, or nothing to cancel the import.
using AskYears = std::function<std::optional<YearRange>(int events)>;
// Told how far the import is (done of total); false stops it (the import is then cancelled).
// Called on the importing thread.
using ImportProgress = std::function<bool(int done, int total)>;

ICalImport ImportICalendar(const QByteArray& bytes, const AskYears& askYears,
                           const ICalLimits& limits = ICalLimits(),
                           const ImportProgress& progress = {});
// Reads the regular file at `path` (at most limits.maxBytes) and imports it.
ICalImport ImportICalendarFile(const QString& path, const AskYears& askYears,
                               const ICalLimits& limits = ICalLimits(),
                               const ImportProgress& progress = {});

// The years libical writes and reads back as dates.
inline constexpr int kICalFirstYear = 1;
inline constexpr int kICalLastYear = 3000;

// The list as a calendar of all-day events. An entry without a first date starts at the
// first day it falls on from January of `openStartYear`; the file marks it so that it reads
// back without one. Entries that never happen, or whose dates lie outside the years the
// format holds, are left out and named in `refused` ("「text」: why").
QByteArray ExportICalendar(const OwnDayList& days, int openStartYear,
                           QStringList* refused = nullptr);

// "libical 3.0.16": the library's version, for the about text and the notes.
QString ICalLibraryVersion();
