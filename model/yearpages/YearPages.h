#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "model/document/Document.h"

// Making a whole year from one page: every other page becomes a copy of the model page
// with its calendars moved on by the distance between the pages, and a title that names
// the model's month moved on with them.

// `text` moved on by `months` when the whole text (blanks around it aside) names `year`/
// `month` the way a title does: "1月", "2027年1月", "2027/1", "1", "01", "January",
// "JANUARY", "january", "Jan", "JAN", "jan", and in 和暦 "令和9年1月" or "令和9年" (元年 for
// an era's first year), with half- or full-width digits; a 和暦 title takes the era of the
// month it reaches. The result
// keeps the form: the same digits' width, a leading zero where there was one, the same
// letter case, the year where one is written. nullopt for any other text.
std::optional<QString> AdvanceMonthTitle(const QString& text, int year, int month, int months);

// Pages other than `model` that hold parts besides their frame: those a year made from
// `model` would replace.
QList<int> PagesReplacedByYear(const Document& doc, int model);

// Page n becomes the model page with each calendar's month moved on by n − model (the
// year rolling over either way) and each text that names the model's month (that of its
// first calendar) moved on the same way, keeping the model title's centre when sized;
// images, other texts and the frame are copied as they are. Reports every page but the
// model as changed.
EditResult MakeYearFromPage(Document& doc, int model);
