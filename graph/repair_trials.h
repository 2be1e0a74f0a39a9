// The trials of a general network whose elements are repaired: in each trial
// every node and link is up for an exponential time at its failure rate, then
// down for one at its repair rate (forever at 0), and so on, all starting up
// at 0; the events are simulated in time order and the connection between
// start and end judged after each. Every trial gives its first failure time,
// the share of [0, horizon] the connection was up and whether it is up at the
// horizon. Each trial's draws come from its own counter-based streams, its
// first lifetimes those of RunTrials, so with no repair its first failure is
// RunTrials' time to failure bit for bit; the samples of trials first ..
// first + count - 1 are the same whatever the threads or the split into
// parts, and a stopped run keeps an unbroken prefix.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/general_monte_carlo.h"
#include "graph/general_network.h"
#include "graph/graph_index.h"

namespace velmira {

struct RepairOptions {
    double horizon = 1.0;       // t of the availabilities over [0, t] and at t
    bool first_failure = true;  // run every trial on past the horizon to its first failure
    // A trial that passes this many events (failures and repairs) before it
    // may end makes the run throw: its first failure lies too far out.
    int64_t max_events = 10'000'000;
};

struct RepairSamples {
    TrialRange range;  // range.count: the trials done (all asked for unless stopped)
    int64_t asked = 0;
    RepairOptions options;
    // Per trial, in trial order: the connection's first failure (+infinity
    // when it lies past the horizon and options.first_failure is false),
    std::vector<double> first_failure;
    std::vector<double> up_share;         // the share of [0, horizon] it was up
    std::vector<uint8_t> up_at_horizon;   // 1 when it is up at the horizon
    int64_t events = 0;    // the failures and repairs the trials simulated
    int64_t searches = 0;  // the searches for a path they took, one at each trial's start counted
    bool Complete() const { return range.count == asked; }
};

// The elements' repair rates as a trial numbers them: the nodes', then the
// links'. Throws Exception naming the first that is below 0 or not finite.
std::vector<double> RepairRates(const GeneralNetwork& network);

// Throws Exception for a horizon that is not finite or not above 0, or a
// limit of events below 1.
void CheckRepairOptions(const RepairOptions& options);

// The trials of range between start and end with seed. The caller checks the
// network with CheckRunnable first (else a trial that can never fail gives a
// first failure of +infinity). Throws Exception (ErrorCategory::Limit) naming
// the first trial that passed options.max_events. Every thread has scratch of
// its own of about 50 bytes per element and 32 more per node, sized before
// the first trial; the samples take 17 bytes a trial.
RepairSamples RunRepairTrials(const GeneralNetwork& network, const GraphIndex& index, int32_t start, int32_t end,
                              uint32_t seed, TrialRange range, const RepairOptions& options,
                              const MonteCarloControl& control = {});

// The n-th duration of element in trial (n = 0: its first lifetime, then a
// down time, an up time, ... in turn) at the rates of index and repair_rates:
// what the trials draw, bit for bit, for a replay that checks them.
double RepairDuration(const GraphIndex& index, const std::vector<double>& repair_rates, uint32_t seed, int64_t trial,
                      int32_t element, uint32_t n);

// Appends the samples of next, the trials that follow whole's, to whole: the
// parts of a split run joined in trial order give the whole run's samples.
// Throws Exception when next does not start where whole ends, either part is
// incomplete, or their options differ.
void AppendRepairSamples(RepairSamples& whole, const RepairSamples& next);

}  // namespace velmira
