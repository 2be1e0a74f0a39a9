// The minimal cut sets of a system given by its decision diagram: the
// smallest sets of elements whose joint failure breaks the system while all
// else works, order by order up to a chosen order, each with its probability
// of having failed by a time. The search is bounded; a result cut short says
// which orders are whole. Both exact engines' diagrams are read the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "core/decision_diagram.h"

namespace velmira {

struct CutSetLimits {
    int32_t listed = 5000;         // cut sets kept in all
    int64_t candidates = 2000000;  // steps of the search
};

struct CutSet {
    std::vector<int32_t> elements;  // indices in the engine's element list, ascending
    double probability;             // that all have failed by the time: the product of 1 - e^(-rate t)
};

struct CutSets {
    double time = 0.0;
    int32_t max_order = 0;  // the order asked for
    // by_order[k - 1]: the minimal cut sets of order k, the most probable
    // first (ties in the order of their elements); orders past whole_orders are empty.
    std::vector<std::vector<CutSet>> by_order;
    int32_t whole_orders = 0;       // every minimal cut set of order <= this is listed
    bool complete = false;          // whole_orders == max_order
    bool no_higher_orders = false;  // no minimal cut set has an order above the last one listed
    bool listed_limit = false;      // cut short by CutSetLimits::listed: more cut sets do exist
    int32_t listed = 0;             // cut sets in by_order
};

// Sorts each order's sets the most probable first, ties by their elements.
void SortCutSets(std::vector<CutSet>& sets);

// Throws Exception for an order below 1 or above max_order_allowed, and for
// a time that is negative or not finite.
void CheckCutSetRequest(int32_t max_order, int32_t max_order_allowed, double t);

// Every minimal cut set of the diagram's system up to max_order (1 to the
// number of elements, at least 1), found as the diagram's paths to failure:
// the elements failed along such a path form a cut set, and each minimal one
// is the failed elements of exactly one path. Throws as CheckCutSetRequest.
CutSets DiagramCutSets(const DecisionDiagram& diagram, int32_t max_order, double t, const CutSetLimits& limits = {});

}  // namespace velmira
