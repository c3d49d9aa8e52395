#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>

#include "model/document/PartRecord.h"

class QPainter;

// Fonts of part records: the stored face name (cp932), point size, style bits and colour
// become a QFont whose pixel size is the point size at the given resolution.

inline constexpr const char* kDefaultFaceName = "ＭＳ Ｐゴシック";

// Registers the substitutions of the MS face names by the IPA fonts.
void RegisterFontSubstitutions();

// Pixel height of a point size at `dpi`, to the nearest whole pixel.
int PointsToPixels(int points, double dpi);

QFont MakePartFont(const PartFont& font, double dpiY);

// A record font from a QFont and colour (name cut to 63 bytes at a character boundary;
// size in points at `dpiY` from the QFont's pixel or point size).
PartFont PartFontFromQFont(const QFont& font, uint32_t colour, double dpiY);

// The family that draws `font` when it is bold and its own family (after the substitutions)
// has no bold face: a family of the same kind with a real bold face, so that bold has the
// same weight on every device instead of each output thickening the letters its own way.
// Empty when the font is not bold, has a bold face of its own, or no stand-in is installed.
QString BoldStandIn(const QFont& font);

// Draws `text` in the painter's font with the left end of its baseline at `baseline`. A bold
// font without a bold face of its own is drawn in its BoldStandIn, scaled across to the
// advance of the font itself, so the text takes the place its layout measured for it;
// characters neither face has fall back to other fonts as regular text does. Characters
// drawn from a colour font (emoji) keep their own size at the place the font's layout gives
// them: on pictures as the font's glyphs, on other devices (PDF, printers, the print
// preview), which keep only outlines, as pictures rendered from the colour font at the
// device's resolution (at most kColourGlyphDpi).
void DrawPartText(QPainter& painter, const QPointF& baseline, const QString& text);

// The finest resolution colour glyphs are rendered at for a device: the fonts' bitmaps have
// no finer detail.
inline constexpr double kColourGlyphDpi = 600.0;

// What a PDF's text must say for the glyphs drawn as text in one face. Qt's PDF writer names
// each glyph by the lowest code point of the BMP the face maps to it, and a glyph that none
// maps to by nothing. Several characters can share one glyph, as U+2F49 KANGXI RADICAL MOON
// and U+6708 月 do in Noto CJK, so a reader finds "2⽉" where "2月" was typed; a character
// beyond the BMP (𠮷) is not found at all.
struct PdfFaceText {
    // The code point the writer names a glyph by -> the character to name it by: the one
    // drawn, else one that is not a compatibility or canonical variant of another.
    QHash<char16_t, char32_t> renamed;
    // Glyphs no BMP code point maps to, with the character drawn with each, in the order they
    // were first drawn (the order in which the writer numbers them).
    QList<QPair<quint32, char32_t>> unnamed;
};
// By the face's PostScript name.
using PdfTextNames = QHash<QByteArray, PdfFaceText>;

// While one lives, DrawPartText on this thread notes in `names` what the text it draws
// on a PDF device needs (see PdfTextNames). WriteDocumentPdf sets one up around its pages.
class PdfTextRecording
{
public:
    explicit PdfTextRecording(PdfTextNames& names);
    ~PdfTextRecording();
    PdfTextRecording(const PdfTextRecording&) = delete;
    PdfTextRecording& operator=(const PdfTextRecording&) = delete;

private:
    PdfTextNames* previous;
};

// The dialogs' initial font: "ＭＳ Ｐゴシック", 12 pixels at 96 dpi (9 points), no style,
// window-text colour.
PartFont DefaultPartFont();
