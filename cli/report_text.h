// The number and string forms the reports share: JSON's (files/json_text.h),
// numbers for people with 15 significant digits, and ids, labels and notes in
// the text reports with their control characters escaped (PrintableText).
#pragma once

#include <string>

#include "core/printable_text.h"
#include "files/json_text.h"
#include "text/number_grammar.h"

namespace velmira {

inline std::string Human(double value) { return FormatPrintfG(value, 15); }

}  // namespace velmira
