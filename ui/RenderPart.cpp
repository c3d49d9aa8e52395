#include "ui/RenderPart.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "render/PartRenderers.h"
#include "ui/TImageEx.h"

namespace {
QString& programFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder()
{
    const QString& f = programFolderOverride();
    return f.isEmpty() ? QCoreApplication::applicationDirPath() : f;
}

void SetProgramFolder(const QString& folder) { programFolderOverride() = folder; }

RenderContext ScreenRenderContext()
{
    RenderContext ctx;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        ctx.dpiX = screen->logicalDotsPerInchX();
        ctx.dpiY = screen->logicalDotsPerInchY();
    }
    ctx.tableFolder = ProgramFolder();
    ctx.userTables = true;
    return ctx;
}

RenderError::RenderError(const QString& message) : std::runtime_error(message.toStdString()) {}

qint64 PictureBudgetLeft(const TImageEx& part)
{
    qint64 used = 0;
    if (const QWidget* page = part.parentWidget()) {
        for (const TImageEx* other : page->findChildren<TImageEx*>(Qt::FindDirectChildrenOnly))
            if (other != &part && other->Kind != pkFrame)
                used += PictureMemory(other->picture());
    }
    return kPagePictureBytes - used;
}

void RenderPart(TImageEx& part) { RenderPart(part, ScreenRenderContext()); }

void RenderPart(TImageEx& part, const RenderContext& ctx)
{
    // The page frame in slot 0 is bounded by the page setup; every other part shares the page.
    const qint64 budget = part.Tag == 0 && part.Kind == pkFrame ? kSinglePictureBytes
                                                                 : PictureBudgetLeft(part);
    RenderedPart r = RenderPartPicture(part.PartRec, ctx, budget);
    if (!r.redrawn)
        return;
    if (part.PartRec.Kind == pkText)
        part.resize(MeasureText(part.PartRec, ctx)); // an empty text keeps its line height
    else
        part.resize(part.PartRec.Width, part.PartRec.Height);
    part.setPicture(r.picture);
    if (r.error)
        throw RenderError(*r.error);
}
