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

// Reads a field of `size` bytes up to its first NUL, never beyond the field.
QString ReadCp932Field(const char* field, int size);
QByteArray FieldBytes(const char* field, int size);
