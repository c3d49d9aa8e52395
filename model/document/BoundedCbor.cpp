#include "model/document/BoundedCbor.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include <QCborArray>
#include <QCborMap>
#include <QStringDecoder>

namespace
{

// Registered as never valid in interchange: nothing read can be mistaken for a kept value
// (a file's own tag 65535 is kept whole, inside one).
constexpr quint64 kKeptTag = 65535;

constexpr int kTag = 6;
constexpr int kByteString = 2;

void appendHead(QByteArray& out, int major, quint64 argument)
{
    const char type = char(major << 5);
    if (argument < 24) {
        out.append(char(type | char(argument)));
        return;
    }
    const int bytes = argument <= 0xFF         ? 1
                      : argument <= 0xFFFF     ? 2
                      : argument <= 0xFFFFFFFF ? 4
                                               : 8;
    out.append(char(type | char(bytes == 1 ? 24 : bytes == 2 ? 25 : bytes == 4 ? 26 : 27)));
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((argument >> (8 * i)) & 0xFF));
}

// Reads one item in a single pass over the bytes, checking every limit before the item it
// concerns, and writes what QCborValue::fromCbor then builds the value from: the items as
// they came, each one QCborValue would change wrapped as a kept value. Building from those
// bytes appends each map pair, where inserting them one by one would search the map each
// time; repeated keys are found by sorting the keys' bytes instead.
class Reader
{
public:
    Reader(const QByteArray& bytes, const CborLimits& limits)
        : data(reinterpret_cast<const uchar*>(bytes.constData())), size(bytes.size()),
          limits(limits)
    {
        out.reserve(bytes.size());
    }

    CborRead run()
    {
        CborRead result;
        if (item(0) && at != size) fail(QStringLiteral("%1 bytes after the value").arg(size - at));
        if (error.isEmpty()) {
            QCborParserError parsed;
            QCborValue value = QCborValue::fromCbor(out, &parsed);
            if (parsed.error != QCborError::NoError)
                fail(parsed.errorString());
            else
                result.value = std::move(value);
        }
        result.error = error;
        return result;
    }

private:
    struct Head {
        qint64 start = 0; // offset of the item's first byte
        int major = 0;
        int info = 0;      // the low five bits of the first byte
        quint64 value = 0; // the count, length, integer, tag or simple value
        bool shortest = true;
    };

    qint64 remaining() const { return size - at; }

    bool fail(const QString& why)
    {
        if (error.isEmpty()) error = why;
        return false;
    }

    static QString hex(uchar b)
    {
        return QStringLiteral("0x") + QString::number(b, 16).toUpper().rightJustified(2, u'0');
    }

    bool head(Head& h)
    {
        h.start = at;
        if (at >= size) return fail(QStringLiteral("the data ends where an item should begin"));
        const uchar first = data[at++];
        h.major = first >> 5;
        h.info = first & 0x1F;
        if (h.info < 24) {
            h.value = h.info;
            return true;
        }
        if (h.info <= 27) {
            const int bytes = 1 << (h.info - 24);
            if (bytes > remaining())
                return fail(
                    QStringLiteral("the data ends inside the item at byte %1").arg(h.start));
            h.value = 0;
            for (int i = 0; i < bytes; ++i)
                h.value = h.value << 8 | data[at++];
            // Floats (major type 7, 25 to 27) have no shorter form to compare with.
            const quint64 least = bytes == 1   ? 24
                                  : bytes == 2 ? 0x100
                                  : bytes == 4 ? 0x10000
                                               : 0x100000000;
            h.shortest = h.major == 7 || h.value >= least;
            return true;
        }
        if (h.info < 31)
            return fail(
                QStringLiteral("the reserved byte %1 at byte %2").arg(hex(first)).arg(h.start));
        switch (h.major) {
        case 2:
        case 3:
            return fail(QStringLiteral("a string of open length at byte %1").arg(h.start));
        case 4:
        case 5:
            return fail(QStringLiteral("a container of open length at byte %1").arg(h.start));
        case 7:
            return fail(QStringLiteral("a break byte (0xFF) at byte %1 outside any item of open "
                                       "length")
                            .arg(h.start));
        default:
            return fail(QStringLiteral("the byte %1 at byte %2, which begins no item")
                            .arg(hex(first))
                            .arg(h.start));
        }
    }

    void copyOut(qint64 from) { out.append(reinterpret_cast<const char*>(data + from), at - from); }

    // The item from `from` to here as a kept value.
    void keep(qint64 from)
    {
        appendHead(out, kTag, kKeptTag);
        appendHead(out, kByteString, quint64(at - from));
        copyOut(from);
    }

    void leaf(const Head& h)
    {
        if (h.shortest)
            copyOut(h.start);
        else
            keep(h.start);
    }

    bool item(int depth)
    {
        if (!error.isEmpty()) return false;
        if (++items > limits.maxItems)
            return fail(QStringLiteral("more than %1 items").arg(limits.maxItems));
        Head h;
        if (!head(h)) return false;
        switch (h.major) {
        case 0:
        case 1:
            // QCborValue holds integers in 64 bits: 2^63 and beyond, or below -2^63, do not fit.
            if (h.value > quint64(std::numeric_limits<qint64>::max()))
                return fail(QStringLiteral("an integer beyond 64 bits at byte %1").arg(h.start));
            leaf(h);
            return true;
        case 2:
        case 3:
            return string(h);
        case 4:
        case 5:
            return container(h, depth);
        case kTag: {
            if (depth >= limits.maxDepth) return fail(QStringLiteral("nested too deeply"));
            --items; // the tagged item counts, not the tag
            const qsizetype mark = out.size();
            if (!item(depth + 1)) return false;
            out.truncate(mark);
            keep(h.start);
            return true;
        }
        default:
            if (h.info == 24 && h.value < 32)
                return fail(QStringLiteral("the simple value %1 in two bytes at byte %2")
                                .arg(h.value)
                                .arg(h.start));
            if (h.info == 25 || h.info == 26)
                keep(h.start); // a half or single float
            else
                leaf(h);
            return true;
        }
    }

    bool string(const Head& h)
    {
        if (h.value > quint64(limits.maxStringBytes))
            return fail(QStringLiteral("a string of %1 bytes").arg(h.value));
        if (h.value > quint64(remaining()))
            return fail(QStringLiteral("a string longer than the data at byte %1").arg(h.start));
        const qint64 from = at;
        at += qint64(h.value);
        if (h.major == 3) {
            const char* text = reinterpret_cast<const char*>(data + from);
            const bool ascii =
                std::all_of(text, text + h.value, [](char c) { return uchar(c) < 0x80; });
            if (!ascii) {
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString decoded = utf8(QByteArrayView(text, qsizetype(h.value)));
                if (utf8.hasError())
                    return fail(QStringLiteral("a text that is not UTF-8 at byte %1").arg(h.start));
            }
        }
        leaf(h);
        return true;
    }

    bool container(const Head& h, int depth)
    {
        if (depth >= limits.maxDepth) return fail(QStringLiteral("nested too deeply"));
        const bool map = h.major == 5;
        // Every element takes at least one byte of the data.
        if (h.value > quint64(limits.maxEntries) || h.value * (map ? 2 : 1) > quint64(remaining()))
            return fail(QStringLiteral("a container of %1 entries").arg(h.value));
        const qint64 count = qint64(h.value);
        appendHead(out, h.major, h.value);
        if (!map) {
            for (qint64 i = 0; i < count; ++i)
                if (!item(depth + 1)) return false;
            return true;
        }
        // Where each key's bytes are in `out`, in pairs of start and end.
        std::vector<std::pair<qsizetype, qsizetype>> keys;
        keys.reserve(size_t(count));
        for (qint64 i = 0; i < count; ++i) {
            const qsizetype start = out.size();
            if (!item(depth + 1)) return false;
            keys.emplace_back(start, out.size());
            if (!item(depth + 1)) return false;
        }
        return keysOnce(keys, h.start);
    }

    // Keys are equal exactly when their bytes are: every item whose value has another
    // encoding is kept as it came.
    bool keysOnce(const std::vector<std::pair<qsizetype, qsizetype>>& keys, qint64 mapStart)
    {
        const char* base = out.constData();
        auto view = [&](size_t i) {
            return std::string_view(base + keys[i].first, size_t(keys[i].second - keys[i].first));
        };
        std::vector<size_t> order(keys.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return view(a) < view(b); });
        for (size_t i = 1; i < order.size(); ++i)
            if (view(order[i - 1]) == view(order[i]))
                return fail(QStringLiteral("a map key twice in the map at byte %1").arg(mapStart));
        return true;
    }

    const uchar* data;
    qint64 size;
    qint64 at = 0;
    CborLimits limits;
    qint64 items = 0;
    QString error;
    QByteArray out;
};

} // namespace

CborRead ReadBoundedCbor(const QByteArray& bytes, const CborLimits& limits)
{
    return Reader(bytes, limits).run();
}

QCborValue KeptCbor(const QByteArray& encoded)
{
    return QCborValue(QCborTag(kKeptTag), encoded);
}

bool IsKeptCbor(const QCborValue& value)
{
    return value.isTag() && value.tag() == QCborTag(kKeptTag) && value.taggedValue().isByteArray();
}

QCborMap CborMapOf(const QList<std::pair<QCborValue, QCborValue>>& pairs)
{
    // Qt builds a decoded map by appending its pairs. Kept values travel as QCborValue
    // writes them (inside their tag), so they come back kept.
    QByteArray bytes;
    appendHead(bytes, 5, quint64(pairs.size()));
    for (const auto& [key, value] : pairs) {
        bytes += key.toCbor();
        bytes += value.toCbor();
    }
    return QCborValue::fromCbor(bytes).toMap();
}

void CborWriter::head(int major, quint64 argument)
{
    appendHead(out, major, argument);
}

void CborWriter::append(const QCborValue& value)
{
    switch (value.type()) {
    case QCborValue::Integer: {
        const qint64 i = value.toInteger();
        if (i >= 0)
            head(0, quint64(i));
        else
            head(1, quint64(-(i + 1)));
        return;
    }
    case QCborValue::ByteArray: {
        const QByteArray b = value.toByteArray();
        head(2, quint64(b.size()));
        out += b;
        return;
    }
    case QCborValue::String: {
        const QByteArray utf8 = value.toString().toUtf8();
        head(3, quint64(utf8.size()));
        out += utf8;
        return;
    }
    case QCborValue::Array: {
        const QCborArray a = value.toArray();
        head(4, quint64(a.size()));
        for (const QCborValue& e : a)
            append(e);
        return;
    }
    case QCborValue::Map: {
        const QCborMap m = value.toMap();
        head(5, quint64(m.size()));
        for (auto it = m.begin(); it != m.end(); ++it) {
            append(it.key());
            append(it.value());
        }
        return;
    }
    case QCborValue::Tag:
        if (IsKeptCbor(value)) {
            out += value.taggedValue().toByteArray();
        } else {
            head(kTag, quint64(value.tag()));
            append(value.taggedValue());
        }
        return;
    case QCborValue::SimpleType: {
        const quint8 n = quint8(value.toSimpleType());
        if (n < 24) {
            out.append(char(0xE0 | n));
        } else {
            out.append(char(0xF8));
            out.append(char(n));
        }
        return;
    }
    case QCborValue::False:
        out.append(char(0xF4));
        return;
    case QCborValue::True:
        out.append(char(0xF5));
        return;
    case QCborValue::Null:
        out.append(char(0xF6));
        return;
    case QCborValue::Undefined:
        out.append(char(0xF7));
        return;
    case QCborValue::Double: {
        const double d = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        out.append(char(0xFB));
        for (int i = 7; i >= 0; --i)
            out.append(char((bits >> (8 * i)) & 0xFF));
        return;
    }
    default:
        // Dates, URLs, patterns and UUIDs the program made: as Qt writes them.
        out += value.toCbor();
        return;
    }
}

QByteArray WriteCbor(const QCborValue& value)
{
    CborWriter w;
    w.append(value);
    return w.take();
}
