#include "render/PartFonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <mutex>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include "model/Cp932.h"

namespace
{

struct Substitution {
    const char* face;
    const char* installed;
};

constexpr Substitution kSubstitutions[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"ＭＳ 明朝", "IPAMincho"},
};

// The IPA faces come in one weight. Their bold is drawn with Noto CJK's real bold faces of
// the same kind: sans for gothic, the monospaced sans for the fixed-pitch gothic (same
// advances), serif for mincho.
constexpr Substitution kBoldStandIns[] = {
    {"IPAPGothic", "Noto Sans CJK JP"},  {"IPAGothic", "Noto Sans Mono CJK JP"},
    {"IPAexGothic", "Noto Sans CJK JP"}, {"IPAPMincho", "Noto Serif CJK JP"},
    {"IPAMincho", "Noto Serif CJK JP"},  {"IPAexMincho", "Noto Serif CJK JP"},
};

bool hasBoldFace(const QString& family)
{
    for (const QString& style : QFontDatabase::styles(family))
        if (QFontDatabase::weight(family, style) >= QFont::DemiBold) return true;
    return false;
}

// The stand-in for each family name a part font asks for, looked up once.
QString standInFor(const QFont& font)
{
    static std::mutex mutex;
    static QHash<QString, QString> known;
    const QString asked = font.family();
    {
        const std::lock_guard lock(mutex);
        if (const auto it = known.constFind(asked); it != known.cend()) return it.value();
    }
    QFont plain = font;
    plain.setBold(false);
    plain.setItalic(false);
    const QString resolved = QFontInfo(plain).family();
    QString standIn;
    if (!hasBoldFace(resolved))
        for (const Substitution& s : kBoldStandIns)
            if (resolved.compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0 &&
                hasBoldFace(QLatin1String(s.installed)))
                standIn = QLatin1String(s.installed);
    const std::lock_guard lock(mutex);
    known.insert(asked, standIn);
    return standIn;
}

} // namespace

QString BoldStandIn(const QFont& font)
{
    return font.bold() ? standInFor(font) : QString();
}

void DrawPartText(QPainter& painter, const QPointF& baseline, const QString& text)
{
    const QFont font = painter.font();
    const QString standIn = BoldStandIn(font);
    if (standIn.isEmpty()) {
        painter.drawText(baseline, text);
        return;
    }
    QFont bold = font;
    bold.setFamily(standIn);
    const qreal measured = QFontMetricsF(font).horizontalAdvance(text);
    const qreal drawn = QFontMetricsF(bold).horizontalAdvance(text);
    painter.save();
    painter.translate(baseline);
    if (measured > 0 && drawn > 0) painter.scale(measured / drawn, 1.0);
    const QPaintEngine* engine = painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Raster) {
        // In pictures the letters are filled as outlines at every size: the glyph cache Qt
        // uses below 64 device pixels renders them lighter (smoothed) or heavier (unsmoothed)
        // than the outlines it fills above, so the weight would change with the zoom and the
        // resolution, against the PDF, where the outlines are the font's own.
        QPainterPath outline;
        outline.addText(QPointF(0, 0), bold, text);
        painter.setRenderHint(QPainter::Antialiasing, !(font.styleStrategy() & QFont::NoAntialias));
        painter.fillPath(outline, painter.pen().brush());
    } else {
        painter.setFont(bold);
        painter.drawText(QPointF(0, 0), text);
    }
    painter.restore();
}

void RegisterFontSubstitutions()
{
    for (const Substitution& s : kSubstitutions) {
        const QString face = QString::fromUtf8(s.face);
        const QString installed = QString::fromUtf8(s.installed);
        if (!QFont::substitutes(face).contains(installed, Qt::CaseInsensitive))
            QFont::insertSubstitution(face, installed);
    }
}

int PointsToPixels(int points, double dpi)
{
    return int(std::lround(double(points) * dpi / 72.0));
}

QFont MakePartFont(const TPartFont& font, double dpiY)
{
    // Every picture maker needs the MS names mapped, also outside the window (export, tests).
    static const bool registered = (RegisterFontSubstitutions(), true);
    Q_UNUSED(registered);

    QFont f(ReadCp932Field(font.Name, kFontNameSize));
    // A size that rounds to nothing (or a negative one) still gives visible text.
    f.setPixelSize(std::max(1, std::abs(PointsToPixels(font.Size, dpiY))));
    f.setBold((font.Style & fsBold) != 0);
    f.setItalic((font.Style & fsItalic) != 0);
    f.setUnderline((font.Style & fsUnderline) != 0);
    f.setStrikeOut((font.Style & fsStrikeOut) != 0);
    // Colour-keyed pictures would keep a fringe of grey pixels around smoothed letters.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

TPartFont PartFontFromQFont(const QFont& font, uint32_t colour, double dpiY)
{
    TPartFont out;
    if (WriteCp932Field(out.Name, kFontNameSize, font.family()) == FieldFit::NotCp932 ||
        out.Name[0] == '\0')
        WriteCp932Field(out.Name, kFontNameSize, QString::fromUtf8(kDefaultFaceName));
    if (font.pixelSize() > 0)
        out.Size = int(std::lround(font.pixelSize() * 72.0 / dpiY));
    else
        out.Size = int(std::lround(font.pointSizeF()));
    out.Style =
        uint8_t((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
                (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0));
    out.Color = colour;
    return out;
}

TPartFont DefaultPartFont()
{
    TPartFont out;
    WriteCp932Field(out.Name, kFontNameSize, QString::fromUtf8(kDefaultFaceName));
    out.Size = 9;
    out.Color = kWindowTextColor;
    return out;
}
