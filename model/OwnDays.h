#pragma once

#include <memory>

#include <QCborMap>
#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include "model/Document.h"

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
inline constexpr char kDaysKey[] = "days";     // key of the list in the document's extras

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
bool ShowsDays(const TPartRecord& rec);
void SetShowsDays(TPartRecord& rec, bool show);

// The document's list as the painters share it: parsed once per list, with a digest that
// keys the pictures drawn from it.
struct DocumentDays {
    OwnDayList list;
    QByteArray digest;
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
// The lines of `d`, in list order.
QList<DayLine> DayLinesOn(const OwnDayList& days, const QDate& d);

// Every occurrence covering a day of `year`, by date and then list order.
struct DayOccurrence {
    QDate date;
    int index = 0; // into the list
};
QList<DayOccurrence> DayOccurrencesIn(const OwnDayList& days, int year);

// The list in calendar order: by the first day each entry falls on in `year` (entries with
// none last), then by text; the sort is stable.
OwnDayList SortedDays(const OwnDayList& days, int year);

// The years the document's calendars show, as a range; the current year when it has none.
std::pair<int, int> DocumentYears(const Document& doc);
