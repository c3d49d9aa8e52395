#pragma once

#include <QString>

#include "model/document/PartKinds.h"

class PartCommands;

// What the window offers for each kind of part: the dialog that edits one and the hint its
// control shows. The kind's names and abilities are in the model's table (PartKinds.h).
struct PartKindUi {
    PartKind number;
    // Opens the kind's dialog for the part in `slot` of `page` (-1: a new part); null for a
    // kind the user does not edit (the page's frame).
    void (PartCommands::*edit)(int page, int slot) = nullptr;
    // The hint the part's control shows; null: none.
    QString (*hint)(const PartRecord& rec) = nullptr;
    // How long the hint stays, in milliseconds (-1: as long as the mouse rests on it).
    int hintDuration = 5000;
};

// The row of a kind; null for a number no kind has.
const PartKindUi* FindPartKindUi(int32_t number);

// The part's hint: its text, its photo's file name or its month; empty for other kinds.
QString PartHint(const PartRecord& rec);
