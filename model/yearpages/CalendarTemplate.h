#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// The page layouts a new calendar is made from. Each is one small JSON file (the format is
// in docs/templates.md): the parts of a page (photos, calendars, month titles) placed in
// fractions of the page's printable area, so one layout suits any paper. The shipped
// layouts are built into the program; the user's own are read from a folder of theirs.

enum class TemplatePartKind { Photo, Calendar, Title };

struct TemplatePart {
    TemplatePartKind kind = TemplatePartKind::Photo;
    QRectF rect;        // in fractions of the printable area, within 0..1
    int month = 0;      // calendars and titles: months after the page's first
    double size = 0;    // calendars: day-number height in fractions of a row; titles: of the rect
    bool panel = false; // calendars and titles: drawn on a light panel (over a photo)
};

struct CalendarTemplate {
    QString name;           // the file's base name, used by the command line
    QString title;          // shown to the user
    bool landscape = false; // the orientation it is drawn for
    QList<TemplatePart> parts;

    // Months one page shows (its calendars' distinct months), at least 1.
    int monthsPerPage() const;
    int photosPerPage() const;
};

// Largest template file read, and most parts in one: a page holds forty records.
inline constexpr qint64 kMaxTemplateBytes = 64 * 1024;
inline constexpr int kMaxTemplateParts = 39;

// The template in `json`, named `name`; on failure nullopt-like: `error` says why.
bool ParseCalendarTemplate(const QByteArray& json, const QString& name, CalendarTemplate& out,
                           QString& error);

// The user's templates folder ($XDG_CONFIG_HOME/Pelmora/templates).
QString UserTemplateFolder();

struct TemplateList {
    QList<CalendarTemplate> templates; // shipped first, then the user's, by name
    // "name: reason" for each file that was skipped, "folder path: reason" for a user
    // folder that is no folder
    QStringList warnings;
};
// The shipped templates and those in `userFolder` (UserTemplateFolder() when empty). A
// user's template of a shipped name takes its place.
TemplateList LoadCalendarTemplates(const QString& userFolder = QString());
