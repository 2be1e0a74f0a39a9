// The frontier diagram of a network's reduction (graph/network_reduction.h):
// built on the reduced network, each variable that stands for a compound
// given its survival, so that R(t), U(t) and the MTTF are the whole network's.
#pragma once

#include <memory>

#include "graph/frontier_budget.h"
#include "graph/frontier_diagram.h"
#include "graph/network_reduction.h"

namespace velmira {

// Throws as the FrontierDiagram constructor does, naming the reduced network's nodes.
std::unique_ptr<FrontierDiagram> BuildReducedDiagram(const NetworkReduction& reduction,
                                                     const FrontierBudget& budget = kFrontierBudget);

}  // namespace velmira
