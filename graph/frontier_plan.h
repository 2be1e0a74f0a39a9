// The checked plan of a frontier sweep between two nodes of a network, what
// both exact engines (the stored diagram and the forward sweep) start from:
// the pair and the elements checked, the refusals of a system that has no
// path or never fails, and the sweep over the links in the order chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph/frontier_order.h"
#include "graph/frontier_sweep.h"
#include "graph/general_network.h"

namespace velmira {

struct FrontierPlan {
    FrontierSweep sweep;
    std::string between;            // "between node 'a' and node 'b'", for the messages
    double least_path_rate = 0.0;   // of the least-rate path: 1 / that is the MTTF's time scale
    bool directed = false;          // the network has directed links: reachability states
    bool terminals = false;         // more than two terminals: a sweep of PlanTerminalSweep
};

// Throws Exception for start or end not a node, start equal to end, a link
// with an end not a node, a rate below 0 or not finite, start and end not
// joined in the intact network, and for a system that never fails;
// ExactLimitError for a frontier wider than kMaxFrontierWidth.
FrontierPlan PlanFrontier(const GeneralNetwork& network, int32_t start, int32_t end, FrontierOrder order);

// The plan for K terminals: with two, PlanFrontier's from the first to the
// second; with more, the sweep of PlanTerminalSweep from the first one's
// part of the network. Throws as CheckTerminals (graph/terminal_trials.h)
// and PlanFrontier do.
FrontierPlan PlanTerminalFrontier(const GeneralNetwork& network, const std::vector<int32_t>& terminals,
                                  FrontierOrder order);

// What the sweep's plan holds while an engine runs on it.
int64_t SweepBytes(const FrontierSweep& sweep);

}  // namespace velmira
