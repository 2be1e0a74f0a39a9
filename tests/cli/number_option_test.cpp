/*
 * Tests the text readers for numeric options: ParseIntegerText and ParseRateText return a value
 * only when the whole text, apart from surrounding spaces and one leading sign, is a plain decimal
 * number in range, and std::nullopt otherwise.
 */
#include "cli/number_option.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmira;

namespace {

TEST(NumberOption, IntegersReadLikeTheWindowFields)
{
    // Integers refuse fractions, exponents, hex and anything beyond int32_t; the minimum is
    // written as -2147483647 - 1 because 2147483648 is not an int literal.
    const struct {
        const char* text;
        std::optional<int32_t> expected;
    } cases[] = {
        {"6000", 6000},        {" 7 ", 7},           {"+50", 50},     {"-0", 0},
        {"-12", -12},          {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"", std::nullopt},    {"  ", std::nullopt}, {"abc", std::nullopt}, {"1.5", std::nullopt},
        {"0x10", std::nullopt}, {"99999999999", std::nullopt}, {"2147483648", std::nullopt},
        {"1e3", std::nullopt}, {"+-1", std::nullopt}, {"1 2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseIntegerText(c.text), c.expected) << "'" << c.text << "'";
}

TEST(NumberOption, RatesReadLikeTheWindowFields)
{
    const struct {
        const char* text;
        // Rates refuse a decimal comma, inf, nan, hex floats, and exponents that overflow or
        // underflow a double.
        std::optional<double> expected;
    } cases[] = {
        {"0.0007", 0.0007}, {" 1E-3 ", 0.001}, {"+5", 5.0},   {".5", 0.5},    {"5.", 5.0},
        {"-0", -0.0},       {"7e+2", 700.0},   {"", std::nullopt}, {".", std::nullopt}, {"abc", std::nullopt},
        {"0,0007", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt},
        {"1e-999", std::nullopt}, {"0x1p3", std::nullopt}, {"1e", std::nullopt}, {"1.2.3", std::nullopt},
    };
    // Exact comparison; -0.0 compares equal to 0.0, so the sign of zero is not checked.
    for (const auto& c : cases) EXPECT_EQ(ParseRateText(c.text), c.expected) << "'" << c.text << "'";
}

}  // namespace
