#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QStringList>

#include "model/document/Document.h"

// The extension block that follows the fixed 186440 bytes of a document file when the
// document holds values the fixed layout cannot: each part's extras (keyed by page and
// slot, with a fingerprint of the part's fixed record) and the document's extras, as one
// CBOR map behind a header of magic, version, length and CRC-32. Readers of the fixed
// layout ignore it. Its layout, keys and limits are described in docs/file-format.md.

inline constexpr char kExtensionMagic[] = "PMRX\r\n\x1a\n"; // 8 bytes, without the NUL
inline constexpr int kExtensionMagicSize = 8;
inline constexpr int kExtensionHeaderSize = 20;
inline constexpr quint32 kExtensionVersion = 1;
// The largest body read: far above what the editing limits let a document hold (480 parts
// of 500 characters and 4096-byte paths are about 3 MiB), small enough to read at once.
inline constexpr qint64 kExtensionMaxBody = 16 * 1024 * 1024;

// Reserved keys: "parts" in the body's map; "page", "slot" and "fp" in a part entry.
inline constexpr char kPartsKey[] = "parts";

// The block for the document's extras; empty when it has none (the file then ends after
// the fixed part, as a document without extras always did).
QByteArray EncodeExtensionBlock(const Document& doc);

// The block of `body`: the header of this version with its length and CRC-32, and the body.
QByteArray ExtensionBlockOf(const QByteArray& body);

// Puts the extras of the block in `tail` (the bytes after the fixed part) on the parts of
// `doc`, which come from the fixed part without extras. What cannot be used is left out
// and named in the returned lines (for the user); an empty tail gives none. A part's text
// or path holding a NUL is such a value. Values of keys this version does not know keep
// the bytes they came in (ReadBoundedCbor), and EncodeExtensionBlock writes them back so.
QStringList ApplyExtensionBlock(const QByteArray& tail, Document& doc);

// Takes out of a part's `values` the text and path holding a NUL, which no text or file
// name has (drawn or exported, such a text ends there, and such a path names another
// file), and returns them.
QCborMap TakeNulStrings(QCborMap& values);

// The first 8 bytes of the SHA-256 of the record's 388 bytes as the file holds them.
QByteArray PartFingerprint(const PartRecord& rec);

// The CRC-32 (as zlib and PNG compute it) of `bytes`.
quint32 Crc32(const QByteArray& bytes);
