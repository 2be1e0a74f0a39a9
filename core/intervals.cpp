#include "core/intervals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmira {

bool ConfidenceInterval95(const double* times, int64_t n, double mean, Interval& interval)
{
    if (n < 2) return false;
    double squares = 0.0;
    for (int64_t j = 0; j < n; ++j) squares = squares + (times[j] - mean) * (times[j] - mean);
    const double half_width = 1.96 * std::sqrt(squares / (n - 1)) / std::sqrt(static_cast<double>(n));
    interval = {mean - half_width, mean + half_width};
    return true;
}

void SurvivalCurve(const double* times, int64_t n, double* scratch, const double* x, int32_t count, double* survival)
{
    std::memcpy(scratch, times, sizeof(double) * static_cast<size_t>(n));
    std::sort(scratch, scratch + n);
    SurvivalOfSorted(scratch, n, x, count, survival);
}

void SurvivalOfSorted(const double* sorted, int64_t n, const double* x, int32_t count, double* survival)
{
    for (int32_t i = 0; i < count; ++i) {
        const double* above = std::upper_bound(sorted, sorted + n, x[i]);
        survival[i] = n > 0 ? static_cast<double>(sorted + n - above) / static_cast<double>(n) : 0.0;
    }
}

Interval ProportionInterval95(int64_t successes, int64_t n)
{
    if (n <= 0) return {0.0, 1.0};
    // Wilson's score interval: unlike mean +- 1.96 s, it stays inside [0, 1]
    // and does not shrink to a point when every trial agrees.
    const double z = 1.96;
    const double trials = static_cast<double>(n);
    const double share = static_cast<double>(successes) / trials;
    const double centre = (share + z * z / (2.0 * trials)) / (1.0 + z * z / trials);
    const double half = z / (1.0 + z * z / trials) *
                        std::sqrt(share * (1.0 - share) / trials + z * z / (4.0 * trials * trials));
    // At a share of 0 or 1 the interval ends there exactly, not a rounding away.
    return {successes == 0 ? 0.0 : std::max(0.0, centre - half), successes == n ? 1.0 : std::min(1.0, centre + half)};
}

}  // namespace velmira
