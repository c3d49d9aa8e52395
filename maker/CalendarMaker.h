#pragma once

#include <QString>
#include <QStringList>

#include "model/yearpages/CalendarOptions.h"
#include "model/yearpages/CalendarTemplate.h"
#include "model/document/Document.h"
#include "model/files/PaperTable.h"
#include "render/RenderContext.h"

// Makes a whole calendar from a layout: twelve months from a first month, each page of the
// layout with its photos (filling their frames), month titles and calendars, on the chosen
// paper. The calendar dialog, its preview and `pelmora-export --new` all make their
// documents here, so what the command line writes is what the dialog would have made.

enum class MonthTitleStyle {
    YearMonth, // "2027年1月"
    Month,     // "1月"
    English,   // "January"
    Era,       // "令和9年1月"
    None,
};

// The title of `year`/`month` in `style` (empty for None).
QString MonthTitle(MonthTitleStyle style, int year, int month);

struct CalendarPlan {
    int year = 2027;
    int firstMonth = 1;
    PageSetup setup;
    CalendarTemplate layout;
    QStringList photos; // one a photo frame, in order, repeated from the start when short
    MonthTitleStyle titleStyle = MonthTitleStyle::YearMonth;
    // Faces, styles and colours; the sizes come from the layout's frames.
    PartFont titleFont;
    PartFont dayFont;
    PartFont weekdayFont;
    bool grid = true;
    bool englishWeekdays = false;
    bool red = true;
    bool blue = true;
    // What the cells say under their numbers and the week's first day, on every calendar.
    CalendarOptions cellOptions;

    CalendarPlan();
};

// Years a calendar can be made for (those the calendar part draws).
inline constexpr int kFirstCalendarYear = 1900;
inline constexpr int kLastCalendarYear = 2100;

// January of the year after `today`'s.
int DefaultCalendarYear();

// The page setup of paper table row `row`, turned when `landscape`; false when the row
// gives no usable size.
bool PaperSetup(const PaperTable& table, int row, bool landscape, PageSetup& setup);

// The document of `plan`; pages beyond those the layout needs for twelve months are left
// blank. `ctx` measures the titles (its resolution must be 96 dpi, the document's pixels).
Document MakeCalendarDocument(const CalendarPlan& plan, const RenderContext& ctx);

// Pages `plan` fills.
int PagesOfPlan(const CalendarPlan& plan);

// The photo files (of every format PhotoFormats.h lists) directly in `folder`. `unusable`, when
// given, gets the names of such files that no path can name (not UTF-8), for a warning.
QStringList PhotosInFolder(const QString& folder, QStringList* unusable = nullptr);

// `paths` ordered by the date each was taken (its Exif date, whatever its format; a photo without
// one after those with), then by file name.
QStringList OrderPhotosByDate(const QStringList& paths);
