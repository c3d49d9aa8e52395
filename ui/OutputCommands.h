#pragma once

#include <optional>

#include <QPointer>
#include <QString>
#include <QStringList>

#include "model/document/PartRecord.h"
#include "output/Exporter.h"
#include "render/RenderContext.h"
#include "ui/CommandContext.h"

class DocumentCommands;
class HelpWindow;
class PhotoLoader;
class PrintSink;
class QImage;
class QPrinter;
class QStatusBar;

// The commands that put the document out: a page as a picture, the PDF of the calendar,
// printing and its preview, the page setup, and help, about and the holiday table. Every
// output draws the document through the one page painter.
class OutputCommands
{
public:
    // `documents` names the document's own files, which an export never writes over;
    // `printer` is the window's, kept between print runs; what an output wrote is said in
    // `statusBar`.
    OutputCommands(const CommandContext& context, PhotoLoader& photos,
                   const DocumentCommands& documents, QPrinter& printer, QStatusBar& statusBar)
        : Controller(context.controller), Pages(context.pages), Ui(context.ui),
          Parent(context.parent), Photos(photos), Documents(documents), Printer(printer),
          StatusBar(statusBar)
    {
    }

    // 画像で保存: the file dialog, then the active page.
    void saveImage();
    // 全ﾍﾟｰｼﾞを画像で保存: the same dialog, then every page with parts in a file of its own,
    // numbered after the name chosen ("cal.jpg" → "cal-01.jpg" …); files already there
    // are asked about first.
    void saveAllImages();
    // Writes the page as a picture at `dpi` (96: the screen's page picture), in the format
    // of the name, through the exporter's routine.
    void savePageImage(int page, const QString& path, int dpi = 96);
    // The page as a picture at the screen's resolution; false for a page of only a frame.
    bool renderPage(int page, QImage& dest) const;
    // PDFで保存: the file dialog, then every page with parts.
    void savePdf();
    // One PDF of every page with parts, placed on paper as printing places it.
    void saveDocumentPdf(const QString& path);
    // 印刷: the print dialog, then one job per page.
    void print();
    void printPagesTo(PrintSink& sink, int first, int end);
    // The pages with parts as they will print, in Qt's print preview; its print button
    // runs the print command.
    void printPreview();
    // Draws every page with parts onto the printer, one printer page each.
    void paintPrintedPages(QPrinter& printer);

    void pageSetup();
    // Takes a page setup and sizes every frame to it, a step of its own: the file keeps
    // the page setup, so a changed paper has to be saved.
    void applyPageSetup(const PageSetup& setup);

    // The help page in a window of the program (HelpWindow), kept between uses.
    void help();
    void closeHelp();
    void about();
    // Opens the user's copy of the holiday table in the desktop's editor, making the copy
    // from the program's table first.
    void editHolidayTable();

    // The screen's context with the document's folder, for drawing the document's pages.
    RenderContext outputContext() const;

private:
    // The picture file dialog with the resolution list; remembers the name and resolution.
    std::optional<QString> choosePictureFile(const QString& title, bool confirmOverwrite);
    // Writes `pages` as pictures (`numbered`: each in a file of its own) and says in the
    // status bar what was written, or warns.
    void writeImages(const QList<int>& pages, const QString& path, int dpi, bool numbered);
    // The status bar's notice of the files written, with their folder to open.
    void announceWritten(const QString& what, const QStringList& files);
    // What every export of the window shares: `pages`, the document's own files (never
    // written over) and the window's photos.
    ExportSettings exportSettings(QList<int> pages) const;

    DocumentController& Controller;
    PageViews& Pages;
    ModalUi& Ui;
    QWidget* Parent;
    PhotoLoader& Photos;
    const DocumentCommands& Documents;
    QPrinter& Printer;
    QStatusBar& StatusBar;
    QPointer<HelpWindow> Help; // a child of the window; kept between uses
    QString ImageFileName;     // the picture dialog's file name
    QString PdfFileName;       // the PDF dialog's file name
    int ImageDpi = 96;         // the resolution last chosen in 画像で保存, offered again
};
