#include "core/compound_survival.h"

#include <cmath>

namespace velmira {

namespace {

// The parts [first, first + count) in series, their rates summed (the part
// pinned working left out, the part pinned failed failing them all).
SurvivalPair ExponentialAt(const CompoundSurvival& c, size_t first, int32_t count, double t, int32_t pinned,
                           bool pinned_works)
{
    double rate = 0.0;
    for (size_t i = first; i < first + static_cast<size_t>(count); ++i) {
        if (static_cast<int32_t>(i) == pinned) {
            if (!pinned_works) return SurvivalPair{0.0, 1.0};
            continue;
        }
        rate += c.part_rates[i];
    }
    return SurvivalPair{std::exp(-rate * t), -std::expm1(-rate * t)};
}

// Series: works = prod works, fails summed as fails_a + fails_b works_a, each
// term positive; parallel the same with the roles swapped.
SurvivalPair Combined(const SurvivalPair* operands, int32_t count, bool series)
{
    SurvivalPair acc = operands[0];
    for (int32_t k = 1; k < count; ++k) {
        const SurvivalPair& o = operands[k];
        if (series) {
            acc.fails += o.fails * acc.works;
            acc.works *= o.works;
        } else {
            acc.works += o.works * acc.fails;
            acc.fails *= o.fails;
        }
    }
    return acc;
}

}  // namespace

SurvivalPair CompoundSurvivalAt(const CompoundSurvival& compound, double t, int32_t pinned, bool pinned_works)
{
    std::vector<SurvivalPair> stack;
    stack.reserve(compound.terms.size());
    size_t part = 0;
    for (const CompoundTerm& term : compound.terms) {
        if (term.step == CompoundStep::Exponential) {
            stack.push_back(ExponentialAt(compound, part, term.count, t, pinned, pinned_works));
            part += static_cast<size_t>(term.count);
            continue;
        }
        const size_t first = stack.size() - static_cast<size_t>(term.count);
        const SurvivalPair result = Combined(stack.data() + first, term.count, term.step == CompoundStep::Series);
        stack.resize(first);
        stack.push_back(result);
    }
    return stack.empty() ? SurvivalPair{} : stack.back();
}

}  // namespace velmira
