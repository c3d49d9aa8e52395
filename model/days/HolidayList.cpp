#include "model/days/HolidayList.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include <sys/stat.h>

#include <QFile>
#include <QHash>

#include "model/files/Cp932.h"
#include "model/days/HolidayLaw.h"
#include "model/files/TableText.h"

namespace
{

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

// The rows of the last table file read, and the years built from them, for as long as
// the file keeps its identity: a page of many calendars reads and builds a long table once.
struct HolidayList::Cache {
    // Years are kept while together they hold at most this many resolved rows: any number
    // of years of a real table, one year of a million rows of Sunday rules (2,000,000 rows
    // with their substitutes, some 150 MB), never more.
    static constexpr qsizetype kMaxRows = 2500000;
    std::mutex mutex;
    std::optional<FileIdentity> identity;
    QList<QByteArray> rows;
    bool law = false;
    bool utf8 = false;
    QHash<int32_t, Built> years;
    qsizetype yearRows = 0; // resolved rows held by `years`

    void keep(int32_t year, const Built& built)
    {
        if (years.contains(year)) return; // built meanwhile on another thread
        if (yearRows + built.Rows.size() > kMaxRows) {
            years.clear();
            yearRows = 0;
        }
        years.insert(year, built);
        yearRows += built.Rows.size();
    }

    static Cache& instance()
    {
        static Cache cache;
        return cache;
    }

    // Identity of the regular file at `path`, after symlinks; nullopt for anything else.
    static std::optional<FileIdentity> identify(const QString& path)
    {
        struct stat info {
        };
        if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 ||
            !S_ISREG(info.st_mode))
            return std::nullopt;
        return FileIdentity{path, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }
};

HolidayList::HolidayList(const QString& tablePath)
{
    const std::optional<FileIdentity> identity = Cache::identify(tablePath);
    if (!identity) {
        load(DefaultRows());
        return;
    }
    Cache& cache = Cache::instance();
    {
        const std::lock_guard lock(cache.mutex);
        if (cache.identity == identity) {
            Rows = cache.rows;
            Law = cache.law;
            Utf8 = cache.utf8;
            Source = identity;
            return;
        }
    }
    std::optional<QList<QByteArray>> rows = ReadTableFile(tablePath);
    if (!rows) {
        load(DefaultRows());
        return;
    }
    load(std::move(*rows));
    // Read after the identity was taken: a file changed meanwhile has another identity
    // next time and is read again.
    Source = identity;
    const std::lock_guard lock(cache.mutex);
    cache.identity = identity;
    cache.rows = Rows;
    cache.law = Law;
    cache.utf8 = Utf8;
    cache.years.clear();
    cache.yearRows = 0;
}

HolidayList::HolidayList(const QList<QByteArray>& rows)
{
    load(rows);
}

QList<QByteArray> HolidayList::DefaultRows()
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

void HolidayList::load(QList<QByteArray> rows)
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

QString HolidayList::decode(const QByteArray& bytes) const
{
    return Utf8 ? QString::fromUtf8(bytes) : FromCp932(bytes);
}

QString HolidayList::quote(const QByteArray& bytes) const
{
    return quotedRow(bytes, [this](const QByteArray& b) { return decode(b); });
}

// Collects the faulty rows of a build: the first few are named in full, the rest counted,
// so a table of a million bad rows still gives a message that fits on the screen.
class HolidayList::Faults
{
public:
    static constexpr int kNamed = 3;

    void add(const HolidayList& list, const QByteArray& row, const QString& reason)
    {
        if (count++ < kNamed)
            lines.append(QStringLiteral("祝日表の行 \"%1\" が正しくありません: %2")
                             .arg(list.quote(row), reason));
    }
    std::optional<QString> message() const
    {
        if (count == 0) return std::nullopt;
        QString text = lines.join(u'\n');
        if (count > kNamed)
            text += QStringLiteral("\nほかに%1行が正しくありません").arg(count - kNamed);
        return text;
    }

private:
    QStringList lines;
    qsizetype count = 0;
};

bool HolidayList::numberField(const QByteArray& row, int index, const QString& missing, int& value,
                              QString& reason) const
{
    const TableNumberField f = ReadTableNumber(row, index);
    if (!f.present) {
        reason = missing;
        return false;
    }
    if (f.tooLarge) {
        reason = QStringLiteral("%1欄目の数 %2 は大きすぎます")
                     .arg(index + 1)
                     .arg(quote(*GetField(row, index)));
        return false;
    }
    value = f.value;
    return true;
}

// The day among 1..30 on which the rule "the n-th such weekday of the month" falls, as
// trying the days one by one would find it, and with the same failures.
bool HolidayList::ruleDay(int year, int month, int occurrence, int weekday, int& day,
                          QString& reason) const
{
    if (!IsValidDate(year, month, 1)) {
        reason = invalidDateReason(year, month, 1);
        return false;
    }
    const int length = MonthLength(year, month);
    long long found = 31; // no such weekday
    if (weekday >= 1 && weekday <= 7) {
        const int first = 1 + (weekday - DayOfWeek(year, month, 1) + 7) % 7;
        found = first + 7LL * (occurrence - 1);
    }
    if (found <= std::min(30, length)) {
        day = int(found);
        return true;
    }
    // Trying the days would first run past the end of a short month.
    reason = length < 30 ? invalidDateReason(year, month, length + 1)
                         : QStringLiteral("%1年%2月の1日から30日に当てはまる曜日がありません")
                               .arg(year)
                               .arg(month);
    return false;
}

// A row's date in `year` and the row as the resolved table holds it (a weekday rule
// rewritten as a fixed row); false with the reason when the row gives no date.
bool HolidayList::resolveRow(const QByteArray& row, int year, int& month, int& day,
                             QByteArray& resolved, QString& reason) const
{
    // Whatever follows a NUL would otherwise be read as though it were not there.
    if (row.contains('\0')) {
        reason = QStringLiteral("NUL文字 (\\x00) があります");
        return false;
    }
    if (!numberField(row, 1, noMonthDay(), day, reason)) return false;
    if (day != 0) {
        if (!numberField(row, 0, noMonthDay(), month, reason)) return false;
        if (!IsValidDate(year, month, day)) {
            reason = invalidDateReason(year, month, day);
            return false;
        }
        resolved = row;
        return true;
    }
    // Weekday rules ("the n-th Monday of January") become fixed rows of this year.
    const QString tooShort = QStringLiteral("曜日の指定には月, 0, 何回目, 曜日の4つの欄が要ります");
    int occurrence = 0, weekday = 0;
    if (!numberField(row, 0, tooShort, month, reason) ||
        !numberField(row, 2, tooShort, occurrence, reason) ||
        !numberField(row, 3, tooShort, weekday, reason))
        return false;
    if (occurrence < 1) {
        reason = QStringLiteral("3欄目の何回目 %1 は1以上の数でなければなりません").arg(occurrence);
        return false;
    }
    if (!ruleDay(year, month, occurrence, weekday, day, reason)) return false;
    const std::optional<QByteArray> name = GetField(row, 4);
    if (!name) {
        reason = QStringLiteral("祝日の名前の欄がありません");
        return false;
    }
    resolved = dateRow(" ", month, day, QByteArray(" 0, 0,") + *name);
    return true;
}

std::optional<QString> HolidayList::BuildYear(int32_t year)
{
    Built built;
    Cache& cache = Cache::instance();
    bool found = false;
    if (Source) {
        const std::lock_guard lock(cache.mutex);
        if (cache.identity == Source) {
            const auto it = cache.years.constFind(year);
            found = it != cache.years.cend();
            if (found) built = *it;
        }
    }
    if (!found) {
        built = buildYear(year);
        if (Source) {
            const std::lock_guard lock(cache.mutex);
            if (cache.identity == Source) {
                cache.keep(year, built);
            }
        }
    }
    // The rows are now this year's: a second build starts from them, not from the file.
    Source.reset();
    Rows = std::move(built.Rows);
    LawDates = std::move(built.LawDates);
    Dates = std::move(built.Dates);
    Lookup = built.Lookup;
    return built.Fault;
}

HolidayList::Built HolidayList::buildYear(int32_t year) const
{
    Built out;
    Faults faults;
    // Rows are rebuilt by appending, so a long table costs time in proportion to its
    // length; room for every row and a substitute after each, so neither list moves.
    out.Rows.reserve(2 * Rows.size() + 1);
    out.Dates.reserve(2 * Rows.size() + 1);
    const QByteArray& substitute = substituteName();
    bool lastDayOfYear = false;
    for (const QByteArray& row : Rows) {
        int month = 0, day = 0;
        QByteArray resolved;
        QString reason;
        if (!resolveRow(row, year, month, day, resolved, reason)) {
            faults.add(*this, row, reason);
            continue;
        }
        out.Rows.append(resolved);
        out.Dates.append({month, day, resolved, false});
        lastDayOfYear = lastDayOfYear || (month == 12 && day == 31);
        // A holiday on a Sunday makes the next day a substitute holiday, in the next
        // month after a month's last day; after December 31 in the next year's build.
        if (DayOfWeek(year, month, day) != 1 || (month == 12 && day == 31)) continue;
        if (!IsValidDate(year, month, ++day)) {
            ++month;
            day = 1;
        }
        out.Rows.append(dateRow("", month, day, substitute));
        out.Dates.append({month, day, QByteArray(), true});
    }
    // A fixed December 31 is one in every year: on a Sunday last year, today is its
    // substitute. Listed last, so that the day's own rows name it.
    if (lastDayOfYear && IsValidDate(year - 1, 12, 31) && DayOfWeek(year - 1, 12, 31) == 1) {
        out.Rows.append(dateRow("", 1, 1, substitute));
        out.Dates.append({1, 1, QByteArray(), true});
    }

    if (Law) {
        for (const LawHoliday& h : LawHolidays(year))
            out.LawDates.append({h.month, h.day, h.name});
    }
    for (const HolidayDate& d : std::as_const(out.LawDates))
        out.Lookup[d.Month * 32 + d.Day] = true;
    for (const RowDate& d : std::as_const(out.Dates))
        out.Lookup[d.Month * 32 + d.Day] = true;
    out.Fault = faults.message();
    return out;
}

bool HolidayList::IsHoliday(int32_t month, int32_t day) const
{
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && Lookup[month * 32 + day];
}

QList<HolidayDate> HolidayList::Holidays() const
{
    std::array<bool, 13 * 32> named{};
    std::array<HolidayDate, 13 * 32> first{};
    for (const HolidayDate& d : LawDates) {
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
    QList<HolidayDate> out;
    for (int i = 0; i < 13 * 32; ++i) {
        if (named[i]) out.append(first[i]);
    }
    return out;
}
