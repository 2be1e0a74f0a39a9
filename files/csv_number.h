// How every CSV file Velmira writes spells a number: 17 significant digits and
// "." whatever the locale, so that it reads back to the same double, and an
// empty cell for a value that is not a finite number (a ratio over 0, say);
// and a name from a file as one cell.
#pragma once

#include <cmath>
#include <string>

#include "text/number_grammar.h"

namespace velmira {

inline std::string CsvNumber(double value) { return std::isfinite(value) ? FormatRoundTrip(value) : std::string(); }

// A text as one cell: one holding a comma, a quote or a line break quoted as RFC 4180 quotes it.
inline std::string CsvText(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace velmira
