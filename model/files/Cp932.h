#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Conversion between the program's Unicode strings and the code page 932 text kept in
// files and fixed NUL-terminated record fields.

// Encodes `text` as cp932; nullopt when some character has no cp932 form.
std::optional<QByteArray> ToCp932(const QString& text);
QString FromCp932(const QByteArray& bytes);

// Number of cp932 bytes of `text`, or -1 when it cannot be encoded.
int Cp932Length(const QString& text);

// Length of the longest prefix of `bytes` no longer than `maxBytes` that ends on a
// character boundary (a double-byte character is never split).
int Cp932BoundaryPrefix(const QByteArray& bytes, int maxBytes);

enum class FieldFit { Fits, Truncated, NotCp932 };

// Writes `text` into a field of `size` bytes: zero-filled, at most size - 1 text bytes,
// cut at a character boundary. On NotCp932 the field is left unchanged.
FieldFit WriteCp932Field(char* field, int size, const QString& text);

// The cp932 bytes of `text` when they give back exactly `text` on decoding; nullopt when a
// character has no cp932 form or only a look-alike one (the codec maps some characters,
// such as U+301C, onto another's bytes).
std::optional<QByteArray> ExactCp932(const QString& text);

// The closest cp932 form of `text` for a fixed field: every character without an exact
// cp932 form becomes "?", and the result is cut at a character boundary to `maxBytes`.
QByteArray Cp932Fallback(const QString& text, int maxBytes);

// Reads a field of `size` bytes up to its first NUL, never beyond the field.
QString ReadCp932Field(const char* field, int size);
QByteArray FieldBytes(const char* field, int size);
