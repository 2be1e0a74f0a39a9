// The statistics of a run, gathered at three points of the trial loop: before
// the first trial, after each trial and after the last. Sums are formed in trial
// order in doubles, so a run's results are reproducible bit for bit.
#pragma once

#include <cstdint>

#include "model/model_state.h"

namespace velmira {

constexpr double kTminStart = 268435455.0;  // 2^28 - 1, above any time a run expects

// Tc and Tmax to 0, Tmin to kTminStart; Trep and Kr stay until RunEndStatistics.
void RunStartStatistics(ModelState& state);

// Folds one trial's time to failure into Tmax, Tmin (both strict) and the sum Tc.
void TrialEndStatistics(ModelState& state, double trial_time);

// Tc and Trep become means over ntests trials; Kr is the share of the times to
// failure in the times to failure plus the longest repair times.
void RunEndStatistics(ModelState& state, const double* trial_time, const double* trial_repair, int32_t ntests);

// What the trials themselves say, beside the run's own statistics.
struct Interval {
    double low;
    double high;
};

// The 95 % confidence interval of the mean: mean -+ 1.96 s / sqrt(n), s the
// sample standard deviation of the n times. False, and no interval, for n < 2.
bool ConfidenceInterval95(const double* times, int64_t n, double mean, Interval& interval);

// survival[i] = the fraction of the n times above x[i]. Sorts a copy of the
// times into scratch (room for n doubles); allocates nothing.
void SurvivalCurve(const double* times, int64_t n, double* scratch, const double* x, int32_t count, double* survival);

// The same from times already sorted in ascending order.
void SurvivalOfSorted(const double* sorted, int64_t n, const double* x, int32_t count, double* survival);

// The 95 % interval (Wilson's score interval) of a share of successes among n
// trials; [0, 1] for n = 0.
Interval ProportionInterval95(int64_t successes, int64_t n);

}  // namespace velmira
