#pragma once

#include <memory>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

class QPrinter;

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
// so no page overwrites another.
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
    QString Error;
};

// Said when printing, the preview or the PDF find no page with parts.
QString EmptyPagesMessage();
// Said when the page setup's margins leave no room on the paper.
QString NoRoomMessage();
