#pragma once

#include <cstdint>
#include <span>

#include <QLatin1StringView>
#include <QString>

#include "model/document/PartRecord.h"

// What each kind of part is, in one table: its number in the file, its names, what a user
// can do with it and how its picture counts against a page's picture budget. Every question
// of the form "what kind is this, and so what may happen to it" is asked of this table;
// code that reads a kind's own fields (a calendar's month, a photo's path) still checks the
// number it needs.

// How a part's picture is charged to its page's budget.
enum class PictureCharge {
    Photo,   // its decoded photo, at the pixels it is decoded to; stretched opaque to its frame
    Picture, // a picture drawn from the record alone, with a colour-keyed copy when keyed
};

struct PartKindInfo {
    PartKind number;
    // The name in the command line's listing and options.
    QLatin1StringView name;
    // The word that starts the part's plain-text description (empty: none).
    QString noun;
    // The undo step's caption when one is added to a page (empty: the user cannot add one).
    QString addStep;
    // A user places it on a page: adding or replacing a part of this kind is allowed.
    bool placed = false;
    // The part clipboard carries it (copy, cut and paste).
    bool copied = false;
    // Its record takes the size its text is drawn at (the record's own size follows it).
    bool sizedByContent = false;
    PictureCharge charge = PictureCharge::Picture;
    // Whether its picture keeps a colour-keyed copy (the key's colour drawn transparent).
    bool (*keyed)(const PartRecord& rec) = nullptr;
    // What follows the noun in its description: its text, month or photo (empty: nothing).
    QString (*detail)(const PartRecord& rec) = nullptr;
};

// Every kind, in number order.
std::span<const PartKindInfo> PartKinds();
// The row of `number`; null for a number no kind has (a damaged or newer file).
const PartKindInfo* FindPartKind(int32_t number);
// The row whose command-line name is `name`; null when none has it.
const PartKindInfo* FindPartKind(QStringView name);

// The kind's command-line name, "unknown" for a number no kind has.
QString PartKindName(int32_t number);
// Whether a user may place a part of this kind on a page.
bool PlaceableKind(int32_t number);
// Whether the part clipboard carries a part of this kind.
bool CopiedKind(int32_t number);
// Whether the part is a photo, decoded and charged at its drawn size.
bool PhotoKind(int32_t number);
// Whether its picture keeps a colour-keyed copy (false for unknown kinds and photos).
bool KeyedPicture(const PartRecord& rec);
