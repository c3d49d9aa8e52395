#include "output/Exporter.h"

#include <optional>

#include "model/files/FileNames.h"
#include "output/DocumentPages.h"
#include "output/PageExport.h"
#include "output/PageThumbnail.h"
#include "render/PictureCache.h"

namespace
{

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

// Writes `page` into `bitmap` (reused between pages); false, with the result told why, when
// it cannot be drawn within the picture limits or, strict, a photo did not load.
bool composePicture(ExportResult& result, const Document& doc, const RenderContext& ctx, int page,
                    QImage& bitmap, PictureCache& cache, const ExportSettings& s)
{
    QStringList errors, unloaded;
    const bool drawn =
        s.dpi == kMinPageDpi
            ? ComposeDocumentPage(doc, page, ctx, bitmap, &errors, &unloaded, kPagePictureBytes,
                                  &cache)
            : ComposeDocumentPageAt(doc, page, ctx, s.dpi, bitmap, &errors, &unloaded);
    const bool photoMissing = !unloaded.isEmpty();
    takeProblems(result, doc, page, errors, unloaded);
    if (!drawn) return false; // only a frame: the pages were chosen for their parts
    if (bitmap.isNull() || (s.strict && photoMissing)) {
        result.refuse(bitmap.isNull() ? ExportRefusal::TooLarge : ExportRefusal::PhotoMissing);
        result.page = page;
        return false;
    }
    return true;
}

void writePictures(ExportResult& result, const Document& doc, const RenderContext& ctx,
                   const QList<int>& pages, const QString& output, const ExportSettings& s)
{
    if (s.dpi != kMinPageDpi && !PageFitsAtDpi(doc, ctx, s.dpi)) {
        result.refuse(ExportRefusal::TooLarge);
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
        if (!composePicture(result, doc, ctx, page, bitmap, cache, s)) {
            if (result.status == ExportStatus::Refused) return;
            continue;
        }
        const QString path = s.numbered ? NumberedPageName(output, page + 1) : output;
        if (!WritePicture(bitmap, path, result.format, {}, s.quality)) {
            result.fail(path);
            result.page = page;
            return;
        }
        result.written.append(path);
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
    ExportResult pdf = WriteDocumentPdf(doc, pages, ctx, output, progress, {}, &errors, &unloaded);
    collect();
    pdf.problems = std::move(result.problems);
    // Strict: the cancel was the exporter's own, for the photo that did not load.
    if (pdf.status == ExportStatus::Cancelled && s.strict && photoMissing)
        pdf.refuse(ExportRefusal::PhotoMissing);
    result = std::move(pdf);
}

void writeThumbnail(ExportResult& result, const Document& doc, const RenderContext& ctx, int page,
                    const QString& output, const ExportSettings& s)
{
    QStringList errors, unloaded;
    const QImage thumbnail = DrawThumbnail(doc, ctx, s.thumbnail, &errors, &unloaded);
    const bool photoMissing = !unloaded.isEmpty();
    takeProblems(result, doc, page, errors, unloaded);
    if (thumbnail.isNull()) {
        result.refuse(ExportRefusal::NotDrawn);
    } else if (s.strict && photoMissing) {
        result.refuse(ExportRefusal::PhotoMissing);
    } else if (!WritePicture(thumbnail, output, result.format)) {
        result.fail(output);
    } else {
        result.status = ExportStatus::Written;
        result.written.append(output);
    }
}

// The pages of `settings` that hold parts, in their order, each once; a picture that is not
// numbered takes the first.
QList<int> pagesToWrite(const Document& doc, ExportFormat format, const ExportSettings& s)
{
    if (s.thumbnail > 0) return {ThumbnailPage(doc)}; // page 1 when none holds parts
    QList<int> pages;
    for (int p : s.pages)
        if (p >= 0 && p < kPageCount && !pages.contains(p) && PageHasParts(doc, p)) pages.append(p);
    if (IsPicture(format) && !s.numbered && pages.size() > 1) pages.resize(1);
    return pages;
}

// The files written for `pages` (pagesToWrite).
QStringList outputNames(const QString& output, ExportFormat format, const ExportSettings& settings,
                        const QList<int>& pages)
{
    if (!IsPicture(format) || !settings.numbered || settings.thumbnail > 0) return {output};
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
    result.format = settings.thumbnail > 0 ? ExportFormat::Png
                    : settings.format      ? *settings.format
                                           : ExportFormatOf(output);
    if (!PageSetupDrawable(doc.setup, ctx)) {
        result.refuse(ExportRefusal::UnusablePage);
        return result;
    }
    const QList<int> pages = pagesToWrite(doc, result.format, settings);
    if (pages.isEmpty()) return result; // NothingToWrite
    // The files the document depends on, worked out once for every output name.
    const QStringList inputs = DocumentInputFiles(doc, settings.documentPaths, ctx.documentFolder);
    for (const QString& name : outputNames(output, result.format, settings, pages)) {
        const QString overwritten = OverwrittenInput(name, inputs);
        if (overwritten.isEmpty()) continue;
        result.refuse(ExportRefusal::OntoInput);
        result.file = name;
        result.input = overwritten;
        return result;
    }
    if (settings.strict) {
        // Every photo the run would draw is looked at before anything is written.
        const QStringList missing = UnreadablePhotos(doc, pages, ctx.documentFolder);
        if (!missing.isEmpty()) {
            result.refuse(ExportRefusal::PhotoMissing);
            for (const QString& path : missing)
                result.problems.append({ExportProblem::Kind::MissingPhoto, -1, path});
            return result;
        }
    }
    if (settings.thumbnail > 0)
        writeThumbnail(result, doc, ctx, pages.first(), output, settings);
    else if (result.format == ExportFormat::Pdf)
        writePdf(result, doc, ctx, pages, output, settings);
    else
        writePictures(result, doc, ctx, pages, output, settings);
    return result;
}
