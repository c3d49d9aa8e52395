#include "ui/PagePrinter.h"

#include <malloc.h>

#include <QPainter>
#include <QPrinter>

#include "output/ImageExport.h"

PrinterSink::PrinterSink(QPrinter& printer) : Printer(printer), BaseOutput(printer.outputFileName())
{
}

PrinterSink::~PrinterSink()
{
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
    if (!BaseOutput.isEmpty()) Printer.setOutputFileName(NumberedPageName(BaseOutput, pageNumber));
    Painter = std::make_unique<QPainter>();
    if (!Painter->begin(&Printer)) {
        Painter.reset();
        Error = QStringLiteral("印刷を開始できません。\nﾌﾟﾘﾝﾀｰの設定を確認して下さい。");
        return false;
    }
    return true;
}

bool PrinterSink::endJob()
{
    if (!Painter) return false;
    const bool ok = Painter->end();
    Painter.reset();
    if (!ok || Printer.printerState() == QPrinter::Error) {
        Error = QStringLiteral("印刷中にｴﾗｰが発生しました。\nﾌﾟﾘﾝﾀｰを確認して下さい。");
        return false;
    }
    return true;
}

OutputPictures::~OutputPictures()
{
    Pictures.clear();
    ReturnFreedMemory();
}

void ReturnFreedMemory()
{
    malloc_trim(0);
}
