// The survival of an element that stands for several exponential parts in
// series and in parallel: a small expression, kept in postfix order, whose
// works and fails are each built from products and sums of positive terms,
// so that both keep their relative digits (1 - R of a parallel pair of
// rates 1E-9 at t = 1 is 1E-18, not 0). A part can be pinned as working or
// failed, which is what the chain rule of the importance measures needs.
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

}  // namespace velmira
