#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include <QString>
#include <QStringList>

#include "model/document/Document.h"
#include "model/document/PartRecord.h"

// The cell options of a calendar part, beyond the fixed record's grid and colours: what each
// day's cell says under its number (holiday name, 二十四節気・雑節, 六曜, 旧暦, the Moon's
// phase), weeks starting on Monday, the neighbouring months' days in the empty cells, and
// the font of the small lines. They live in the part's extras under "calendar", so they
// travel with the record (undo, copy, page copy, a year made from a page); a calendar with
// every option off keeps no entry and is drawn as it always was.

inline constexpr char kCalendarOptionsKey[] = "calendar";

struct CalendarOptions {
    bool holidayNames = false;
    bool rokuyo = false;
    bool lunarDate = false;
    bool solarTerms = false; // 二十四節気 and 雑節
    bool moonPhases = false;
    bool mondayFirst = false;
    bool neighbourDays = false;
    bool ownDays = false; // 予定: the document's own days as lines, their days off red
    // The small lines' font; none: the day numbers' font at 40 % of its size.
    std::optional<PartFont> smallFont;

    // Any option that puts lines in the cells (the day number then moves to the top left):
    // every option on outside the week layout's group.
    bool cellLines() const;
    bool operator==(const CalendarOptions& other) const;
};

// What an option changes, which is also where it stands among the others in the menus (a
// new group starts after a separator): lines in the cells, how the weeks are laid out, the
// document's own days as lines.
enum class CalendarOptionGroup : uint8_t { cellLines, weekLayout, ownDays };

// One row per cell option: its key in the part's extras, its name on the command line
// (`pelmora-export --new --cells`), its caption in the dialogs (UTF-8) and its group in the
// menus. The calendar dialog, its pop-up menu, the wizard and the command line are built
// from these rows, so a new option is one row here and its drawing.
struct CalendarOptionRow {
    const char* key;
    const char* name;
    const char* caption;
    bool CalendarOptions::*member;
    CalendarOptionGroup group;
};
std::span<const CalendarOptionRow> CalendarOptionRows();

// The options named in `list` (comma-separated command-line names, spaces around a name
// ignored; an empty list turns every option off); nullopt with the first unknown name in
// `unknown`.
std::optional<CalendarOptions> CalendarOptionsNamed(const QString& list, QString* unknown);
// Every command-line name, in the rows' order.
QStringList CalendarOptionNames();

CalendarOptions CalendarOptionsOf(const PartRecord& rec);
// Stores `options` in the extras, writing only the options that change: keys of a later
// version in the entry (and in its small font) stay as they came. An entry left without
// keys (all off, no small font) is removed.
void SetCalendarOptions(PartRecord& rec, const CalendarOptions& options);

// Changes the options of every calendar part of `doc` through `change`: the pages whose
// calendars changed.
EditResult ChangeCalendarOptions(Document& doc,
                                 const std::function<void(CalendarOptions&)>& change);
// Calendar parts in `doc`, and of them those that show the document's own days.
struct CalendarCount {
    int calendars = 0;
    int showingDays = 0;
};
CalendarCount CountCalendars(const Document& doc);

// A light panel drawn under a calendar's grid and numbers (a calendar over a photo), as a
// colour of the record (0x00BBGGRR); kept in the part's extras beside its options, so the
// calendar dialog keeps it. None: the calendar is transparent, as it always was.
inline constexpr char kCalendarPanelKey[] = "panel";
// Never the pure white that a part picture takes as its transparent colour.
inline constexpr uint32_t kLightPanelColour = 0x00F5FAFAu;
std::optional<uint32_t> CalendarPanel(const PartRecord& rec);
void SetCalendarPanel(PartRecord& rec, std::optional<uint32_t> colour);
