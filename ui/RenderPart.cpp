/*
 * Draws a part from its record and fits the control to the result, within the memory its page has
 * left. The painter found for the record's kind decides whether anything is drawn here and how the
 * control is sized. The budget is counted afresh from the pictures the sibling controls hold at
 * that moment, so parts drawn earlier leave less for later ones. The folder override is shared by
 * the whole process and read anew for each screen context.
 */
#include "ui/RenderPart.h"

#include <QGuiApplication>
#include <QScreen>

#include "model/files/ProgramData.h"
#include "render/PagePainter.h"
#include "render/PartPainters.h"
#include "render/PartRenderers.h"
#include "ui/PartControl.h"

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
    // An empty override counts as none, so setting an empty folder brings ProgramDataFolder()
    // back.
    return f.isEmpty() ? ProgramDataFolder() : f;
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

qint64 PictureBudgetLeft(const QWidget& page, const PartControl* replaced)
{
    qint64 used = 0;
    for (const PartControl* other : page.findChildren<PartControl*>(Qt::FindDirectChildrenOnly))
        if (other != replaced && other->kind() != pkFrame) used += PictureMemory(other->picture());
    // Not clamped: the result is negative when the siblings already hold more than the page's
    // budget.
    return kPagePictureBytes - used;
}

qint64 PictureBudgetLeft(const PartControl& part)
{
    const QWidget* page = part.parentWidget();
    // A control without a parent has no siblings to share with and gets the full page budget.
    return page ? PictureBudgetLeft(*page, &part) : kPagePictureBytes;
}

std::optional<QString> RenderPart(PartControl& part)
{
    return RenderPart(part, ScreenRenderContext());
}

std::optional<QString> RenderPart(PartControl& part, const RenderContext& ctx, PictureCache* cache)
{
    const int32_t kind = part.record().Kind;
    // Photos come through the photo loader; a kind this program does not know has no picture.
    const PartPainter* painter = PartPainterOf(kind);
    if (!painter || painter->drawsPhoto()) return std::nullopt;
    // The page frame in slot 0 is bounded by the page setup; every other part shares the page.
    const qint64 budget =
        part.slot() == 0 && kind == pkFrame ? kSinglePictureBytes : PictureBudgetLeft(part);
    QStringList errors;
    PagePaint options;
    options.cache = cache;
    options.errors = &errors;
    PartPicture picture = MakePartPicture(part.record(), ctx, budget, options);
    if (painter->kind().sizedByContent)
        part.resize(
            painter->pictureSize(part.record(), ctx)); // an empty text keeps its line height
    else
        part.resize(part.record().Width, part.record().Height);
    part.setPicture(picture);
    if (errors.isEmpty()) return std::nullopt;
    return errors.first();
}
