#include "output/Exporter.h"

#include <optional>

#include "model/files/FileNames.h"
#include "output/DocumentPages.h"
#include "output/PageExport.h"
#include "output/PageThumbnail.h"
#include "render/PictureCache.h"

namespace
{

void refuse(ExportResult& result, ExportRefusal why)
{
    result.status = ExportStatus::Refused;
    result.refusal = why;
}

// Moves what drawing `page` reported into the result's problems; a photo without a file
// name is named by its part.
void takeProblems(ExportResult& result, const Document& doc, int page, QStringList& errors,
                  QStringList& unloaded)
{
    for (const QString& e : errors)
        result.problems.append({ExportProblem::Kind::UndrawnPart, page, e});
    int unnamed = 0;
    for (const QString& path : unloaded)
        result.problems.append({ExportProblem::Kind::MissingPhoto, page,
                                path.isEmpty() ? UnnamedPhotoOn(doc, page, unnamed++) : path});
    errors.clear();
    unloaded.clear();
}

void writePictures(ExportResult& result, const Document& doc, const RenderContext& ctx,
                   const QList<int>& pages, const QString& output, const ExportSettings& s)
{
    if (s.dpi != kMinPageDpi && !PageFitsAtDpi(doc, ctx, s.dpi)) {
        refuse(result, ExportRefusal::TooLarge);
        return;
    }
    // The same photo on several parts or pages is decoded once; declared before `ahead`,
    // whose threads fill it.
    PictureCache own;
    PictureCache& cache = s.cache ? *s.cache : own;
    // The photos of the next two pages are decoded on two threads while a page is written
    // (at the screen's resolution, where pages are made from cached pictures).
    std::optional<PagePhotosAhead> ahead;
    if (pages.size() > 1 && s.dpi == kMinPageDpi) ahead.emplace(doc, pages, ctx, cache);
    QImage bitmap; // reused page after page
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (ahead) ahead->before(i);
        const int page = pages[i];
        const QString path = s.numbered ? NumberedPageName(output, page + 1) : output;
        QStringList errors, unloaded;
        PageExport options;
        options.dpi = s.dpi;
        options.strict = s.strict;
        options.cache = &cache;
        options.errors = &errors;
        options.unloadedPictures = &unloaded;
        options.format = s.format;
        options.quality = s.quality;
        const PageExportOutcome outcome = ExportPageImage(doc, page, ctx, path, bitmap, options);
        takeProblems(result, doc, page, errors, unloaded);
        switch (outcome) {
        case PageExportOutcome::Written:
            result.written.append(path);
            break;
        case PageExportOutcome::EmptyPage: // the pages were chosen for their parts
            break;
        case PageExportOutcome::TooLarge:
            refuse(result, ExportRefusal::TooLarge);
            result.page = page;
            return;
        case PageExportOutcome::PhotoMissing:
            refuse(result, ExportRefusal::PhotoMissing);
            result.page = page;
            return;
        case PageExportOutcome::WriteFailed:
            result.status = ExportStatus::Failed;
            result.file = path;
            result.page = page;
            return;
        }
    }
    result.status = ExportStatus::Written;
}

void writePdf(ExportResult& result, const Document& doc, const RenderContext& ctx,
              const QList<int>& pages, const QString& output, const ExportSettings& s)
{
    // The PDF reports its problems as it goes; each progress call closes the page before it,
    // so every problem is told with its page.
    QStringList errors, unloaded;
    int drawing = -1; // index of the page being drawn
    bool photoMissing = false;
    const auto collect = [&] {
        if (drawing < 0) return;
        if (!unloaded.isEmpty()) photoMissing = true;
        takeProblems(result, doc, pages[drawing], errors, unloaded);
    };
    const PdfProgress progress = [&](int done, int total) {
        collect();
        drawing = done < total ? done : -1;
        // Strict: given up, nothing left behind, at the first page that drew a placeholder.
        if (s.strict && photoMissing) return false;
        return s.progress ? s.progress(done, total) : true;
    };
    const PdfOutcome outcome =
        WriteDocumentPdf(doc, pages, ctx, output, progress, {}, &errors, &unloaded);
    collect();
    switch (outcome) {
    case PdfOutcome::Written:
        result.status = ExportStatus::Written;
        result.written.append(output);
        break;
    case PdfOutcome::NoPages:
        result.status = ExportStatus::NothingToWrite;
        break;
    case PdfOutcome::NoRoom:
        refuse(result, ExportRefusal::NoRoom);
        break;
    case PdfOutcome::Cancelled:
        if (s.strict && photoMissing)
            refuse(result, ExportRefusal::PhotoMissing);
        else
            result.status = ExportStatus::Cancelled;
        break;
    case PdfOutcome::Failed:
        result.status = ExportStatus::Failed;
        result.file = output;
        break;
    }
}

void writeThumbnail(ExportResult& result, const Document& doc, const RenderContext& ctx, int page,
                    const QString& output, const ExportSettings& s)
{
    QStringList errors, unloaded;
    const QImage thumbnail = DrawThumbnail(doc, ctx, s.thumbnail, &errors, &unloaded);
    const bool photoMissing = !unloaded.isEmpty();
    takeProblems(result, doc, page, errors, unloaded);
    if (thumbnail.isNull()) {
        refuse(result, ExportRefusal::NotDrawn);
    } else if (s.strict && photoMissing) {
        refuse(result, ExportRefusal::PhotoMissing);
    } else if (!WritePicture(thumbnail, output, "png")) {
        result.status = ExportStatus::Failed;
        result.file = output;
    } else {
        result.status = ExportStatus::Written;
        result.written.append(output);
    }
}

} // namespace

QStringList ExportResult::missingPhotos() const
{
    QStringList paths;
    for (const ExportProblem& p : problems)
        if (p.kind == ExportProblem::Kind::MissingPhoto && !paths.contains(p.text))
            paths.append(p.text);
    return paths;
}

bool ExportsPdf(const QString& output, const ExportSettings& settings)
{
    if (!settings.format.isEmpty()) return settings.format == "pdf";
    return ExtensionOf(output).compare(u".pdf", Qt::CaseInsensitive) == 0;
}

namespace
{

// The pages of `settings` that hold parts, in their order, each once; a picture that is not
// numbered takes the first.
QList<int> pagesToWrite(const Document& doc, const QString& output, const ExportSettings& s)
{
    if (s.thumbnail > 0) return {ThumbnailPage(doc)}; // page 1 when none holds parts
    QList<int> pages;
    for (int p : s.pages)
        if (p >= 0 && p < kPageCount && !pages.contains(p) && PageHasParts(doc, p)) pages.append(p);
    if (!ExportsPdf(output, s) && !s.numbered && pages.size() > 1) pages.resize(1);
    return pages;
}

// The files written for `pages` (pagesToWrite).
QStringList outputNames(const QString& output, const ExportSettings& settings,
                        const QList<int>& pages)
{
    if (ExportsPdf(output, settings) || !settings.numbered || settings.thumbnail > 0)
        return {output};
    QStringList names;
    for (int p : pages)
        names.append(NumberedPageName(output, p + 1));
    return names;
}

} // namespace

ExportResult ExportDocument(const Document& doc, const RenderContext& ctx, const QString& output,
                            const ExportSettings& settings)
{
    ExportResult result;
    if (!PageSetupDrawable(doc.setup, ctx)) {
        refuse(result, ExportRefusal::UnusablePage);
        return result;
    }
    const QList<int> pages = pagesToWrite(doc, output, settings);
    if (pages.isEmpty()) return result; // NothingToWrite
    // The files the document depends on, worked out once for every output name.
    const QStringList inputs = DocumentInputFiles(doc, settings.documentPaths, ctx.documentFolder);
    for (const QString& name : outputNames(output, settings, pages)) {
        const QString overwritten = OverwrittenInput(name, inputs);
        if (overwritten.isEmpty()) continue;
        refuse(result, ExportRefusal::OntoInput);
        result.file = name;
        result.input = overwritten;
        return result;
    }
    if (settings.strict) {
        // Every photo the run would draw is looked at before anything is written.
        const QStringList missing = UnreadablePhotos(doc, pages, ctx.documentFolder);
        if (!missing.isEmpty()) {
            refuse(result, ExportRefusal::PhotoMissing);
            for (const QString& path : missing)
                result.problems.append({ExportProblem::Kind::MissingPhoto, -1, path});
            return result;
        }
    }
    if (settings.thumbnail > 0)
        writeThumbnail(result, doc, ctx, pages.first(), output, settings);
    else if (ExportsPdf(output, settings))
        writePdf(result, doc, ctx, pages, output, settings);
    else
        writePictures(result, doc, ctx, pages, output, settings);
    return result;
}
