#include "model/files/Cp932.h"

#include <cstring>

#include <QStringDecoder>
#include <QStringEncoder>

namespace
{
constexpr const char* kCodec = "windows-932";

bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Setting up the codec costs far more than converting a record's short strings, and most
// of cp932's single bytes below 0x80 are ASCII: strings of those need no codec at all. The
// codec swaps three control codes (0x1A, 0x1C, 0x7F), which therefore go through it.
bool isPlain(unsigned c)
{
    return c < 0x7F && c != 0x1A && c != 0x1C;
}

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (!isPlain(static_cast<unsigned char>(c))) return false;
    return true;
}

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (!isPlain(c.unicode())) return false;
    return true;
}

} // namespace

std::optional<QByteArray> ToCp932(const QString& text)
{
    if (isAscii(text)) return text.toLatin1();
    QStringEncoder enc(kCodec);
    QByteArray out = enc.encode(text);
    if (enc.hasError()) return std::nullopt;
    return out;
}

QString FromCp932(const QByteArray& bytes)
{
    if (isAscii(bytes)) return QString::fromLatin1(bytes);
    QStringDecoder dec(kCodec);
    return dec.decode(bytes);
}

std::optional<QByteArray> ExactCp932(const QString& text)
{
    auto bytes = ToCp932(text);
    if (!bytes || FromCp932(*bytes) != text) return std::nullopt;
    return bytes;
}

QByteArray Cp932Fallback(const QString& text, int maxBytes)
{
    QByteArray out;
    // A NUL would end the field early: it takes the mark of a lost character too.
    if (const auto whole = ExactCp932(text); whole && !whole->contains('\0')) {
        out = *whole;
    } else {
        // Character by character (a surrogate pair is one character), each kept only
        // when it comes back as itself.
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const auto one = ExactCp932(text.mid(i, n));
            out += one && !one->contains('\0') ? *one : QByteArrayLiteral("?");
            i += n;
        }
    }
    return out.left(Cp932BoundaryPrefix(out, maxBytes));
}

int Cp932Length(const QString& text)
{
    const auto bytes = ToCp932(text);
    return bytes ? int(bytes->size()) : -1;
}

int Cp932BoundaryPrefix(const QByteArray& bytes, int maxBytes)
{
    int i = 0;
    const int n = int(bytes.size());
    while (i < n) {
        const int step = (isLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < n) ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return i;
}

FieldFit WriteCp932Field(char* field, int size, const QString& text)
{
    const auto bytes = ToCp932(text);
    if (!bytes) return FieldFit::NotCp932;
    const int len = Cp932BoundaryPrefix(*bytes, size - 1);
    std::memset(field, 0, size);
    std::memcpy(field, bytes->constData(), len);
    return len == bytes->size() ? FieldFit::Fits : FieldFit::Truncated;
}

QByteArray FieldBytes(const char* field, int size)
{
    const void* nul = std::memchr(field, 0, size);
    const int len = nul ? int(static_cast<const char*>(nul) - field) : size;
    return QByteArray(field, len);
}

QString ReadCp932Field(const char* field, int size)
{
    return FromCp932(FieldBytes(field, size));
}
