// Builds the reduced ordered decision diagram of a sweep. A downward pass
// expands the states level by level, one level per variable, merging equal
// canonical states in each level's table and passing a state on over the
// variables it does not depend on; an upward pass then names the nodes of the
// reduced diagram, skipping a node whose children are equal and sharing equal nodes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/decision_diagram.h"
#include "graph/frontier_budget.h"
#include "graph/frontier_sweep.h"

namespace velmira {

// Fills nodes and returns the root. States are partitions of the frontier,
// or reachability relations when directed; every node and byte is counted
// on meter, which refuses past its budget. between names the system in the
// message of a fault of the sweep itself.
int32_t BuildFrontierDiagram(const FrontierSweep& sweep, bool directed, BudgetMeter& meter,
                             const std::string& between, std::vector<DiagramNode>& nodes);
// The same for a sweep planned by PlanTerminalSweep on an undirected network:
// the system works while its terminals are all joined.
int32_t BuildTerminalDiagram(const FrontierSweep& sweep, BudgetMeter& meter, const std::string& between,
                             std::vector<DiagramNode>& nodes);

}  // namespace velmira
