// The survival of an element that stands for exponential parts in series and
// in parallel, a postfix expression whose works and fails are each sums of
// positive products, so both keep their relative digits; a part can be pinned
// working or failed, as the chain rule of the importance measures needs.
#pragma once

#include <cstdint>
#include <vector>

namespace velmira {

enum class CompoundStep : uint8_t {
    Exponential,  // takes count parts' rates in order: survives e^(-(their sum) t)
    Series,       // the last count results on the stack: works when all work
    Parallel,     // ... works when one of them works
};

struct CompoundTerm {
    CompoundStep step;
    int32_t count;
};

struct CompoundSurvival {
    std::vector<CompoundTerm> terms;  // postfix; empty: the diagram's own e^(-rate t)
    std::vector<double> part_rates;   // the exponential parts, in the order the terms take them
};

struct SurvivalPair {
    double works = 1.0;
    double fails = 0.0;
};

// The compound's survival at t; with pinned >= 0 the part of that index
// (into part_rates) is taken as working (pinned_works) or failed whatever its rate.
SurvivalPair CompoundSurvivalAt(const CompoundSurvival& compound, double t, int32_t pinned = -1,
                                bool pinned_works = false);

struct PinnedSurvival {
    SurvivalPair works;   // the compound's survival with the part working
    SurvivalPair failed;  // ... and with it failed
};

// For every part at once, in part_rates' order, what CompoundSurvivalAt gives
// with that part pinned, in time linear in the parts rather than their
// square. Each value is a sum of positive products, as there, so it keeps its
// relative digits, but not bit for bit where a step joins more than three
// operands or parts: the terms are gathered in another order.
std::vector<PinnedSurvival> PinnedSurvivalsAt(const CompoundSurvival& compound, double t);

}  // namespace velmira
