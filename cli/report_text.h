// The number and string forms the reports share: JSON numbers with 17
// significant digits (null where not finite), JSON strings escaped fully, and
// numbers for people with 15.
#pragma once

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "text/number_grammar.h"

namespace velmira {

inline std::string JsonNumber(double value) { return std::isfinite(value) ? FormatRoundTrip(value) : "null"; }

// Every character JSON does not allow raw is escaped, control characters
// included; bytes that are not UTF-8 become U+FFFD rather than a broken file.
inline std::string JsonString(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

inline std::string Human(double value) { return FormatPrintfG(value, 15); }

}  // namespace velmira
