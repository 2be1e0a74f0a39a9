#include "core/hypoexponential.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <gtest/gtest.h>

namespace velmira {
namespace {

// P(Pois(x) >= n) and P(Pois(x) < n) by summing the terms in long double.
struct ErlangTails {
    long double below, above;
};
ErlangTails Erlang(int n, long double x)
{
    long double term = std::exp(-x), before = 0.0L;
    for (int k = 0; k < n; ++k) {
        before += term;
        term *= x / (k + 1);
    }
    long double after = 0.0L;
    for (int k = n; k < n + 2000 && term > 0.0L; ++k) {
        after += term;
        term *= x / (k + 1);
    }
    return {after, before};
}

TEST(Hypoexponential, EqualRatesAreErlangInBothTailsFromTheRareToTheCertain)
{
    struct Case {
        int n;
        double rate, t;
    };
    const Case cases[] = {{1, 2.0, 0.3},   {3, 1.0, 1e-6},  {3, 1.0, 2.0},   {10, 0.5, 1e-3},
                          {10, 0.5, 60.0}, {40, 3.0, 10.0}, {200, 1.0, 30.0}, {200, 1.0, 260.0}};
    Hypoexponential sum;
    for (const Case& c : cases) {
        const std::vector<double> rates(size_t(c.n), c.rate);
        const StageTails got = sum.Tails(rates.data(), c.n, c.t);
        const ErlangTails want = Erlang(c.n, static_cast<long double>(c.rate) * c.t);
        EXPECT_NEAR(got.below / double(want.below), 1.0, 1e-12) << c.n << " stages at t = " << c.t;
        EXPECT_NEAR(got.above / double(want.above), 1.0, 1e-12) << c.n << " stages at t = " << c.t;
    }
}

TEST(Hypoexponential, KeepsItsDigitsWhereTheOtherTailIsOne)
{
    Hypoexponential sum;
    const double rates[] = {1.0, 1.0, 1.0};
    // t^3 / 6 (1 - 3t/4 ...): far below what 1 - P(S > t) could show.
    const StageTails rare = sum.Tails(rates, 3, 1e-100);
    EXPECT_NEAR(rare.below / (1e-300 / 6.0), 1.0, 1e-14);
    EXPECT_EQ(rare.above, 1.0);
    // Below the doubles' normal range the value is still there, with fewer digits.
    const StageTails subnormal = sum.Tails(rates, 3, 1e-103);
    EXPECT_GT(subnormal.below, 0.0);
    EXPECT_NEAR(subnormal.below / (1e-309 / 6.0), 1.0, 1e-6);
    // Late, the survival is e^-t (1 + t + t^2 / 2).
    const StageTails late = sum.Tails(rates, 3, 700.0);
    EXPECT_NEAR(late.above / (std::exp(-700.0) * (1.0 + 700.0 + 700.0 * 700.0 / 2.0)), 1.0, 1e-12);
}

TEST(Hypoexponential, DistinctRatesAgreeWithTheConvolutionIntegral)
{
    // P(S <= t) for rates (a, b, c) as the integral of a's density against the
    // two-stage closed form, which keeps its digits for rates this far apart.
    const double a = 3.0, b = 1.0, c = 0.2;
    const auto two = [](double u, double r1, double r2) {
        return 1.0 - (r2 * std::exp(-r1 * u) - r1 * std::exp(-r2 * u)) / (r2 - r1);
    };
    Hypoexponential sum;
    const double rates[] = {b, a, c};  // the order of the stages does not matter
    for (double t : {0.05, 0.7, 4.0, 25.0}) {
        const double want = boost::math::quadrature::gauss_kronrod<double, 61>::integrate(
            [&](double s) { return a * std::exp(-a * s) * two(t - s, b, c); }, 0.0, t, 15, 1e-14);
        const StageTails got = sum.Tails(rates, 3, t);
        EXPECT_NEAR(got.below / want, 1.0, 1e-11) << "t = " << t;
        EXPECT_NEAR(got.below + got.above, 1.0, 1e-14) << "t = " << t;
    }
}

TEST(Hypoexponential, NearlyEqualRatesFallBetweenTheErlangsOfTheirEnds)
{
    std::vector<double> rates;
    for (int k = 0; k < 50; ++k) rates.push_back(1.0 + k * 1e-12);
    Hypoexponential sum;
    for (double t : {1e-3, 30.0, 90.0}) {
        const StageTails got = sum.Tails(rates.data(), 50, t);
        const double slow = double(Erlang(50, t).below), fast = double(Erlang(50, (1.0 + 49e-12) * t).below);
        EXPECT_GE(got.below, slow * (1.0 - 1e-13)) << "t = " << t;
        EXPECT_LE(got.below, fast * (1.0 + 1e-13)) << "t = " << t;
    }
}

TEST(Hypoexponential, HundredsOfStagesIntegrateToTheirMean)
{
    std::vector<double> rates;
    double mean = 0.0;
    for (int k = 300; k >= 1; --k) {
        rates.push_back(1.0 + k * 0.01);
        mean += 1.0 / (1.0 + k * 0.01);
    }
    Hypoexponential sum;
    // The mean is near 130 and the standard deviation near 8: past t = 400,
    // P(S > t) is below 1E-40.
    const double integral = boost::math::quadrature::gauss_kronrod<double, 61>::integrate(
        [&](double t) { return sum.Tails(rates.data(), 300, t).above; }, 0.0, 400.0, 12, 1e-13);
    EXPECT_NEAR(integral / mean, 1.0, 1e-9);
}

// A stage a million times faster than the others, taken apart from them,
// against the integral of its density over the two-stage closed form of the
// others (where it is non-zero), in both tails: from the rare to the
// certain, and at a cost that does not grow with its rate.
TEST(Hypoexponential, AStageFarFasterThanTheRestIsTakenApartToItsDigits)
{
    struct Case {
        double fast, a, b, t;
    };
    const Case cases[] = {{1e6, 1.0, 2.0, 1e-3}, {1e6, 1.0, 2.0, 0.5}, {1e6, 1.0, 2.0, 4.0},
                          {1e6, 1.0, 2.0, 30.0}, {3e7, 0.2, 5.0, 2.0},  {2e4, 1.0, 3.0, 1.0}};
    Hypoexponential sum;
    for (const Case& c : cases) {
        // The two slow stages' tails at u, each from positive terms.
        const auto slow_above = [&](double u) { return (c.b * std::exp(-c.a * u) - c.a * std::exp(-c.b * u)) / (c.b - c.a); };
        const auto slow_below = [&](double u) {
            return (c.a * std::expm1(-c.b * u) - c.b * std::expm1(-c.a * u)) / (c.b - c.a);
        };
        const double reach = std::min(c.t, 80.0 / c.fast);
        const auto integral = [&](auto tail) {
            return boost::math::quadrature::gauss_kronrod<double, 61>::integrate(
                [&](double s) { return c.fast * std::exp(-c.fast * s) * tail(c.t - s); }, 0.0, reach, 15, 1e-15);
        };
        const double rates[] = {c.a, c.fast, c.b};
        const StageTails got = sum.Tails(rates, 3, c.t);
        const std::string what = "t = " + std::to_string(c.t) + ", fast stage " + std::to_string(c.fast);
        EXPECT_NEAR(got.below / integral(slow_below), 1.0, 1e-11) << what;
        EXPECT_NEAR(got.above / integral(slow_above), 1.0, 1e-11) << what;
        EXPECT_LT(sum.Steps(), int64_t(1e4)) << what << ": the fast stage's rate times t is " << c.fast * c.t;
    }
    const double alone[] = {1e6};
    const StageTails one = sum.Tails(alone, 1, 2e-5);
    EXPECT_NEAR(one.above / std::exp(-20.0), 1.0, 1e-14);
    EXPECT_NEAR(one.below / -std::expm1(-20.0), 1.0, 1e-15);
}

TEST(Hypoexponential, NoStagesAndTimeZeroAreTheEdges)
{
    Hypoexponential sum;
    const double rates[] = {2.0};
    EXPECT_EQ(sum.Tails(rates, 0, 1.0).below, 1.0);
    EXPECT_EQ(sum.Tails(rates, 1, 0.0).below, 0.0);
    EXPECT_EQ(sum.Tails(rates, 1, 0.0).above, 1.0);
}

}  // namespace
}  // namespace velmira
