#include "render/PartFonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

} // namespace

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
