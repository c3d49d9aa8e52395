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

#include "model/files/Cp932.h"
#include "model/document/Document.h"
#include "model/document/PageGeometry.h"
#include "model/document/PartFields.h"
#include "model/document/PartRecord.h"
#include "model/document/PartStrings.h"
#include "render/PageCompositor.h"
#include "render/PartFonts.h"

// How a text or a photo path goes into the record: in its fixed field alone, as files of
// older versions hold it (a fixture's string must then fit the field whole), or as the
// dialogs store it, with what the field cannot hold kept exactly in the part's extras.
enum class Stored { InField, Exact };

// A part font of the face `face` (which must fit the name field) at `points`, in `colour`.
inline PartFont MakeFont(const QString& face, int32_t points, uint32_t colour, uint8_t style = 0)
{
    PartFont font;
    if (WriteCp932Field(font.Name, kFontNameSize, face) != FieldFit::Fits)
        qFatal("PartFont: the face name does not fit the record");
    font.Size = points;
    font.Style = style;
    font.Color = colour;
    return font;
}

// The dialogs' initial font (DefaultPartFont) at `points`, in `colour`.
inline PartFont DefaultFontAt(int32_t points, uint32_t colour = kWindowTextColor, uint8_t style = 0)
{
    PartFont font = DefaultPartFont();
    font.Size = points;
    font.Style = style;
    font.Color = colour;
    return font;
}

// The dialogs' initial font (DefaultPartFont) in `colour`.
inline PartFont DefaultFontIn(uint32_t colour)
{
    PartFont font = DefaultPartFont();
    font.Color = colour;
    return font;
}

// An empty record of `kind` at `place` (taken as a record holds it, in 32 bits).
inline PartRecord PlacedPartRecord(int32_t kind, const PageRect& place)
{
    PartRecord r;
    r.Kind = kind;
    r.Left = int32_t(place.left);
    r.Top = int32_t(place.top);
    r.Width = int32_t(place.width);
    r.Height = int32_t(place.height);
    return r;
}

struct CalendarFields {
    PageRect place = {};
    PartFont dayFont = {};
    PartFont weekdayFont = {};
    bool grid = false;
    bool english = false; // English weekday names
    bool red = false;     // Sundays and holidays in red
    bool blue = false;    // Saturdays in blue
};

// A month calendar of `month` (1..12) in `year`.
inline PartRecord CalendarPartRecord(int year, int month, const CalendarFields& f = {})
{
    PartRecord r = PlacedPartRecord(pkCalendar, f.place);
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
    PageRect place = {}; // a text part takes its drawn size when it is drawn
    PartFont font = {};
    bool transparent = false;
    uint32_t background = 0; // shown only when not transparent
    Stored stored = Stored::InField;
};

// A text part showing `text`.
inline PartRecord TextPartRecord(const QString& text, const TextFields& f = {})
{
    PartRecord r = PlacedPartRecord(pkText, f.place);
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
inline PartRecord ImagePartRecord(const QString& path, const PageRect& place = {},
                                  Stored stored = Stored::InField)
{
    PartRecord r = PlacedPartRecord(pkImage, place);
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

inline PartRecord ImagePartRecord(const QString& path, int32_t left, int32_t top, int32_t width,
                                  int32_t height)
{
    return ImagePartRecord(path, PageRect(left, top, width, height));
}

// A page frame of `size` at the page origin, filled with `fill` and outlined in `outline`.
inline PartRecord FramePartRecord(QSize size, uint32_t fill, uint32_t outline)
{
    PartRecord r = PlacedPartRecord(pkFrame, PageRect(0, 0, size.width(), size.height()));
    SetFrameFill(r, fill);
    SetFrameOutline(r, outline);
    return r;
}

struct DocumentFields {
    PageSetup setup = {};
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
inline void PutPart(Document& doc, int page, const PartRecord& rec)
{
    doc.records[page][doc.partCount[page]++] = rec;
}
