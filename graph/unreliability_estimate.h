// U(t) = P(T <= t) at the mission times from each estimator a run has
// (the crude share of trials, the permutation estimate, the turnip), each
// with its 95 % interval and its relative error, and the one to report: the
// smallest variance for the work, as the run counted it in steps, among those
// whose interval is within 25 % of U (else the crude share, whose interval
// holds however rare the failures), so the choice is the same whatever the
// machine and the number of threads.
// The mean time to failure likewise, from the trials and from the orders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/intervals.h"
#include "graph/rare_event_run.h"

namespace velmira {

enum class Estimator { Best, Crude, Permutation, Turnip };

// "crude", "permutation", "turnip" ("best" for Best); ParseEstimator throws
// Exception naming the text and the names allowed.
std::string EstimatorName(Estimator estimator);
Estimator ParseEstimator(const std::string& text);

struct UnreliabilityEstimate {
    double time = 0.0;
    double U = 0.0;
    Interval ci95{0.0, 0.0};
    double relative_error = 0.0;  // the interval's half-width over U; +inf where U = 0
    double relative_variance = 0.0;  // of one sample, over U^2
    double work = 0.0;               // per sample, in the run's steps
    Estimator estimator = Estimator::Crude;
};

struct MeanTimeEstimate {
    double mean = 0.0;
    Interval ci95{0.0, 0.0};
    Estimator estimator = Estimator::Crude;
};

struct RareEventSummary {
    int64_t samples = 0;
    std::vector<UnreliabilityEstimate> chosen;  // per time, the one reported
    std::vector<std::vector<UnreliabilityEstimate>> all;  // per time, every estimator the run has
    MeanTimeEstimate mttf;  // from the orders, never wider than the trials' own; from the trials without them
};

// trial_times are the trials' times to failure from the first of samples'
// range on; the two are summed over the samples and trials both have (a run
// stopped in its samples keeps fewer); forced other than Best reports that estimator (Exception where the
// run has none of it, as the turnip on directed links or the permutation not asked for).
RareEventSummary SummarizeRareEvents(const std::vector<double>& trial_times, const RareEventSamples& samples,
                                     Estimator forced = Estimator::Best);

}  // namespace velmira
