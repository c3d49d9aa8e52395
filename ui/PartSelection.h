#pragma once

#include <array>

#include <QObject>

#include "model/document/Document.h"

// The one selected part: a page and a slot, or none. Outlined on its page (with handles on
// a photo); the pop-up menu, the arrow keys, Tab, Delete, Enter, copy and paste act on it.
// When a page's parts are rebuilt after an edit, undo or redo, the selection follows its
// part to its new slot, and goes when the part is gone.
class PartSelection : public QObject
{
    Q_OBJECT
public:
    using SlotMap = std::array<int, kSlotsPerPage>; // old slot -> new slot, -1: gone

    explicit PartSelection(QObject* parent = nullptr) : QObject(parent) {}

    int page() const { return Page; }
    int slot() const { return Slot; }
    bool isEmpty() const { return Slot < 0; }
    // The selected slot when it is on `page`, else -1.
    int slotOn(int page) const { return page == Page ? Slot : -1; }

    void select(int page, int slot)
    {
        if (page == Page && slot == Slot) return;
        const int before = Page;
        Page = slot < 0 ? -1 : page;
        Slot = slot < 0 ? -1 : slot;
        emit changed(before, Page);
    }
    void clear() { select(-1, -1); }
    void follow(int page, const SlotMap& movedTo)
    {
        if (page != Page || Slot < 0) return;
        const int now = movedTo[Slot];
        if (now == Slot) return;
        if (now < 0)
            clear();
        else
            Slot = now;
        emit changed(page, Page);
    }

signals:
    // The selection left `before` and/or came to `after` (either may be -1 or the same).
    void changed(int before, int after);

private:
    int Page = -1;
    int Slot = -1;
};
