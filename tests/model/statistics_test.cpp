#include "model/statistics.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(s.Tmin, 268435455.0);
    EXPECT_EQ(s.Trep, 7.0);
    EXPECT_EQ(s.Kr, 0.5);
}

TEST(Statistics, TrialsFoldIntoMeanMinimumMaximumAndKr)
{
    ModelState s;
    RunStartStatistics(s);
    const double times[] = {10.0, 30.0, 20.0, -1e-9};
    const double repairs[] = {5.0, 0.0, 15.0, 0.0};
    for (double t : times) TrialEndStatistics(s, t);
    EXPECT_EQ(s.Tmax, 30.0);
    EXPECT_EQ(s.Tmin, -1e-9);
    RunEndStatistics(s, times, repairs, 4);
    const double sum = ((10.0 + 30.0) + 20.0) + -1e-9;
    EXPECT_EQ(s.Tc, sum / 4);
    EXPECT_EQ(s.Trep, 20.0 / 4);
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
    TrialEndStatistics(s, 3e8);
    TrialEndStatistics(s, 3e8);
    EXPECT_EQ(s.Tmin, 268435455.0);  // only a strictly smaller time replaces the start value
    EXPECT_EQ(s.Tmax, 3e8);
}

}  // namespace
