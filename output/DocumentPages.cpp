#include "output/DocumentPages.h"
#include "model/PartFields.h"

#include <algorithm>
#include <cmath>

#include <QJsonArray>
#include <QPainter>

#include "model/Cp932.h"
#include "model/FileNames.h"
#include "model/PageGeometry.h"
#include "render/PageCompositor.h"
#include "render/PartRenderers.h"
#include "render/PictureLoader.h"

namespace
{

PartPicture framePicture(const Document& doc, int page, const RenderContext& ctx)
{
    const TPartRecord& stored = doc.records[page][0];
    TPartRecord frame;
    frame.Kind = pkFrame;
    const QSize size = PageSizePixels(doc.setup, ctx.dpiX, ctx.dpiY);
    frame.Width = size.width();
    frame.Height = size.height();
    SetFrameFill(frame, FrameFill(stored));
    SetFrameOutline(frame, FrameOutline(stored));
    return RenderFrame(frame);
}

PartPicture imagePicture(const TPartRecord& rec, const RenderContext& ctx, qint64 budget,
                         QStringList* unloaded)
{
    PartPicture picture;
    const QString path = LocatePhoto(FromCp932(StoredPathBytes(rec)), ctx.documentFolder);
    picture.image = LoadPartPicture(path, budget);
    if (picture.image.isNull()) {
        picture.image = ErrorPicture();
        if (unloaded) unloaded->append(path);
    }
    return picture;
}

// NaN and the infinities have no JSON number; they are listed as strings so that no
// stored value is lost.
QJsonValue millimetres(double value)
{
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return value;
}

QString colourText(int32_t value)
{
    return QStringLiteral("0x") + QString::number(static_cast<uint32_t>(value), 16)
                                      .toUpper()
                                      .rightJustified(6, QLatin1Char('0'));
}

QJsonObject fontInfo(const TPartFont& font)
{
    return QJsonObject{
        {QStringLiteral("name"), ReadCp932Field(font.Name, kFontNameSize)},
        {QStringLiteral("size"), font.Size},
        {QStringLiteral("style"), font.Style},
        {QStringLiteral("color"), colourText(static_cast<int32_t>(font.Color))},
    };
}

QJsonObject partInfo(const TPartRecord& rec, int slot)
{
    QJsonObject part{
        {QStringLiteral("slot"), slot},       {QStringLiteral("kind"), PartKindName(rec.Kind)},
        {QStringLiteral("left"), rec.Left},   {QStringLiteral("top"), rec.Top},
        {QStringLiteral("width"), rec.Width}, {QStringLiteral("height"), rec.Height},
    };
    switch (rec.Kind) {
    case pkText:
        part.insert(QStringLiteral("text"), ReadCp932Field(rec.Text, kTextSize));
        part.insert(QStringLiteral("font"), fontInfo(rec.Font1));
        part.insert(QStringLiteral("transparent"), TextTransparent(rec));
        part.insert(QStringLiteral("background"), colourText(TextBackground(rec)));
        break;
    case pkImage:
        part.insert(QStringLiteral("path"), FromCp932(StoredPathBytes(rec)));
        break;
    case pkCalendar:
        part.insert(QStringLiteral("year"), CalendarYear(rec));
        part.insert(QStringLiteral("month"), CalendarMonth(rec));
        part.insert(QStringLiteral("grid"), CalendarGrid(rec));
        part.insert(QStringLiteral("english"), CalendarEnglish(rec));
        part.insert(QStringLiteral("red"), CalendarRed(rec));
        part.insert(QStringLiteral("blue"), CalendarBlue(rec));
        part.insert(QStringLiteral("dayFont"), fontInfo(rec.Font1));
        part.insert(QStringLiteral("weekdayFont"), fontInfo(rec.Font2));
        break;
    case pkFrame:
        part.insert(QStringLiteral("fill"), colourText(FrameFill(rec)));
        part.insert(QStringLiteral("outline"), colourText(FrameOutline(rec)));
        break;
    default:
        part.insert(QStringLiteral("kindValue"), rec.Kind);
        break;
    }
    return part;
}

} // namespace

bool PageHasParts(const Document& doc, int page)
{
    return page >= 0 && page < kPageCount && doc.partCount[page] > 1;
}

bool PageSetupDrawable(const TPageSetup& setup, const RenderContext& ctx)
{
    return IsUsablePageSetup(setup) && !PageSizePixels(setup, ctx.dpiX, ctx.dpiY).isEmpty();
}

bool ComposeDocumentPage(const Document& doc, int page, const RenderContext& ctx, QImage& dest,
                         QStringList* errors, QStringList* unloadedPictures, qint64 pageBudget)
{
    if (!PageHasParts(doc, page) || !PageSetupDrawable(doc.setup, ctx)) return false;
    const int count = std::min<int>(doc.partCount[page], kSlotsPerPage);

    BeginPage(framePicture(doc, page, ctx), dest);
    if (dest.isNull()) return true;
    QPainter painter(&dest);
    // Each part's picture is made just before it is drawn and dropped after, so memory
    // holds one part picture at a time; the page's budget still counts them all, in slot
    // order, as the window that keeps them would.
    qint64 used = 0;
    for (int s = 1; s < count; ++s) {
        const TPartRecord& rec = doc.records[page][s];
        const qint64 left = pageBudget - used;
        PartPicture picture;
        PageLayer layer;
        if (rec.Kind == pkImage) {
            picture = imagePicture(rec, ctx, left, unloadedPictures);
            layer.isImage = true;
            layer.rect = PageRect(rec.Left, rec.Top, rec.Width, rec.Height);
        } else {
            // Unknown kinds draw nothing, as a part control without a picture would.
            RenderedPart rendered = RenderPartPicture(rec, ctx, left);
            if (rendered.error && errors) errors->append(*rendered.error);
            picture = std::move(rendered.picture);
            layer.rect =
                PageRect(rec.Left, rec.Top, picture.size().width(), picture.size().height());
        }
        used += PictureMemory(picture);
        layer.picture = &picture;
        DrawPageLayer(painter, layer);
    }
    return true;
}

QString PartKindName(int32_t kind)
{
    switch (kind) {
    case pkText:
        return QStringLiteral("text");
    case pkImage:
        return QStringLiteral("image");
    case pkCalendar:
        return QStringLiteral("calendar");
    case pkFrame:
        return QStringLiteral("frame");
    default:
        return QStringLiteral("unknown");
    }
}

QJsonObject DocumentInfo(const Document& doc)
{
    const TPageSetup& s = doc.setup;
    const QJsonObject setup{
        {QStringLiteral("paperIndex"), static_cast<qint64>(s.PaperIndex)},
        {QStringLiteral("width"), millimetres(s.Width)},
        {QStringLiteral("height"), millimetres(s.Height)},
        {QStringLiteral("topMargin"), millimetres(s.TopMargin)},
        {QStringLiteral("bottomMargin"), millimetres(s.BottomMargin)},
        {QStringLiteral("leftMargin"), millimetres(s.LeftMargin)},
        {QStringLiteral("rightMargin"), millimetres(s.RightMargin)},
    };
    QJsonArray pages;
    for (int p = 0; p < kPageCount; ++p) {
        const int count = std::clamp<int>(doc.partCount[p], 0, kSlotsPerPage);
        QJsonArray parts;
        for (int slot = 0; slot < count; ++slot)
            parts.append(partInfo(doc.records[p][slot], slot));
        pages.append(QJsonObject{
            {QStringLiteral("page"), p + 1},
            {QStringLiteral("partCount"), doc.partCount[p]},
            {QStringLiteral("parts"), parts},
        });
    }
    return QJsonObject{{QStringLiteral("pageSetup"), setup}, {QStringLiteral("pages"), pages}};
}
