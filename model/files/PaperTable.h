#pragma once

#include <cstdint>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The paper sizes offered by the page setup dialog, from "用紙設定.tbl" beside the program
// or the six built-in rows.

inline constexpr const char* kPaperTableName = "用紙設定.tbl";

// The built-in rows, cp932, exactly as the program has always listed them.
QList<QByteArray> BuiltInPaperRows();

// Rows of the table file in the user's configuration folder or else in `programFolder`
// (FindTableFile); the built-in rows when the file cannot be read (not a regular file, or
// kMaxTableBytes or larger: see ReadTableFile), or holds no row at all (a table needs its
// user-defined row 0).
QList<QByteArray> LoadPaperRows(const QString& programFolder);

// The rows of a paper table and the size list made from them. A row's position is what
// PaperIndex stores. Rows without a name (empty or blank lines) and rows holding a NUL
// byte are left out of the list,
// so list entries map to row positions; row 0, the user-defined size, is always listed
// because a stored PaperIndex without a row falls back to it. Owns a copy of the rows.
class PaperTable
{
public:
    explicit PaperTable(const QList<QByteArray>& rows);

    const QList<QByteArray>& rows() const { return Rows; }
    // Names of the list entries (field 0 of their rows, decoded from cp932).
    const QStringList& names() const { return Names; }
    int entryCount() const { return int(EntryRows.size()); }

    // Row position of a list entry; -1 when there is no such entry.
    int rowOfEntry(int entry) const;
    // List entry of a row; -1 when the row is not listed.
    int entryOfRow(qint64 row) const;
    // The entry to select for a stored PaperIndex: its row's entry, else row 0's.
    int entryForPaperIndex(uint32_t paperIndex) const;

    // Width and height texts of a row (fields 1 and 2) with blanks and control characters
    // trimmed; empty when the row has no such field, which then fails to convert.
    QString widthText(int row) const { return sizeText(row, 1); }
    QString heightText(int row) const { return sizeText(row, 2); }

private:
    QString sizeText(int row, int field) const;

    QList<QByteArray> Rows;
    QList<int> EntryRows;
    QStringList Names;
};
