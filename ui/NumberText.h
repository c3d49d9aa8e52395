#pragma once

#include <optional>

#include <QString>

// The decimal numbers of the page setup dialog: reading a typed size or margin, and
// showing a stored value. Both ignore the system locale: "." is always the decimal point.

// Optional spaces, optional sign, digits with at most one ".", optional exponent (E or e,
// optional sign, digits), optional spaces. A lone "." reads as 0. Anything else (empty
// text, tabs, other characters, a value too large for a double) gives nullopt.
std::optional<double> ParseDecimal(const QString& text);

// General form: at most 15 significant digits, no trailing zeros, no point for whole
// numbers (0, 12.5, 10); an exponent ("1E20", "1E-5") only for very large or small values.
QString FormatGeneral(double value);
