// Copying a part to the clipboard and pasting or duplicating it onto the active page.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "model/PartClipboard.h"
#include "ui/TMain.h"

void TMain::CopyPart(int slot)
{
    const int page = activePage();
    if (!Doc.isPart(page, slot)) return;
    const TPartRecord& rec = Doc.part(page, slot);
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

int TMain::addCopyOf(TPartRecord rec, QPoint at, const QString& stepName)
{
    const int page = activePage();
    if (FindFreeSlot(page, -1) < 0) return -1;
    rec.Left = at.x();
    rec.Top = at.y();
    const EditOutcome added =
        Edit([&](Document& doc) { return doc.add(page, rec); }, Step{stepName});
    if (!added.drawingError.isEmpty()) showRenderError(added.drawingError);
    return added.result.ok() ? added.result.slot : -1;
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
    const bool fits = rec.Left <= INT32_MAX - 10 && rec.Top <= INT32_MAX - 10;
    return addCopyOf(rec, fits ? QPoint(rec.Left + 10, rec.Top + 10) : QPoint(rec.Left, rec.Top),
                     QStringLiteral("複製"));
}
