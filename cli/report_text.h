// The number and string forms the reports share: JSON's (files/json_text.h)
// and numbers for people with 15 significant digits.
#pragma once

#include <string>

#include "files/json_text.h"
#include "text/number_grammar.h"

namespace velmira {

inline std::string Human(double value) { return FormatPrintfG(value, 15); }

}  // namespace velmira
