#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "model/Dates.h"

// The public holidays of one year, from the holiday table file (cp932 rows) or the
// fifteen built-in rows. Weekday rules are resolved and substitute holidays added by
// BuildYear; an instance serves one year. A table holding the line ";@祝日法" also takes
// the holidays of the national holiday law (model/HolidayLaw.h), its own rows adding
// the user's days on top.

struct THolidayDate {
    int32_t Month = 0;
    int32_t Day = 0;
    QString Name; // the law's name, "振替休日", or the row's name field
};

// Answers whether a month and day of one year is a public holiday. Owns the table rows
// (resolved in place by BuildYear) and the dates compiled from them.
class THolidayList
{
public:
    explicit THolidayList(const QString& tablePath);
    // From rows already read (comment rows are removed here too).
    explicit THolidayList(const QList<QByteArray>& rows);

    // Compiles the table for `year`. On a faulty row the answer is the text to show,
    // naming the row as the file has it and saying what is wrong with it; the year then
    // holds no holidays.
    [[nodiscard]] std::optional<QString> BuildYear(int32_t year);
    bool IsHoliday(int32_t month, int32_t day) const;

    // The built year's holidays in date order, one per date: where several fall on one
    // date, the law's name wins, else the first row's.
    QList<THolidayDate> Holidays() const;

    const QList<QByteArray>& rows() const { return Rows; }
    bool followsLaw() const { return Law; }
    static QList<QByteArray> DefaultRows();

private:
    void load(QList<QByteArray> rows);
    void buildYear(int32_t year);
    QString decode(const QByteArray& bytes) const;
    QString quote(const QByteArray& bytes) const;
    [[noreturn]] void fail(const QByteArray& row, const QString& reason) const;
    QByteArray field(const QByteArray& row, int index, const QString& missing) const;
    int numberField(const QByteArray& row, int index, const QString& missing) const;
    int ruleDay(const QByteArray& row, int year, int month, int occurrence, int weekday) const;

    QList<QByteArray> Rows;
    bool Law = false;
    bool Utf8 = false; // names are UTF-8 (a table saved as UTF-8 with the switch)
    // A compiled row date keeps its row; Holidays() takes the name from it.
    struct RowDate {
        int32_t Month;
        int32_t Day;
        QByteArray Row; // empty for a substitute day
        bool Substitute;
    };
    QList<THolidayDate> LawDates;
    QList<RowDate> Dates;
    std::array<bool, 13 * 32> Lookup{}; // [month * 32 + day]
};
