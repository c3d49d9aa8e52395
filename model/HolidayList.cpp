#include "model/HolidayList.h"

#include <algorithm>
#include <optional>

#include "model/Cp932.h"
#include "model/HolidayLaw.h"
#include "model/TableText.h"

namespace
{

// A faulty row found while building a year; it never leaves BuildYear.
struct RowFault {
    QString message;
};

QByteArray cp932(const char* utf8)
{
    return ToCp932(QString::fromUtf8(utf8)).value_or(QByteArray());
}

const QByteArray& substituteName()
{
    static const QByteArray name = cp932("振替休日");
    return name;
}

// Why year-month-day is no date, in the words of the error message.
QString invalidDateReason(int year, int month, int day)
{
    if (year < 1 || year > 9999)
        return QStringLiteral("%1年は扱える年 (1～9999) ではありません").arg(year);
    if (month < 1 || month > 12) return QStringLiteral("%1月という月はありません").arg(month);
    return QStringLiteral("%1年%2月%3日という日付はありません").arg(year).arg(month).arg(day);
}

QString noMonthDay()
{
    return QStringLiteral("月と日の欄がありません");
}

bool isControlByte(char c)
{
    return (c >= 0 && c < 0x20) || c == 0x7F;
}

// A row as an error message quotes it: at most 80 characters, control bytes as \xHH, so a
// huge or binary row cannot flood the message or the terminal. Control bytes never occur
// inside a double-byte character, so the text between them decodes on its own.
template <typename Decode> QString quotedRow(const QByteArray& bytes, Decode decode)
{
    constexpr qsizetype kMaxChars = 80;
    QString out;
    qsizetype chars = 0;
    bool cut = false;
    for (qsizetype i = 0; i < bytes.size() && !cut;) {
        if (chars == kMaxChars) {
            cut = true;
        } else if (isControlByte(bytes[i])) {
            out += QString::asprintf("\\x%02X", unsigned(uchar(bytes[i++])));
            ++chars;
        } else {
            // Four bytes a character at most: enough for what may still be shown.
            qsizetype end = i;
            while (end < bytes.size() && !isControlByte(bytes[end]) &&
                   end - i < 4 * (kMaxChars - chars + 1))
                ++end;
            const QString text = decode(bytes.mid(i, end - i));
            for (qsizetype k = 0; k < text.size() && !cut; ++k) {
                cut = chars == kMaxChars;
                if (cut) break;
                out += text[k];
                if (!text[k].isHighSurrogate()) ++chars;
            }
            i = end;
        }
    }
    return cut ? out + QChar(0x2026) : out;
}

// A row in the table's patterns "%2d,%2d," between `lead` and `tail`, for the numbers of a
// valid date, made in one allocation: long tables make hundreds of thousands of them.
QByteArray dateRow(QByteArrayView lead, int month, int day, QByteArrayView tail)
{
    QByteArray out(lead.size() + 6 + tail.size(), Qt::Uninitialized);
    char* p = out.data();
    p = std::copy(lead.begin(), lead.end(), p);
    for (int n : {month, day}) {
        *p++ = n < 10 ? ' ' : char('0' + n / 10);
        *p++ = char('0' + n % 10);
        *p++ = ',';
    }
    std::copy(tail.begin(), tail.end(), p);
    return out;
}

bool isTableBlank(char c)
{
    return c >= 1 && c <= 32;
}

// Whether a row is the switch line ";@祝日法" (trailing blanks allowed) in `encoded`.
bool isLawSwitch(QByteArrayView row, const QByteArray& encoded)
{
    if (!row.startsWith(encoded)) return false;
    for (char c : row.sliced(encoded.size())) {
        if (!isTableBlank(c)) return false;
    }
    return true;
}

} // namespace

THolidayList::THolidayList(const QString& tablePath)
{
    if (std::optional<QList<QByteArray>> rows = ReadTableFile(tablePath))
        load(*rows);
    else
        load(DefaultRows());
}

THolidayList::THolidayList(const QList<QByteArray>& rows)
{
    load(rows);
}

QList<QByteArray> THolidayList::DefaultRows()
{
    static const QList<QByteArray> rows = {
        cp932("  1, 1, 0, 0,元旦"),         cp932("  1, 0, 2, 2, 成人の日"),
        cp932("  2,11, 0, 0,建国記念の日"), cp932("  3,20, 0, 0,春分の日"),
        cp932("  4,29, 0, 0,みどりの日"),   cp932("  5, 3, 0, 0,憲法記念日"),
        cp932("  5, 4, 0, 0,国民の休日"),   cp932("  5, 5, 0, 0,こどもの日"),
        cp932("  7,20, 0, 0,海の日"),       cp932("  9,15, 0, 0,敬老の日"),
        cp932("  9,23, 0, 0,秋分の日"),     cp932(" 10, 8, 0, 0,体育の日"),
        cp932(" 11, 3, 0, 0,文化の日"),     cp932(" 11,23, 0, 0,勤労感謝の日"),
        cp932(" 12,24, 0, 0,天皇誕生日"),
    };
    return rows;
}

void THolidayList::load(QList<QByteArray> rows)
{
    static const QByteArray switchCp932 = cp932(";@祝日法");
    static const QByteArray switchUtf8 =
        QByteArrayLiteral(";@\xE7\xA5\x9D\xE6\x97\xA5\xE6\xB3\x95");
    static const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");

    const bool bomFirst = !rows.isEmpty() && rows.front().startsWith(bom);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QByteArrayView row =
            QByteArrayView(rows[i]).sliced(i == 0 && bomFirst ? bom.size() : 0);
        if (isLawSwitch(row, switchCp932)) {
            Law = true;
        } else if (isLawSwitch(row, switchUtf8)) {
            Law = true;
            Utf8 = true;
        }
    }
    // A table switched to the law is read as the editor saved it; without the switch
    // every byte counts as it always did.
    if (Law && bomFirst) {
        rows.front().remove(0, bom.size());
        Utf8 = true;
    }
    rows.removeIf([](const QByteArray& row) { return row.startsWith(';'); });
    Rows = std::move(rows);
}

QString THolidayList::decode(const QByteArray& bytes) const
{
    return Utf8 ? QString::fromUtf8(bytes) : FromCp932(bytes);
}

QString THolidayList::quote(const QByteArray& bytes) const
{
    return quotedRow(bytes, [this](const QByteArray& b) { return decode(b); });
}

void THolidayList::fail(const QByteArray& row, const QString& reason) const
{
    throw RowFault{
        QStringLiteral("祝日表の行 \"%1\" が正しくありません: %2").arg(quote(row), reason)};
}

QByteArray THolidayList::field(const QByteArray& row, int index, const QString& missing) const
{
    std::optional<QByteArray> f = GetField(row, index);
    if (!f) fail(row, missing);
    return *f;
}

int THolidayList::numberField(const QByteArray& row, int index, const QString& missing) const
{
    const TableNumberField f = ReadTableNumber(row, index);
    if (!f.present) fail(row, missing);
    if (f.tooLarge)
        fail(row, QStringLiteral("%1欄目の数 %2 は大きすぎます")
                      .arg(index + 1)
                      .arg(quote(*GetField(row, index))));
    return f.value;
}

// The day among 1..30 on which the rule "the n-th such weekday of the month" falls, as
// trying the days one by one would find it, and with the same failures.
int THolidayList::ruleDay(const QByteArray& row, int year, int month, int occurrence,
                          int weekday) const
{
    if (!IsValidDate(year, month, 1)) fail(row, invalidDateReason(year, month, 1));
    const int length = MonthLength(year, month);
    long long day = 31; // no such weekday
    if (weekday >= 1 && weekday <= 7) {
        const int first = 1 + (weekday - DayOfWeek(year, month, 1) + 7) % 7;
        day = first + 7LL * (std::max(occurrence, 1) - 1);
    }
    if (day <= std::min(30, length)) return int(day);
    // Trying the days would first run past the end of a short month.
    if (length < 30) fail(row, invalidDateReason(year, month, length + 1));
    fail(row,
         QStringLiteral("%1年%2月の1日から30日に当てはまる曜日がありません").arg(year).arg(month));
}

std::optional<QString> THolidayList::BuildYear(int32_t year)
{
    // A faulty row ends the parse at once, however deep it is found; the failure stays in
    // here and leaves as the text to show.
    try {
        buildYear(year);
        return std::nullopt;
    } catch (const RowFault& fault) {
        Dates.clear();
        LawDates.clear();
        Lookup.fill(false);
        return fault.message;
    }
}

void THolidayList::buildYear(int32_t year)
{
    Dates.clear();
    LawDates.clear();
    Lookup.fill(false);
    // Errors name the row as the table file has it, also once it has been rewritten.
    const QList<QByteArray> source = Rows;

    // Weekday rules ("the n-th Monday of January") become fixed rows of this year.
    QList<QByteArray> resolved;
    resolved.reserve(source.size());
    for (const QByteArray& row : source) {
        if (numberField(row, 1, noMonthDay()) != 0) {
            resolved.append(row);
            continue;
        }
        const QString tooShort =
            QStringLiteral("曜日の指定には月, 0, 何回目, 曜日の4つの欄が要ります");
        const int month = numberField(row, 0, tooShort);
        const int occurrence = numberField(row, 2, tooShort);
        const int weekday = numberField(row, 3, tooShort);
        const int found = ruleDay(row, year, month, occurrence, weekday);
        const QByteArray name = field(row, 4, QStringLiteral("祝日の名前の欄がありません"));
        resolved.append(dateRow(" ", month, found, QByteArray(" 0, 0,") + name));
    }

    // A holiday on a Sunday makes the next day a substitute holiday. Rows are rebuilt by
    // appending, so a long table costs time in proportion to its length.
    // Room for every row and a substitute after each, so neither list is moved as it grows.
    QList<QByteArray> rows;
    rows.reserve(2 * resolved.size());
    QList<RowDate> dates;
    dates.reserve(2 * resolved.size());
    const QByteArray& substitute = substituteName();
    for (qsizetype i = 0; i < resolved.size(); ++i) {
        const QByteArray& row = resolved[i];
        const QByteArray& from = source[i];
        const int month = numberField(row, 0, noMonthDay());
        const int day = numberField(row, 1, noMonthDay());
        if (!IsValidDate(year, month, day)) fail(from, invalidDateReason(year, month, day));
        rows.append(row);
        dates.append({month, day, row, false});
        if (DayOfWeek(year, month, day) != 1) continue;
        if (!IsValidDate(year, month, day + 1))
            fail(from, QStringLiteral("%1年%2月%3日は月末の日曜日なので振替休日の日付がありません")
                           .arg(year)
                           .arg(month)
                           .arg(day));
        rows.append(dateRow("", month, day + 1, substitute));
        dates.append({month, day + 1, QByteArray(), true});
    }
    Rows = std::move(rows);
    Dates = std::move(dates);

    if (Law) {
        for (const LawHoliday& h : LawHolidays(year))
            LawDates.append({h.month, h.day, h.name});
    }
    for (const THolidayDate& d : std::as_const(LawDates))
        Lookup[d.Month * 32 + d.Day] = true;
    for (const RowDate& d : std::as_const(Dates))
        Lookup[d.Month * 32 + d.Day] = true;
}

bool THolidayList::IsHoliday(int32_t month, int32_t day) const
{
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && Lookup[month * 32 + day];
}

QList<THolidayDate> THolidayList::Holidays() const
{
    std::array<bool, 13 * 32> named{};
    std::array<THolidayDate, 13 * 32> first{};
    for (const THolidayDate& d : LawDates) {
        if (!named[d.Month * 32 + d.Day]) first[d.Month * 32 + d.Day] = d;
        named[d.Month * 32 + d.Day] = true;
    }
    for (const RowDate& d : Dates) {
        if (!named[d.Month * 32 + d.Day])
            first[d.Month * 32 + d.Day] = {d.Month, d.Day,
                                           d.Substitute
                                               ? QStringLiteral("振替休日")
                                               : decode(GetField(d.Row, 4).value_or(QByteArray()))};
        named[d.Month * 32 + d.Day] = true;
    }
    QList<THolidayDate> out;
    for (int i = 0; i < 13 * 32; ++i) {
        if (named[i]) out.append(first[i]);
    }
    return out;
}
