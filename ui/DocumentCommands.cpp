// Saving the document to its file and opening a document file.

#include <QFileInfo>

#include "model/DocumentFile.h"
#include "model/PartFields.h"
#include "model/FileNames.h"
#include "ui/RenderPart.h"
#include "ui/TImageEx.h"
#include "ui/TMain.h"

bool TMain::SaveDocument(const QString& path)
{
    auto doc = std::make_unique<Document>();
    for (int p = 0; p < kPageCount; ++p) {
        const int count = PartCount(p);
        for (int s = 0; s < count; ++s) {
            TPartRecord rec;
            GetPartRecord(*slot(p, s), rec);
            const QPoint at = pagePosition(slot(p, s));
            rec.Left = at.x();
            rec.Top = at.y();
            doc->records[p][s] = rec;
        }
        doc->partCount[p] = count;
    }
    doc->setup = PageSetup;
    if (!WriteDocumentFile(path, EncodeDocument(*doc))) {
        Ui->showError(this, DocumentWriteMessage());
        return false;
    }
    setStatusText(0, BareName(path));
    DocumentFolder = QFileInfo(path).absolutePath();
    return true;
}

bool TMain::OpenDocument(const QString& path)
{
    const DecodedDocument decoded = ReadDocumentFile(path);
    if (!decoded.doc) {
        Ui->showError(this, DocumentReadMessage());
        return false;
    }
    const Document& doc = *decoded.doc;
    PageSetup = doc.setup;
    NewDocument();
    DocumentFolder = QFileInfo(path).absolutePath();
    const RenderContext ctx = ScreenRenderContext();
    // A part whose calendar cannot be drawn is still created with its record, so the
    // document stays whole and the next save keeps it; the error is told once.
    QString firstError;
    for (int p = 0; p < kPageCount; ++p) {
        const TPartRecord& frame = doc.records[p][0];
        SetFrameColours(p, FrameFill(frame), FrameOutline(frame));
        for (int s = 1; s < doc.partCount[p]; ++s) {
            const TPartRecord& rec = doc.records[p][s];
            recreatePart(rec, QPoint(rec.Left, rec.Top), p, s, ctx, firstError);
        }
        setPartCount(p, doc.partCount[p]);
        updatePageExtent(p);
    }
    setStatusText(0, BareName(path));
    Modified = false;
    if (!firstError.isEmpty())
        showRenderError(firstError);
    return true;
}

void TMain::OpenAtStart(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    OpenFileName = full;
    OpenDocument(full);
}
