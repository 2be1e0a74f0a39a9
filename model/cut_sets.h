// The minimal cut sets of a run's system: the smallest sets of elements whose
// joint failure breaks every path from the start to the end node, order by
// order up to a chosen order, each with its probability of having failed by a
// time. The search is bounded; a result cut short says which orders are whole.
#pragma once

#include <cstdint>
#include <vector>

#include "core/diagram_cut_sets.h"
#include "model/exact_reliability.h"

namespace velmira {

// The highest order one may ask for: a cut set never holds more elements than a run has.
constexpr int32_t kMaxCutOrder = kMaxElements;

// Throws Exception for an order outside 1 to kMaxCutOrder or a time that is
// negative or not finite.
CutSets MinimalCutSets(const ExactReliability& exact, int32_t max_order, double t, const CutSetLimits& limits = {});

// The same for any system given by its paths (one bit per element, each a
// set the system works with) and the elements' failure rates.
CutSets MinimalCutSetsOf(const std::vector<uint64_t>& paths, const std::vector<double>& rates, int32_t max_order,
                         double t, const CutSetLimits& limits = {});

}  // namespace velmira
