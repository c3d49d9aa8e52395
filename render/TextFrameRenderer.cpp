#include "render/PartRenderers.h"
#include "model/document/PartFields.h"

#include <QFontMetrics>
#include <QPainter>

#include "model/document/PartStrings.h"
#include "render/Colors.h"
#include "render/PartFonts.h"
#include "render/PartPainters.h"
#include "render/PictureLoader.h"

namespace
{

constexpr QRgb kTextPictureKey = 0xFFFFFFFF; // the white a text picture is filled with

QString recordText(const PartRecord& rec)
{
    return PartText(rec);
}

// The extent that sizes the picture: an italic text gets one blank more so that the slant
// of its last letter stays inside.
QSize measure(const PartRecord& rec, const RenderContext& ctx, bool withItalicBlank)
{
    QString text = recordText(rec);
    if (withItalicBlank && (rec.Font1.Style & fsItalic) != 0) text += QLatin1Char(' ');
    const QFontMetrics metrics(MakePartFont(rec.Font1, ctx.dpiY));
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

QImage whiteImage(QSize size)
{
    if (size.width() <= 0 || size.height() <= 0) return QImage();
    QImage image(size, QImage::Format_RGB32);
    if (!image.isNull()) image.fill(Qt::white);
    return image;
}

} // namespace

QSize MeasureText(const PartRecord& rec, const RenderContext& ctx)
{
    return measure(rec, ctx, true);
}

void SizeTextParts(Document& doc, PageSet pages, const RenderContext& ctx)
{
    for (int p = 0; p < kPageCount; ++p) {
        if (!pages.test(p)) continue;
        for (int s = 1; s < doc.count(p); ++s) {
            PartRecord& rec = doc.records[p][s];
            const PartPainter* painter = PartPainterOf(rec.Kind);
            if (!painter || !painter->kind().sizedByContent) continue;
            const QSize size = painter->pictureSize(rec, ctx);
            SetTextSize(rec, size.width(), size.height());
        }
    }
}

QSize MeasureTextOnly(const PartRecord& rec, const RenderContext& ctx)
{
    return measure(rec, ctx, false);
}

QFont PaintFont(const PartFont& font, const RenderContext& ctx, PaintTarget target)
{
    QFont f = MakePartFont(font, ctx.dpiY);
    if (target == PaintTarget::OnPage) f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void PaintText(QPainter& p, const PartRecord& rec, const RenderContext& ctx, PaintTarget target)
{
    const QString text = recordText(rec);
    // The metrics of the font itself, not of the painter's device, so that a printer or a
    // PDF puts the text where the screen does.
    const QFontMetrics metrics(MakePartFont(rec.Font1, ctx.dpiY));
    p.setFont(PaintFont(rec.Font1, ctx, target));
    // An opaque part is filled with its background, which is also the colour of the text's
    // cell; a transparent part's cell would be white on the white picture, so nothing to do.
    const bool transparent = TextTransparent(rec);
    if (!transparent)
        p.fillRect(QRect(QPoint(0, 0), MeasureText(rec, ctx)), ResolveColor(TextBackground(rec)));
    const QColor colour = ResolveColor(rec.Font1.Color);
    // White is a transparent picture's key: on a page, where no key takes it out, white
    // text of a transparent part is not drawn, as the screen does not show it.
    if (target == PaintTarget::OnPage && transparent && colour.rgb() == kTextPictureKey) return;
    p.setBackgroundMode(Qt::TransparentMode);
    p.setPen(colour);
    DrawPartText(p, QPointF(0, metrics.ascent()), text);
}

PartPicture ErrorPartPicture()
{
    PartPicture out;
    out.image = ErrorPicture();
    return out;
}

PartPicture RenderText(const PartRecord& rec, const RenderContext& ctx, qint64 budget)
{
    PartPicture out;
    out.transparent = TextTransparent(rec);
    const QSize size = MeasureText(rec, ctx);
    if (!PictureFits(size.width(), size.height(), budget, out.transparent))
        return ErrorPartPicture();
    out.image = whiteImage(size);
    if (out.image.isNull()) return out;
    {
        QPainter p(&out.image);
        PaintText(p, rec, ctx);
    }
    // The key is the white the picture was filled with. Taking the bottom-left pixel
    // instead would make an underline that runs through that corner the key, and the
    // text would vanish with it.
    out.transparentColor = kTextPictureKey;
    out.updateKeyed();
    return out;
}

void PaintFrame(QPainter& p, const PartRecord& rec)
{
    const int w = rec.Width;
    const int h = rec.Height;
    if (w <= 0 || h <= 0) return;
    p.fillRect(QRect(0, 0, w, h), ResolveColor(FrameFill(rec)));
    const QColor outline = ResolveColor(FrameOutline(rec));
    p.fillRect(QRect(0, 0, w, 1), outline);
    p.fillRect(QRect(0, h - 1, w, 1), outline);
    p.fillRect(QRect(0, 0, 1, h), outline);
    p.fillRect(QRect(w - 1, 0, 1, h), outline);
}

PartPicture RenderFrame(const PartRecord& rec, qint64 budget)
{
    if (!PictureFits(rec.Width, rec.Height, budget)) return ErrorPartPicture();
    PartPicture out;
    out.image = whiteImage(QSize(rec.Width, rec.Height));
    if (out.image.isNull()) return out;
    {
        QPainter p(&out.image);
        PaintFrame(p, rec);
    }
    out.updateKeyed();
    return out;
}

RenderedPart RenderPartPicture(const PartRecord& rec, const RenderContext& ctx, qint64 budget)
{
    const PartPainter* painter = PartPainterOf(rec.Kind);
    return painter ? painter->render(rec, ctx, budget) : RenderedPart();
}
