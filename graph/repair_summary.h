// What the trials with repair say: the mean time to the connection's first
// failure with its 95 % interval, the mean share of [0, horizon] it was up
// (the interval availability) with its 95 % interval, and the share of trials
// up at the horizon (the point availability) with Wilson's interval.
// Computed in trial order from the samples alone, so equal samples give
// equal results bit for bit, however the trials were run.
#pragma once

#include <cstdint>

#include "core/intervals.h"
#include "graph/repair_trials.h"

namespace velmira {

struct RepairSummary {
    int64_t trials = 0;
    double horizon = 0.0;
    bool has_first_failure = false;  // false when the trials stopped at the horizon
    double mean_first_failure = 0.0;
    bool has_intervals = false;      // false for fewer than two trials
    Interval first_failure_ci95{0.0, 0.0};
    double interval_availability = 0.0;
    Interval interval_availability_ci95{0.0, 0.0};
    double point_availability = 0.0;
    Interval point_availability_ci95{0.0, 0.0};
};

// Throws Exception for samples of no trial, or first failures that are not
// all finite (a network the caller did not check with CheckRunnable).
RepairSummary SummarizeRepair(const RepairSamples& samples);

}  // namespace velmira
