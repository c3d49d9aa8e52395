#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "output/ExportFormat.h"

// What an export did, in the one form every writer answers in (the exporter, the PDF
// writer) and every caller reads: the window turns it into its messages, pelmora-export
// into its messages and exit codes.

enum class ExportStatus {
    Written,        // every file written; problems may still list placeholders drawn
    NothingToWrite, // no page given holds parts
    Refused,        // a check said no before (or, strict, while) writing: see refusal
    Failed,         // a file could not be written; an old file is left as it was
    Cancelled,      // the progress callback said stop: nothing written
};

enum class ExportRefusal {
    None,
    UnusablePage, // the page setup gives no page that can be drawn
    OntoInput,    // an output is the document or one of its photos
    TooLarge,     // the page at this resolution passes the picture limits
    NoRoom,       // PDF: the margins leave no room on the paper
    PhotoMissing, // strict: a photo cannot be loaded
    NotDrawn,     // the thumbnail could not be drawn
};

struct ExportProblem {
    enum class Kind {
        MissingPhoto, // drawn as the placeholder (strict: what stopped the export)
        UndrawnPart,  // a part that could not be drawn, e.g. a calendar's faulty holiday table
    };
    Kind kind;
    int page = -1; // 0-based; -1 when found before any page was drawn
    QString text;  // the photo's stored path, or what went wrong
};

struct ExportResult {
    ExportStatus status = ExportStatus::NothingToWrite;
    ExportRefusal refusal = ExportRefusal::None;
    // The format written (or that would have been).
    ExportFormat format = ExportFormat::Jpeg;
    // OntoInput: the output that would overwrite `input`; Failed: the file not written.
    QString file;
    QString input;
    // TooLarge, Failed: the page concerned; -1 when refused before any page.
    int page = -1;
    QStringList written;
    QList<ExportProblem> problems;

    bool ok() const { return status == ExportStatus::Written; }
    QStringList missingPhotos() const;

    void refuse(ExportRefusal why)
    {
        status = ExportStatus::Refused;
        refusal = why;
    }
    void fail(const QString& path)
    {
        status = ExportStatus::Failed;
        file = path;
    }
};
