// Which terminals are still joined to the first at a time t: per terminal, the
// share of trials in which it and the first work at t and working elements
// join them. Each trial draws the very lifetimes the trials of the same seed
// draw, so the shares tell of those trials: the share with every terminal
// joined is the trials' survival at t. Counts are whole numbers, so the shares
// are the same for any number of threads.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/general_monte_carlo.h"
#include "graph/graph_index.h"

namespace velmira {

struct JoinedShares {
    double time = 0.0;
    int64_t trials = 0;          // the trials counted
    std::vector<double> shares;  // per terminal, in the order given; the first's: the share in which it works
    double all = 0.0;            // the share of trials with every terminal joined
};

// The shares at t over range's trials of seed. Throws Exception for a t below
// 0 or not finite, a terminal out of range, fewer than two terminals, no
// trials, and links that go one way only (joined is then no longer mutual).
JoinedShares TerminalsJoinedAt(const GraphIndex& index, const std::vector<int32_t>& terminals, uint32_t seed,
                               TrialRange range, double t, const MonteCarloControl& control = {});

}  // namespace velmira
