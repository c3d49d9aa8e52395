#include "ui/RenderPart.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "render/PartRenderers.h"
#include "ui/TImageEx.h"

namespace
{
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

void SetProgramFolder(const QString& folder)
{
    programFolderOverride() = folder;
}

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

std::optional<QString> RenderPart(TImageEx& part)
{
    return RenderPart(part, ScreenRenderContext());
}

std::optional<QString> RenderPart(TImageEx& part, const RenderContext& ctx)
{
    RenderedPart r = RenderPartPicture(part.PartRec, ctx);
    if (!r.redrawn) return std::nullopt;
    if (part.PartRec.Kind == pkText)
        part.resize(MeasureText(part.PartRec, ctx)); // an empty text keeps its line height
    else
        part.resize(part.PartRec.Width, part.PartRec.Height);
    part.setPicture(r.picture);
    return r.error;
}
