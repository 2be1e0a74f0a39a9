// The order in which a trial's elements failed, read as stages: while k
// elements have failed the next fails at the total rate of the others, so the
// time to failure is, given the order, a sum of exponential stages whose law
// does not depend on the mission time. One trial thus gives the whole curve
// P(T <= t | order) and E[T | order]: the permutation estimate. Scratch is
// sized by the constructor; a trial allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/graph_index.h"

namespace velmira {

class FailureOrder {
public:
    explicit FailureOrder(const GraphIndex& index);
    // The same at rates of one's own, per element: an element of rate 0
    // never fails, one of rate +inf has failed before the first stage.
    explicit FailureOrder(const std::vector<double>& rates);

    // The stages of the trial whose lifetimes are lives and whose time to
    // failure is time_to_failure (> 0): their count, their rates in Rates().
    int32_t Stages(const double* lives, double time_to_failure);
    const double* Rates() const { return stages_.data(); }
    // E[T | order], the sum of the stages' means.
    double MeanTime(int32_t stages) const;

private:
    const std::vector<double>& rates_;
    std::vector<int32_t> failed_;  // the elements failed by the time to failure, by lifetime
    std::vector<double> stages_;
};

}  // namespace velmira
