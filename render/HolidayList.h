#pragma once

#include <cstdint>
#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QString>

// The public holidays of one year, from the holiday table file (cp932 rows) or the
// fifteen built-in rows. Weekday rules are resolved and substitute holidays added by
// BuildYear; an instance serves one year.

// The failure of BuildYear on a faulty table row. Its text, ready to be shown, names the
// row as the file has it and says what is wrong with it.
class THolidayError : public std::runtime_error
{
public:
    explicit THolidayError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Gregorian dates of years 1..9999, shared with the calendar renderer.
bool IsValidDate(int year, int month, int day);
// 1 = Sunday .. 7 = Saturday; the date must be valid.
int DayOfWeek(int year, int month, int day);

struct THolidayDate {
    int32_t Month = 0;
    int32_t Day = 0;
};

// Answers whether a month and day of one year is a public holiday. Owns the table rows
// (resolved in place by BuildYear) and the dates compiled from them.
class THolidayList
{
public:
    explicit THolidayList(const QString& tablePath);
    // From rows already read (comment rows are removed here too).
    explicit THolidayList(const QList<QByteArray>& rows);

    // Throws THolidayError naming the offending row.
    void BuildYear(int32_t year);
    bool IsHoliday(int32_t month, int32_t day) const;

    const QList<QByteArray>& rows() const { return Rows; }
    static QList<QByteArray> DefaultRows();

private:
    void removeComments();

    QList<QByteArray> Rows;
    QList<THolidayDate> Dates;
};
