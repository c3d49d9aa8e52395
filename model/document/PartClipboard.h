#pragma once

#include <optional>

#include <QByteArray>
#include <QPoint>
#include <QString>

#include "model/document/Document.h"

// A part on the clipboard: its record in the program's own format, a line of plain text
// that says what it is, and where a pasted copy goes.

// The clipboard format's media type.
inline constexpr char kPartMimeType[] = "application/x-pelmora-part";

// The record as the clipboard holds it: a short tag, the record's file bytes and, when the
// part has extras, their CBOR map.
QByteArray PartClipboardBytes(const PartRecord& rec);

// The record back from clipboard bytes; nullopt unless they are what PartClipboardBytes
// writes for a calendar, image or text part (extras read within the file's CBOR limits; a
// text or path holding a NUL, which no part of the program has, is refused).
std::optional<PartRecord> PartFromClipboardBytes(const QByteArray& bytes);

// What a person reads when the part is pasted as text elsewhere: its kind, place and size,
// and its text, month or photo.
QString PartDescription(const PartRecord& rec);

// Where a copy of `rec` pasted onto `page` goes: its own position, or 10 px further right
// and down for as long as the page already holds the same part at that position.
QPoint PastePosition(const Document& doc, int page, const PartRecord& rec);
