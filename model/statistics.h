// The statistics of a run, gathered at three points of the trial loop: before
// the first trial, after each trial and after the last. Sums are formed in trial
// order in doubles, so a run's results are reproducible bit for bit.
#pragma once

#include <cstdint>

#include "core/intervals.h"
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

}  // namespace velmira
