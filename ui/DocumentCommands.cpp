// Saving the document to its file and opening a document file.

#include <QFileInfo>

#include "model/DocumentFile.h"
#include "model/FileNames.h"
#include "model/PageGeometry.h"
#include "output/DocumentPages.h"
#include "model/PartFields.h"
#include "ui/RenderPart.h"
#include "ui/TImageEx.h"
#include "ui/TMain.h"

bool TMain::SaveDocument(const QString& path)
{
    if (!WriteDocumentFile(path, EncodeDocument(Doc))) {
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
    const Document& file = *decoded.doc;
    // Pages are drawn from the page setup; a size no page can have is refused before
    // anything is allocated, and the open document stays.
    if (!PageSetupDrawable(file.setup, ScreenRenderContext())) {
        Ui->showError(this, UnusablePageSetupMessage());
        return false;
    }
    Doc.setup = file.setup;
    // Photos still waiting for the document being closed are not decoded.
    QueuedPhotos.clear();
    PhotoPool.clear();
    NewDocument();
    DocumentFolder = QFileInfo(path).absolutePath();
    // The frames keep the size of the page setup on this screen and take the file's
    // colours; a part whose calendar cannot be drawn is still kept with its record, so
    // the document stays whole and the next save keeps it. The error is told once.
    // Photos are decoded in the background, the page shown first, so the window shows the
    // page's other parts at once.
    PhotosInBackground = true;
    const EditOutcome opened = Edit(
        [&](Document& doc) {
            EditResult all;
            for (int p = 0; p < kPageCount; ++p) {
                doc.setPageColours(p, FrameFill(file.frame(p)), FrameOutline(file.frame(p)));
                for (int s = 1; s < file.count(p); ++s)
                    doc.records[p][s] = file.part(p, s);
                doc.partCount[p] = file.count(p);
                all.changed.set(p);
            }
            return all;
        },
        Mark::Unmodified);
    PhotosInBackground = false;
    setStatusText(0, BareName(path));
    Modified = false;
    if (!opened.drawingError.isEmpty()) showRenderError(opened.drawingError);
    return true;
}

void TMain::OpenAtStart(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    OpenFileName = full;
    OpenDocument(full);
}
