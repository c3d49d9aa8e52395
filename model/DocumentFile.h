#pragma once

#include <array>
#include <memory>

#include <QByteArray>
#include <QString>

#include "model/PartRecord.h"

// The document file: a fixed 186440-byte little-endian image of twelve page blocks of
// forty part records followed by the page setup. Encoding and decoding are pure; the
// window gathers the records from its part controls and rebuilds them after decoding.

inline constexpr int kPageCount = 12;
inline constexpr int kSlotsPerPage = 40;
inline constexpr int kPageBlockSize = 15532;
inline constexpr int kPartCountOffset = 15528;
inline constexpr int kPageSetupOffset = 186384;
inline constexpr int kDocumentSize = 186440;

struct DocumentImage {
    std::array<std::array<TPartRecord, kSlotsPerPage>, kPageCount> records{};
    std::array<int32_t, kPageCount> partCount{};
    TPageSetup setup;
};

QByteArray EncodeDocument(const DocumentImage& doc);
// The same into `out`, whose memory is reused when it already has kDocumentSize bytes.
void EncodeDocumentInto(const DocumentImage& doc, QByteArray& out);

struct DecodedDocument {
    std::unique_ptr<DocumentImage> doc; // null on failure
    QString error;                      // why it was refused (for logs and the exporter)
};

// Refuses fewer than kDocumentSize bytes and a PartCount outside 1..40; ignores bytes
// after the first kDocumentSize. Strings are kept as their field bytes.
DecodedDocument DecodeDocument(const QByteArray& bytes);
// The same into `doc`, which callers decoding many documents keep; the refusal reason, or
// an empty text when `doc` now holds the document (on refusal `doc` is left as it was).
QString DecodeDocumentInto(const QByteArray& bytes, DocumentImage& doc);

// Reads a document file (nothing is shown); refused files give a null doc.
DecodedDocument ReadDocumentFile(const QString& path);

// Writes through "<name>.tmp~", renamed over `path` only when complete, so a failed write
// leaves any previous file intact; in a folder that refuses new files an existing writable
// file is rewritten in place. False on any failure.
bool WriteDocumentFile(const QString& path, const QByteArray& bytes);

// The two message lines shown when a document cannot be read or written.
QString DocumentReadMessage();
QString DocumentWriteMessage();
