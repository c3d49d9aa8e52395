#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "model/days/Dates.h"

// The public holidays of one year, from the holiday table file (cp932 rows) or the
// fifteen built-in rows. Weekday rules are resolved and substitute holidays added by
// BuildYear; an instance serves one year. A table holding the line ";@祝日法" also takes
// the holidays of the national holiday law (model/days/HolidayLaw.h), its own rows adding
// the user's days on top. A table file is parsed once and each year of it built once
// while the file keeps its size and modification time, however many calendars draw it.

struct HolidayDate {
    int32_t Month = 0;
    int32_t Day = 0;
    QString Name; // the law's name, "振替休日", or the row's name field
};

// Answers whether a month and day of one year is a public holiday. Owns the table rows
// (resolved in place by BuildYear) and the dates compiled from them.
class HolidayList
{
public:
    // Only a regular file of less than kMaxTableBytes is read (TableText.h); anything else
    // gives the built-in rows.
    explicit HolidayList(const QString& tablePath);
    // From rows already read (comment rows are removed here too).
    explicit HolidayList(const QList<QByteArray>& rows);

    // Compiles the table for `year`. A faulty row costs only itself: the other rows and
    // the law still give their days, and the answer is the text to show, naming the first
    // faulty rows as the file has them, what is wrong with each, and how many more there
    // are. A substitute day after a Sunday on a month's last day is the next month's 1st;
    // after December 31 it is January 1 of the next year, which that year's build adds.
    [[nodiscard]] std::optional<QString> BuildYear(int32_t year);
    bool IsHoliday(int32_t month, int32_t day) const;

    // The built year's holidays in date order, one per date: where several fall on one
    // date, the law's name wins, else the first row's.
    QList<HolidayDate> Holidays() const;

    const QList<QByteArray>& rows() const { return Rows; }
    bool followsLaw() const { return Law; }
    static QList<QByteArray> DefaultRows();

private:
    // The file's identity as the cache knows it: folder entry, size and modification time.
    struct FileIdentity {
        QString path;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // A compiled row date keeps its row; Holidays() takes the name from it.
    struct RowDate {
        int32_t Month;
        int32_t Day;
        QByteArray Row; // empty for a substitute day
        bool Substitute;
    };
    // What BuildYear makes of the rows for one year.
    struct Built {
        QList<QByteArray> Rows;
        QList<HolidayDate> LawDates;
        QList<RowDate> Dates;
        std::array<bool, 13 * 32> Lookup{}; // [month * 32 + day]
        std::optional<QString> Fault;
    };
    struct Cache; // the last table file read and the years built from it
    class Faults;
    void load(QList<QByteArray> rows);
    Built buildYear(int32_t year) const;
    bool resolveRow(const QByteArray& row, int year, int& month, int& day, QByteArray& resolved,
                    QString& reason) const;
    QString decode(const QByteArray& bytes) const;
    QString quote(const QByteArray& bytes) const;
    bool numberField(const QByteArray& row, int index, const QString& missing, int& value,
                     QString& reason) const;
    bool ruleDay(int year, int month, int occurrence, int weekday, int& day, QString& reason) const;

    QList<QByteArray> Rows;
    bool Law = false;
    bool Utf8 = false;                  // names are UTF-8 (a table saved as UTF-8 with the switch)
    std::optional<FileIdentity> Source; // set when the rows came from a file
    QList<HolidayDate> LawDates;
    QList<RowDate> Dates;
    std::array<bool, 13 * 32> Lookup{}; // [month * 32 + day]
};
