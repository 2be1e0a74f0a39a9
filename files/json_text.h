// Numbers and strings as every JSON this system writes gives them (the
// network files, the reports): a number reads back to the same double, a
// string is escaped so that any parser takes it.
#pragma once

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "text/number_grammar.h"

namespace velmira {

// 17 significant digits; a negative zero gets a fraction, since JSON reads
// "-0" as the integer 0 and would drop its sign; null where not finite,
// which JSON has no number for.
inline std::string JsonNumber(double value)
{
    if (!std::isfinite(value)) return "null";
    if (value == 0 && std::signbit(value)) return "-0.0";
    return FormatRoundTrip(value);
}

// Every character JSON does not allow raw is escaped, control characters
// included; bytes that are not UTF-8 become U+FFFD rather than a broken file.
inline std::string JsonString(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace velmira
