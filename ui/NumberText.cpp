/*
 * Turns typed decimal text into a double and a double back into short text, byte by byte and
 * without a locale. ParseDecimal splits its input into whole digits, fraction digits and an
 * exponent, then hands a rebuilt string to std::from_chars. FormatGeneral goes the other way,
 * taking rounded digits from std::to_chars and placing the point itself. Neither keeps state
 * between calls.
 */
#include "ui/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QByteArray>

namespace
{

// ASCII digits only, unlike QChar::isDigit, so the narrowing to char in ParseDecimal loses
// nothing.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Keeps absurd exponents representable; values this far out are over- or underflows
// whatever the mantissa.
constexpr long long kExponentLimit = 2'000'000'000LL;

} // namespace

std::optional<double> ParseDecimal(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    QByteArray intDigits, fracDigits;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDigit(c))
            (point ? fracDigits : intDigits).append(char(c.unicode()));
        else if (c == u'.' && !point)
            point = true;
        else
            break;
    }
    if (intDigits.isEmpty() && fracDigits.isEmpty() && !point) return std::nullopt;

    long long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ++i;
        }
        const qsizetype start = i;
        // The cap is applied at each digit, so the product cannot overflow however long the
        // exponent is, and the remaining digits are still consumed.
        for (; i < n && isDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i].unicode() - u'0'), kExponentLimit);
        if (i == start) return std::nullopt;
        if (negativeExponent) exponent = -exponent;
    }
    while (i < n && text[i] == u' ')
        ++i;
    // Whatever stopped the scan is caught here: "1.2.3" halts at its second point and is rejected.
    if (i != n) return std::nullopt;

    const QByteArray digits = intDigits + fracDigits;
    // Index of the first significant digit, or -1 when all are zero; zero returns early, so
    // "0E999" is 0 and not an overflow.
    const qsizetype firstNonZero = [&] {
        for (qsizetype k = 0; k < digits.size(); ++k)
            if (digits[k] != '0') return k;
        return qsizetype(-1);
    }();
    if (firstNonZero < 0) return negative ? -0.0 : 0.0;

    // Both sides of the point get a digit, so ".5" becomes "0.5e0"; the sign is left out and
    // applied at the end.
    const QByteArray normal = (intDigits.isEmpty() ? QByteArray("0") : intDigits) + '.' +
                              (fracDigits.isEmpty() ? QByteArray("0") : fracDigits) + 'e' +
                              QByteArray::number(exponent);
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(normal.constData(), normal.constData() + normal.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Decimal magnitude of the leading digit decides between underflow (reads as 0)
        // and overflow (not a usable number).
        const long long magnitude = (intDigits.size() - firstNonZero - 1) + exponent;
        // "1E400" gives 1 - 0 - 1 + 400 = 400, an overflow; "0.001E-400" gives 1 - 3 - 1 - 400 =
        // -403, which reads as 0.
        if (magnitude >= 0) return std::nullopt;
        value = 0.0;
    } else if (ec != std::errc() || end != normal.constData() + normal.size() ||
               !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

QString FormatGeneral(double value)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero compares equal too, so it shows without a sign.
    if (value == 0.0) return QStringLiteral("0");

    // 15 significant digits, rounded once, then laid out by hand so no locale is involved.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const QByteArray sci(buf, res.ptr - buf); // [-]d.ddddddddddddddde[+-]xx
    const qsizetype ePos = sci.indexOf('e');
    const bool negative = sci.startsWith('-');
    QByteArray digits = sci.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    digits.remove(1, 1); // the point after the first digit
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    const int exponent = sci.mid(ePos + 1).toInt();

    QByteArray out;
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            QByteArray whole = digits.left(exponent + 1);
            // For 1200 the digits are "12" and the exponent 3, so two zeros are added; 12.5 needs
            // none and leaves "5" as fraction.
            whole.append(QByteArray(exponent + 1 - whole.size(), '0'));
            const QByteArray fraction = digits.mid(exponent + 1);
            out = fraction.isEmpty() ? whole : whole + '.' + fraction;
        } else {
            // 0.05 has exponent -2, hence one zero before its digit.
            out = "0." + QByteArray(-exponent - 1, '0') + digits;
        }
    } else {
        out = digits.left(1);
        if (digits.size() > 1) out += '.' + digits.mid(1);
        out += 'E' + QByteArray::number(exponent);
    }
    if (negative) out.prepend('-');
    return QString::fromLatin1(out);
}
