#include "render/PartFonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <memory>
#include <mutex>
#include <vector>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QStringList>

#include "model/files/Cp932.h"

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

namespace
{

thread_local PdfTextNames* tlPdfNames = nullptr;

bool isRaster(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster;
}

// Whether a font draws its glyphs as colour pictures (bitmaps or layers) rather than
// outlines, by its family and style, looked up once.
bool isColourFont(const QRawFont& raw)
{
    static std::mutex mutex;
    static QHash<QString, bool> known;
    const QString key = raw.familyName() + QLatin1Char('\n') + raw.styleName();
    {
        const std::lock_guard lock(mutex);
        if (const auto it = known.constFind(key); it != known.cend()) return it.value();
    }
    bool colour = false;
    for (const char* table : {"CBLC", "sbix", "COLR"}) // CBLC: where CBDT bitmaps lie
        colour = colour || !raw.fontTable(table).isEmpty();
    const std::lock_guard lock(mutex);
    known.insert(key, colour);
    return colour;
}

// Whether `text` has a character that a colour font may draw: one beyond the BMP or one of
// the BMP's emoji (symbols, arrows, dingbats, keycaps, variation selectors). Only such a
// text is laid out to find what its fonts really draw.
bool mayHoldColourGlyphs(const QString& text)
{
    struct Range {
        char16_t first, last;
    };
    static constexpr Range kEmoji[] = {
        {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x20E3, 0x20E3},
        {0x2122, 0x2122}, {0x2139, 0x2139}, {0x2194, 0x21AA}, {0x231A, 0x23FF}, {0x24C2, 0x24C2},
        {0x25AA, 0x25AB}, {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x27BF},
        {0x2934, 0x2935}, {0x2B05, 0x2B55}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3299},
        {0xFE0E, 0xFE0F},
    };
    for (const QChar c : text) {
        if (c.isSurrogate()) return true;
        const char16_t u = c.unicode();
        if (u < 0x00A9) continue;
        for (const Range& r : kEmoji)
            if (u >= r.first && u <= r.last) return true;
    }
    return false;
}

// Where a text is split for drawing: characters of its ordinary fonts and clusters drawn
// from a colour font.
struct TextSpan {
    int from = 0;
    int to = 0;
    bool colour = false;
};

QList<TextSpan> spansOf(const QTextLayout& layout, const QString& text)
{
    QList<TextSpan> spans;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    int from = 0;
    while (from < text.size()) {
        int to = int(clusters.toNextBoundary());
        if (to <= from) to = int(text.size());
        bool colour = false;
        for (const QGlyphRun& run : layout.glyphRuns(from, to - from))
            colour = colour || (!run.glyphIndexes().isEmpty() && isColourFont(run.rawFont()));
        if (!spans.isEmpty() && spans.back().colour == colour)
            spans.back().to = to;
        else
            spans.append({from, to, colour});
        from = to;
    }
    return spans;
}

// ---- What the text drawn into a PDF names its glyphs by

// The PostScript name of a face, from its naming table (the name PDF writers give fonts).
QByteArray postScriptName(const QRawFont& raw)
{
    const QByteArray table = raw.fontTable("name");
    const auto u16 = [&](qsizetype at) {
        return at + 2 <= table.size() ? int(quint8(table[at])) << 8 | int(quint8(table[at + 1]))
                                      : -1;
    };
    const int count = u16(2);
    const int strings = u16(4);
    QByteArray mac;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        const int platform = u16(record), encoding = u16(record + 2), id = u16(record + 6);
        const int length = u16(record + 8), offset = u16(record + 10);
        if (id != 6 || length < 0 || offset < 0) continue;
        const qsizetype at = qsizetype(strings) + offset;
        if (strings < 0 || at + length > table.size()) continue;
        const QByteArray bytes = table.mid(at, length);
        if (platform == 3 && (encoding == 1 || encoding == 0)) {
            QString name;
            for (qsizetype k = 0; k + 1 < bytes.size(); k += 2)
                name += QChar(char16_t(quint8(bytes[k]) << 8 | quint8(bytes[k + 1])));
            return name.toLatin1();
        }
        if (platform == 1 && mac.isEmpty()) mac = bytes;
    }
    return mac;
}

// A character a reader may be given for a glyph: not a control, format or private-use
// code, and not a variant that decomposes into another character (a Kangxi radical, a
// compatibility ideograph, a full-width form).
bool plainCharacter(char16_t u)
{
    const QChar c(u);
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return c.decompositionTag() == QChar::NoDecomposition;
    }
}

// A face's cmap turned round as Qt's PDF writer turns it: for each glyph the lowest code
// point of the BMP that maps to it, and the renamings the face needs whatever is drawn.
struct FaceNames {
    QByteArray postScript;
    std::vector<char16_t> lowest;        // by glyph index; 0: no code point
    QHash<char16_t, char32_t> preferred; // lowest -> first plain character of that glyph
};

std::shared_ptr<const FaceNames> faceNames(const QRawFont& raw)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const FaceNames>> known;
    const QString key = raw.familyName() + QLatin1Char('\n') + raw.styleName();
    {
        const std::lock_guard lock(mutex);
        if (const auto it = known.constFind(key); it != known.cend()) return it.value();
    }
    auto names = std::make_shared<FaceNames>();
    names->postScript = postScriptName(raw);
    QString all;
    all.reserve(0x10000);
    for (char32_t u = 1; u < 0x10000; ++u)
        if (!QChar::isSurrogate(u)) all += QChar(char16_t(u));
    const QList<quint32> glyphs = raw.glyphIndexesForString(all);
    if (glyphs.size() == all.size()) {
        std::vector<char16_t> plain;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const quint32 g = glyphs[i];
            if (g == 0) continue;
            if (g >= names->lowest.size()) {
                names->lowest.resize(g + 1, 0);
                plain.resize(g + 1, 0);
            }
            const char16_t u = all[i].unicode();
            if (names->lowest[g] == 0) names->lowest[g] = u;
            if (plain[g] == 0 && plainCharacter(u)) plain[g] = u;
        }
        for (std::size_t g = 0; g < plain.size(); ++g)
            if (plain[g] != 0 && plain[g] != names->lowest[g])
                names->preferred.insert(names->lowest[g], plain[g]);
    }
    const std::lock_guard lock(mutex);
    known.insert(key, names);
    return names;
}

// Notes the characters of `text` drawn in `font` on a PDF: for every face that draws them,
// the renamings the face needs, the name of each character's own glyph, and the glyphs
// that only characters beyond the BMP map to.
void notePdfText(PdfTextNames& out, const QFont& font, const QString& text)
{
    const auto note = [&](const QRawFont& raw, const QList<char32_t>& chars) {
        const std::shared_ptr<const FaceNames> face = faceNames(raw);
        if (face->postScript.isEmpty() || chars.isEmpty()) return;
        PdfFaceText& names = out[face->postScript];
        // The face's own renamings once (then the map is never empty again), each character
        // drawn overriding them for its glyph.
        if (names.renamed.isEmpty()) names.renamed = face->preferred;
        const QList<quint32> glyphs =
            raw.glyphIndexesForString(QString::fromUcs4(chars.constData(), chars.size()));
        if (glyphs.size() != chars.size()) return;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const quint32 g = glyphs[i];
            if (g == 0) continue;
            const char16_t lowest = g < face->lowest.size() ? face->lowest[g] : 0;
            if (lowest != 0) {
                names.renamed.insert(lowest, chars[i]);
                continue;
            }
            const bool known = std::any_of(names.unnamed.cbegin(), names.unnamed.cend(),
                                           [g](const auto& u) { return u.first == g; });
            if (!known) names.unnamed.append({g, chars[i]});
        }
    };
    const QList<uint> all = text.toUcs4();
    const QRawFont primary = QRawFont::fromFont(font);
    const QList<quint32> glyphs = primary.glyphIndexesForString(text);
    QList<char32_t> own;
    QList<qsizetype> others; // code point indexes the font lacks
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (glyphs.size() == all.size() && glyphs[i] != 0)
            own.append(all[i]);
        else
            others.append(i);
    }
    note(primary, own);
    if (others.isEmpty()) return;
    // Characters the font lacks come from the fonts Qt falls back to: each from the face
    // the layout draws it with.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype index = 0, position = 0;
    for (const qsizetype other : std::as_const(others)) {
        for (; index < other; ++index)
            position += QChar::requiresSurrogates(all[index]) ? 2 : 1;
        const int length = QChar::requiresSurrogates(all[other]) ? 2 : 1;
        for (const QGlyphRun& run : layout.glyphRuns(int(position), length))
            if (!run.glyphIndexes().isEmpty()) {
                note(run.rawFont(), {all[other]});
                break;
            }
    }
}

// Draws a run of text in `font` (in its BoldStandIn when it has one), scaled across to
// `width` when that is given, else to the font's own advance of the run.
void drawRun(QPainter& painter, const QPointF& baseline, const QString& text, const QFont& font,
             const QString& standIn, qreal width)
{
    if (tlPdfNames && !isRaster(painter)) {
        QFont drawn = font;
        if (!standIn.isEmpty()) drawn.setFamily(standIn);
        notePdfText(*tlPdfNames, drawn, text);
    }
    if (standIn.isEmpty()) {
        painter.drawText(baseline, text);
        return;
    }
    QFont bold = font;
    bold.setFamily(standIn);
    const qreal measured = width >= 0 ? width : QFontMetricsF(font).horizontalAdvance(text);
    const qreal drawn = QFontMetricsF(bold).horizontalAdvance(text);
    painter.save();
    painter.translate(baseline);
    if (measured > 0 && drawn > 0) painter.scale(measured / drawn, 1.0);
    if (isRaster(painter)) {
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

// Draws characters of a colour font at `baseline`, at their own size (a colour font has no
// bold or italic of its own to stand in). Pictures take the font's glyphs; devices that keep
// outlines only get a picture rendered from the font at their resolution.
void drawColour(QPainter& painter, const QPointF& baseline, const QString& text, const QFont& font)
{
    QFont plain = font;
    plain.setBold(false);
    plain.setItalic(false);
    painter.save();
    if (isRaster(painter)) {
        painter.setFont(plain);
        painter.drawText(baseline, text);
        painter.restore();
        return;
    }
    const QFontMetricsF metrics(plain);
    QRectF box = metrics.boundingRect(text).united(
        QRectF(0, -metrics.ascent(), metrics.horizontalAdvance(text), metrics.height()));
    box.translate(baseline);
    // Device pixels per unit of the painter, and no finer than the fonts' detail.
    double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    if (dpi > kColourGlyphDpi) scale *= kColourGlyphDpi / dpi;
    constexpr double kLargest = 4096; // pixels across a picture of one run
    scale = std::min(scale, kLargest / std::max(box.width(), box.height()));
    const QSize size(std::max(1, int(std::ceil(box.width() * scale))),
                     std::max(1, int(std::ceil(box.height() * scale))));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull() || !(scale > 0)) {
        painter.restore();
        return;
    }
    picture.fill(Qt::transparent);
    {
        QFont fine = plain;
        if (plain.pixelSize() > 0)
            fine.setPixelSize(std::max(1, int(std::lround(plain.pixelSize() * scale))));
        else
            fine.setPointSizeF(plain.pointSizeF() * scale);
        fine.setStyleStrategy(QFont::PreferAntialias);
        QPainter p(&picture);
        p.setFont(fine);
        p.setPen(painter.pen());
        p.drawText(QPointF((baseline.x() - box.left()) * scale, (baseline.y() - box.top()) * scale),
                   text);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(box, picture);
    painter.restore();
}

} // namespace

PdfTextRecording::PdfTextRecording(PdfTextNames& names) : previous(tlPdfNames)
{
    tlPdfNames = &names;
}

PdfTextRecording::~PdfTextRecording()
{
    tlPdfNames = previous;
}

void DrawPartText(QPainter& painter, const QPointF& baseline, const QString& text)
{
    const QFont font = painter.font();
    const QString standIn = BoldStandIn(font);
    if (mayHoldColourGlyphs(text)) {
        // The layout of the font itself places every run, as it measured the text.
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const QList<TextSpan> spans = spansOf(layout, text);
        if (spans.size() > 1 || (spans.size() == 1 && spans.front().colour)) {
            for (const TextSpan& span : spans) {
                const qreal left = line.cursorToX(span.from);
                const QPointF at = baseline + QPointF(left, 0);
                const QString part = text.mid(span.from, span.to - span.from);
                if (span.colour)
                    drawColour(painter, at, part, font);
                else
                    drawRun(painter, at, part, font, standIn, line.cursorToX(span.to) - left);
            }
            return;
        }
    }
    drawRun(painter, baseline, text, font, standIn, -1);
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

QFont MakePartFont(const PartFont& font, double dpiY)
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

PartFont PartFontFromQFont(const QFont& font, uint32_t colour, double dpiY)
{
    PartFont out;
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

PartFont DefaultPartFont()
{
    PartFont out;
    WriteCp932Field(out.Name, kFontNameSize, QString::fromUtf8(kDefaultFaceName));
    out.Size = 9;
    out.Color = kWindowTextColor;
    return out;
}
