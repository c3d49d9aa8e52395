/*
 * Prints each page as a job of its own on a QPrinter. beginJob opens the painter and, for a PDF
 * file, starts recording text names; the caller draws; endJob closes the painter and then reworks
 * the finished file. The output name found at construction is kept as the base for every job's
 * file name and put back at the end.
 */
#include "ui/PagePrinter.h"

#include <malloc.h>

#include <QFile>
#include <QPainter>
#include <QPrinter>

#include "model/files/SafeFile.h"
#include "output/DocumentPdf.h"
#include "output/ImageExport.h"

PrinterSink::PrinterSink(QPrinter& printer) : Printer(printer), BaseOutput(printer.outputFileName())
{
}

// Also closes a job left open, ending the recording before the painter.
PrinterSink::~PrinterSink()
{
    Recording.reset();
    if (Painter) Painter->end();
    Printer.setOutputFileName(BaseOutput);
}

QSize PrinterSink::printableSize() const
{
    return Printer.pageLayout().paintRectPixels(Printer.resolution()).size();
}

double PrinterSink::dpiX() const
{
    return Printer.logicalDpiX();
}
double PrinterSink::dpiY() const
{
    return Printer.logicalDpiY();
}

bool PrinterSink::beginJob(const QString& title, int pageNumber)
{
    Printer.setDocName(title);
    // Numbered from the stored base, not from the printer's current name, which after the first
    // job already carries a page number.
    if (!BaseOutput.isEmpty()) Printer.setOutputFileName(NumberedPageName(BaseOutput, pageNumber));
    Painter = std::make_unique<QPainter>();
    if (Printer.outputFormat() == QPrinter::PdfFormat && !Printer.outputFileName().isEmpty()) {
        TextNames = std::make_unique<PdfTextNames>();
        Recording = std::make_unique<PdfTextRecording>(*TextNames);
    }
    if (!Painter->begin(&Printer)) {
        Recording.reset();
        Painter.reset();
        Error = QStringLiteral("印刷を開始できません。\nﾌﾟﾘﾝﾀｰの設定を確認して下さい。");
        return false;
    }
    return true;
}

bool PrinterSink::endJob()
{
    if (!Painter) return false;
    Recording.reset();
    bool ok = Painter->end();
    Painter.reset();
    if (ok && TextNames) {
        // The page's file is whole now: its fonts' text maps are mended in it, and it is
        // marked as drawn in sRGB.
        QFile written(Printer.outputFileName());
        QByteArray bytes;
        if (written.open(QIODevice::ReadOnly)) bytes = written.readAll();
        written.close();
        const bool mended = MendPdfTextMaps(bytes, 0, *TextNames);
        // MarkPdfSrgb stands first so that it runs even when `mended` is true. If neither changed
        // anything, the file is left as printed.
        if (MarkPdfSrgb(bytes, 0) || mended) ok = WriteFileSafely(Printer.outputFileName(), bytes);
    }
    TextNames.reset();
    if (!ok || Printer.printerState() == QPrinter::Error) {
        Error = QStringLiteral("印刷中にｴﾗｰが発生しました。\nﾌﾟﾘﾝﾀｰを確認して下さい。");
        return false;
    }
    return true;
}

OutputPictures::~OutputPictures()
{
    // Cleared by hand because the member itself is destroyed only after this body, too late for
    // the trim to give its memory back.
    Pictures.clear();
    ReturnFreedMemory();
}

void ReturnFreedMemory()
{
    malloc_trim(0);
}
