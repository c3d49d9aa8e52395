// The PDF of the whole calendar and the print preview: two file-menu commands that draw
// every page with parts as printing does, into one PDF or onto Qt's preview.

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "output/DocumentPages.h"
#include "output/DocumentPdf.h"
#include "output/ImageExport.h"
#include "ui/CommandNumbers.h"
#include "ui/PagePrinter.h"
#include "ui/TMain.h"

void TMain::addPdfAndPreviewItems(QMenu* fileMenu)
{
    // Each new item sits just after its kin and is enabled whenever its kin is, so the
    // rest of the menu needs to know nothing about them.
    const auto placeAfter = [&](const QString& kinName, const QString& name, int tag,
                                const QString& caption) {
        QAction* kin = findAction(this, kinName);
        QAction* item = makeAction(name, tag, caption);
        const QList<QAction*> items = fileMenu->actions();
        const qsizetype at = items.indexOf(kin);
        fileMenu->insertAction(at + 1 < items.size() ? items[at + 1] : nullptr, item);
        item->setEnabled(kin->isEnabled());
        connect(kin, &QAction::changed, item, [kin, item] { item->setEnabled(kin->isEnabled()); });
    };
    placeAfter(QStringLiteral("Mm1_7"), QStringLiteral("Mm1_8"), cmdSavePdf,
               QStringLiteral("PDFで保存"));
    placeAfter(QStringLiteral("Mm1_4"), QStringLiteral("Mm1_9"), cmdPrintPreview,
               QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"));
}

void TMain::SaveDocumentPdf(const QString& path)
{
    const RenderContext ctx = OutputContext();
    const QList<int> pages = PageSetupDrawable(Doc.setup, ctx) ? PagesWithParts(Doc) : QList<int>();
    if (pages.isEmpty()) {
        Ui->showWarning(this, EmptyPagesMessage());
        return;
    }
    // The document and its photos are never written over.
    if (!OverwrittenInput(path, documentFiles()).isEmpty()) {
        Ui->showWarning(this, PdfFailureMessage());
        return;
    }
    const QString label = QStringLiteral("PDFを保存しています…");
    const auto progress = [&](int done, int total) {
        return Ui->showProgress(this, label, done, total);
    };
    const PdfOutcome outcome = WriteDocumentPdf(Doc, pages, ctx, path, progress);
    ReturnFreedMemory();
    switch (outcome) {
    case PdfOutcome::Written:
    case PdfOutcome::Cancelled:
        break;
    case PdfOutcome::NoPages:
        Ui->showWarning(this, EmptyPagesMessage());
        break;
    case PdfOutcome::NoRoom:
        Ui->showWarning(this, NoRoomMessage());
        break;
    case PdfOutcome::Failed:
        // The progress dialog closes with the failure before the message shows.
        Ui->showProgress(this, label, pages.size(), pages.size());
        Ui->showWarning(this, PdfFailureMessage());
        break;
    }
}

void TMain::PaintPrintedPages(QPrinter& printer)
{
    const RenderContext ctx = OutputContext();
    PrintDevice device;
    device.printable = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    device.dpiX = printer.logicalDpiX();
    device.dpiY = printer.logicalDpiY();
    // The preview keeps every page it is shown at once: photos at a screen's needs, not
    // the printer's, each page's within its budget.
    device.photoDpi = kPreviewPhotoDpi;
    OutputPictures pictures;
    QPainter painter(&printer);
    bool first = true;
    for (int page : PagesWithParts(Doc)) {
        if (!first) printer.newPage();
        first = false;
        PaintPrintedPage(painter, Doc, page, ctx, device, nullptr, nullptr, pictures.cache());
    }
}

void TMain::PrintPreview()
{
    const RenderContext ctx = OutputContext();
    if (!PageSetupDrawable(Doc.setup, ctx) || PagesWithParts(Doc).isEmpty()) {
        Ui->showWarning(this, EmptyPagesMessage());
        return;
    }
    Printer->setPageOrientation(PageOrientation(Doc.setup));
    bool printAsked = false;
    {
        QPrintPreviewDialog preview(Printer.get(), this);
        preview.setWindowTitle(QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"));
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* printer) { PaintPrintedPages(*printer); });
        // The preview's own print button would send every page as one job; it runs the
        // print command instead, which sends one job per page.
        const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        for (QAction* a : preview.findChildren<QAction*>()) {
            if (a->text() != printText) continue;
            disconnect(a, nullptr, &preview, nullptr);
            connect(a, &QAction::triggered, &preview, [&] {
                printAsked = true;
                preview.accept();
            });
        }
        Ui->runDialog(preview);
    }
    ReturnFreedMemory(); // the pages the preview held
    if (printAsked) PrintPages();
}
