// Saving the document to its file and opening a document file.

#include <QFileInfo>

#include "model/DocumentFile.h"
#include "model/FileNames.h"
#include "model/PageGeometry.h"
#include "output/DocumentPages.h"
#include "ui/RenderPart.h"
#include "ui/TImageEx.h"
#include "ui/TMain.h"

bool TMain::SaveDocument(const QString& path)
{
    auto doc = std::make_unique<DocumentImage>();
    for (int p = 0; p < kPages; ++p) {
        const int count = PartCount(p);
        for (int s = 0; s < count; ++s) {
            TPartRecord rec;
            GetPartRecord(*slot(p, s), rec);
            const QPoint at = pagePosition(slot(p, s));
            rec.Left = KeptOrControl(rec.Left, at.x(), ControlCoordinate);
            rec.Top = KeptOrControl(rec.Top, at.y(), ControlCoordinate);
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
    const DocumentImage& doc = *decoded.doc;
    // Pages are drawn from the page setup; a size no page can have is refused before
    // anything is allocated, and the open document stays.
    if (!PageSetupDrawable(doc.setup, ScreenRenderContext())) {
        Ui->showError(this, UnusablePageSetupMessage());
        return false;
    }
    PageSetup = doc.setup;
    NewDocument();
    DocumentFolder = QFileInfo(path).absolutePath();
    const RenderContext ctx = ScreenRenderContext();
    // A part whose calendar cannot be drawn is still created with its record, so the
    // document stays whole and the next save keeps it; the error is told once.
    QString firstError;
    for (int p = 0; p < kPages; ++p) {
        const TPartRecord& frame = doc.records[p][0];
        SetFrameColours(p, uint32_t(frame.Param1), uint32_t(frame.Param2));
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
