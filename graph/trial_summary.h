// What the trials of a general run say: the mean time to failure with its 95 %
// interval, the shortest and longest time, the survival curve S(x) (the share
// of trials still joined after x) with a 95 % band, and S at chosen times.
// Computed in trial order from the times alone, so equal times give equal
// results bit for bit, however the trials were run.
#pragma once

#include <cstdint>
#include <vector>

#include "core/intervals.h"

namespace velmira {

struct SurvivalPoint {
    double x;
    double survival;  // the share of the trials whose time to failure exceeds x
    Interval ci95;    // Wilson's score interval of that share
};

struct TrialSummary {
    int64_t trials = 0;
    double Tc = 0.0;  // the mean time to failure
    bool has_interval = false;  // false for fewer than two trials
    Interval Tc_ci95{0.0, 0.0};
    double Tmin = 0.0;
    double Tmax = 0.0;
    std::vector<SurvivalPoint> survival;  // curve_points points from 0 to Tmax
    std::vector<SurvivalPoint> at_times;  // at the times asked for, in their order
};

constexpr int32_t kSurvivalCurvePoints = 101;

// Throws Exception for no times, or for a time asked for that is negative or not finite.
TrialSummary Summarize(const std::vector<double>& times, const std::vector<double>& at_times,
                       int32_t curve_points = kSurvivalCurvePoints);

}  // namespace velmira
