// The merge process with the turnip, for one mission time t, on a network
// whose links go both ways: every element is born at an exponential time with
// rate mu = -ln(1 - e^(-rate t)), so that it is born by time 1 exactly when it
// works at t; a link whose ends already lie in one component can change
// nothing and leaves the race. Given the order of births, the time at which
// start and end first join (or a set of terminals first lies in one
// component) is a sum of exponential stages, and U(t) = P(that sum > 1): the
// less likely the failure, the more the sample says. Scratch is sized by the
// constructor; a sample allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/graph_index.h"

namespace velmira {

class CreationTurnip {
public:
    // index must have no directed links.
    explicit CreationTurnip(const GraphIndex& index);

    // The birth rates at mission time t > 0, one per element (0 for one
    // failed for certain, +inf for one that never fails).
    static void BirthRates(const GraphIndex& index, double t, std::vector<double>& rates);

    // The stages of one sample, births drawn at the rates BirthRates gave
    // (births[e] of an element that never fails is ignored): their count,
    // their rates in Rates(); -1 when start and end are never joined.
    int32_t Stages(const std::vector<double>& rates, const double* births, int32_t start, int32_t end);
    // The same up to the stage at which all of terminals (distinct nodes, at
    // least two) lie in one component; two give the stages above bit for bit.
    int32_t Stages(const std::vector<double>& rates, const double* births, const std::vector<int32_t>& terminals);
    const double* Rates() const { return stages_.data(); }

private:
    int32_t Find(int32_t v);
    void Born(int32_t element, int32_t stage);
    void Join(int32_t a, int32_t b, int32_t stage);
    bool Joined(int32_t start, int32_t end);
    template <typename AllJoined>
    int32_t Grow(const std::vector<double>& rates, const double* births, AllJoined joined_now);

    const GraphIndex& index_;
    std::vector<int32_t> from_;    // per link, its ends
    std::vector<int32_t> to_;
    std::vector<int32_t> order_;   // the elements that may be born, by birth
    std::vector<int32_t> last_stage_;  // per element, the last stage it races in; -1 while it races
    std::vector<char> born_;
    std::vector<int32_t> parent_;  // per node
    std::vector<int32_t> size_;    // per root, its nodes
    std::vector<int32_t> next_;    // per node, the next of its component (a ring)
    std::vector<int32_t> holds_;   // per root, the terminals of its component (all 0 for start and end)
    int32_t terminal_sets_ = 0;    // the components that hold a terminal
    std::vector<double> ending_;   // per stage, the rates of the elements racing last in it
    std::vector<double> stages_;
};

}  // namespace velmira
