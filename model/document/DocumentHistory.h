#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <vector>

#include <QString>

#include "model/document/Document.h"

// The undo history of one document: a bounded list of steps, each holding only the part
// records, counts, page setup and document extras that the step changed, before and after (never
// pictures, which are made again from the records). Steps recorded in a row with the same non-zero
// merge id are one step, so a drag made of many mouse moves, or a run of key moves, is
// undone at once; a step whose merged changes cancel out disappears. It also knows which
// point in the history is the state last saved or opened, so "modified" follows undo.
class DocumentHistory
{
public:
    static constexpr int kDefaultLimit = 100;
    explicit DocumentHistory(int limit = kDefaultLimit) : limit(limit) {}

    // Records the change from `before` to `after` on the pages in `pages` and the page
    // setup as a step named `name`. False when nothing differs (no step is made).
    bool record(const Document& before, const Document& after, PageSet pages, const QString& name,
                int mergeId = 0);

    bool canUndo() const { return done > 0; }
    bool canRedo() const { return done < int(steps.size()); }
    QString undoName() const; // empty when there is nothing to undo
    QString redoName() const;

    // Puts `doc` back as it was before the last step done (or after the next step undone)
    // and returns the pages that changed; nothing happens and no page is named when there
    // is no such step.
    PageSet undo(Document& doc);
    PageSet redo(Document& doc);

    // Forgets every step. The document as it stands is the saved state when `saved`;
    // otherwise no state in the history is (a restored copy that was never saved).
    void clear(bool saved = true);
    // The document as it stands is the saved state.
    void markSaved()
    {
        savedAt = done;
        parked.clear();
    }
    bool atSavedState() const { return savedAt == done; }

    int stepCount() const { return int(steps.size()); }
    // Memory the steps hold, for keeping an eye on the bound.
    std::size_t bytes() const;

private:
    struct SlotChange {
        int page;
        int slot;
        PartRecord before;
        PartRecord after;
    };
    struct Step {
        QString name;
        int mergeId = 0;
        PageSet pages;
        std::vector<SlotChange> changes;
        std::array<int32_t, kPageCount> countBefore{};
        std::array<int32_t, kPageCount> countAfter{};
        PageSetup setupBefore;
        PageSetup setupAfter;
        QCborMap extrasBefore; // the document's extras
        QCborMap extrasAfter;

        bool empty() const;
    };
    static Step diff(const Document& before, const Document& after, PageSet pages);
    static void mergeInto(Step& older, const Step& newer);
    static PageSet apply(const Step& step, Document& doc, bool forward);

    int limit;
    std::deque<Step> steps;
    int done = 0;    // steps[0, done) are done; the rest can be redone
    int savedAt = 0; // `done` at the saved state; -1 when no state in the history is saved
    // The undone steps a merging step replaced, back in place should it come to nothing.
    std::deque<Step> parked;
    int parkedSavedAt = 0;
};
