/*
 * Turns table files into rows and rows into field values, working on raw bytes throughout.
 * ReadTableFile loads a file and passes it to SplitTableRows; GetField then picks one field from a
 * row, and TableNumber reads a field as an integer.
 */
#include "model/TableText.h"

#include <QFile>

namespace {
bool isBlank(char c) { return c >= 1 && c <= 32; }
} // namespace

// Scans from the row's start on each call. Blanks separate unquoted fields just as commas do: `a
// b,c` has three fields, `a,,b` has an empty middle one, and a trailing comma adds none.
std::optional<QByteArray> GetField(const QByteArray& row, int index)
{
    const int n = int(row.size());
    int i = 0;
    while (i < n && isBlank(row[i]))
        ++i;
    for (int field = 0; i < n; ++field) {
        QByteArray value;
        if (row[i] == '"') {
            ++i;
            // Commas and blanks inside quotes belong to the value, and a doubled quote stands for
            // one. Without a closing quote the value runs to the row's end.
            while (i < n) {
                if (row[i] == '"') {
                    if (i + 1 < n && row[i + 1] == '"') {
                        value += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += row[i++];
            }
        } else {
            const int start = i;
            while (i < n && row[i] != ',' && !isBlank(row[i]))
                ++i;
            value = row.mid(start, i - start);
        }
        if (field == index)
            return value;
        while (i < n && isBlank(row[i]))
            ++i;
        if (i < n && row[i] == ',') {
            ++i;
            while (i < n && isBlank(row[i]))
                ++i;
        }
    }
    return std::nullopt;
}

QList<QByteArray> SplitTableRows(const QByteArray& text)
{
    QByteArray body = text;
    const qsizetype nul = body.indexOf('\0');
    if (nul >= 0)
        body.truncate(nul);
    QList<QByteArray> rows;
    const qsizetype n = body.size();
    qsizetype start = 0, i = 0;
    while (i < n) {
        const char c = body[i];
        if (c == '\r' || c == '\n') {
            // An empty line gives an empty row, so row positions still match the file's lines.
            rows.append(body.mid(start, i - start));
            i += (c == '\r' && i + 1 < n && body[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n)
        rows.append(body.mid(start));
    return rows;
}

std::optional<QList<QByteArray>> ReadTableFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = f.readAll();
    // readAll returns whatever it got before a failure, so only the error state reveals a partial
    // read.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return SplitTableRows(data);
}

// Empty text, `12x` and values beyond int all give 0, just like a real `0`.
int TableNumber(const QByteArray& field)
{
    bool ok = false;
    const int v = field.toInt(&ok, 10);
    return ok ? v : 0;
}
