#include "model/files/TableText.h"

#include "model/files/RegularFile.h"

namespace
{
bool isBlank(char c)
{
    return c >= 1 && c <= 32;
}
} // namespace

namespace
{

// Where field `index` lies in a row: [start, end) holds its text, the quotes of a quoted
// field excluded. Found without copying anything, so that reading a number is cheap.
struct FieldExtent {
    qsizetype start = 0;
    qsizetype end = 0;
    bool quoted = false;
};

std::optional<FieldExtent> findField(QByteArrayView row, int index)
{
    const qsizetype n = row.size();
    qsizetype i = 0;
    while (i < n && isBlank(row[i]))
        ++i;
    for (int field = 0; i < n; ++field) {
        FieldExtent extent;
        if (row[i] == '"') {
            extent.quoted = true;
            extent.start = ++i;
            while (i < n) {
                if (row[i] == '"') {
                    if (i + 1 < n && row[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            extent.end = i;
            if (i < n) ++i; // the closing quote
        } else {
            extent.start = i;
            while (i < n && row[i] != ',' && !isBlank(row[i]))
                ++i;
            extent.end = i;
        }
        if (field == index) return extent;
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

} // namespace

std::optional<QByteArray> GetField(const QByteArray& row, int index)
{
    const std::optional<FieldExtent> extent = findField(row, index);
    if (!extent) return std::nullopt;
    QByteArray value = row.mid(extent->start, extent->end - extent->start);
    if (extent->quoted) value.replace("\"\"", "\"");
    return value;
}

QList<QByteArray> SplitTableRows(const QByteArray& text)
{
    QList<QByteArray> rows;
    const qsizetype n = text.size();
    qsizetype start = 0, i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            rows.append(text.mid(start, i - start));
            i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n) rows.append(text.mid(start));
    return rows;
}

std::optional<QList<QByteArray>> ReadTableFile(const QString& path)
{
    const RegularFileRead read = ReadRegularFile(path, kMaxTableBytes);
    if (!read.ok()) return std::nullopt;
    return SplitTableRows(read.bytes);
}

namespace
{

// QByteArray::toInt reads up to a NUL as though the text ended there; a field holding a
// NUL is no number.
std::optional<int> decimalInt(const QByteArray& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || text.contains('\0')) return std::nullopt;
    return v;
}

} // namespace

int TableNumber(const QByteArray& field)
{
    return decimalInt(field).value_or(0);
}

namespace
{

// Whether a field that toInt refused is a decimal integer all the same, only too large.
bool decimalDigits(QByteArrayView text)
{
    if (text.startsWith('-') || text.startsWith('+')) text = text.sliced(1);
    if (text.isEmpty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// An optional sign and decimal digits, read as QByteArray::toInt reads them; a plain field
// holds no blanks. Done by hand because a long table reads hundreds of thousands of them.
TableNumberField plainNumber(QByteArrayView text)
{
    if (!decimalDigits(text)) return {true, false, 0};
    const bool negative = text.front() == '-';
    qsizetype i = (text.front() == '-' || text.front() == '+') ? 1 : 0;
    long long v = 0;
    for (; i < text.size(); ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > 2147483648LL) return {true, true, 0};
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return {true, true, 0};
    return {true, false, int(v)};
}

} // namespace

TableNumberField ReadTableNumber(const QByteArray& row, int index)
{
    const std::optional<FieldExtent> extent = findField(row, index);
    if (!extent) return {};
    if (!extent->quoted)
        return plainNumber(QByteArrayView(row).sliced(extent->start, extent->end - extent->start));
    const QByteArray text = *GetField(row, index);
    const std::optional<int> v = decimalInt(text);
    return {true, !v && decimalDigits(text), v.value_or(0)};
}
