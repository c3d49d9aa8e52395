#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QCborMap>
#include <QList>
#include <QCborValue>
#include <QString>

// Decodes CBOR from a file or the clipboard into a QCborValue within fixed limits, each
// checked before the item it concerns is allocated: a hostile length never reserves memory,
// a deep nesting never exhausts the stack, a large map costs time in proportion to its
// pairs. Only definite lengths are taken (QCborValue writes nothing else); duplicate map
// keys and trailing bytes are refused.
//
// What is read is written back by CborWriter as it came. Arrays and maps are read as such
// (their heads are written back in their shortest form, as every encoder writes them);
// every other item that QCborValue would not write back byte for byte is a kept value
// (KeptCbor) holding the item's own bytes:
// - any tagged item: QCborValue turns tags 0, 1, 32, 35 and 37 into dates, URLs, patterns
//   and UUIDs that it writes in its own form, and no tag means anything to the program;
// - half and single floats, which QCborValue holds and writes as doubles;
// - integers, strings and tags whose head is longer than needed.
struct CborLimits {
    int maxDepth = 16;               // containers and tags inside each other
    qint64 maxItems = 1 << 18;       // data items in all
    qint64 maxEntries = 1 << 16;     // elements of one array, pairs of one map
    qint64 maxStringBytes = 1 << 16; // bytes of one text or byte string
};

struct CborRead {
    std::optional<QCborValue> value; // empty when refused
    QString error;                   // why, in English, for logs and the exporter
};

CborRead ReadBoundedCbor(const QByteArray& bytes, const CborLimits& limits = CborLimits());

// A kept value: one item's encoded bytes, carried as a value (a tag no encoder writes
// around them) and written back by CborWriter as the bytes alone.
QCborValue KeptCbor(const QByteArray& encoded);
bool IsKeptCbor(const QCborValue& value);

// The map of `pairs`, whose keys differ, in their order, built in time linear in their
// number: QCborMap::insert searches the map for each key, so a map of many keys built by
// inserting them takes the square of that.
QCborMap CborMapOf(const QList<std::pair<QCborValue, QCborValue>>& pairs);

// Writes CBOR as QCborValue::toCbor does, but kept values as their own bytes; a map or
// array can be written from its parts, so one built for writing costs no map inserts.
class CborWriter
{
public:
    void startArray(quint64 elements) { head(4, elements); }
    void startMap(quint64 pairs) { head(5, pairs); }
    void append(const QCborValue& value);
    QByteArray take() { return std::move(out); }

private:
    void head(int major, quint64 argument);
    QByteArray out;
};

// The CBOR of `value` through CborWriter.
QByteArray WriteCbor(const QCborValue& value);
