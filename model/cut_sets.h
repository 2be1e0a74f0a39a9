// The minimal cut sets of a run's system: the smallest sets of elements whose
// joint failure breaks every path from the start to the end node, order by
// order up to a chosen order, each with its probability of having failed by a
// time. The search is bounded; a result cut short says which orders are whole.
#pragma once

#include <cstdint>
#include <vector>

#include "model/exact_reliability.h"

namespace velmira {

// The highest order one may ask for: a cut set never holds more elements than a run has.
constexpr int32_t kMaxCutOrder = kMaxElements;

struct CutSetLimits {
    int32_t listed = 5000;       // cut sets kept in all
    int64_t candidates = 2000000;  // sets of elements examined, each against every path
};

struct CutSet {
    std::vector<int32_t> elements;  // indices in ExactReliability::Elements(), ascending
    double probability;             // that all have failed by the time: the product of 1 - e^(-rate t)
};

struct CutSets {
    double time = 0.0;
    int32_t max_order = 0;       // the order asked for
    // by_order[k - 1]: the minimal cut sets of order k, the most probable
    // first (ties in the order of their elements); orders past whole_orders are empty.
    std::vector<std::vector<CutSet>> by_order;
    int32_t whole_orders = 0;    // every minimal cut set of order <= this is listed
    bool complete = false;       // whole_orders == max_order
    bool no_higher_orders = false;  // no minimal cut set has an order above the last one listed
    bool listed_limit = false;   // cut short by CutSetLimits::listed: more cut sets do exist
    int32_t listed = 0;          // cut sets in by_order
};

// Throws Exception for an order outside 1 to kMaxCutOrder or a time that is
// negative or not finite.
CutSets MinimalCutSets(const ExactReliability& exact, int32_t max_order, double t, const CutSetLimits& limits = {});

// The same for any system given by its paths (one bit per element, each a
// set the system works with) and the elements' failure rates.
CutSets MinimalCutSetsOf(const std::vector<uint64_t>& paths, const std::vector<double>& rates, int32_t max_order,
                         double t, const CutSetLimits& limits = {});

}  // namespace velmira
