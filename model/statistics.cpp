/*
 * Accumulates the run's times in ModelState across calls that must come in order: start once,
 * trial end after each trial, and run end once, which turns Tc from a sum into a mean.
 */
#include "model/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmira {

void RunStartStatistics(ModelState& state)
{
    state.Tc = 0.0;
    state.Tmax = 0.0;
    state.Tmin = kTminStart;
}

void TrialEndStatistics(ModelState& state, double trial_time)
{
    if (trial_time > state.Tmax) state.Tmax = trial_time;
    if (trial_time < state.Tmin) state.Tmin = trial_time;
    state.Tc = state.Tc + trial_time;
}

void RunEndStatistics(ModelState& state, const double* trial_time, const double* trial_repair, int32_t ntests)
{
    double time_sum = 0.0;
    double cycle_sum = 0.0;
    state.Trep = 0.0;
    for (int32_t j = 0; j < ntests; ++j) {
        time_sum = time_sum + trial_time[j];
        cycle_sum = cycle_sum + (trial_time[j] + trial_repair[j]);
        state.Trep = state.Trep + trial_repair[j];
    }
    // For example, times 100 and 300 with repairs 0 and 100 give Kr = 400 / 500 = 0.8.
    state.Kr = time_sum / cycle_sum;
    state.Trep = state.Trep / ntests;
    state.Tc = state.Tc / ntests;
}

}  // namespace velmira
