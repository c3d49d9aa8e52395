#include "model/yearpages/YearPages.h"

#include <array>

#include <QRegularExpression>

#include "model/document/PartFields.h"
#include "model/document/PartStrings.h"

namespace
{

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

constexpr char16_t kFullWidthZero = u'０';

bool isFullWidthDigit(QChar c)
{
    return c.unicode() >= kFullWidthZero && c.unicode() <= kFullWidthZero + 9;
}

// The value of a run of half- or full-width digits.
int digitValue(const QString& digits)
{
    int value = 0;
    for (const QChar c : digits)
        value = value * 10 + (isFullWidthDigit(c) ? c.unicode() - kFullWidthZero : c.digitValue());
    return value;
}

// `value` written like `original`: in its digits' width, and with a leading zero when
// `original` had one.
QString digitsLike(int value, const QString& original)
{
    QString text = QString::number(value);
    if (original.size() >= 2 && digitValue(original.left(1)) == 0 && text.size() < original.size())
        text = text.rightJustified(int(original.size()), u'0');
    if (!original.isEmpty() && isFullWidthDigit(original.at(0)))
        for (QChar& c : text)
            c = QChar(char16_t(kFullWidthZero + c.digitValue()));
    return text;
}

// `name` in the letter case of `original` (all capitals, all small, or a capital first).
QString caseLike(const QString& name, const QString& original)
{
    if (original == original.toUpper()) return name.toUpper();
    if (original == original.toLower()) return name.toLower();
    return name;
}

struct YearMonth {
    int year;
    int month; // 1..12
};

YearMonth advance(int year, int month, int months)
{
    const long long index = (long long)year * 12 + (month - 1) + months;
    const long long y = index >= 0 ? index / 12 : -((-index + 11) / 12);
    return {int(y), int(index - y * 12) + 1};
}

// The month `text` names in English, or 0: the full name or its first three letters
// ("Sep" for September), in one of the three letter cases.
int englishMonth(const QString& text)
{
    if (text != text.toUpper() && text != text.toLower() &&
        text != text.left(1).toUpper() + text.mid(1).toLower())
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QString name = QString::fromLatin1(kMonthNames[size_t(m)]);
        if (text.compare(name, Qt::CaseInsensitive) == 0 ||
            text.compare(name.left(3), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

// The eras of 和暦 titles, each with the first month that begins in it: a month is named by
// the era of its first day (2019年4月 is 平成31年4月, 2019年5月 令和元年5月).
struct Era {
    const char16_t* name;
    int firstYear;
    int firstMonth;
};
constexpr Era kEras[] = {
    {u"令和", 2019, 5}, {u"平成", 1989, 2}, {u"昭和", 1927, 1},
    {u"大正", 1912, 8}, {u"明治", 1868, 1},
};

const Era* eraNamed(const QString& name)
{
    for (const Era& e : kEras)
        if (name == QStringView(e.name)) return &e;
    return nullptr;
}

const Era* eraOf(int year, int month)
{
    for (const Era& e : kEras)
        if (year > e.firstYear || (year == e.firstYear && month >= e.firstMonth)) return &e;
    return nullptr;
}

// "令和9年1月" or "令和9年" (元年 for the first year) moved on: the era of the month reached, its
// year in the digits' width of the original. nullopt when `core` is no such title of
// `year`/`month`.
std::optional<QString> advanceEraTitle(const QString& core, int year, int month,
                                       const YearMonth& to)
{
    static const QRegularExpression form(QStringLiteral(
        "^(令和|平成|昭和|大正|明治)([0-9０-９]{1,2}|元)年(?:([0-9０-９]{1,2})月)?$"));
    const QRegularExpressionMatch m = form.match(core);
    if (!m.hasMatch()) return std::nullopt;
    const Era* era = eraNamed(m.captured(1));
    const QString y = m.captured(2);
    const QString mo = m.captured(3);
    const int eraYear = y == u"元" ? 1 : digitValue(y);
    if (eraYear < 1 || era->firstYear + eraYear - 1 != year) return std::nullopt;
    if (!mo.isEmpty() && digitValue(mo) != month) return std::nullopt;
    const Era* reached = eraOf(to.year, to.month);
    if (!reached) return std::nullopt;
    const int reachedYear = to.year - reached->firstYear + 1;
    QString out = QString::fromUtf16(reached->name);
    out += reachedYear == 1 ? QStringLiteral("元")
                            : digitsLike(reachedYear, y == u"元" ? QString() : y);
    out += u'年';
    if (!mo.isEmpty()) out += digitsLike(to.month, mo) + u'月';
    return out;
}

} // namespace

std::optional<QString> AdvanceMonthTitle(const QString& text, int year, int month, int months)
{
    static const QRegularExpression blanks(QStringLiteral("^([ 　]*)(.*?)([ 　]*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch outer = blanks.match(text);
    const QString core = outer.captured(2);
    if (core.isEmpty()) return std::nullopt;
    const YearMonth to = advance(year, month, months);
    const auto wrap = [&](const QString& inner) {
        return outer.captured(1) + inner + outer.captured(3);
    };

    // Digit forms: [year 年] month 月, year/month, month alone.
    static const QString d = QStringLiteral("[0-9０-９]");
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral("^(%1{4})年(%1{1,2})月$").arg(d)),
        QRegularExpression(QStringLiteral("^()(%1{1,2})月$").arg(d)),
        QRegularExpression(QStringLiteral("^(%1{4})/(%1{1,2})$").arg(d)),
        QRegularExpression(QStringLiteral("^()(%1{1,2})$").arg(d)),
    };
    for (const QRegularExpression& form : forms) {
        const QRegularExpressionMatch m = form.match(core);
        if (!m.hasMatch()) continue;
        const QString y = m.captured(1);
        const QString mo = m.captured(2);
        if (digitValue(mo) != month || (!y.isEmpty() && digitValue(y) != year)) return std::nullopt;
        QString out = core;
        out.replace(m.capturedStart(2), mo.size(), digitsLike(to.month, mo));
        if (!y.isEmpty()) out.replace(m.capturedStart(1), y.size(), digitsLike(to.year, y));
        return wrap(out);
    }

    if (const auto era = advanceEraTitle(core, year, month, to)) return wrap(*era);

    if (englishMonth(core) != month) return std::nullopt;
    // "May" is a full name: only a model month with a longer name has a short form.
    const bool shortForm = core.size() == 3 && qstrlen(kMonthNames[size_t(month - 1)]) != 3;
    const QString name = QString::fromLatin1(kMonthNames[size_t(to.month - 1)]);
    return wrap(caseLike(shortForm ? name.left(3) : name, core));
}

QList<int> PagesReplacedByYear(const Document& doc, int model)
{
    QList<int> pages;
    for (int p = 0; p < kPageCount; ++p)
        if (p != model && doc.count(p) > 1) pages.append(p);
    return pages;
}

EditResult MakeYearFromPage(Document& doc, int model)
{
    EditResult result;
    if (model < 0 || model >= kPageCount) {
        result.error = EditError::BadPage;
        return result;
    }
    const int count = doc.count(model);
    const auto& source = doc.records[size_t(model)];

    // The month the titles name: that of the first calendar.
    std::optional<YearMonth> titled;
    for (int s = 1; s < count && !titled; ++s)
        if (source[size_t(s)].Kind == pkCalendar)
            titled = YearMonth{CalendarYear(source[size_t(s)]), CalendarMonth(source[size_t(s)])};

    for (int p = 0; p < kPageCount; ++p) {
        if (p == model) continue;
        const int by = p - model;
        auto& page = doc.records[size_t(p)];
        page = source;
        doc.partCount[size_t(p)] = count;
        for (int s = 1; s < count; ++s) {
            PartRecord& rec = page[size_t(s)];
            if (rec.Kind == pkCalendar && CalendarMonth(rec) >= 1 && CalendarMonth(rec) <= 12) {
                const YearMonth to = advance(CalendarYear(rec), CalendarMonth(rec), by);
                SetCalendarYear(rec, to.year);
                SetCalendarMonth(rec, to.month);
            } else if (rec.Kind == pkText && titled && titled->month >= 1 && titled->month <= 12) {
                const QString text = PartText(rec);
                if (const auto title = AdvanceMonthTitle(text, titled->year, titled->month, by)) {
                    SetPartText(rec, *title);
                    // "10月" stands where "1月" did, centred on it, not growing to the right.
                    SetTextAnchor(rec, TextAnchor::Centre);
                }
            }
        }
        result.changed.set(size_t(p));
    }
    return result;
}
