/*
 * Carries out the edits on a document value. An operation checks its page, slot, kind or size
 * before it writes anything, so a refusal leaves the document as it was. Stacking order is array
 * order: slot 0 is the frame, the slots from 1 to below the count are parts, and restacking
 * rotates records within that run. Removing and clearing reset the slots they vacate to default
 * records, because operator== and the undo history compare all forty slots of a page, not just
 * those in use.
 */
#include "model/document/Document.h"

#include <algorithm>

#include "model/document/PartFields.h"
#include "model/document/PartKinds.h"

namespace
{

EditResult refused(EditError why)
{
    EditResult r;
    r.error = why;
    return r;
}

// `page` must have been checked already, since std::bitset::set throws on a position out of range.
// A slot of -1 means there is no part to point to.
EditResult changedPage(int page, int slot = -1)
{
    EditResult r;
    r.changed.set(page);
    r.slot = slot;
    return r;
}

bool validPage(int page)
{
    return page >= 0 && page < kPageCount;
}

PartRecord whiteFrame(QSize size)
{
    PartRecord frame;
    frame.Kind = pkFrame;
    frame.Width = size.width();
    frame.Height = size.height();
    SetFrameFill(frame, kWhite);
    SetFrameOutline(frame, kWhite);
    return frame;
}

} // namespace

Document Document::Blank(const PageSetup& setup, QSize frameSize)
{
    Document doc;
    doc.setup = setup;
    for (int p = 0; p < kPageCount; ++p) {
        doc.records[p][0] = whiteFrame(frameSize);
        doc.partCount[p] = 1;
    }
    return doc;
}

// The page is tested by itself first, because isPart answers false for a bad page and a bad slot
// alike.
EditError Document::partError(int page, int slot) const
{
    if (!validPage(page)) return EditError::BadPage;
    return isPart(page, slot) ? EditError::None : EditError::BadSlot;
}

bool Document::isPart(int page, int slot) const
{
    // The page test comes first so that partCount is not indexed out of range. With a count of 3,
    // only slots 1 and 2 pass.
    return validPage(page) && slot >= 1 && slot < partCount[page];
}

EditResult Document::add(int page, const PartRecord& rec)
{
    if (!validPage(page)) return refused(EditError::BadPage);
    if (!PlaceableKind(rec.Kind)) return refused(EditError::BadKind);
    if (partCount[page] >= kSlotsPerPage) return refused(EditError::PageFull);
    // The count is also the index of the first free slot: with 5 records, slots 0 to 4 are taken
    // and the new part goes into slot 5.
    const int slot = partCount[page];
    records[page][slot] = PartRecord();
    CopyRecordFields(rec, records[page][slot]);
    ++partCount[page];
    return changedPage(page, slot);
}

EditResult Document::replace(int page, int slot, const PartRecord& rec)
{
    if (const EditError e = partError(page, slot); e != EditError::None) return refused(e);
    if (!PlaceableKind(rec.Kind)) return refused(EditError::BadKind);
    CopyRecordFields(rec, records[page][slot]);
    return changedPage(page, slot);
}

EditResult Document::remove(int page, int slot)
{
    if (const EditError e = partError(page, slot); e != EditError::None) return refused(e);
    auto& recs = records[page];
    const int count = partCount[page];
    // Carries the removed record to the end of the run, where it is blanked. With a count of 5 and
    // slot 2, the records of slots 3 and 4 move to 2 and 3, and slot 4 is reset.
    std::rotate(recs.begin() + slot, recs.begin() + slot + 1, recs.begin() + count);
    recs[count - 1] = PartRecord();
    --partCount[page];
    return changedPage(page);
}

EditResult Document::bringToFront(int page, int slot)
{
    if (const EditError e = partError(page, slot); e != EditError::None) return refused(e);
    auto& recs = records[page];
    const int top = partCount[page] - 1;
    std::rotate(recs.begin() + slot, recs.begin() + slot + 1, recs.begin() + top + 1);
    return changedPage(page, top);
}

EditResult Document::sendToBack(int page, int slot)
{
    if (const EditError e = partError(page, slot); e != EditError::None) return refused(e);
    auto& recs = records[page];
    // Rotates the other way from bringToFront: for slot 3, the records in order 1, 2, 3 become 3,
    // 1, 2. The range starts at 1, so the frame stays in slot 0.
    std::rotate(recs.begin() + 1, recs.begin() + slot, recs.begin() + slot + 1);
    return changedPage(page, 1);
}

EditResult Document::setGeometry(int page, int slot, QRect bounds)
{
    if (const EditError e = partError(page, slot); e != EditError::None) return refused(e);
    // A width or height of zero is accepted, and the position is not checked.
    if (bounds.width() < 0 || bounds.height() < 0) return refused(EditError::BadSize);
    PartRecord& rec = records[page][slot];
    rec.Left = bounds.x();
    rec.Top = bounds.y();
    rec.Width = bounds.width();
    rec.Height = bounds.height();
    return changedPage(page, slot);
}

// The frame record itself stays, so the page keeps its size; only its colours and extras are
// reset.
EditResult Document::clearPage(int page)
{
    if (!validPage(page)) return refused(EditError::BadPage);
    auto& recs = records[page];
    for (int s = 1; s < kSlotsPerPage; ++s)
        recs[s] = PartRecord();
    SetFrameFill(recs[0], kWhite);
    SetFrameOutline(recs[0], kWhite);
    recs[0].Extras = QCborMap(); // a cleared page starts afresh
    partCount[page] = 1;
    return changedPage(page);
}

EditResult Document::copyPage(int source, int target)
{
    if (!validPage(source) || !validPage(target)) return refused(EditError::BadPage);
    if (source == target) return refused(EditError::SamePage);
    records[target] = records[source];
    partCount[target] = partCount[source];
    return changedPage(target);
}

EditResult Document::setPageColours(int page, uint32_t fill, uint32_t outline)
{
    if (!validPage(page)) return refused(EditError::BadPage);
    SetFrameFill(records[page][0], fill);
    SetFrameOutline(records[page][0], outline);
    return changedPage(page, 0);
}

EditResult Document::applyPageSetup(const PageSetup& newSetup, QSize frameSize)
{
    // Checked before the setup is assigned, so a refusal does not leave a new setup with old frame
    // sizes.
    if (frameSize.width() < 0 || frameSize.height() < 0) return refused(EditError::BadSize);
    setup = newSetup;
    EditResult r;
    for (int p = 0; p < kPageCount; ++p) {
        if (partCount[p] < 1) continue; // a page without a frame has nothing to size
        records[p][0].Width = frameSize.width();
        records[p][0].Height = frameSize.height();
        r.changed.set(p);
    }
    return r;
}

bool operator==(const Document& a, const Document& b)
{
    if (a.partCount != b.partCount || !(a.setup == b.setup) || a.extras != b.extras) return false;
    for (int p = 0; p < kPageCount; ++p)
        for (int s = 0; s < kSlotsPerPage; ++s)
            if (!SameRecord(a.records[p][s], b.records[p][s])) return false;
    return true;
}
