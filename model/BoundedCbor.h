#pragma once

#include <optional>

#include <QByteArray>
#include <QCborValue>
#include <QString>

// Decodes CBOR from a file or the clipboard into a QCborValue within fixed limits, each
// checked before the item it concerns is allocated: a hostile length never reserves memory,
// a deep nesting never exhausts the stack. Only definite lengths are taken (QCborValue
// writes nothing else), duplicate map keys and trailing bytes are refused, so whatever is
// accepted is written back as it came.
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
