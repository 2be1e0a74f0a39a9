// The estimators of U(t) = P(T <= t) beside the crude trials, for failures
// too rare for trials to see: the permutation estimate of each trial (its
// order of failures, from the trials' own lifetimes, gives P(T <= t | order)
// at every time and E[T | order]) and, where links go both ways, the turnip
// of the merge process, one set of samples per mission time, for a start and
// an end or for a set of terminals that must stay joined. Every sample's
// values are kept in sample order, so their sums are the same bit for bit
// whatever the number of threads; a stopped run keeps an unbroken prefix.
// Only the estimators asked for run, and on a network whose parallel links
// are merged (graph/parallel_links.h) they run on the merged network.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/general_monte_carlo.h"
#include "graph/graph_index.h"
#include "graph/parallel_links.h"

namespace velmira {

struct RareEventSamples {
    TrialRange range;                  // range.count: the samples done
    int64_t asked = 0;
    std::vector<double> times;         // the mission times
    std::vector<double> permutation;   // per sample, then per time: P(T <= t | order)
    std::vector<double> mean_time;     // per sample: E[T | order]
    std::vector<double> turnip;        // per sample, then per time: P(not joined at t | births); empty without it
    bool has_permutation = true;       // false: the permutation estimate was not asked for, and permutation is empty
    // Whether mean_time holds E[T | order]: false where the permutation
    // estimate was not asked for or ran on merged parallel links (whose
    // orders give no mean), and mean_time is empty.
    bool has_orders = true;
    // The work done, in steps of the stage sums (an element drawn, ordered and
    // joined counts as 8), so that estimators can be weighed by their error
    // for the work the same way on every machine.
    int64_t trial_work = 0;
    int64_t permutation_work = 0;
    int64_t turnip_work = 0;
    bool Complete() const { return range.count == asked; }
};

// Whether the turnip can run on this network: links that all go both ways.
bool TurnipApplies(const GraphIndex& index);

struct RareEventOptions {
    // The turnip draws every element again at each mission time: on a network
    // of many thousands of elements a caller in a hurry leaves it out, and
    // the permutation estimate, which reuses the trials' lifetimes, stays.
    bool turnip = true;
    // Without the permutation estimate no order is taken: the samples are
    // the turnip's alone, or none at all, the crude share's from the trials.
    bool permutation = true;
    // The network's parallel links merged (and for a start and an end what
    // lies on no path between them dropped), where that changed anything:
    // the estimators then run on its network, whose sets of parallel links
    // cost them a stage each where the links cost one each, and at least as
    // many uniformized steps per stage as the links' summed rate times t. Each
    // mission time is taken apart: every merged element dies (for the
    // permutation estimate) or is born (for the turnip) at a rate that
    // keeps its law at t, -ln of its survival or of its failure there, a
    // set's birth rate the sum of its links' (the first of them born), from
    // streams of their own; the trials' lifetimes are not used, and the
    // orders give no MTTF. Must outlive the run.
    const ParallelLinks* parallel = nullptr;
};

// The samples of range for the mission times (each finite and above 0; the
// caller checks them), the trials' seed given.
RareEventSamples RunRareEvents(const GraphIndex& index, int32_t start, int32_t end, uint32_t seed, TrialRange range,
                               const std::vector<double>& times, const MonteCarloControl& control = {},
                               const RareEventOptions& options = {});

// The same for a set of terminals (as CheckTerminals allows them), the trials
// those of RunTerminalTrials: the permutation's last stage is the failure after
// which the terminals are no longer all joined, the turnip's the birth that
// brings them into one component. Two terminals give the samples above bit
// for bit; more than two need links that go both ways (an Exception otherwise).
RareEventSamples RunRareEvents(const GraphIndex& index, const std::vector<int32_t>& terminals, uint32_t seed,
                               TrialRange range, const std::vector<double>& times, const MonteCarloControl& control = {},
                               const RareEventOptions& options = {});

}  // namespace velmira
