// The one set of rules by which Velmira reads numbers from text and writes them
// as text: the window's fields and grids, the chart's labels and every number
// of the command line. No Qt, no locale: the decimal separator is a parameter
// (the window passes its regional one, the command line "."), so the results
// never depend on the C library's locale.
//
// Reading, for integers and doubles alike: ASCII white space around the number,
// one optional sign ("+" or "-"), then ASCII digits; leading zeros are plain
// decimal ("010" is ten). A double may have the separator (with a digit on at
// least one side) and an exponent ("e" or "E", optional sign, digits), and must
// denote a finite, representable double: "inf", "nan", "1e999" and "1e-999" are
// refused. No thousands separators, no hexadecimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmira {

std::optional<int32_t> ParseInt32(std::string_view text);
// The same grammar for a value 0 to 4294967295, such as a generator seed.
std::optional<uint32_t> ParseUInt32(std::string_view text);
// ... and for any 64-bit whole number, such as a number of trials.
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<double> ParseDouble(std::string_view text, std::string_view separator);

// The general format with 15 significant digits: trailing zeros dropped, fixed
// notation when 0.0001 <= |x| < 1E15 after rounding (and "0" for zero), else
// scientific such as "6.77718E-5" or "1E15". Infinities and NaN read "INF",
// "-INF" and "NAN".
std::string FormatGeneral(double value, std::string_view separator);

// The same rules with fewer significant digits (1 to 17), for texts meant to be
// read rather than copied: FormatSignificant(6233.2853, 6, ".") is "6233.29".
std::string FormatSignificant(double value, int digits, std::string_view separator);

// One notation for a whole column of numbers, so that its numbers read alike
// and line up: fixed with `decimals` places, or scientific with `digits`
// significant digits, trailing zeros kept in either.
struct ColumnNotation {
    bool scientific = false;
    int decimals = 0;  // fixed: places after the separator, 0 to 17
    int digits = 1;    // scientific: significant digits
};

// The notation for a column of values with `digits` (1 to 17) significant
// digits of its largest magnitude: fixed where that takes 0 to `digits` places
// (the largest, after rounding, at least 0.1 and below 10^digits) and shows
// every value but 0 with at least 3 significant digits (or `digits`, if
// fewer); scientific otherwise. NaN and infinities take no part. A column of
// zeros, or of no finite value, is fixed without places.
ColumnNotation ChooseColumnNotation(const std::vector<double>& values, int digits);

// A value in a column's notation: fixed "0.604533", "-12.5000", "6233.29";
// scientific "6.77718E-5", "2.00000E-7", "-3.44580E7", "0.00000E0". Infinities
// and NaN read "INF", "-INF" and "NAN", as in FormatGeneral.
std::string FormatInColumn(double value, const ColumnNotation& notation, std::string_view separator);

// As printf's "%.Ng" writes it in the C locale ("6.7771799999999995e-05",
// "1e+300", "inf", "-nan"), whatever locale is in force: for files and
// programs, which read "." and exponents in any form. With 17 digits the text
// reads back to the same double (FormatRoundTrip).
std::string FormatPrintfG(double value, int significant_digits);
inline std::string FormatRoundTrip(double value) { return FormatPrintfG(value, 17); }

// A value in a picture format made of "#" (a digit shown only where
// significant), "0" (a digit always shown), "." (the place of the decimal
// separator) and "," (grouping by thousands): "######" gives whole numbers and
// an empty text for 0, "#0.#" at most one decimal, "###,###.##" grouped
// thousands with at most two decimals. Other characters are not supported.
// The value is rounded to the places shown as printf rounds its exact binary
// value (an exact half to even).
std::string FormatPicture(std::string_view picture, double value, std::string_view separator,
                          std::string_view group_separator);

}  // namespace velmira
