#pragma once

#include <optional>

#include <QFont>
#include <QString>

#include "model/document/Document.h"
#include "model/document/PartRecord.h"
#include "render/PartPicture.h"
#include "render/PictureBudget.h"
#include "render/RenderContext.h"

class QPainter;

// The picture makers of calendar, text and frame parts. Each draws from a record alone;
// the window stores the result in the part control. A picture beyond the limits of
// PictureBudget.h, or beyond `budget` bytes with its colour-keyed copy, is not drawn: the
// part gets the error picture instead.

// Days of the month (28..31), or 0 when year or month is not a valid date.
int DaysInMonth(int year, int month);
// Rows of the calendar grid, the weekday row included: 2 + the days other than the last that
// end a week (Saturdays, or Sundays when weeks start on Monday).
int CalendarRowCount(int year, int month, bool mondayFirst = false);

// The lines of the document's own days for one cell of a calendar part, in list order:
// none unless the part draws the days (its 予定 option) and the context carries them.
QList<DayLine> DayLinesOfCell(const PartRecord& rec, const RenderContext& ctx, int year, int month,
                              int day);

struct CalendarPicture {
    PartPicture picture;          // W x H, white key; grid and weekday row kept on error
    std::optional<QString> error; // a holiday table failure, text names the row
};
CalendarPicture RenderCalendar(const PartRecord& rec, const RenderContext& ctx,
                               qint64 budget = kPagePictureBytes);

// Text extent of the record's text in its font (plus one blank when italic).
QSize MeasureText(const PartRecord& rec, const RenderContext& ctx);
// Width and height of the text alone (no italic blank), as the text dialog shows them.
QSize MeasureTextOnly(const PartRecord& rec, const RenderContext& ctx);
PartPicture RenderText(const PartRecord& rec, const RenderContext& ctx,
                       qint64 budget = kPagePictureBytes);
// A text part is as large as its text: the records of the text parts on `pages` take the
// size MeasureText gives, the size the page painter draws them at, so the file keeps it;
// each keeps its anchor (its left edge, or for a month title its centre) in place.
void SizeTextParts(Document& doc, PageSet pages, const RenderContext& ctx);

// A page frame has the page's size, which the page setup bounds: only the single-picture
// limits apply to it. A frame kind found among a page's parts shares the page's budget.
PartPicture RenderFrame(const PartRecord& rec, qint64 budget = kSinglePictureBytes);

struct RenderedPart {
    bool redrawn = false; // false for image parts and unknown kinds
    PartPicture picture;
    std::optional<QString> error; // from the calendar renderer
};
// The paint routines behind the picture makers, in the part's own pixel coordinates. They
// draw only what lies on the white picture (grid, texts, fills), so the same routine can
// draw a part at another resolution through a scaled painter.
//
// Onto its own picture (OnPicture) a routine draws letters unsmoothed, and white is the
// picture's key. Straight onto a page at a finer resolution (OnPage) there is no key to
// take white out again, so what the picture's key would hide (white texts of a calendar or
// of a transparent text) is not drawn at all, and letters are smoothed. Layout comes from
// the font's metrics at ctx's resolution either way, so both place every text alike.
enum class PaintTarget { OnPicture, OnPage };
std::optional<QString> PaintCalendar(QPainter& painter, const PartRecord& rec,
                                     const RenderContext& ctx,
                                     PaintTarget target = PaintTarget::OnPicture);
void PaintText(QPainter& painter, const PartRecord& rec, const RenderContext& ctx,
               PaintTarget target = PaintTarget::OnPicture);
// The font a paint routine draws with: the record's font, smoothed on a page.
QFont PaintFont(const PartFont& font, const RenderContext& ctx, PaintTarget target);
void PaintFrame(QPainter& painter, const PartRecord& rec);

// The picture of any part from its kind's painter (PartPainters.h); none for a photo or an
// unknown kind.
RenderedPart RenderPartPicture(const PartRecord& rec, const RenderContext& ctx,
                               qint64 budget = kPagePictureBytes);

// The error picture as a part picture, drawn opaque.
PartPicture ErrorPartPicture();
