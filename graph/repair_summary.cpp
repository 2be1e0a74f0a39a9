/*
 * Summarises the repair samples: mean and 95 % interval of each trial's up share and of its first
 * failure time, and the share of trials up at the horizon.
 */
#include "graph/repair_summary.h"

#include <cmath>

#include "core/exception.h"

namespace velmira {

namespace {

double MeanOf(const std::vector<double>& values)
{
    double sum = 0.0;
    // Adds in vector order, so equal samples give the same mean bit for bit.
    for (double v : values) sum = sum + v;
    return sum / static_cast<double>(values.size());
}

}  // namespace

RepairSummary SummarizeRepair(const RepairSamples& samples)
{
    const int64_t n = samples.range.count;
    if (n == 0) throw Exception("no trial with repair was finished, so there is nothing to summarise; run at least one");
    RepairSummary s;
    s.trials = n;
    s.horizon = samples.options.horizon;
    s.has_intervals = n >= 2;
    s.interval_availability = MeanOf(samples.up_share);
    ConfidenceInterval95(samples.up_share.data(), n, s.interval_availability, s.interval_availability_ci95);
    int64_t up = 0;
    for (uint8_t u : samples.up_at_horizon) up += u;
    // For example, 37 of 50 trials up at the horizon give 0.74, with Wilson's interval from the
    // same counts.
    s.point_availability = static_cast<double>(up) / static_cast<double>(n);
    s.point_availability_ci95 = ProportionInterval95(up, n);
    s.has_first_failure = samples.options.first_failure;
    if (!s.has_first_failure) return s;
    // One trial that never failed makes the mean infinite, so the summary is refused rather than
    // averaged.
    for (double t : samples.first_failure)
        if (!std::isfinite(t))
            throw Exception("a trial with repair never failed: start and end are joined by elements that never "
                            "fail; the mean time to the first failure is infinite");
    s.mean_first_failure = MeanOf(samples.first_failure);
    ConfidenceInterval95(samples.first_failure.data(), n, s.mean_first_failure, s.first_failure_ci95);
    return s;
}

}  // namespace velmira
