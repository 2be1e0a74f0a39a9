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

// A text report's first column: the name escaped and padded to width, as
// printf's "%-30s" pads it, but never cut: a long name pushes the numbers
// after it to the right instead of pushing them off a fixed-size line.
inline std::string NameColumn(const std::string& name, size_t width = 30)
{
    std::string shown = PrintableText(name);
    if (shown.size() < width) shown.append(width - shown.size(), ' ');
    return shown;
}

}  // namespace velmira
