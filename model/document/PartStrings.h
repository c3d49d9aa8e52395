#pragma once

#include <QString>

#include "model/document/PartRecord.h"

// A part's text and photo path as the user gave them. The fixed record keeps their cp932
// forms; whatever those cannot hold exactly (characters outside cp932, a path longer than
// the path area) is kept whole in the part's extras, and read back only while the fixed
// field still holds the form written with it, so a field changed on its own is never
// overridden by a stale exact value.

// Keys of the part extras (see docs/file-format.md).
inline constexpr char kTextKey[] = "text";
inline constexpr char kPathKey[] = "path";

// Longest text the text dialog takes, in characters (code points).
inline constexpr int kMaxTextChars = 500;
// Longest photo path taken, in bytes of its UTF-8 form (the system's own limit).
inline constexpr int kMaxPathBytes = 4096;

// The exact text of a text part (its Text field's text when no exact one is kept).
QString PartText(const PartRecord& rec);
// Text holds the cp932 form of `text` ("?" for each character outside cp932, cut at a
// character boundary to 183 bytes); the exact text goes to the extras when that form
// does not give it back.
void SetPartText(PartRecord& rec, const QString& text);

// The exact path of an image part's photo.
QString ImagePath(const PartRecord& rec);
// The path area holds the cp932 path when it fits exactly (252 bytes at most), else
// nothing; the exact path then goes to the extras.
void SetImagePath(PartRecord& rec, const QString& path);
