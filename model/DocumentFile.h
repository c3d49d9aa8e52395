#pragma once

#include <array>
#include <memory>

#include <QByteArray>
#include <QString>

#include "model/Document.h"

// The document file: a fixed 186440-byte little-endian image of twelve page blocks of
// forty part records followed by the page setup. Encoding and decoding are pure functions
// over the document value.

inline constexpr int kPageBlockSize = 15532;
inline constexpr int kPartCountOffset = 15528;
inline constexpr int kPageSetupOffset = 186384;
inline constexpr int kDocumentSize = 186440;

QByteArray EncodeDocument(const Document& doc);

struct DecodedDocument {
    std::unique_ptr<Document> doc; // null on failure
    QString error;                 // why it was refused (for logs and the exporter)
};

// Refuses fewer than kDocumentSize bytes and a PartCount outside 1..40; ignores bytes
// after the first kDocumentSize. Strings are kept as their field bytes.
DecodedDocument DecodeDocument(const QByteArray& bytes);

// Reads a document file (nothing is shown); refused files give a null doc.
DecodedDocument ReadDocumentFile(const QString& path);

// Writes through a temporary file that replaces `path` only when complete, so a failed
// write leaves any previous file intact. False on any failure.
bool WriteDocumentFile(const QString& path, const QByteArray& bytes);

// The two message lines shown when a document cannot be read or written.
QString DocumentReadMessage();
QString DocumentWriteMessage();
