#pragma once

#include <array>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "model/document/Document.h"
#include "model/document/ExtensionBlock.h"

// The document file: a fixed 186440-byte little-endian image of twelve page blocks of
// forty part records followed by the page setup, and after it, only when the document has
// extras, the extension block (ExtensionBlock.h). Encoding and decoding are pure functions
// over the document value.

inline constexpr int kPageBlockSize = 15532;
inline constexpr int kPartCountOffset = 15528;
inline constexpr int kPageSetupOffset = 186384;
inline constexpr int kDocumentSize = 186440;
// The most of a document file that is read: the fixed part and the largest block.
inline constexpr qint64 kDocumentFileLimit =
    kDocumentSize + kExtensionHeaderSize + kExtensionMaxBody;

QByteArray EncodeDocument(const Document& doc);
// The same into `out`, whose memory is reused when it already has kDocumentSize bytes.
void EncodeDocumentInto(const Document& doc, QByteArray& out);

struct DecodedDocument {
    std::unique_ptr<Document> doc; // null on failure
    QString error;                 // why it was refused (for logs and the exporter)
    // What of the extension block could not be used, one line each, for the user; the
    // document opened without it.
    QStringList warnings;
};

// Refuses fewer than kDocumentSize bytes and a PartCount outside 1..40. The bytes after
// the first kDocumentSize are the extension block: a damaged one costs only its extras,
// named in `warnings`. Strings are kept as their field bytes.
DecodedDocument DecodeDocument(const QByteArray& bytes);
// The same into `doc`, which callers decoding many documents keep; the refusal reason, or
// an empty text when `doc` now holds the document (on refusal `doc` is left as it was).
QString DecodeDocumentInto(const QByteArray& bytes, Document& doc, QStringList* warnings = nullptr);

// Reads a document file (nothing is shown) through the regular-file reader: a device,
// FIFO or folder is refused at once, and at most kDocumentFileLimit bytes are read.
// Refused files give a null doc.
DecodedDocument ReadDocumentFile(const QString& path);

// Writes through "<name>.tmp~", renamed over `path` only when complete, so a failed write
// leaves any previous file intact; in a folder that refuses new files an existing writable
// file is rewritten in place. False on any failure.
bool WriteDocumentFile(const QString& path, const QByteArray& bytes);

// The two message lines shown when a document cannot be read or written.
QString DocumentReadMessage();
QString DocumentWriteMessage();
// The warning shown once when a document opened without some of its extras.
QString DocumentWarningMessage(const QStringList& warnings);
