// Output commands of the main window: composing a page, saving it as a picture,
// printing, the page setup, help and about.

#include <QPrinter>

#include "model/PartStrings.h"
#include "model/PageGeometry.h"
#include "output/DocumentPages.h"
#include "output/DocumentPdf.h"
#include "output/ImageExport.h"
#include "output/PrintGeometry.h"
#include "ui/PagePrinter.h"
#include "ui/PageSetupDialog.h"
#include "ui/RenderPart.h"
#include "ui/PartControl.h"
#include "ui/TMain.h"
#include "ui/AboutDialog.h"

namespace
{
// Said when an export or a print run writes nothing because its pages hold only frames.
const QString kEmptyPageMessage = QStringLiteral("このﾍﾟｰｼﾞには部品がありません。");
} // namespace

QString EmptyPagesMessage()
{
    return kEmptyPageMessage;
}

QString NoRoomMessage()
{
    return QStringLiteral("余白が大きすぎるため印刷できません。\n"
                          "ﾍﾟｰｼﾞ設定の余白を確認して下さい。");
}

RenderContext TMain::OutputContext() const
{
    RenderContext ctx = ScreenRenderContext();
    ctx.documentFolder = DocumentFolder;
    return ctx;
}

bool TMain::RenderPage(int page, QImage& dest) const
{
    // The page picture is drawn from the document, as the exporter draws it, not gathered
    // from the part controls; the controls' failures were shown when they were drawn.
    const RenderContext ctx = OutputContext();
    return ComposeDocumentPage(Doc, page, ctx, dest, nullptr, nullptr, kPagePictureBytes,
                               &Pictures);
}

void TMain::SavePageImage(int page, const QString& path)
{
    QImage bitmap;
    if (!RenderPage(page, bitmap)) {
        Ui->showWarning(this, kEmptyPageMessage);
        return;
    }
    if (!OverwrittenInput(path, documentFiles()).isEmpty()) {
        Ui->showWarning(this, ExportOntoInputMessage());
        return;
    }
    if (!WritePageImage(bitmap, path)) Ui->showWarning(this, ExportFailureMessage());
}

QStringList TMain::documentFiles() const
{
    // Photos count where the window reads them, as for the exporter.
    return DocumentInputFiles(Doc, {OpenFileName, SaveFileName}, DocumentFolder);
}

void TMain::PrintPages()
{
    // The paper turns with the page; the user may still turn it back in the dialog.
    Printer->setPageOrientation(PageOrientation(Doc.setup));
    const auto choice = Ui->choosePrint(this, *Printer, kPageCount);
    if (!choice) return;
    const int first = choice->rangeChosen ? std::clamp(choice->fromPage, 1, kPageCount) - 1 : 0;
    const int end = choice->rangeChosen ? std::clamp(choice->toPage, 0, kPageCount) : kPageCount;
    PrinterSink sink(*Printer);
    PrintPagesTo(sink, first, end);
}

void TMain::PrintPagesTo(PrintSink& sink, int first, int end)
{
    // Each page is drawn again on the printer at its resolution, not stretched from the
    // screen's picture; the placement (margins, proportions) is worked out per device.
    PrintDevice device;
    device.printable = sink.printableSize();
    device.dpiX = sink.dpiX();
    device.dpiY = sink.dpiY();
    const PrintTarget target = PrintTargetRect(device.printable.width(), device.printable.height(),
                                               device.dpiX, device.dpiY, Doc.setup);
    const RenderContext ctx = OutputContext();
    const QList<int> pages =
        PageSetupDrawable(Doc.setup, ctx) ? PagesWithParts(Doc, first, end) : QList<int>();
    if (pages.isEmpty()) {
        Ui->showWarning(this, kEmptyPageMessage);
        return;
    }
    if (target.leavesNoRoom()) {
        // Margins that meet leave no paper to print on: say so once, print nothing.
        Ui->showWarning(this, NoRoomMessage());
        return;
    }
    OutputPictures pictures;
    for (int i : pages) {
        if (!sink.beginJob(PrintJobTitle(i + 1), i + 1)) {
            Ui->showError(this, sink.errorText());
            return;
        }
        PaintPrintedPage(sink.painter(), Doc, i, ctx, device, nullptr, nullptr, pictures.cache());
        if (!sink.endJob()) {
            Ui->showError(this, sink.errorText());
            return;
        }
    }
}

void TMain::PageSetupCommand()
{
    // The dialog keeps what it took before a faulty field even when it is cancelled; the
    // frames follow only an accepted page setup.
    TPageSetup setup = Doc.setup;
    bool accepted = false;
    {
        PageSetupDialog dialog(this, *Ui, setup, ProgramFolder());
        accepted = Ui->runDialog(dialog) == QDialog::Accepted;
    }
    if (accepted) {
        ApplyPageSetup(setup);
        return;
    }
    Edit(
        [&](Document& doc) {
            doc.setup = setup;
            return EditResult();
        },
        Step{QStringLiteral("ﾍﾟｰｼﾞ設定")});
}

void TMain::ApplyPageSetup(const TPageSetup& setup)
{
    const RenderContext ctx = ScreenRenderContext();
    const QSize size = PageSizePixels(setup, ctx.dpiX, ctx.dpiY);
    Edit([&](Document& doc) { return doc.applyPageSetup(setup, size); },
         Step{QStringLiteral("ﾍﾟｰｼﾞ設定")});
}

void TMain::OpenHelp()
{
    Ui->openUrl(ProgramFolder() + QStringLiteral("/ヘルプ.htm"));
}

void TMain::CloseHelpWindow()
{
    // The help page opens in whatever browser the desktop prefers, in a window this
    // program neither owns nor can identify with certainty, so it is left alone.
}

void TMain::ShowAbout()
{
    AboutDialog dialog(this, *Ui);
    Ui->runDialog(dialog);
}
