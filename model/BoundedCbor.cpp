/*
 * Decodes one CBOR value from a byte array while holding it to limits on items, nesting, string
 * bytes and container entries. Decoding recurses from item() through container() and back, and
 * declared lengths are checked before the contents are read. The first failure is kept in a shared
 * error text, which stops further decoding as the calls unwind. The caller gets either the value
 * or that error.
 */
#include "model/BoundedCbor.h"

#include <limits>

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>

namespace
{

// Good for a single run: the stream position, item count and error all carry over from call to
// call.
class Reader
{
public:
    Reader(const QByteArray& bytes, const CborLimits& limits)
        : stream(bytes), size(bytes.size()), limits(limits)
    {
    }

    CborRead run()
    {
        CborRead result;
        QCborValue v = item(0);
        if (error.isEmpty() && stream.lastError() != QCborError::NoError)
            error = stream.lastError().toString();
        // The value must fill the input: the two bytes 01 02 decode to 1 with one byte left over,
        // which is an error.
        if (error.isEmpty() && stream.currentOffset() != size)
            error = QStringLiteral("%1 bytes after the value").arg(size - stream.currentOffset());
        if (error.isEmpty())
            result.value = std::move(v);
        else
            result.error = error;
        return result;
    }

private:
    qint64 remaining() const { return size - stream.currentOffset(); }

    // Keeps the first reason, so errors met while unwinding do not hide the cause. The undefined
    // value returned lets callers fail and return in one statement.
    QCborValue fail(const QString& why)
    {
        if (error.isEmpty()) error = why;
        return QCborValue();
    }

    QCborValue item(int depth)
    {
        if (!error.isEmpty()) return QCborValue();
        // Containers count as well as their elements, and a map's keys and values count
        // separately. With a limit of 3, an array of two integers passes and one of three is
        // refused.
        if (++items > limits.maxItems)
            return fail(QStringLiteral("more than %1 items").arg(limits.maxItems));
        switch (stream.type()) {
        case QCborStreamReader::UnsignedInteger: {
            const quint64 v = stream.toUnsignedInteger();
            // CBOR's unsigned integers reach 2^64 - 1 but the value holds a signed 64-bit one, so
            // the upper half is refused before the cast could turn it negative.
            if (v > quint64(std::numeric_limits<qint64>::max()))
                return fail(QStringLiteral("an integer beyond 64 bits"));
            stream.next();
            return QCborValue(qint64(v));
        }
        case QCborStreamReader::NegativeInteger: {
            // The reader gives the value's magnitude: 5 for -5, 2^64 as 0.
            const quint64 n = quint64(stream.toNegativeInteger());
            const quint64 lowest = quint64(std::numeric_limits<qint64>::max()) + 1;
            if (n == 0 || n > lowest) return fail(QStringLiteral("an integer beyond 64 bits"));
            stream.next();
            // 2^63 does not fit a qint64, so the lowest value is returned directly instead of by
            // negation.
            return QCborValue(n == lowest ? std::numeric_limits<qint64>::min() : -qint64(n));
        }
        case QCborStreamReader::ByteArray:
        case QCborStreamReader::String:
            return string();
        case QCborStreamReader::Array:
        case QCborStreamReader::Map:
            return container(depth);
        case QCborStreamReader::Tag: {
            // A tag uses up a level of depth. Since its item count is given back below, this is
            // what bounds a long chain of tags and the recursion it causes.
            if (depth >= limits.maxDepth) return fail(QStringLiteral("nested too deeply"));
            const QCborTag tag = stream.toTag();
            stream.next();
            --items; // the tagged item counts, not the tag
            return QCborValue(tag, item(depth + 1));
        }
        case QCborStreamReader::SimpleType: {
            const QCborSimpleType t = stream.toSimpleType();
            // Moves to the following item, so the value has to be taken first.
            stream.next();
            return QCborValue(t);
        }
        case QCborStreamReader::Float16: {
            const double d = stream.toFloat16();
            stream.next();
            return QCborValue(d);
        }
        case QCborStreamReader::Float: {
            const double d = stream.toFloat();
            stream.next();
            return QCborValue(d);
        }
        case QCborStreamReader::Double: {
            const double d = stream.toDouble();
            stream.next();
            return QCborValue(d);
        }
        case QCborStreamReader::Invalid:
        default:
            return fail(stream.lastError() != QCborError::NoError
                            ? stream.lastError().toString()
                            : QStringLiteral("an item of no known type"));
        }
    }

    QCborValue string()
    {
        // An open length is known only after reading, too late for the checks below.
        if (!stream.isLengthKnown()) return fail(QStringLiteral("a string of open length"));
        const quint64 length = stream.length();
        if (length > quint64(limits.maxStringBytes))
            return fail(QStringLiteral("a string of %1 bytes").arg(length));
        // A header may claim far more than follows, such as 1000 bytes with 10 left; refusing it
        // here avoids reading for it.
        if (length > quint64(remaining()))
            return fail(QStringLiteral("a string longer than the data"));
        if (stream.isString()) {
            QString text;
            auto r = stream.readString();
            // Reading goes on until the status is no longer Ok. The call that reports the string's
            // end also moves the stream past it, so no next() follows.
            for (; r.status == QCborStreamReader::Ok; r = stream.readString())
                text += r.data;
            if (r.status == QCborStreamReader::Error) return fail(stream.lastError().toString());
            return QCborValue(text);
        }
        QByteArray bytes;
        auto r = stream.readByteArray();
        for (; r.status == QCborStreamReader::Ok; r = stream.readByteArray())
            bytes += r.data;
        if (r.status == QCborStreamReader::Error) return fail(stream.lastError().toString());
        return QCborValue(bytes);
    }

    QCborValue container(int depth)
    {
        if (depth >= limits.maxDepth) return fail(QStringLiteral("nested too deeply"));
        if (!stream.isLengthKnown()) return fail(QStringLiteral("a container of open length"));
        const bool map = stream.isMap();
        const quint64 length = stream.length();
        // Every element takes at least one byte of the data.
        if (length > quint64(limits.maxEntries) || length * (map ? 2 : 1) > quint64(remaining()))
            return fail(QStringLiteral("a container of %1 entries").arg(length));
        if (!stream.enterContainer()) return fail(stream.lastError().toString());
        QCborArray array;
        QCborMap pairs;
        while (error.isEmpty() && stream.hasNext()) {
            if (!map) {
                array.append(item(depth + 1));
                continue;
            }
            const QCborValue key = item(depth + 1);
            QCborValue value = item(depth + 1);
            // Checked before the pair is used, because a failed item comes back as an undefined
            // value.
            if (!error.isEmpty()) break;
            // A repeated key is an error; inserting it would silently replace the earlier value.
            if (pairs.contains(key)) return fail(QStringLiteral("a map key twice"));
            pairs.insert(key, value);
        }
        if (!error.isEmpty()) return QCborValue();
        // Leaving is valid only after the last element has been read, so it must follow the loop.
        if (!stream.leaveContainer()) return fail(stream.lastError().toString());
        return map ? QCborValue(pairs) : QCborValue(array);
    }

    QCborStreamReader stream;
    qint64 size;
    CborLimits limits;
    qint64 items = 0;
    // Empty means no failure so far, so a reason passed to fail() must not be empty.
    QString error;
};

} // namespace

CborRead ReadBoundedCbor(const QByteArray& bytes, const CborLimits& limits)
{
    return Reader(bytes, limits).run();
}
