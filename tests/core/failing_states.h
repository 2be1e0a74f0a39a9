// Brute force over every state of a few independent elements for the tests of
// the measures where R is near 1: U = 1 - R, each element's U if it works and
// if it has failed, and its Birnbaum measure, each a sum of products of
// probabilities over the states that count, so that none subtracts and all
// keep their relative digits however small they are. Shares nothing with the
// diagram but the survivals' formula.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace velmira {

struct FailingStates {
    double unreliability = 0.0;
    std::vector<double> if_works, if_failed, birnbaum;  // per element
};

// Each element's survival e^(-rate t) and its failure -expm1(-rate t).
struct ElementOdds {
    std::vector<double> works, fails;
};

inline ElementOdds OddsAt(const std::vector<double>& rates, double t)
{
    ElementOdds odds;
    for (double rate : rates) {
        odds.works.push_back(std::exp(-rate * t));
        odds.fails.push_back(-std::expm1(-rate * t));
    }
    return odds;
}

// works(state) for every state (bit i: element i works) of odds' elements, 20
// at most.
template <typename Works>
FailingStates SumFailingStates(const ElementOdds& odds, Works works)
{
    const int32_t n = static_cast<int32_t>(odds.works.size());
    const uint64_t states = uint64_t{1} << n;
    std::vector<char> up(states);
    for (uint64_t state = 0; state < states; ++state) up[state] = works(state) ? 1 : 0;
    // The probability of the other elements' states, element skip left out.
    const auto others = [&](uint64_t state, int32_t skip) {
        double probability = 1.0;
        for (int32_t i = 0; i < n; ++i)
            if (i != skip) probability *= (state >> i & 1) ? odds.works[i] : odds.fails[i];
        return probability;
    };
    FailingStates f;
    f.if_works.assign(size_t(n), 0.0);
    f.if_failed.assign(size_t(n), 0.0);
    f.birnbaum.assign(size_t(n), 0.0);
    for (uint64_t state = 0; state < states; ++state) {
        if (!up[state]) f.unreliability += others(state, -1);
        for (int32_t i = 0; i < n; ++i) {
            const uint64_t bit = uint64_t{1} << i;
            if (!up[state]) ((state & bit) ? f.if_works : f.if_failed)[size_t(i)] += others(state, i);
            // Critical: the system works with i and fails without it.
            if (!(state & bit) && !up[state] && up[state | bit]) f.birnbaum[size_t(i)] += others(state, i);
        }
    }
    return f;
}

}  // namespace velmira
