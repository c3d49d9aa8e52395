#include "ui/OutputCommands.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>

#include "model/files/FileNames.h"
#include "model/document/NewPartDefaults.h"
#include "model/document/PageGeometry.h"
#include "model/files/RegularFile.h"
#include "model/files/UserTables.h"
#include "output/DocumentPages.h"
#include "output/DocumentPdf.h"
#include "output/Exporter.h"
#include "output/ImageExport.h"
#include "output/PageExport.h"
#include "output/PrintGeometry.h"
#include "ui/AboutDialog.h"
#include "ui/DocumentCommands.h"
#include "ui/HelpWindow.h"
#include "ui/ModalUi.h"
#include "ui/OutputNotice.h"
#include "ui/PagePrinter.h"
#include "ui/PageSetupDialog.h"
#include "ui/PhotoLoader.h"
#include "ui/RenderPart.h"

namespace
{
// Said when an export or a print run writes nothing because its pages hold only frames.
const QString kEmptyPageMessage = QStringLiteral("このﾍﾟｰｼﾞには部品がありません。");

// What a printer made for the moment takes over from `from`: the paper, the margins and
// the job's settings, so it draws pages as `from` would print them.
void TakePrinterSettings(QPrinter& to, const QPrinter& from)
{
    if (from.outputFormat() == QPrinter::PdfFormat) to.setOutputFormat(QPrinter::PdfFormat);
    to.setResolution(from.resolution());
    to.setFullPage(from.fullPage());
    to.setPageLayout(from.pageLayout());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setDocName(from.docName());
}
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

RenderContext OutputCommands::outputContext() const
{
    RenderContext ctx = ScreenRenderContext();
    ctx.documentFolder = Controller.folder();
    return ctx;
}

bool OutputCommands::renderPage(int page, QImage& dest) const
{
    // The page picture is drawn from the document, as the exporter draws it, not gathered
    // from the part controls; the controls' failures were shown when they were drawn.
    return ComposeDocumentPage(Controller.document(), page, outputContext(), dest, nullptr, nullptr,
                               kPagePictureBytes, &Photos.cache());
}

std::optional<QString> OutputCommands::choosePictureFile(const QString& title,
                                                         bool confirmOverwrite)
{
    ModalUi::FileRequest r;
    r.save = true;
    r.title = title;
    r.filter = QStringLiteral("JPEGｲﾒｰｼﾞ (*.jpg)|*.jpg;*.jpeg|PNGｲﾒｰｼﾞ (*.png)|*.png|"
                              "ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp|全てのﾌｧｲﾙ (*.*)|*.*");
    r.defaultSuffix = QStringLiteral("jpg");
    // Named after the document; the folder is the one the last picture went to.
    const QString own = Controller.path();
    r.directory = FolderOf(ImageFileName.isEmpty() ? own : ImageFileName);
    r.fileName = SuggestedDocumentName(Controller.document(), own);
    r.confirmOverwrite = confirmOverwrite;
    r.picturePreview = true;
    // The resolution beside the file name; the last one chosen is offered again.
    r.optionLabel = QStringLiteral("解像度:");
    for (int dpi : kOfferedPictureDpis) {
        r.options.append(QStringLiteral("%1 dpi").arg(dpi));
        if (dpi == ImageDpi) r.option = int(r.options.size()) - 1;
    }
    int chosenDpi = r.option;
    r.chosenOption = &chosenDpi;
    const auto path = Ui.chooseFile(Parent, r);
    if (!path) return std::nullopt;
    ImageFileName = *path;
    ImageDpi =
        kOfferedPictureDpis[std::clamp<int>(chosenDpi, 0, std::size(kOfferedPictureDpis) - 1)];
    return path;
}

void OutputCommands::saveImage()
{
    if (const auto path = choosePictureFile(QStringLiteral("画像としてｲﾒｰｼﾞの保存"), true))
        savePageImage(Pages.activePage(), *path, ImageDpi);
}

void OutputCommands::saveAllImages()
{
    // The dialog's name is the pattern of the files; those it would write over are asked
    // about here, since the name itself is not written.
    const auto path = choosePictureFile(QStringLiteral("全ﾍﾟｰｼﾞを画像で保存"), false);
    if (!path) return;
    QStringList existing;
    for (int page : PagesWithParts(Controller.document())) {
        const QString name = NumberedPageName(*path, page + 1);
        if (QFileInfo::exists(name)) existing.append(FileNameOf(name));
    }
    if (!existing.isEmpty()) {
        constexpr int kListed = 4;
        QString names = QStringList(existing.mid(0, kListed)).join(u'\n');
        if (existing.size() > kListed)
            names += QStringLiteral("\n…ほか%1個").arg(existing.size() - kListed);
        if (!Ui.askYesNo(Parent,
                         QStringLiteral("次のﾌｧｲﾙは既に有ります。上書きしますか？\n%1").arg(names)))
            return;
    }
    writeImages(PagesWithParts(Controller.document()), *path, ImageDpi, true);
}

ExportSettings OutputCommands::exportSettings(QList<int> pages) const
{
    ExportSettings settings;
    settings.pages = std::move(pages);
    settings.documentPaths = {Documents.openFileName(), Documents.saveFileName()};
    settings.cache = &Photos.cache();
    return settings;
}

void OutputCommands::savePageImage(int page, const QString& path, int dpi)
{
    writeImages({page}, path, dpi, false);
}

void OutputCommands::writeImages(const QList<int>& pages, const QString& path, int dpi,
                                 bool numbered)
{
    ExportSettings settings = exportSettings(pages);
    // The picture dialog writes pictures only: a name ending in .pdf gets JPEG data too.
    settings.format = ExportFormatOf(path, FormatChoice::Picture);
    settings.dpi = dpi;
    settings.numbered = numbered;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ExportResult result =
        ExportDocument(Controller.document(), outputContext(), path, settings);
    QApplication::restoreOverrideCursor();
    // Photos drawn as the placeholder were shown when the page was drawn on screen.
    QString warning;
    switch (result.status) {
    case ExportStatus::Written:
        announceWritten(result.written.size() > 1
                            ? QStringLiteral("画像を%1個保存しました").arg(result.written.size())
                            : QStringLiteral("画像を保存しました"),
                        result.written);
        return;
    case ExportStatus::Cancelled:
        return;
    case ExportStatus::NothingToWrite:
        warning = kEmptyPageMessage;
        break;
    case ExportStatus::Failed:
        warning = ExportFailureMessage();
        break;
    case ExportStatus::Refused:
        warning = result.refusal == ExportRefusal::OntoInput  ? ExportOntoInputMessage()
                  : result.refusal == ExportRefusal::TooLarge ? PageTooLargeMessage()
                                                              : kEmptyPageMessage;
        break;
    }
    Ui.showWarning(Parent, warning);
}

void OutputCommands::announceWritten(const QString& what, const QStringList& files)
{
    OutputNotice::of(StatusBar, Ui).announce(what, files);
}

void OutputCommands::print()
{
    // The paper turns with the page; the user may still turn it back in the dialog.
    QPrinter& printer = Printer;
    printer.setPageOrientation(PageOrientation(Controller.document().setup));
    const auto choice = Ui.choosePrint(Parent, printer, kPageCount);
    if (!choice) return;
    const int first = choice->rangeChosen ? std::clamp(choice->fromPage, 1, kPageCount) - 1 : 0;
    const int end = choice->rangeChosen ? std::clamp(choice->toPage, 0, kPageCount) : kPageCount;
    PrinterSink sink(printer);
    printPagesTo(sink, first, end);
}

void OutputCommands::printPagesTo(PrintSink& sink, int first, int end)
{
    const Document& doc = Controller.document();
    // Each page is drawn again on the printer at its resolution, not stretched from the
    // screen's picture; the placement (margins, proportions) is worked out per device.
    PrintDevice device;
    device.printable = sink.printableSize();
    device.dpiX = sink.dpiX();
    device.dpiY = sink.dpiY();
    const PrintTarget target = PrintTargetRect(device.printable.width(), device.printable.height(),
                                               device.dpiX, device.dpiY, doc.setup);
    const RenderContext ctx = outputContext();
    const QList<int> pages =
        PageSetupDrawable(doc.setup, ctx) ? PagesWithParts(doc, first, end) : QList<int>();
    if (pages.isEmpty()) {
        Ui.showWarning(Parent, kEmptyPageMessage);
        return;
    }
    if (target.leavesNoRoom()) {
        // Margins that meet leave no paper to print on: say so once, print nothing.
        Ui.showWarning(Parent, NoRoomMessage());
        return;
    }
    OutputPictures pictures;
    for (int i : pages) {
        if (!sink.beginJob(PrintJobTitle(i + 1), i + 1)) {
            Ui.showError(Parent, sink.errorText());
            return;
        }
        PaintPrintedPage(sink.painter(), doc, i, ctx, device, nullptr, nullptr, pictures.cache());
        if (!sink.endJob()) {
            Ui.showError(Parent, sink.errorText());
            return;
        }
    }
}

void OutputCommands::savePdf()
{
    ModalUi::FileRequest r;
    r.save = true;
    r.title = QStringLiteral("PDFで保存");
    r.filter = QStringLiteral("PDFﾌｧｲﾙ (*.pdf)|*.pdf");
    r.defaultSuffix = QStringLiteral("pdf");
    const QString own = Controller.path();
    r.directory = FolderOf(PdfFileName.isEmpty() ? own : PdfFileName);
    r.fileName = SuggestedDocumentName(Controller.document(), own);
    r.confirmOverwrite = true;
    if (const auto path = Ui.chooseFile(Parent, r)) {
        PdfFileName = *path;
        saveDocumentPdf(*path);
    }
}

void OutputCommands::saveDocumentPdf(const QString& path)
{
    ModalUi& ui = Ui;
    const QString label = QStringLiteral("PDFを保存しています…");
    int pageCount = 0;
    ExportSettings settings = exportSettings(PagesWithParts(Controller.document()));
    settings.format = ExportFormat::Pdf; // whatever the name
    settings.progress = [&](int done, int total) {
        pageCount = total;
        return ui.showProgress(Parent, label, done, total);
    };
    const ExportResult result =
        ExportDocument(Controller.document(), outputContext(), path, settings);
    ReturnFreedMemory();
    switch (result.status) {
    case ExportStatus::Written:
        announceWritten(QStringLiteral("PDFを保存しました"), result.written);
        break;
    case ExportStatus::Cancelled:
        break;
    case ExportStatus::NothingToWrite:
        ui.showWarning(Parent, EmptyPagesMessage());
        break;
    case ExportStatus::Refused:
        // The document and its photos are never written over.
        ui.showWarning(Parent, result.refusal == ExportRefusal::NoRoom      ? NoRoomMessage()
                               : result.refusal == ExportRefusal::OntoInput ? PdfFailureMessage()
                                                                            : EmptyPagesMessage());
        break;
    case ExportStatus::Failed:
        // The progress dialog closes with the failure before the message shows.
        if (pageCount > 0) ui.showProgress(Parent, label, pageCount, pageCount);
        ui.showWarning(Parent, PdfFailureMessage());
        break;
    }
}

void OutputCommands::paintPrintedPages(QPrinter& printer)
{
    const RenderContext ctx = outputContext();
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
    for (int page : PagesWithParts(Controller.document())) {
        if (!first) printer.newPage();
        first = false;
        PaintPrintedPage(painter, Controller.document(), page, ctx, device, nullptr, nullptr,
                         pictures.cache());
    }
}

void OutputCommands::printPreview()
{
    const RenderContext ctx = outputContext();
    if (!PageSetupDrawable(Controller.document().setup, ctx) ||
        PagesWithParts(Controller.document()).isEmpty()) {
        Ui.showWarning(Parent, EmptyPagesMessage());
        return;
    }
    QPrinter& printer = Printer;
    printer.setPageOrientation(PageOrientation(Controller.document().setup));
    bool printAsked = false;
    {
        // The preview draws on a printer of its own: a printer keeps the pages of its last
        // preview (every photo in them) for as long as it lives, and the window's lives
        // with the window. This one goes with the dialog.
        QPrinter previewPrinter(QPrinterInfo::printerInfo(printer.printerName()),
                                QPrinter::HighResolution);
        TakePrinterSettings(previewPrinter, printer);
        QPrintPreviewDialog preview(&previewPrinter, Parent);
        preview.setWindowTitle(QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"));
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [this](QPrinter* p) { paintPrintedPages(*p); });
        // The preview's own print button would send every page as one job; it runs the
        // print command instead, which sends one job per page.
        const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        for (QAction* a : preview.findChildren<QAction*>()) {
            if (a->text() != printText) continue;
            QObject::disconnect(a, nullptr, &preview, nullptr);
            QObject::connect(a, &QAction::triggered, &preview, [&] {
                printAsked = true;
                preview.accept();
            });
        }
        Ui.runDialog(preview);
        // The paper chosen in the preview is the one printed on.
        if (printAsked) printer.setPageLayout(previewPrinter.pageLayout());
    }
    ReturnFreedMemory(); // the pages the preview held
    if (printAsked) print();
}

void OutputCommands::pageSetup()
{
    // The dialog keeps what it took before a faulty field even when it is cancelled; the
    // frames follow only an accepted page setup.
    PageSetup setup = Controller.document().setup;
    bool accepted = false;
    {
        PageSetupDialog dialog(Parent, Ui, setup, ProgramFolder());
        accepted = Ui.runDialog(dialog) == QDialog::Accepted;
    }
    if (accepted) {
        applyPageSetup(setup);
        return;
    }
    Pages.edit(
        [&](Document& doc) {
            doc.setup = setup;
            return EditResult();
        },
        {QStringLiteral("ﾍﾟｰｼﾞ設定")});
}

void OutputCommands::applyPageSetup(const PageSetup& setup)
{
    const RenderContext ctx = ScreenRenderContext();
    const QSize size = PageSizePixels(setup, ctx.dpiX, ctx.dpiY);
    Pages.edit([&](Document& doc) { return doc.applyPageSetup(setup, size); },
               {QStringLiteral("ﾍﾟｰｼﾞ設定")});
}

void OutputCommands::help()
{
    // One help window for the program's window, kept between uses so that its place in the
    // page and its history stay.
    const QString path = HelpWindow::pagePath(ProgramFolder());
    HelpWindow* window = Help;
    const bool made = !window;
    if (made) Help = window = new HelpWindow(Parent);
    if (!window->showPage(path)) {
        if (made) delete window;
        Ui.showWarning(Parent, HelpWindow::missingPageMessage(path));
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void OutputCommands::closeHelp()
{
    if (Help) Help->close();
}

void OutputCommands::about()
{
    AboutDialog dialog(Parent, Ui);
    Ui.runDialog(dialog);
}

void OutputCommands::editHolidayTable()
{
    ModalUi& ui = Ui;
    const QString name = QStringLiteral("祭日設定.tbl");
    const QString folder = UserTableFolder();
    const QString target = QDir(folder).filePath(name);
    if (!QFileInfo(target).isFile()) {
        const QString source = QDir(ProgramFolder()).filePath(name);
        // Copying from a FIFO would wait for a writer for good.
        if (!IsRegularFile(source) || !QDir().mkpath(folder) || !QFile::copy(source, target)) {
            ui.showWarning(Parent, QStringLiteral("祭日設定をｺﾋﾟｰ出来ません。\n%1\n%2")
                                       .arg(QDir::toNativeSeparators(source),
                                            QDir::toNativeSeparators(target)));
            return;
        }
        // An installed table may be read-only; the copy is the user's to edit.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner |
                                          QFileDevice::ReadOwner);
    }
    if (!ui.openUrl(target))
        ui.showWarning(Parent, QStringLiteral("祭日設定を開けませんでした。\n"
                                              "次のﾌｧｲﾙをﾃｷｽﾄｴﾃﾞｨﾀｰで編集して下さい。\n%1")
                                   .arg(QDir::toNativeSeparators(target)));
}
