/*
 * Turns cp932 table rows into the paper list and its size texts. LoadPaperRows takes the rows from
 * a file or the built-in set; PaperTable keeps them as bytes and decodes only names and sizes. Row
 * positions and list entries are two different numberings, joined by EntryRows, since a skipped
 * row still keeps its position.
 */
#include "model/files/PaperTable.h"

#include "model/files/Cp932.h"
#include "model/files/TableText.h"
#include "model/files/UserTables.h"

namespace
{

QByteArray cp932(const QString& text)
{
    return ToCp932(text).value_or(QByteArray());
}

// Trims bytes 0..32 at both ends; cp932 trail bytes are never that low, so no character
// is cut.
QByteArray trimmed(const QByteArray& bytes)
{
    qsizetype begin = 0, end = bytes.size();
    // Without the cast, a signed char would make bytes from 0x80 up negative and trim them as
    // blanks.
    while (begin < end && static_cast<unsigned char>(bytes[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= 32)
        --end;
    return bytes.mid(begin, end - begin);
}

} // namespace

QList<QByteArray> BuiltInPaperRows()
{
    return {
        cp932(QStringLiteral("ﾕｰｻﾞｰ定義,210.0,297.0")),
        cp932(QStringLiteral("A4       ,210.0,297.0")),
        cp932(QStringLiteral("A5       ,148.5,210.0")),
        cp932(QStringLiteral("A6ｶｰﾄﾞ   ,105.0,148.5")),
        cp932(QStringLiteral("B5       ,182.0,257.0")),
        cp932(QStringLiteral("はがき   ,100.0,148.0")),
    };
}

QList<QByteArray> LoadPaperRows(const QString& programFolder)
{
    const auto rows =
        ReadTableFile(FindTableFile(QString::fromUtf8(kPaperTableName), programFolder));
    if (!rows || rows->isEmpty()) return BuiltInPaperRows();
    return *rows;
}

PaperTable::PaperTable(const QList<QByteArray>& rows) : Rows(rows)
{
    for (int r = 0; r < Rows.size(); ++r) {
        const auto name = GetField(Rows[r], 0);
        // A NUL makes the row faulty; row 0 stays listed (its sizes are typed), its name
        // shown up to the NUL.
        const bool faulty = Rows[r].contains('\0');
        if ((!name || faulty) && r != 0) continue;
        // With row 1 skipped, rows 0, 1 and 2 give EntryRows {0, 2}: entry 1 is row 2.
        EntryRows.append(r);
        const qsizetype nul = name ? name->indexOf('\0') : -1;
        // Appended even when row 0 has no name, so Names and EntryRows stay parallel.
        Names.append(name ? FromCp932(nul >= 0 ? name->first(nul) : *name) : QString());
    }
}

int PaperTable::rowOfEntry(int entry) const
{
    return entry >= 0 && entry < EntryRows.size() ? EntryRows[entry] : -1;
}

// The 64-bit parameter takes any uint32_t PaperIndex without turning it negative.
int PaperTable::entryOfRow(qint64 row) const
{
    for (int e = 0; e < EntryRows.size(); ++e)
        if (EntryRows[e] == row) return e;
    return -1;
}

int PaperTable::entryForPaperIndex(uint32_t paperIndex) const
{
    const int entry = entryOfRow(paperIndex);
    return entry >= 0 ? entry : entryOfRow(0);
}

QString PaperTable::sizeText(int row, int field) const
{
    // Takes a row position, not a list entry; the -1 of rowOfEntry gives empty text.
    if (row < 0 || row >= Rows.size()) return QString();
    const auto text = GetField(Rows[row], field);
    return text ? FromCp932(trimmed(*text)) : QString();
}
