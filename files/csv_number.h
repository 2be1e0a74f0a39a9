// How every CSV file Velmira writes spells a number: 17 significant digits and
// "." whatever the locale, so that it reads back to the same double, and an
// empty cell for a value that is not a finite number (a ratio over 0, say).
#pragma once

#include <cmath>
#include <string>

#include "text/number_grammar.h"

namespace velmira {

inline std::string CsvNumber(double value) { return std::isfinite(value) ? FormatRoundTrip(value) : std::string(); }

}  // namespace velmira
