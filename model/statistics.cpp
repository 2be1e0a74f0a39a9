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
    state.Kr = time_sum / cycle_sum;
    state.Trep = state.Trep / ntests;
    state.Tc = state.Tc / ntests;
}

bool ConfidenceInterval95(const double* times, int32_t n, double mean, Interval& interval)
{
    if (n < 2) return false;
    double squares = 0.0;
    for (int32_t j = 0; j < n; ++j) squares = squares + (times[j] - mean) * (times[j] - mean);
    const double half_width = 1.96 * std::sqrt(squares / (n - 1)) / std::sqrt(static_cast<double>(n));
    interval = {mean - half_width, mean + half_width};
    return true;
}

void SurvivalCurve(const double* times, int32_t n, double* scratch, const double* x, int32_t count, double* survival)
{
    std::memcpy(scratch, times, sizeof(double) * static_cast<size_t>(n));
    std::sort(scratch, scratch + n);
    for (int32_t i = 0; i < count; ++i) {
        const double* above = std::upper_bound(scratch, scratch + n, x[i]);
        survival[i] = n > 0 ? static_cast<double>(scratch + n - above) / n : 0.0;
    }
}

}  // namespace velmira
