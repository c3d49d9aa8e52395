#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

// The comma-text rule shared by the holiday and paper tables, and reading a table file
// into rows. Rows stay in their file bytes (cp932); callers decode names for display.

// Field `index` (from 0) of a row; nullopt when the row has no such field.
std::optional<QByteArray> GetField(const QByteArray& row, int index);

// Splits table text into rows: CR LF, CR or LF end a line, a final line end makes no
// extra row, and a NUL byte ends the text.
QList<QByteArray> SplitTableRows(const QByteArray& text);

// Reads a whole table file; nullopt when it cannot be opened or read.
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
