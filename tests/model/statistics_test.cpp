/*
 * Checks the run statistics across a run's three stages: the start resets the per-run times but
 * keeps the repair results, each trial's end folds its time into the minimum and maximum, and the
 * run's end takes the mean time, mean repair time and Kr from the arrays of trial times and
 * repairs. It also checks the 95 % interval of the mean and the survival curve over trial times.
 */
#include "model/statistics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmira;

namespace {

TEST(Statistics, RunStartResetsTimesAndKeepsRepairResults)
{
    ModelState s;
    s.Tc = 5;
    s.Tmax = 6;
    s.Tmin = 1;
    s.Trep = 7;
    s.Kr = 0.5;
    RunStartStatistics(s);
    EXPECT_EQ(s.Tc, 0.0);
    EXPECT_EQ(s.Tmax, 0.0);
    EXPECT_EQ(s.Tmin, kTminStart);
    EXPECT_EQ(kTminStart, 268435455.0);  // 2^28 - 1, the value a run starts Tmin from
    EXPECT_EQ(s.Trep, 7.0);
    EXPECT_EQ(s.Kr, 0.5);
}

TEST(Statistics, TrialsFoldIntoMeanMinimumMaximumAndKr)
{
    ModelState s;
    RunStartStatistics(s);
    // The last time is slightly negative, so it must still become the minimum.
    const double times[] = {10.0, 30.0, 20.0, -1e-9};
    const double repairs[] = {5.0, 0.0, 15.0, 0.0};
    for (double t : times) TrialEndStatistics(s, t);
    EXPECT_EQ(s.Tmax, 30.0);
    EXPECT_EQ(s.Tmin, -1e-9);
    RunEndStatistics(s, times, repairs, 4);
    // The sum is written in the loop's order of additions, so exact equality holds despite
    // rounding.
    const double sum = ((10.0 + 30.0) + 20.0) + -1e-9;
    EXPECT_EQ(s.Tc, sum / 4);
    EXPECT_EQ(s.Trep, 20.0 / 4);
    // Kr divides the summed times by the summed time plus repair per trial: 10+5, 30+0, 20+15 and
    // the negative time, about 60 / 80.
    EXPECT_EQ(s.Kr, sum / (((15.0 + 30.0) + 35.0) + -1e-9));
}

TEST(Statistics, SingleTrialAndLongTrials)
{
    ModelState s;
    RunStartStatistics(s);
    TrialEndStatistics(s, 12.5);
    EXPECT_EQ(s.Tmin, 12.5);
    EXPECT_EQ(s.Tmax, 12.5);
    RunStartStatistics(s);
    // 3e8 is above kTminStart, so neither trial can lower Tmin.
    TrialEndStatistics(s, 3e8);
    TrialEndStatistics(s, 3e8);
    EXPECT_EQ(s.Tmin, kTminStart);  // only a strictly smaller time replaces the start value
    EXPECT_EQ(s.Tmax, 3e8);
}

// Times 2, 4, 4, 4, 5, 5, 7, 9: mean 5, squared deviations 32, s = sqrt(32 / 7).
TEST(TrialStatistics, ConfidenceIntervalOfTheMean)
{
    const double times[] = {2, 4, 4, 4, 5, 5, 7, 9};
    Interval interval{};
    ASSERT_TRUE(ConfidenceInterval95(times, 8, 5.0, interval));
    const double half = 1.96 * std::sqrt(32.0 / 7) / std::sqrt(8.0);
    EXPECT_DOUBLE_EQ(interval.low, 5.0 - half);
    EXPECT_DOUBLE_EQ(interval.high, 5.0 + half);
    // The spread needs at least two trials, so a count of 1 must be refused.
    EXPECT_FALSE(ConfidenceInterval95(times, 1, 2.0, interval)) << "one trial has no spread";
    const double same[] = {3, 3, 3};
    // Equal times give zero spread: the call still succeeds and the interval shrinks to the mean.
    ASSERT_TRUE(ConfidenceInterval95(same, 3, 3.0, interval));
    EXPECT_EQ(interval.low, 3.0);
    EXPECT_EQ(interval.high, 3.0);
}

TEST(TrialStatistics, SurvivalCountsTheTrialsStrictlyAboveEachTime)
{
    // At x = 3 only the 5 lies strictly above, giving 1 / 5 = 0.2; at x = -1 all five do, the
    // negative time included, giving 1.0.
    const double times[] = {5, 1, 3, 3, -1e-9};
    // Same length as the times; the last check shows any reordering must happen here, not in the
    // input.
    double scratch[5];
    const double x[] = {-1, 0, 1, 2.9, 3, 4.99, 5, 6};
    const double expected[] = {1.0, 0.8, 0.6, 0.6, 0.2, 0.2, 0.0, 0.0};
    double survival[8];
    SurvivalCurve(times, 5, scratch, x, 8, survival);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(survival[i], expected[i]) << "x = " << x[i];
    EXPECT_EQ(times[0], 5.0) << "the times themselves stay in trial order";
}

}  // namespace
