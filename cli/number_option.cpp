/*
 * Parses command-line integers and rates in three steps: trim the surrounding white space, check
 * the whole text against a strict decimal grammar, and only then convert with strtoll or strtod.
 * The grammar check keeps out forms the C converters would accept, such as hexadecimal, "inf",
 * "nan" or trailing text. A value out of range comes back as an empty optional instead of being
 * clamped.
 */
#include "cli/number_option.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace velmira {

namespace {

std::string Trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// Skips digits from i; returns how many there were.
size_t Digits(const std::string& s, size_t& i)
{
    const size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i - start;
}

// Accepts an optional sign and at least one mantissa digit, before or after the point. When
// fractions are allowed, an exponent may follow but must have digits. So ".5" and "5." pass, while
// "." and "1e" fail.
bool IsDecimalNumber(const std::string& s, bool allow_fraction)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissa = Digits(s, i);
    if (allow_fraction && i < s.size() && s[i] == '.') {
        ++i;
        mantissa += Digits(s, i);
    }
    if (mantissa == 0) return false;
    if (allow_fraction && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (Digits(s, i) == 0) return false;
    }
    return i == s.size();
}

}  // namespace

std::optional<int32_t> ParseIntegerText(const std::string& text)
{
    const std::string s = Trimmed(text);
    if (!IsDecimalNumber(s, false)) return std::nullopt;
    errno = 0;
    const long long value = std::strtoll(s.c_str(), nullptr, 10);
    // strtoll works in long long, so 3000000000 gets past the ERANGE test and is refused here by
    // the int32_t bounds instead.
    if (errno == ERANGE || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<double> ParseRateText(const std::string& text)
{
    const std::string s = Trimmed(text);
    if (!IsDecimalNumber(s, true)) return std::nullopt;
    errno = 0;
    const double value = std::strtod(s.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(value)) return std::nullopt;  // beyond a double, either way
    return value;
}

}  // namespace velmira
