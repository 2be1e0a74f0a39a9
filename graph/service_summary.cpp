/*
 * Turns the integer counts of service trials into estimates per mission time, in the order the
 * times were given: the mean number of consumers joined with a normal interval from the sums and
 * squares, and each consumer's share of trials joined with ProportionInterval95.
 */
#include "graph/service_summary.h"

#include <algorithm>
#include <cmath>

#include "core/exception.h"

namespace velmira {

namespace {

// mean -+ 1.96 s / sqrt(n) from the sums of the values and of their squares,
// taken in long double: the squares' sum comes near the square of the sum
// where N(t) hardly varies.
Interval MeanInterval95(int64_t sum, int64_t squares, int64_t n)
{
    const long double mean = static_cast<long double>(sum) / static_cast<long double>(n);
    // The squared deviations about the mean: for values 1 and 3, sum 4, squares 10, mean 2, giving
    // 10 - 8 = 2 and a variance of 2 / 1.
    const long double spread = static_cast<long double>(squares) - static_cast<long double>(sum) * mean;
    // Rounding can leave spread slightly below 0, so it is clamped; n - 1 is at least 1 here,
    // since only n >= 2 calls this.
    const double variance = static_cast<double>(std::max(spread, 0.0L) / static_cast<long double>(n - 1));
    const double half_width = 1.96 * std::sqrt(variance) / std::sqrt(static_cast<double>(n));
    return {static_cast<double>(mean) - half_width, static_cast<double>(mean) + half_width};
}

}  // namespace

ServiceSummary SummarizeService(const ServiceCounts& counts)
{
    const int64_t n = counts.range.count;
    if (n < 1) throw Exception("No service trials were done, so there is nothing to summarize; run at least one trial");
    ServiceSummary summary;
    summary.trials = n;
    summary.times = counts.times;
    // One trial has no spread, so expected_ci95 then stays empty while expected_joined is still
    // filled.
    summary.has_interval = n >= 2;
    for (size_t i = 0; i < counts.times.size(); ++i) {
        summary.expected_joined.push_back(static_cast<double>(counts.count_sum[i]) / static_cast<double>(n));
        if (summary.has_interval)
            summary.expected_ci95.push_back(MeanInterval95(counts.count_sum[i], counts.count_squares[i], n));
    }
    summary.consumers.resize(size_t(counts.consumers));
    for (size_t c = 0; c < summary.consumers.size(); ++c)
        for (size_t i = 0; i < counts.times.size(); ++i) {
            const int64_t joined = counts.Joined(c, i);
            const double share = static_cast<double>(joined) / static_cast<double>(n);
            summary.consumers[c].push_back(SurvivalPoint{counts.times[i], share, ProportionInterval95(joined, n)});
        }
    return summary;
}

}  // namespace velmira
