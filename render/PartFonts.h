#pragma once

#include <QFont>
#include <QString>

#include "model/PartRecord.h"

// Fonts of part records: the stored face name (cp932), point size, style bits and colour
// become a QFont whose pixel size is the point size at the given resolution.

inline constexpr const char* kDefaultFaceName = "ＭＳ Ｐゴシック";

// Registers the substitutions of the MS face names by the IPA fonts.
void RegisterFontSubstitutions();

// Pixel height of a point size at `dpi`, to the nearest whole pixel.
int PointsToPixels(int points, double dpi);

QFont MakePartFont(const TPartFont& font, double dpiY);

// A record font from a QFont and colour (name cut to 63 bytes at a character boundary;
// size in points at `dpiY` from the QFont's pixel or point size).
TPartFont PartFontFromQFont(const QFont& font, uint32_t colour, double dpiY);

// The dialogs' initial font: "ＭＳ Ｐゴシック", 12 pixels at 96 dpi (9 points), no style,
// window-text colour.
TPartFont DefaultPartFont();
