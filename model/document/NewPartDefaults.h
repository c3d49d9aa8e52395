#pragma once

#include <optional>

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QString>

#include "model/document/Document.h"

// What a new part starts with before the user changes anything: the month a new calendar
// offers, the year list around it, and the place a new part takes on its page; and the
// name a document's file dialogs suggest.

struct YearMonth {
    int year = 0;
    int month = 0; // 1..12

    bool operator==(const YearMonth&) const = default;
};

// The month of the last calendar made or edited when there is one (a usable year 1..9999
// and month 1..12); otherwise, from October on, January of next year (a calendar is made
// for the year ahead), and the current month before that.
YearMonth OfferedCalendarMonth(const QDate& today, const std::optional<YearMonth>& last);

// The last year a calendar's year list holds: ten years after today's and at least five
// after `selectedYear`, never beyond 9999.
int LastListedYear(const QDate& today, int selectedYear);

// Where a new part put at `at` on `page` goes: `at`, or 10 px further right and down for as
// long as a part of the page already has its top-left corner there.
QPoint FreePlace(const Document& doc, int page, QPoint at);

// Where a part of `bounds` goes to stand centred in `area`, left to right (`horizontal`)
// or top to bottom; the other coordinate stays. Half of an odd remainder is truncated.
QPoint CentredIn(const QRect& bounds, const QRect& area, bool horizontal);

// The name a file dialog suggests for the document, without folder or extension: the
// document's own file's name, or for a new document "ｶﾚﾝﾀﾞｰ" followed by the year of its
// first calendar (in page and slot order; none: "ｶﾚﾝﾀﾞｰ" alone).
QString SuggestedDocumentName(const Document& doc, const QString& documentPath);
