#pragma once

#include <QFont>
#include <QPointF>
#include <QString>

#include "model/PartRecord.h"

class QPainter;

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

// The family that draws `font` when it is bold and its own family (after the substitutions)
// has no bold face: a family of the same kind with a real bold face, so that bold has the
// same weight on every device instead of each output thickening the letters its own way.
// Empty when the font is not bold, has a bold face of its own, or no stand-in is installed.
QString BoldStandIn(const QFont& font);

// Draws `text` in the painter's font with the left end of its baseline at `baseline`. A bold
// font without a bold face of its own is drawn in its BoldStandIn, scaled across to the
// advance of the font itself, so the text takes the place its layout measured for it.
void DrawPartText(QPainter& painter, const QPointF& baseline, const QString& text);

// The dialogs' initial font: "ＭＳ Ｐゴシック", 12 pixels at 96 dpi (9 points), no style,
// window-text colour.
TPartFont DefaultPartFont();
