#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

// The comma-text rule shared by the holiday and paper tables, and reading a table file
// into rows. Rows stay in their file bytes (cp932); callers decode names for display.

// Field `index` (from 0) of a row; nullopt when the row has no such field.
std::optional<QByteArray> GetField(const QByteArray& row, int index);

// Splits table text into rows: CR LF, CR or LF end a line and a final line end makes no
// extra row. A NUL byte stays in its row, where the table's reader treats it as a fault
// of that row, so no byte after it is lost unseen.
QList<QByteArray> SplitTableRows(const QByteArray& text);

// The largest table file read: far more rows than any real table (a million holiday rows
// are about 20 MB). A larger file is not read at all and counts as unreadable.
inline constexpr qint64 kMaxTableBytes = 64LL << 20;

// Reads a whole table file; nullopt when it is missing, unreadable, not a regular file (a
// FIFO, device or folder is never opened for a blocking read) or kMaxTableBytes or larger.
std::optional<QList<QByteArray>> ReadTableFile(const QString& path);

// Decimal integer as the tables read it: a field that is not a number counts as 0.
int TableNumber(const QByteArray& field);

// Field `index` of a row read as TableNumber reads it, without copying the row's text.
struct TableNumberField {
    bool present = false;  // the row has this field
    bool tooLarge = false; // a decimal integer beyond 32 bits (value is then 0)
    int value = 0;
};
TableNumberField ReadTableNumber(const QByteArray& row, int index);
