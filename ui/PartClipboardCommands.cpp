// Copying a part to the clipboard and pasting or duplicating it onto the active page.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

#include "model/PartClipboard.h"
#include "ui/CommandNumbers.h"
#include "ui/PartControl.h"
#include "ui/TMain.h"

void TMain::CopyPart(int slot)
{
    const int page = activePage();
    if (!Doc.isPart(page, slot)) return;
    const TPartRecord& rec = Doc.part(page, slot);
    // Carries the part in two forms: the record's bytes under the program's own format, which
    // pasting reads, and a description for programs that take plain text. The clipboard takes
    // ownership of the object, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kPartMimeType), PartClipboardBytes(rec));
    data->setText(PartDescription(rec));
    QApplication::clipboard()->setMimeData(data);
}

std::optional<TPartRecord> TMain::clipboardPart() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QString::fromLatin1(kPartMimeType))) return std::nullopt;
    return PartFromClipboardBytes(data->data(QString::fromLatin1(kPartMimeType)));
}

// Shared end of pasting and duplicating. The record comes by value because its position is
// overwritten before it is added. Returns the new slot, or -1 when nothing was added.
int TMain::addCopyOf(TPartRecord rec, QPoint at, const QString& stepName)
{
    const int page = activePage();
    // A full page ends here, before Edit is called with a step.
    if (FindFreeSlot(page, -1) < 0) return -1;
    rec.Left = at.x();
    rec.Top = at.y();
    const EditOutcome added =
        Edit([&](Document& doc) { return doc.add(page, rec); }, Step{stepName});
    // A drawing error does not undo the addition: it is shown, and a part that was added is still
    // selected and its slot returned.
    if (!added.drawingError.isEmpty()) showRenderError(added.drawingError);
    if (!added.result.ok()) return -1;
    // The copy is the part the user works on next.
    selectPart(slot(page, added.result.slot));
    return added.result.slot;
}

int TMain::PastePart()
{
    const std::optional<TPartRecord> rec = clipboardPart();
    if (!DocumentExists || !rec) return -1;
    return addCopyOf(*rec, PastePosition(Doc, activePage(), *rec), QStringLiteral("貼り付け"));
}

int TMain::DuplicatePart(int slot)
{
    const int page = activePage();
    if (!Doc.isPart(page, slot)) return -1;
    const TPartRecord rec = Doc.part(page, slot);
    // Tested before adding, because going past INT32_MAX would overflow. A part at 40, 60 is
    // duplicated to 50, 70; one too close to the limit in either direction gets its copy exactly
    // on top of it.
    const bool fits = rec.Left <= INT32_MAX - 10 && rec.Top <= INT32_MAX - 10;
    return addCopyOf(rec, fits ? QPoint(rec.Left + 10, rec.Top + 10) : QPoint(rec.Left, rec.Top),
                     QStringLiteral("複製"));
}

void TMain::addPartClipboardItems(QMenu* edit)
{
    QAction* copy = makeAction(QStringLiteral("EditCopyItem"), cmdEditCopy, QStringLiteral("ｺﾋﾟｰ"));
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* paste =
        makeAction(QStringLiteral("EditPasteItem"), cmdEditPaste, QStringLiteral("貼り付け"));
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    QAction* duplicate =
        makeAction(QStringLiteral("EditDuplicateItem"), cmdEditDuplicate, QStringLiteral("複製"));
    duplicate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QAction* remove =
        makeAction(QStringLiteral("EditDeleteItem"), cmdEditDelete, QStringLiteral("削除"));
    edit->addSeparator();
    edit->addActions({copy, paste, duplicate, remove});
    // Greyed while the menu is open when they have nothing to work on; the shortcuts stay
    // live and simply do nothing then.
    connect(edit, &QMenu::aboutToShow, this, [=, this] {
        const bool selected = currentSelectedSlot() >= 0;
        for (QAction* a : {copy, duplicate, remove})
            a->setEnabled(selected);
        // Pasting needs no selection, only a document and a clipboard part that can be read back,
        // so the clipboard is looked at each time the menu opens.
        paste->setEnabled(DocumentExists && clipboardPart().has_value());
    });
    // Qt does not fire the shortcut of a disabled action. Without this, a menu opened with nothing
    // selected would leave Ctrl+C dead even after a part is selected later.
    connect(edit, &QMenu::aboutToHide, this, [=, this] {
        for (QAction* a : {copy, paste, duplicate, remove})
            a->setEnabled(DocumentExists);
    });
}

void TMain::runEditPartCommand(int tag)
{
    // Handled ahead of the selection check, since pasting works with no part selected while the
    // other commands need one.
    if (tag == cmdEditPaste) {
        PastePart();
        return;
    }
    const int s = currentSelectedSlot();
    if (s < 0) return;
    switch (tag) {
    case cmdEditCopy:
        CopyPart(s);
        break;
    case cmdEditDuplicate:
        DuplicatePart(s);
        break;
    case cmdEditDelete:
        // DeletePart takes no slot, so the selection is made the current part before the call.
        CurrentPart = Selected;
        DeletePart();
        break;
    default:
        break;
    }
}
