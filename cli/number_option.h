// The numbers of the command line, read by the same rules as the window's
// fields: white space around the number, one optional sign, decimal digits; a
// rate may also have a "." decimal point and an exponent and must be a finite
// double. Integers must fit in 32 bits. No hexadecimal, no "inf" or "nan".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmira {

std::optional<int32_t> ParseIntegerText(const std::string& text);
std::optional<double> ParseRateText(const std::string& text);

}  // namespace velmira
