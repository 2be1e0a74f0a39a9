// What service trials say at each mission time: the expected number of
// consumers still joined to the source, E[N(t)], with its 95 % interval from
// the trials' own spread of N(t), and each consumer's share of trials joined
// with Wilson's interval. From the integer counts alone, so equal counts give
// equal results bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "core/intervals.h"
#include "graph/service_trials.h"
#include "graph/trial_summary.h"

namespace velmira {

struct ServiceSummary {
    int64_t trials = 0;
    std::vector<double> times;           // the mission times, as given
    std::vector<double> expected_joined;  // per time, the mean of N(t) over the trials
    bool has_interval = false;            // false for fewer than two trials
    std::vector<Interval> expected_ci95;  // per time, mean -+ 1.96 s / sqrt(n)
    std::vector<std::vector<SurvivalPoint>> consumers;  // per consumer, per time: its share joined
};

// Throws Exception for counts of no trials.
ServiceSummary SummarizeService(const ServiceCounts& counts);

}  // namespace velmira
