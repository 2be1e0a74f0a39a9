/*
 * Converts between numbers and ASCII text under one grammar whose decimal separator the caller
 * supplies. Parsing runs the text through Scanner, which checks its shape and rewrites it as plain
 * ASCII with "." and no "+"; std::from_chars then converts that exactly and reports overflow.
 * Formatting starts from SignificantDigits, which rounds a magnitude to a digit string and the
 * decimal exponent of its first digit; FixedText, ScientificText and FormatInColumn lay those
 * digits out. Picture formats instead render a fixed string with FixedDecimals, then trim, pad and
 * group it by the counts ParsePicture takes from the picture.
 */
#include "text/number_grammar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace velmira {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kLowestFixedExponent = -4;      // 0.0001
constexpr int kFirstScientificExponent = 15;  // 1E15

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only the six ASCII white-space characters are removed; any other character, Unicode spaces
// included, stays and makes the scan fail.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Reads the grammar of the header from text into out as plain ASCII ("." as
// separator, no "+"), which from_chars then converts exactly.
class Scanner {
public:
    // text_ views the caller's characters, so the text must outlive the scanner; pos_ is the next
    // unread character and out_ the ASCII written so far.
    explicit Scanner(std::string_view text) : text_(Trimmed(text)) {}

    // A "+" is consumed but not copied, because from_chars refuses a leading plus; a "-" is
    // copied.
    void Sign()
    {
        if (AtOneOf("+-")) {
            if (text_[pos_] == '-') out_ += '-';
            ++pos_;
        }
    }
    // Returns how many digits were copied so that callers can require at least one.
    int Digits()
    {
        int count = 0;
        for (; pos_ < text_.size() && IsDigit(text_[pos_]); ++pos_, ++count) out_ += text_[pos_];
        return count;
    }
    // The separator may be several bytes, such as one UTF-8 character, and is matched as one
    // sequence, then written as "."; an empty separator never matches, so such a double has no
    // fractional part.
    bool Take(std::string_view separator)
    {
        if (separator.empty() || text_.substr(pos_, separator.size()) != separator) return false;
        pos_ += separator.size();
        out_ += '.';
        return true;
    }
    // "e" or "E", an optional sign and at least one digit; false if the
    // letter stands without digits after it.
    bool Exponent()
    {
        // An absent letter is not an error, so this returns true and leaves the position for AtEnd
        // to judge.
        if (!AtOneOf("eE")) return true;
        ++pos_;
        out_ += 'e';
        Sign();
        return Digits() > 0;
    }
    bool AtEnd() const { return pos_ == text_.size(); }
    const std::string& Ascii() const { return out_; }

private:
    // False at the end of the text, so callers need no bounds check of their own.
    bool AtOneOf(const char* letters) const
    {
        if (pos_ >= text_.size()) return false;
        for (const char* l = letters; *l; ++l)
            if (text_[pos_] == *l) return true;
        return false;
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::string out_;
};

template <typename Number>
std::optional<Number> FromChars(const std::string& ascii)
{
    Number value{};
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // An error such as result_out_of_range and a partial read both give no value;
    // "9223372036854775808" overflows int64_t and is refused.
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()) return std::nullopt;
    return value;
}

// Shared by the integer parsers: a sign, at least one digit and nothing else, so "-", "1.0" and
// "1e3" are refused and "-0" reads 0.
std::optional<int64_t> ParseWhole(std::string_view text)
{
    Scanner scan(text);
    scan.Sign();
    const int digits = scan.Digits();
    if (digits == 0 || !scan.AtEnd()) return std::nullopt;
    return FromChars<int64_t>(scan.Ascii());
}

// The digits of |value| rounded to `significant` places, trailing zeros
// dropped, and the decimal exponent of the first of them.
void SignificantDigits(double value, int significant, std::string& digits, int& exponent)
{
    char buffer[40];
    // Scientific format with significant-1 places does the rounding: 6233.2853 at 6 digits gives
    // "6.23329e+03", that is digits "623329" and exponent 3.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                   significant - 1).ptr;
    const std::string_view text(buffer, static_cast<size_t>(end - buffer));
    const size_t e = text.find('e');
    digits.assign(1, text[0]);
    // With one significant digit there is no point ("6e+03", e == 1), so only a text with a point
    // has digits from index 2 up to the "e".
    if (e > 2) digits.append(text.substr(2, e - 2));
    exponent = 0;
    // The exponent's "+" is skipped because from_chars for integers accepts only "-"; "e+03" gives
    // 3 and "e-05" gives -5.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string FixedText(const std::string& digits, int exponent, std::string_view separator)
{
    // A negative exponent puts -exponent-1 zeros after the separator: "5" at -4 gives "0.0005".
    if (exponent < 0) return "0" + std::string(separator) + std::string(-exponent - 1, '0') + digits;
    const size_t whole = static_cast<size_t>(exponent) + 1;
    // All digits are whole, padded with zeros: "5" at 2 gives "500".
    if (digits.size() <= whole) return digits + std::string(whole - digits.size(), '0');
    // "623329" at 3 splits after four digits into "6233.29".
    return digits.substr(0, whole) + std::string(separator) + digits.substr(whole);
}

// "677718" at -5 gives "6.77718E-5"; to_string writes no "+" for a positive exponent, so 10^15
// reads "1E15".
std::string ScientificText(const std::string& digits, int exponent, std::string_view separator)
{
    std::string text(1, digits[0]);
    if (digits.size() > 1) text += std::string(separator) + digits.substr(1);
    return text + "E" + std::to_string(exponent);
}

// Only how many of each character occur counts, not where they stand; "#" before the point plays
// no part, and grouping is always by three.
struct Picture {
    int min_whole;     // "0" before the point
    int min_fraction;  // "0" after the point
    int max_fraction;  // "0" and "#" after the point
    bool grouped;      // "," before the point
};

int Count(std::string_view text, char c)
{
    int n = 0;
    for (char x : text) n += x == c;
    return n;
}

Picture ParsePicture(std::string_view picture)
{
    const size_t point = picture.find('.');
    const std::string_view whole = picture.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : picture.substr(point + 1);
    const int min_fraction = Count(fraction, '0');
    // "#0.#" gives min_whole 1, min_fraction 0, max_fraction 1; "###,###.##" gives 0, 0, 2 and
    // grouped. Without a point both fraction counts are 0.
    return {Count(whole, '0'), min_fraction, min_fraction + Count(fraction, '#'), Count(whole, ',') > 0};
}

// magnitude in fixed notation with exactly `decimals` places, "." as separator.
std::string FixedDecimals(double magnitude, int decimals)
{
    char buffer[400];  // the largest double has 309 whole digits
    // With 0 decimals to_chars writes no point, which callers detect with find('.').
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, decimals).ptr;
    return std::string(buffer, end);
}

std::string GroupThousands(const std::string& digits, std::string_view group)
{
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that leaves a multiple of three digits behind it:
        // "1234567" becomes "1,234,567"; an empty string stays empty.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += group;
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

std::optional<int32_t> ParseInt32(std::string_view text)
{
    const std::optional<int64_t> value = ParseWhole(text);
    // Parsed as 64-bit first, so "2147483648" is refused rather than wrapped.
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

std::optional<uint32_t> ParseUInt32(std::string_view text)
{
    const std::optional<int64_t> value = ParseWhole(text);
    // "-1" is refused and "4294967295" accepted.
    if (!value || *value < 0 || *value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

std::optional<int64_t> ParseInt64(std::string_view text) { return ParseWhole(text); }

std::optional<double> ParseDouble(std::string_view text, std::string_view separator)
{
    Scanner scan(text);
    scan.Sign();
    int mantissa = scan.Digits();
    // Digits on both sides of the separator count together, so ".5" and "5." read but "." alone
    // does not.
    if (scan.Take(separator)) mantissa += scan.Digits();
    if (mantissa == 0 || !scan.Exponent() || !scan.AtEnd()) return std::nullopt;
    // from_chars reports values beyond the range of a double as out of range.
    const std::optional<double> value = FromChars<double>(scan.Ascii());
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::string FormatGeneral(double value, std::string_view separator)
{
    return FormatSignificant(value, kSignificantDigits, separator);
}

std::string FormatSignificant(double value, int significant, std::string_view separator)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // -0.0 compares equal to 0.0 and so also reads "0".
    if (value == 0.0) return "0";
    std::string digits;
    int exponent = 0;
    SignificantDigits(value, std::clamp(significant, 1, 17), digits, exponent);
    const std::string sign = value < 0 ? "-" : "";
    // The exponent is taken after rounding: 0.00009999996 at 6 digits rounds to 1E-4 and so reads
    // "0.0001" in fixed notation.
    if (exponent >= kLowestFixedExponent && exponent < kFirstScientificExponent)
        return sign + FixedText(digits, exponent, separator);
    return sign + ScientificText(digits, exponent, separator);
}

// With digits 6, {12.5, 0.604533} have exponents 1 and -1, decimals is 4 and -1+4+1 = 4 >= 3, so
// fixed: "12.5000", "0.6045". {6.77718e-5, 1} have -5 and 0, decimals 5 and -5+5+1 = 1 < 3, so
// scientific.
ColumnNotation ChooseColumnNotation(const std::vector<double>& values, int digits)
{
    digits = std::clamp(digits, 1, 17);
    constexpr int kFewestShownDigits = 3;
    const int fewest_shown = std::min(kFewestShownDigits, digits);
    std::optional<int> largest, smallest;  // decimal exponents, after rounding
    for (double value : values) {
        // Skipped values give no exponent, so a column of only such values leaves largest empty
        // and gets the default notation.
        if (!std::isfinite(value) || value == 0.0) continue;
        std::string shown;
        int exponent = 0;
        SignificantDigits(value, digits, shown, exponent);
        largest = std::max(largest.value_or(exponent), exponent);
        smallest = std::min(smallest.value_or(exponent), exponent);
    }
    if (!largest) return {};
    // Places that show the largest with exactly `digits` significant digits; negative once it
    // reaches 10^digits (1234567 at 6 digits gives -1), above digits when it is below 0.1.
    const int decimals = digits - 1 - *largest;
    // The smallest shows the digits from its first to the largest's last place.
    const bool fixed = decimals >= 0 && decimals <= digits && *smallest + decimals + 1 >= fewest_shown;
    if (fixed) return {false, decimals, digits};
    return {true, 0, digits};
}

std::string FormatInColumn(double value, const ColumnNotation& notation, std::string_view separator)
{
    // NaN and infinities fall back to FormatGeneral's "NAN", "INF" and "-INF".
    if (!std::isfinite(value)) return FormatGeneral(value, separator);
    if (notation.scientific) {
        const int digits = std::clamp(notation.digits, 1, 17);
        std::string shown = "0";
        int exponent = 0;
        // Zero keeps "0" and exponent 0, giving "0.00000E0" at 6 digits.
        if (value != 0.0) SignificantDigits(value, digits, shown, exponent);
        // Restores the trailing zeros SignificantDigits dropped, so every value shows exactly
        // `digits` digits: "2" becomes "200000".
        shown.resize(static_cast<size_t>(digits), '0');
        std::string text = value < 0 ? "-" : "";
        text += shown[0];
        if (digits > 1) text += std::string(separator) + shown.substr(1);
        return text + "E" + std::to_string(exponent);
    }
    const std::string fixed = FixedDecimals(std::fabs(value), std::clamp(notation.decimals, 0, 17));
    const size_t dot = fixed.find('.');
    // The sign follows the digits shown, so -0.00001 at 4 decimals reads "0.0000", not "-0.0000".
    const bool nonzero = fixed.find_first_of("123456789") != std::string::npos;
    std::string text = value < 0 && nonzero ? "-" : "";
    if (dot == std::string::npos) return text + fixed;
    return text + fixed.substr(0, dot) + std::string(separator) + fixed.substr(dot + 1);
}

std::string FormatPrintfG(double value, int significant_digits)
{
    // to_chars with a precision is specified as printf in the C locale.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                   std::clamp(significant_digits, 1, 17)).ptr;
    return std::string(text, end);
}

std::string FormatPicture(std::string_view picture, double value, std::string_view separator,
                          std::string_view group_separator)
{
    const Picture format = ParsePicture(picture);
    // Renders with the most places the picture allows, then trims: 1234.5 with "###,###.##" gives
    // "1234.50".
    const std::string fixed = FixedDecimals(std::fabs(value), format.max_fraction);
    const size_t dot = fixed.find('.');
    std::string whole = fixed.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : fixed.substr(dot + 1);
    const bool nonzero = fixed.find_first_of("123456789") != std::string::npos;

    while (static_cast<int>(fraction.size()) > format.min_fraction && fraction.back() == '0') fraction.pop_back();
    const size_t first_significant = whole.find_first_not_of('0');
    // Every leading zero goes, a lone "0" included, and padding then restores min_whole of them:
    // "######" gives "" for 0, and "#0.#" gives "0" for 0.04.
    whole.erase(0, first_significant == std::string::npos ? whole.size() : first_significant);
    if (static_cast<int>(whole.size()) < format.min_whole) whole.insert(0, format.min_whole - whole.size(), '0');
    if (format.grouped) whole = GroupThousands(whole, group_separator);

    // A negative value that rounds to all zeros gets no "-".
    std::string text = value < 0 && nonzero ? "-" : "";
    text += whole;
    if (!fraction.empty()) text += std::string(separator) + fraction;
    return text;
}

}  // namespace velmira
