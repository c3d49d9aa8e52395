#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include <QCborMap>
#include <QRect>
#include <QSize>

#include "model/document/PartRecord.h"

// The open document as a plain value: twelve pages, each a run of part records in slot
// order (slot 0 the page frame, stacking bottom to top) with its count, and the page
// setup, and the document's extras (values of later features that belong to no part, kept
// in the file's extension block). Every change a command makes goes through one of its operations,
// which check their inputs and say which pages changed, so a view redraws only those. It holds no
// widgets and no pictures; the file codec reads and writes it byte for byte.

inline constexpr int kPageCount = 12;
inline constexpr int kSlotsPerPage = 40;

using PageSet = std::bitset<kPageCount>;

enum class EditError {
    None,
    BadPage,  // page number outside the document
    BadSlot,  // no part in that slot, or the frame where a part was meant
    PageFull, // the page already holds its forty records
    BadKind,  // a record of a kind the operation does not take
    BadSize,  // a negative size
    SamePage, // copying a page onto itself
};

// What an operation did: the pages to redraw, the slot it worked on (where it added or
// moved a part), or why it refused and changed nothing.
struct EditResult {
    PageSet changed;
    int slot = -1;
    EditError error = EditError::None;

    bool ok() const { return error == EditError::None; }
};

struct Document {
    std::array<std::array<PartRecord, kSlotsPerPage>, kPageCount> records{};
    std::array<int32_t, kPageCount> partCount{};
    PageSetup setup;
    QCborMap extras;

    // Twelve pages each holding only a white frame of `frameSize` pixels.
    static Document Blank(const PageSetup& setup, QSize frameSize);

    const PartRecord& frame(int page) const { return records[page][0]; }
    const PartRecord& part(int page, int slot) const { return records[page][slot]; }
    int count(int page) const { return partCount[page]; }
    // True when `slot` holds a part (not the frame) on `page`.
    bool isPart(int page, int slot) const;

    // A new part goes on top of its page, in the next free slot.
    EditResult add(int page, const PartRecord& rec);
    // The part in `slot` takes every field of `rec`, its kind included.
    EditResult replace(int page, int slot, const PartRecord& rec);
    // The parts above close the gap, each moving one slot down.
    EditResult remove(int page, int slot);
    // The part goes to the top slot; the parts above it move one slot down.
    EditResult bringToFront(int page, int slot);
    // The part goes to slot 1, just above the frame; the parts below it move one slot up.
    EditResult sendToBack(int page, int slot);
    // Places and sizes a part in page coordinates.
    EditResult setGeometry(int page, int slot, QRect bounds);
    // Leaves the page with a white frame only.
    EditResult clearPage(int page);
    // `target` becomes a copy of `source`, frame included.
    EditResult copyPage(int source, int target);
    EditResult setPageColours(int page, uint32_t fill, uint32_t outline);
    // Takes a new page setup and sizes every frame to `frameSize`.
    EditResult applyPageSetup(const PageSetup& newSetup, QSize frameSize);

private:
    // BadPage, BadSlot, or None when `slot` holds a part of `page`.
    EditError partError(int page, int slot) const;
};

bool operator==(const Document& a, const Document& b);

// Where a record says its part is, in page coordinates (what setGeometry sets).
inline QRect RecordBounds(const PartRecord& rec)
{
    return QRect(rec.Left, rec.Top, rec.Width, rec.Height);
}
