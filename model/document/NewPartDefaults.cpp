/*
 * Works out starting values for new parts and a suggested document name from its arguments alone,
 * keeping no state and changing no document. Unusable input gets a fallback or a clamp rather than
 * an error.
 */
#include "model/document/NewPartDefaults.h"

#include <algorithm>
#include <climits>

#include "model/files/FileNames.h"
#include "model/document/PartFields.h"

YearMonth OfferedCalendarMonth(const QDate& today, const std::optional<YearMonth>& last)
{
    if (last && last->year >= 1 && last->year <= 9999 && last->month >= 1 && last->month <= 12)
        return *last;
    // From October to December 9999 the current month is offered, since year 10000 would fail the
    // range check above.
    if (today.month() >= 10 && today.year() < 9999) return {today.year() + 1, 1};
    return {today.year(), today.month()};
}

int LastListedYear(const QDate& today, int selectedYear)
{
    // In 2025 with 2040 selected this is max(2035, 2045) = 2045.
    return std::min(9999, std::max(today.year() + 10, selectedYear + 5));
}

QPoint FreePlace(const Document& doc, int page, QPoint at)
{
    if (page < 0 || page >= kPageCount) return at;
    // Each step is taken only because a part sits at the previous place, so the walk ends
    // after at most one step per part.
    for (bool taken = true; taken;) {
        taken = false;
        // Slot 0 holds the page's frame, which must not block a place. With parts at (0, 0) and
        // (10, 10), a part put at (0, 0) ends at (20, 20).
        for (int s = 1; s < std::min(doc.count(page), kSlotsPerPage) && !taken; ++s) {
            const PartRecord& there = doc.part(page, s);
            if (there.Left == at.x() && there.Top == at.y() && at.x() <= INT_MAX - 10 &&
                at.y() <= INT_MAX - 10) {
                at += QPoint(10, 10);
                taken = true;
            }
        }
    }
    return at;
}

QPoint CentredIn(const QRect& bounds, const QRect& area, bool horizontal)
{
    // In 64 bits: a stored position or size may be anywhere in an int's range.
    const auto centre = [](qint64 length, qint64 areaStart, qint64 areaLength) {
        // A part larger than the area gets a negative offset: 203 in 200 gives -3 / 2, truncated
        // to -1.
        const qint64 at = areaStart + (areaLength - length) / 2;
        return int(std::clamp<qint64>(at, INT_MIN, INT_MAX));
    };
    if (horizontal) return {centre(bounds.width(), area.x(), area.width()), bounds.y()};
    return {bounds.x(), centre(bounds.height(), area.y(), area.height())};
}

QString SuggestedDocumentName(const Document& doc, const QString& documentPath)
{
    if (!documentPath.isEmpty()) return BareName(documentPath);
    const QString name = QStringLiteral("ｶﾚﾝﾀﾞｰ");
    for (int p = 0; p < kPageCount; ++p)
        for (int s = 1; s < std::min(doc.count(p), kSlotsPerPage); ++s)
            if (doc.part(p, s).Kind == pkCalendar)
                return name + QString::number(CalendarYear(doc.part(p, s)));
    return name;
}
