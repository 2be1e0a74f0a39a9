// The number grammar, once for every reader: the window's fields and grids and
// the command line's options all go through these functions.
#include "text/number_grammar.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace velmira;

namespace {

// Used to check that infinities are written as text and left out when a column's notation is
// chosen.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumberGrammar, Integers)
{
    // Each text pairs with the value ParseInt32 must give, or nullopt for a refusal. The accepted
    // texts are surrounding blanks, one optional sign and ASCII digits, with leading zeros read as
    // decimal; the refused ones include one past each int32 limit, hex, exponents, group marks,
    // inner blanks and non-ASCII digits.
    const struct {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"8", 8},
        {"6000", 6000},
        {"  42 ", 42},
        {"\t7", 7},
        {"+7", 7},
        {"-13", -13},
        {"-0", 0},
        {"007", 7},  // decimal, not octal
        {"2147483647", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"abc", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"12abc", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
        {"$10", std::nullopt},
        {"1 2", std::nullopt},
        {"1,000", std::nullopt},
        {"\xd9\xa1", std::nullopt},  // ARABIC-INDIC DIGIT ONE
    };
    // Quotes around the text make blank and whitespace-only cases visible in a failure.
    for (const auto& c : cases) EXPECT_EQ(ParseInt32(c.text), c.value) << "'" << c.text << "'";
}

TEST(NumberGrammar, UnsignedIntegersForSeeds)
{
    // The same grammar without negatives: "-0" reads as zero while "-1" is refused, and one past
    // 4294967295 is refused.
    const struct {
        const char* text;
        std::optional<uint32_t> value;
    } cases[] = {
        {"0", 0u},           {"010", 10u},          {" +16 ", 16u},        {"4294967295", 4294967295u},
        {"-0", 0u},          {"4294967296", std::nullopt}, {"-1", std::nullopt}, {"0x10", std::nullopt},
        {"1e3", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseUInt32(c.text), c.value) << "'" << c.text << "'";
}

TEST(NumberGrammar, Doubles)
{
    // The separator is given per case. With a comma, a dot is refused, so no text may mix the two,
    // and group marks are never read. Infinity, NaN and exponents that overflow or underflow past
    // the subnormals are refused, while 1e-320, subnormal but nonzero, is read.
    const struct {
        const char* separator;
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {".", "0.0007", 0.0007},
        {".", "6.77718E-5", 6.77718e-05},
        {".", "6.77718e-5", 6.77718e-05},
        {".", "2E-7", 2e-07},
        {".", "1e+3", 1000.0},
        {".", "1E15", 1e15},
        {".", " 1.5 ", 1.5},
        {".", "+2", 2.0},
        {".", "-0.5", -0.5},
        {".", ".5", 0.5},
        {".", "5.", 5.0},
        {".", "0", 0.0},
        {".", "1e-320", 1e-320},  // subnormal, still a double
        {",", "0,0007", 0.0007},
        {",", "6,77718E-5", 6.77718e-05},
        {".", "", std::nullopt},
        {".", "x", std::nullopt},
        {".", " x", std::nullopt},
        {".", "inf", std::nullopt},
        {".", "-inf", std::nullopt},
        {".", "nan", std::nullopt},
        {".", "1e999", std::nullopt},
        {".", "-1e999", std::nullopt},
        {".", "1e-999", std::nullopt},
        {".", "1,5", std::nullopt},
        {".", "1.5.2", std::nullopt},
        {".", "e5", std::nullopt},
        {".", "1e", std::nullopt},
        {".", "1e+", std::nullopt},
        {".", ".", std::nullopt},
        {".", "-", std::nullopt},
        {".", "0x1p3", std::nullopt},
        {".", "1 000", std::nullopt},
        {".", "1.5x", std::nullopt},
        {",", "0.0007", std::nullopt},  // a dot where the comma is the separator
        {",", "1.000,5", std::nullopt},
    };
    // The message names both the text and the separator, since the same text can pass with one and
    // fail with the other.
    for (const auto& c : cases)
        EXPECT_EQ(ParseDouble(c.text, c.separator), c.value) << "'" << c.text << "' with '" << c.separator << "'";
}

TEST(NumberGrammar, GeneralFormat)
{
    // FormatGeneral rounds to 15 significant digits first and then picks the notation: fixed from
    // 0.0001 up to below 1E15, else E with no plus sign and no padded exponent. That rounding is
    // why 0.00009999999999999999 becomes "0.0001" and 999999999999999.9 becomes "1E15". Negative
    // zero loses its sign, the special values are upper case, no digit groups appear, and 0.1 +
    // 0.2 shows as "0.3" because 15 digits hide its binary error.
    const struct {
        const char* separator;
        double value;
        const char* text;
    } cases[] = {
        {".", 0.0, "0"},
        {".", -0.0, "0"},
        {".", 0.0007, "0.0007"},
        {".", 6.77718e-05, "6.77718E-5"},
        {".", 2e-07, "2E-7"},
        {".", 0.0001, "0.0001"},
        {".", 0.00009999, "9.999E-5"},
        {".", 0.00009999999999999999, "0.0001"},  // rounds up into fixed
        {".", 999999999999999.0, "999999999999999"},
        {".", 1e15, "1E15"},
        {".", 999999999999999.9, "1E15"},
        {".", 123456789012345678.0, "1.23456789012346E17"},
        {".", std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {".", 1e-300, "1E-300"},
        {".", -0.0007, "-0.0007"},
        {".", -6.77718e-05, "-6.77718E-5"},
        {".", 6000.0, "6000"},
        {".", 1e14, "100000000000000"},
        {".", 12345.678, "12345.678"},
        {".", 1.0 / 3.0, "0.333333333333333"},
        {".", 2.0 / 3.0, "0.666666666666667"},
        {".", 0.1 + 0.2, "0.3"},
        {".", kInf, "INF"},
        {".", -kInf, "-INF"},
        {".", std::nan(""), "NAN"},
        {",", 0.0007, "0,0007"},
        {",", 6.77718e-05, "6,77718E-5"},
        {",", 2e-07, "2E-7"},
        {",", 1234567.0, "1234567"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value, c.separator), c.text) << c.value;
}

TEST(NumberGrammar, FewerSignificantDigits)
{
    // The digit count replaces the 15 of the general format while the notation bounds stay:
    // 0.000123456 at 3 digits stays fixed as 0.000123, and 0.0000123456 turns to 1.23E-5. Trailing
    // zeros go (138.5 at 4 digits), rounding can carry to a new power (999999.7 to 1000000), and
    // 17 digits reveal the binary value of 0.1.
    const struct {
        int digits;
        double value;
        const char* separator;
        const char* text;
    } cases[] = {
        {6, 6233.2853115639855, ".", "6233.29"}, {6, 6049.394080578254, ",", "6049,39"},
        {4, 138.50360727308, ".", "138.5"},      {6, 999999.7, ".", "1000000"},
        {6, 1234567.0, ".", "1234570"},          {6, 1e15, ".", "1E15"},
        {3, 0.000123456, ".", "0.000123"},       {3, 0.0000123456, ".", "1.23E-5"},
        {1, 0.96, ".", "1"},                     {17, 0.1, ".", "0.10000000000000001"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSignificant(c.value, c.digits, c.separator), c.text) << c.value;
}

// A column's notation from all its values: fixed where the largest's digits
// fit in fixed places and the smallest keeps three of them, else scientific.
TEST(NumberGrammar, ColumnNotations)
{
    // NaN is mixed into the values to show that it takes no part in the choice.
    const double nan = std::nan("");
    // For fixed, decimals are the digits left after the largest magnitude's integer part: 1.65628
    // at 6 digits keeps 5, and 9817.49 keeps 2.
    const struct {
        std::vector<double> values;
        int digits;
        bool scientific;
        int decimals;
    } cases[] = {
        {{1.65628, 1.00002, 1.0}, 6, false, 5},
        {{9817.49, 6233.29}, 6, false, 2},
        {{0.604533, 0.000235817}, 6, false, 6},       // the smallest keeps 3 digits: 0.000236
        {{0.604533, 0.0000954075}, 6, true, 0},       // 0.000095 would keep 2
        {{0.09999996, 0.05}, 6, false, 6},            // 0.1 once rounded: 0.100000
        {{0.0999994, 0.05}, 6, true, 0},              // 0.0999994 would take 7 places
        {{999999.4, 2000.0}, 6, false, 0},
        {{999999.7, 2000.0}, 6, true, 0},             // 1000000 once rounded
        {{-34458000.0, -1348.92}, 6, true, 0},
        {{-12.5, 3.25, 0.0, -0.0}, 6, false, 4},      // by magnitude; zeros take no part
        {{6.77718e-5, 2e-7}, 6, true, 0},
        {{nan, 0.5, kInf, -kInf}, 6, false, 6},        // neither NaN nor the infinities count
        {{0.0, 0.0}, 6, false, 0},
        {{nan}, 6, false, 0},
        {{}, 6, false, 0},
        {{0.25, 0.125}, 2, false, 2},                 // fewer digits: the smallest keeps 2 of 2
        {{0.25, 0.0125}, 2, true, 0},
    };
    for (const auto& c : cases) {
        // The notation is chosen from the whole column at once, so one small value can switch
        // every row to scientific.
        const ColumnNotation notation = ChooseColumnNotation(c.values, c.digits);
        // The values are printed into each message, as the cases differ only in them.
        const std::string values = ::testing::PrintToString(c.values);
        EXPECT_EQ(notation.scientific, c.scientific) << values;
        // Only what the notation uses: fixed, its places; scientific, its digits.
        EXPECT_EQ(c.scientific ? notation.digits : notation.decimals, c.scientific ? c.digits : c.decimals) << values;
    }
}

TEST(NumberGrammar, NumbersInAColumn)
{
    // Initialised as scientific, decimals, digits: fixed5 must print five decimals and scientific1
    // a one-digit mantissa.
    const ColumnNotation fixed5{false, 5, 6}, fixed0{false, 0, 6}, scientific6{true, 0, 6}, scientific1{true, 0, 1};
    // Fixed keeps trailing zeros and shows a value that rounds to zero unsigned. Scientific always
    // pads its mantissa to the digit count ("2,00000E-7"), carries rounding into the exponent
    // (999999.7 to "1.00000E6") and writes zero as "0.00000E0". The special values print the same
    // in both notations.
    const struct {
        ColumnNotation notation;
        double value;
        const char* separator;
        const char* text;
    } cases[] = {
        {fixed5, 1.65628, ".", "1.65628"},
        {fixed5, 1.0, ".", "1.00000"},        // trailing zeros kept, so that the column lines up
        {fixed5, 1.000004, ",", "1,00000"},
        {fixed5, 12.345678, ".", "12.34568"},
        {fixed5, -0.5, ",", "-0,50000"},
        {fixed5, -0.000001, ".", "0.00000"},  // no sign on a value shown as zero
        {fixed5, -0.0, ".", "0.00000"},
        {fixed0, 999999.4, ".", "999999"},
        {fixed0, 2.5, ".", "2"},              // an exact half to even, as printf rounds
        {scientific6, 6.77718e-5, ".", "6.77718E-5"},
        {scientific6, 2e-7, ",", "2,00000E-7"},
        {scientific6, -34458000.0, ".", "-3.44580E7"},
        {scientific6, 0.604533, ".", "6.04533E-1"},
        {scientific6, 999999.7, ".", "1.00000E6"},
        {scientific6, 0.0, ".", "0.00000E0"},
        {scientific1, 0.00456, ",", "5E-3"},
        {scientific6, kInf, ".", "INF"},
        {fixed5, -kInf, ".", "-INF"},
        {fixed5, std::nan(""), ",", "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatInColumn(c.value, c.notation, c.separator), c.text) << c.value;
}

TEST(NumberGrammar, PictureFormats)
{
    // In a picture, '#' places a digit only where it is significant, '0' always places one, ','
    // asks for groups of three in the integer part and '.' marks where the separator goes. The
    // characters written come from the separator and group arguments, and a group may be a
    // multibyte UTF-8 character. Zero under "######" gives empty text, and -0.2 rounds to zero and
    // drops its sign. "#0.#" drops a fractional zero, so 0.96, rounded to 1.0, shows as "1";
    // "###,###.##" shows 0.5 as ".5".
    const struct {
        const char* separator;
        const char* group;
        const char* picture;
        double value;
        const char* text;
    } cases[] = {
        {".", ",", "######", 0.0, ""},
        {".", ",", "######", 0.4, ""},
        {".", ",", "######", 57845.6, "57846"},
        {".", ",", "######", 12345678.0, "12345678"},  // more digits than places, no grouping
        {".", ",", "######", -3.0, "-3"},
        {".", ",", "######", -0.2, ""},  // no negative zero
        {",", " ", "######", 25000.0, "25000"},
        {".", ",", "#0.#", 0.0, "0"},
        {".", ",", "#0.#", 0.2, "0.2"},
        {".", ",", "#0.#", 0.6000000000000001, "0.6"},
        {".", ",", "#0.#", 1.0, "1"},
        {".", ",", "#0.#", 0.96, "1"},
        {",", " ", "#0.#", 0.4, "0,4"},
        {",", " ", "#0.#", 0.8, "0,8"},
        {",", " ", "#0.#", 1.0, "1"},
        {",", " ", "#0.#", 0.0, "0"},
        {".", ",", "###,###.##", 1234567.891, "1,234,567.89"},
        {".", ",", "###,###.##", 12.3, "12.3"},
        {".", ",", "###,###.##", 1000.0, "1,000"},
        {".", ",", "###,###.##", 0.5, ".5"},
        {".", ",", "###,###.##", 0.0, ""},
        {",", ".", "###,###.##", 1234567.891, "1.234.567,89"},
        {",", "\xc2\xa0", "###,###.##", 1234.5, "1\xc2\xa0" "234,5"},  // a no-break space groups
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPicture(c.picture, c.value, c.separator, c.group), c.text)
            << c.picture << " " << c.value << " with '" << c.separator << "'";
}

// The C library's locale must not leak into the texts: the window runs with
// the user's LC_NUMERIC in force, which may write "0,8" for 0.8.
TEST(NumberGrammar, IndependentOfTheCLocale)
{
    // Switches the whole C locale to one whose decimal mark is a comma. If the ASSERT fails,
    // nothing has been changed, so returning early leaves the locale as it was.
    const char* comma_locale = std::setlocale(LC_ALL, "ru_RU.UTF-8");
    ASSERT_NE(comma_locale, nullptr) << "the ru_RU.UTF-8 locale is missing; scripts/install-deps.sh test makes it";
    EXPECT_EQ(FormatPicture("#0.#", 0.8, ".", ","), "0.8");
    EXPECT_EQ(FormatPicture("#0.#", 1.0, ",", " "), "1");
    EXPECT_EQ(FormatPicture("###,###.##", 1234.5, ".", ","), "1,234.5");
    EXPECT_EQ(FormatGeneral(6.77718e-05, "."), "6.77718E-5");
    EXPECT_EQ(ParseDouble("0.5", "."), 0.5);
    // Restored so that later tests start from the default C locale. EXPECT failures do not return
    // early, so this line always runs once the locale has been switched.
    std::setlocale(LC_ALL, "C");
}

// Up to 15 significant digits, what the window shows reads back bit for bit.
TEST(NumberGrammar, ShownRatesReadBackToTheSameDouble)
{
    // Each shown text goes straight back through ParseDouble with the same separator, for rates
    // that need up to six digits and for both extremes of size.
    for (const char* separator : {".", ","})
        for (double rate : {6.77718e-05, 6.64203e-05, 3.72877e-05, 2e-07, 0.0007, 1e-300, 123456.789})
            EXPECT_EQ(ParseDouble(FormatGeneral(rate, separator), separator), rate) << rate;
}

// Files and the command line's JSON write numbers as printf's %.17g does in the
// C locale, whatever locale the program runs in, and read them back exactly.
TEST(NumberGrammar, PrintfFormatInEveryLocale)
{
    // The values include both zeros, the smallest subnormal 5e-324, a large negative and values
    // that need 17 digits to read back exactly.
    const double values[] = {0.0, -0.0, 6.77718e-05, 7.1422112345678912e-05, 0.1, 6049.394080578254,
                             -1e300, 5e-324, 1e15, 123456789012345678.0, 1.0 / 3.0};
    std::vector<std::string> in_c;
    for (double value : values)
        for (int digits : {15, 17}) {
            char expected[64];
            // snprintf gives the reference while the C locale is in force.
            std::snprintf(expected, sizeof expected, "%.*g", digits, value);
            EXPECT_EQ(FormatPrintfG(value, digits), expected) << value << " with " << digits << " digits";
            // Kept in loop order, so the comma-locale pass below can compare entry by entry
            // through i.
            in_c.push_back(FormatPrintfG(value, digits));
        }
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
    size_t i = 0;
    for (double value : values)
        for (int digits : {15, 17}) EXPECT_EQ(FormatPrintfG(value, digits), in_c[i++]) << value;
    // Restored before strtod, whose reading of the decimal mark follows LC_NUMERIC.
    std::setlocale(LC_ALL, "C");
    for (double value : values) {
        const double back = std::strtod(FormatRoundTrip(value).c_str(), nullptr);
        EXPECT_EQ(back, value);
        // == cannot tell -0.0 from 0.0, so the sign is compared separately.
        EXPECT_EQ(std::signbit(back), std::signbit(value));
    }
}

}  // namespace
