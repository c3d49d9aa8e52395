#include "model/document/DocumentHistory.h"

#include <algorithm>

bool DocumentHistory::Step::empty() const
{
    return changes.empty() && countBefore == countAfter && setupBefore == setupAfter &&
           extrasBefore == extrasAfter;
}

DocumentHistory::Step DocumentHistory::diff(const Document& before, const Document& after,
                                            PageSet pages)
{
    Step step;
    step.countBefore = before.partCount;
    step.countAfter = after.partCount;
    step.setupBefore = before.setup;
    step.setupAfter = after.setup;
    step.extrasBefore = before.extras;
    step.extrasAfter = after.extras;
    for (int p = 0; p < kPageCount; ++p) {
        if (!pages.test(p)) continue;
        // Slots above both counts are compared too: a removed part leaves an empty record
        // behind, and the file keeps every slot.
        for (int s = 0; s < kSlotsPerPage; ++s)
            if (!SameRecord(before.records[p][s], after.records[p][s]))
                step.changes.push_back({p, s, before.records[p][s], after.records[p][s]});
        if (before.partCount[p] != after.partCount[p] ||
            (!step.changes.empty() && step.changes.back().page == p))
            step.pages.set(p);
    }
    // A change of the document's extras (its own days) redraws the pages the operation
    // named, though no record on them changed.
    if (before.extras != after.extras) step.pages |= pages;
    return step;
}

void DocumentHistory::mergeInto(Step& older, const Step& newer)
{
    // The older step keeps its "before" of every slot; the newer one gives the "after".
    for (const SlotChange& change : newer.changes) {
        const auto same = std::find_if(older.changes.begin(), older.changes.end(), [&](auto& c) {
            return c.page == change.page && c.slot == change.slot;
        });
        if (same == older.changes.end())
            older.changes.push_back(change);
        else
            same->after = change.after;
    }
    std::erase_if(older.changes, [](const SlotChange& c) { return SameRecord(c.before, c.after); });
    older.countAfter = newer.countAfter;
    older.setupAfter = newer.setupAfter;
    older.extrasAfter = newer.extrasAfter;
    older.pages.reset();
    for (const SlotChange& c : older.changes)
        older.pages.set(c.page);
    for (int p = 0; p < kPageCount; ++p)
        if (older.countBefore[p] != older.countAfter[p]) older.pages.set(p);
}

bool DocumentHistory::record(const Document& before, const Document& after, PageSet pages,
                             const QString& name, int mergeId)
{
    Step step = diff(before, after, pages);
    // A step that continues the last one (the same drag) joins it, unless the document was
    // saved in between or the last step has been undone.
    const bool joins = mergeId != 0 && done > 0 && done == int(steps.size()) &&
                       steps.back().mergeId == mergeId && savedAt != done;
    if (joins) {
        mergeInto(steps.back(), step);
        if (steps.back().empty()) { // back where it started: no step at all
            steps.pop_back();
            --done;
            // ... and the steps it put aside can be redone again.
            steps.insert(steps.end(), parked.begin(), parked.end());
            if (!parked.empty()) savedAt = parkedSavedAt;
            parked.clear();
        }
        return true;
    }
    if (step.empty()) return false;
    step.name = name;
    step.mergeId = mergeId;
    // A new step drops the steps that were undone; a saved state among them is gone. A
    // step that may still come to nothing (a drag) keeps them aside until it is over.
    parked.clear();
    if (mergeId != 0) {
        parked.assign(steps.begin() + done, steps.end());
        parkedSavedAt = savedAt;
    }
    steps.erase(steps.begin() + done, steps.end());
    if (savedAt > done) savedAt = -1;
    steps.push_back(std::move(step));
    ++done;
    while (int(steps.size()) > limit) {
        steps.pop_front();
        --done;
        if (savedAt >= 0) savedAt = savedAt == 0 ? -1 : savedAt - 1;
    }
    return true;
}

QString DocumentHistory::undoName() const
{
    return canUndo() ? steps[done - 1].name : QString();
}

QString DocumentHistory::redoName() const
{
    return canRedo() ? steps[done].name : QString();
}

PageSet DocumentHistory::apply(const Step& step, Document& doc, bool forward)
{
    for (const SlotChange& c : step.changes)
        doc.records[c.page][c.slot] = forward ? c.after : c.before;
    doc.partCount = forward ? step.countAfter : step.countBefore;
    doc.setup = forward ? step.setupAfter : step.setupBefore;
    doc.extras = forward ? step.extrasAfter : step.extrasBefore;
    return step.pages;
}

PageSet DocumentHistory::undo(Document& doc)
{
    parked.clear();
    if (!canUndo()) return {};
    --done;
    return apply(steps[done], doc, false);
}

PageSet DocumentHistory::redo(Document& doc)
{
    parked.clear();
    if (!canRedo()) return {};
    ++done;
    return apply(steps[done - 1], doc, true);
}

void DocumentHistory::clear(bool saved)
{
    steps.clear();
    parked.clear();
    done = 0;
    savedAt = saved ? 0 : -1;
}

std::size_t DocumentHistory::bytes() const
{
    std::size_t total = 0;
    for (const Step& s : steps)
        total += sizeof(Step) + s.changes.capacity() * sizeof(SlotChange);
    return total;
}
