#pragma once

#include <memory>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include "render/PartFonts.h"
#include "render/PictureCache.h"

class QPrinter;

// The photos a print, the print preview or a PDF from the window decode, at the device's
// size, a page at a time. They are kept here, not in the window's picture cache, so they
// neither push out the pictures the window shows nor stay once the output is done; when it
// goes, the heap freed is given back to the system.
class OutputPictures
{
public:
    OutputPictures() = default;
    ~OutputPictures();
    OutputPictures(const OutputPictures&) = delete;
    OutputPictures& operator=(const OutputPictures&) = delete;

    PictureCache* cache() { return &Pictures; }

private:
    PictureCache Pictures;
};

// Gives the heap freed by a large output back to the system (glibc keeps it otherwise).
void ReturnFreedMemory();

// Photos in the print preview: it holds every page at once and is looked at on a screen.
inline constexpr double kPreviewPhotoDpi = 150.0;

// Where printed pages go: one job per page, each a title, a begin, the page drawn on the
// job's painter and an end. PrinterSink drives a real QPrinter; tests record the calls.
class PrintSink
{
public:
    virtual ~PrintSink() = default;
    virtual QSize printableSize() const = 0; // device pixels of the printable area
    virtual double dpiX() const = 0;
    virtual double dpiY() const = 0;
    // False with errorText() set when the job cannot start or finish.
    virtual bool beginJob(const QString& title, int pageNumber) = 0;
    // The open job's painter, its origin at the printable area's top-left corner.
    virtual QPainter& painter() = 0;
    virtual bool endJob() = 0;
    virtual QString errorText() const = 0;
};

// Prints through a QPrinter. When the printer writes to a file (PDF), every job gets a
// file of its own with the page number before the extension ("cal.pdf" → "cal-03.pdf"),
// so no page overwrites another, and its text maps are mended as the PDF of the whole
// calendar's are (MendPdfTextMaps), so that a reader finds the characters typed.
class PrinterSink final : public PrintSink
{
public:
    explicit PrinterSink(QPrinter& printer);
    ~PrinterSink() override;
    QSize printableSize() const override;
    double dpiX() const override;
    double dpiY() const override;
    bool beginJob(const QString& title, int pageNumber) override;
    QPainter& painter() override { return *Painter; }
    bool endJob() override;
    QString errorText() const override { return Error; }

private:
    QPrinter& Printer;
    QString BaseOutput;
    std::unique_ptr<QPainter> Painter; // open while a page is being printed
    // While a page is printed into a PDF file: what its text needs (declared first, so that
    // the recording ends before it goes).
    std::unique_ptr<PdfTextNames> TextNames;
    std::unique_ptr<PdfTextRecording> Recording;
    QString Error;
};

// Said when printing, the preview or the PDF find no page with parts.
QString EmptyPagesMessage();
// Said when the page setup's margins leave no room on the paper.
QString NoRoomMessage();
