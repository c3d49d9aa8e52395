#pragma once

#include <memory>
#include <mutex>

#include <QCborMap>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "model/document/Document.h"

// The user's own days kept with a document: birthdays, anniversaries, school and rubbish
// days. Each entry has a short text, a colour mark, whether it is a day off, and when it
// happens (once, every year, every month, every week on chosen weekdays, or the n-th or
// last weekday of every month or of one month each year), with optional first and last
// dates, left-out dates and a length in days. The list lives in the document's extras
// under "days"; this file reads and writes it there and answers which entries fall on a
// date. Entries stay in the order the user keeps them.

enum class DayRepeat { Once, Yearly, Monthly, Weekly, NthWeekday };

inline constexpr int kMaxDayText = 40;         // characters of an entry's text
inline constexpr int kMaxDays = 10000;         // entries in one document
inline constexpr int kMaxDaySpan = 366;        // days one occurrence lasts
inline constexpr int kMaxDayExceptions = 1000; // left-out dates of one entry
inline constexpr int kLastWeek = 5;            // bit of `weeks` for "the last"
// Entries one day lists (the first in list order, and a day off beyond them): more than a
// cell can draw, so the cut never changes a calendar; a month holds at most 31 times this.
inline constexpr int kMaxDayLines = 100;
inline constexpr char kDaysKey[] = "days"; // key of the list in the document's extras

struct OwnDay {
    QString text;
    int colour = 0; // 0 none, else 1..DayColourCount()
    bool off = false;
    DayRepeat repeat = DayRepeat::Once;
    QDate date;            // Once: the date; Yearly: its month and day
    bool leapOnly = false; // Yearly on 2/29: nothing in common years (else on 2/28)
    int monthDay = 1;      // Monthly: 1..31; months without that day are skipped
    int weekdays = 0;      // Weekly, NthWeekday: bit 0 Sunday .. bit 6 Saturday
    int weeks = 0;         // NthWeekday: bit 0 the 1st .. bit 4 the 5th, bit 5 the last
    int month = 0;         // NthWeekday: 0 every month, else that month each year
    int span = 1;          // days one occurrence lasts
    QDate first, last;     // optional bounds of the start dates
    QList<QDate> except;   // start dates left out
    QCborMap unknown;      // keys of later versions, kept as they came

    bool operator==(const OwnDay&) const = default;

    // True when an occurrence starts on `d`.
    bool startsOn(const QDate& d) const;
    // True when an occurrence covers `d` (started on it or up to span - 1 days before).
    bool fallsOn(const QDate& d) const;
    // Empty when the entry can be kept, else why not (for the user).
    QString problem() const;
};

using OwnDayList = QList<OwnDay>;

// The colour marks, 1-based; their names as the dialog lists them.
int DayColourCount();
QColor DayColour(int colour);
QString DayColourName(int colour);

// A short Japanese description of when the entry happens ("毎年 5月3日", "毎週 月・木" ...).
QString DescribeDay(const OwnDay& day);

// The list in the document's extras. Entries that cannot be used are left out and counted
// in `skipped` when given.
OwnDayList DaysOf(const Document& doc, int* skipped = nullptr);
OwnDayList DaysFromCbor(const QCborValue& value, int* skipped = nullptr);
QCborValue DaysToCbor(const OwnDayList& days);
// Keeps `days` in the document (removing the key when empty). The pages whose calendars
// draw the days change.
EditResult SetDays(Document& doc, const OwnDayList& days);
// True when the calendar part draws the document's days (its 予定 option).
bool ShowsDays(const PartRecord& rec);
void SetShowsDays(PartRecord& rec, bool show);

// The entries falling on each day of one month, worked out once for all the calendars that
// show it: by day − 1, indices into the list in list order, at most kMaxDayLines of them
// (and one day off beyond them, so that a day off always shows as one).
struct MonthDays {
    int year = 0;
    int month = 0;
    QList<QList<int>> entries;
    int cut = 0;     // entries left out over the month
    int cutDays = 0; // days that lost some
};
MonthDays IndexMonth(const OwnDayList& days, int year, int month);

// The document's list as the painters share it: parsed once per list, with a digest that
// keys the pictures drawn from it, and its months indexed as they are asked for.
struct DocumentDays {
    OwnDayList list;
    QByteArray digest;

    std::shared_ptr<const MonthDays> month(int year, int month) const;

private:
    mutable std::mutex mutex;
    mutable QHash<int, std::shared_ptr<const MonthDays>> months;
};
// Null when the document has no days. The same list gives the same object while it stays.
std::shared_ptr<const DocumentDays> DocumentDaysOf(const Document& doc);

// One line of a day's cell: the entry's text, its colour mark, whether it is a day off.
struct DayLine {
    QString text;
    int colour = 0;
    bool off = false;
    bool operator==(const DayLine&) const = default;
};
// The lines of `d`, in list order, at most kMaxDayLines (and a day off beyond them): from
// the month indexed for this call, or from the document's shared index of the month.
QList<DayLine> DayLinesOn(const OwnDayList& days, const QDate& d);
QList<DayLine> DayLinesOn(const DocumentDays& days, const QDate& d);
// The month's index of a list, made for this call (DocumentDays::month keeps a document's).
std::shared_ptr<const MonthDays> MonthDaysOf(const OwnDayList& days, int year, int month);

// Every occurrence covering a day of `year`, by date and then list order.
struct DayOccurrence {
    QDate date;
    int index = 0; // into the list
};
// Days listing more than kMaxDayLines entries lose the rest, counted in `cut` (entries) and
// `cutDays` when given.
QList<DayOccurrence> DayOccurrencesIn(const OwnDayList& days, int year, int* cut = nullptr,
                                      int* cutDays = nullptr);

// The first start of `day` on or after `from` and not after `to` (an invalid date if none).
QDate FirstStartIn(const OwnDay& day, const QDate& from, const QDate& to);
// The n-th start (from 1) of `day` on or after `from` and within year 9999, else an invalid
// date; `tried` gets the dates tried on the way (what the search cost).
QDate NthStartFrom(const OwnDay& day, const QDate& from, int n, qint64* tried = nullptr);

// The list in calendar order: by the first day each entry falls on in `year` (entries with
// none last), then by text; the sort is stable.
OwnDayList SortedDays(const OwnDayList& days, int year);

// The years the document's calendars show, as a range; the current year when it has none.
std::pair<int, int> DocumentYears(const Document& doc);
