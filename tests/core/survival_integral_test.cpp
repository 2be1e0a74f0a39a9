#include "core/survival_integral.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/exact_limit_error.h"

using namespace velmira;

namespace {

struct Curve {
    const char* name;
    std::function<double(double)> survival;
    double scale;
    double mean;  // the integral, in closed form
};

// Smooth curves, as a network's are: the value to the last digits.
TEST(SurvivalIntegral, SmoothCurvesGiveTheirMean)
{
    const std::vector<Curve> curves = {
        {"one exponential", [](double t) { return std::exp(-t / 1000.0); }, 1000.0, 1000.0},
        // Two parallel paths of rates a and b: 1/a + 1/b - 1/(a + b).
        {"two parallel paths", [](double t) { return std::exp(-2e-4 * t) + std::exp(-5e-6 * t) - std::exp(-2.05e-4 * t); },
         1.0 / 5e-6, 1.0 / 2e-4 + 1.0 / 5e-6 - 1.0 / 2.05e-4},
        {"algebraic tail", [](double t) { return 1.0 / std::pow(1.0 + t, 3); }, 1.0, 0.5},
    };
    for (const Curve& c : curves)
        EXPECT_NEAR(MeanTimeToFailure(c.survival, c.scale, "of the curve"), c.mean, 1e-12 * c.mean) << c.name;
}

// Fed in blocks, the rule sees the same values at the same points and gives
// the same double, whatever the block's size; with blocks of 8 it asks for
// far fewer calls than it uses values, so its points were foreseen.
TEST(SurvivalIntegral, BlocksGiveTheSameDoubleInFewerCalls)
{
    const std::vector<Curve> curves = {
        {"one exponential", [](double t) { return std::exp(-t / 1000.0); }, 1000.0, 1000.0},
        {"two parallel paths", [](double t) { return std::exp(-2e-4 * t) + std::exp(-5e-6 * t) - std::exp(-2.05e-4 * t); },
         1.0 / 5e-6, 0.0},
        {"algebraic tail", [](double t) { return 1.0 / std::pow(1.0 + t, 3); }, 1.0, 0.5},
        {"a scale far from the mean", [](double t) { return std::exp(-t / 1000.0); }, 0.37, 1000.0},
    };
    for (const Curve& c : curves) {
        size_t single_calls = 0;
        const double single = MeanTimeToFailure(
            [&](double t) {
                ++single_calls;
                return c.survival(t);
            },
            c.scale, "of the curve");
        for (size_t block : {1, 3, 8, 16}) {
            size_t calls = 0;
            const double blocked = MeanTimeToFailureInBlocks(
                [&](const double* times, size_t count, double* values) {
                    ASSERT_GE(count, 1u);
                    ASSERT_LE(count, block);
                    ++calls;
                    for (size_t i = 0; i < count; ++i) values[i] = c.survival(times[i]);
                },
                block, c.scale, "of the curve");
            EXPECT_EQ(blocked, single) << c.name << ", blocks of " << block;
            if (block == 8) {
                EXPECT_LE(calls * 4, single_calls) << c.name;
            }
        }
    }
}

// Curves with a corner or a jump: the rule's levels cannot bring its error
// estimate below the tolerance, and what it has is refused, not returned.
TEST(SurvivalIntegral, RefusesAMeanWhoseErrorEstimateMissesTheTolerance)
{
    const std::vector<Curve> curves = {
        {"certain failure at t = 1", [](double t) { return t < 1.0 ? 1.0 : 0.0; }, 1.0, 1.0},
        {"lifetime uniform on [0, 1]", [](double t) { return t < 1.0 ? 1.0 - t : 0.0; }, 1.0, 0.5},
    };
    for (const Curve& c : curves) {
        try {
            const double mean = MeanTimeToFailure(c.survival, c.scale, "between node 3 and node 7");
            ADD_FAILURE() << c.name << ": gave " << mean << " against " << c.mean;
        } catch (const ExactLimitError& e) {
            EXPECT_EQ(e.Which(), ExactLimitError::Limit::Accuracy) << c.name;
            EXPECT_EQ(e.Allowed(), kMttfTolerance) << c.name;
            EXPECT_THAT(e.what(), testing::MatchesRegex("The mean time to failure between node 3 and node 7 "
                                                        "cannot be integrated closely enough: the quadrature's "
                                                        "relative error estimate is [0-9.]+E-0[3-6] after [0-9]+ "
                                                        "levels; a value is given only below 1E-09"))
                << c.name;
            // In blocks, the same refusal word for word.
            const auto block = [&](const double* times, size_t count, double* values) {
                for (size_t i = 0; i < count; ++i) values[i] = c.survival(times[i]);
            };
            try {
                MeanTimeToFailureInBlocks(block, 8, c.scale, "between node 3 and node 7");
                ADD_FAILURE() << c.name << ": given in blocks";
            } catch (const ExactLimitError& blocked) {
                EXPECT_STREQ(blocked.what(), e.what()) << c.name;
            }
        }
    }
}

}  // namespace
