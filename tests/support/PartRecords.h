#pragma once

// Part records and blank documents as tests and benchmarks place them. Every builder starts
// from an empty record (all fields zero) and sets, through the model's named field accessors,
// only what its arguments say, so a fixture states each value it depends on.

#include <cstdint>
#include <optional>

#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include "model/Cp932.h"
#include "model/Document.h"
#include "model/PageGeometry.h"
#include "model/PartFields.h"
#include "model/PartRecord.h"
#include "model/PartStrings.h"
#include "render/PartFonts.h"

// Where a part stands on its page and its size, in page pixels. Built from a QRect or from
// the four numbers, which may lie beyond what a QRect can hold (a far-off or huge part).
struct PartPlace {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;

    PartPlace() = default;
    PartPlace(int32_t l, int32_t t, int32_t w, int32_t h) : left(l), top(t), width(w), height(h) {}
    PartPlace(const QRect& r) : PartPlace(r.left(), r.top(), r.width(), r.height()) {}
};

// How a text or a photo path goes into the record: in its fixed field alone, as files of
// older versions hold it (a fixture's string must then fit the field whole), or as the
// dialogs store it, with what the field cannot hold kept exactly in the part's extras.
enum class Stored { InField, Exact };

// A part font of the face `face` (which must fit the name field) at `points`, in `colour`.
inline TPartFont PartFont(const QString& face, int32_t points, uint32_t colour, uint8_t style = 0)
{
    TPartFont font;
    if (WriteCp932Field(font.Name, kFontNameSize, face) != FieldFit::Fits)
        qFatal("PartFont: the face name does not fit the record");
    font.Size = points;
    font.Style = style;
    font.Color = colour;
    return font;
}

// The dialogs' initial font (DefaultPartFont) at `points`, in `colour`.
inline TPartFont DefaultFontAt(int32_t points, uint32_t colour = kWindowTextColor,
                               uint8_t style = 0)
{
    TPartFont font = DefaultPartFont();
    font.Size = points;
    font.Style = style;
    font.Color = colour;
    return font;
}

// The dialogs' initial font (DefaultPartFont) in `colour`.
inline TPartFont DefaultFontIn(uint32_t colour)
{
    TPartFont font = DefaultPartFont();
    font.Color = colour;
    return font;
}

// An empty record of `kind` at `place`.
inline TPartRecord PlacedPartRecord(int32_t kind, const PartPlace& place)
{
    TPartRecord r;
    r.Kind = kind;
    r.Left = place.left;
    r.Top = place.top;
    r.Width = place.width;
    r.Height = place.height;
    return r;
}

struct CalendarFields {
    PartPlace place = {};
    TPartFont dayFont = {};
    TPartFont weekdayFont = {};
    bool grid = false;
    bool english = false; // English weekday names
    bool red = false;     // Sundays and holidays in red
    bool blue = false;    // Saturdays in blue
};

// A month calendar of `month` (1..12) in `year`.
inline TPartRecord CalendarPartRecord(int year, int month, const CalendarFields& f = {})
{
    TPartRecord r = PlacedPartRecord(pkCalendar, f.place);
    r.Font1 = f.dayFont;
    r.Font2 = f.weekdayFont;
    SetCalendarMonth(r, month);
    SetCalendarGrid(r, f.grid);
    SetCalendarEnglish(r, f.english);
    SetCalendarRed(r, f.red);
    SetCalendarBlue(r, f.blue);
    SetCalendarYear(r, year);
    return r;
}

struct TextFields {
    PartPlace place = {}; // a text part takes its drawn size when it is drawn
    TPartFont font = {};
    bool transparent = false;
    uint32_t background = 0; // shown only when not transparent
    Stored stored = Stored::InField;
};

// A text part showing `text`.
inline TPartRecord TextPartRecord(const QString& text, const TextFields& f = {})
{
    TPartRecord r = PlacedPartRecord(pkText, f.place);
    if (f.stored == Stored::Exact)
        SetPartText(r, text);
    else if (WriteCp932Field(r.Text, kTextSize, text) != FieldFit::Fits)
        qFatal("TextPartRecord: the text does not fit the record's field");
    r.Font1 = f.font;
    SetTextTransparent(r, f.transparent);
    SetTextBackground(r, f.background);
    return r;
}

// An image part showing the picture at `path`.
inline TPartRecord ImagePartRecord(const QString& path, const PartPlace& place = {},
                                   Stored stored = Stored::InField)
{
    TPartRecord r = PlacedPartRecord(pkImage, place);
    if (stored == Stored::Exact) {
        SetImagePath(r, path);
    } else {
        const std::optional<QByteArray> bytes = ToCp932(path);
        if (!bytes || bytes->size() >= kPathAreaSize)
            qFatal("ImagePartRecord: the path does not fit the record's path area");
        SetPathAreaBytes(r, *bytes);
    }
    return r;
}

inline TPartRecord ImagePartRecord(const QString& path, int32_t left, int32_t top, int32_t width,
                                   int32_t height)
{
    return ImagePartRecord(path, PartPlace(left, top, width, height));
}

// A page frame of `size` at the page origin, filled with `fill` and outlined in `outline`.
inline TPartRecord FramePartRecord(QSize size, uint32_t fill, uint32_t outline)
{
    TPartRecord r = PlacedPartRecord(pkFrame, PartPlace(0, 0, size.width(), size.height()));
    SetFrameFill(r, fill);
    SetFrameOutline(r, outline);
    return r;
}

struct DocumentFields {
    TPageSetup setup = {};
    // The frames' size; without one, the setup's page at 96 dpi, as a new document has it.
    std::optional<QSize> frame = {};
    uint32_t fill = kWhite;
    uint32_t outline = kWhite;
};

// Twelve pages holding their frames only, as a new document has them.
inline Document BlankDocument(const DocumentFields& f = {})
{
    Document doc = Document::Blank(f.setup, f.frame.value_or(PageSizePixels(f.setup, 96, 96)));
    for (int p = 0; p < kPageCount; ++p) {
        SetFrameFill(doc.records[p][0], f.fill);
        SetFrameOutline(doc.records[p][0], f.outline);
    }
    return doc;
}

// Puts `rec` on top of `page` without the checks of Document::add, as a document file may
// hold a record that no edit would make.
inline void PutPart(Document& doc, int page, const TPartRecord& rec)
{
    doc.records[page][doc.partCount[page]++] = rec;
}
