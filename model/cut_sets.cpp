#include "model/cut_sets.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "core/exception.h"

namespace velmira {

namespace {

// The paths no other path's elements lie inside: only they decide the cut sets.
std::vector<uint64_t> MinimalPaths(std::vector<uint64_t> paths)
{
    // Fewest elements first: a path can only hold one that comes before it.
    std::sort(paths.begin(), paths.end(), [](uint64_t a, uint64_t b) {
        const int ca = __builtin_popcountll(a), cb = __builtin_popcountll(b);
        return ca != cb ? ca < cb : a < b;
    });
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<uint64_t> minimal;
    for (uint64_t p : paths)
        if (std::none_of(minimal.begin(), minimal.end(), [p](uint64_t m) { return (m & ~p) == 0; }))
            minimal.push_back(p);
    return minimal;
}

enum class Verdict { Dead, Partial, Cut };

// A set stays in the search only while each of its elements is the only one
// of the set on some path: an element without such a path is redundant in the
// set and in every set holding it, which then cannot be minimal.
Verdict Judge(uint64_t set, const std::vector<uint64_t>& paths)
{
    uint64_t needed = 0;
    bool cuts = true;
    for (uint64_t p : paths) {
        const uint64_t hit = p & set;
        if (hit == 0)
            cuts = false;
        else if ((hit & (hit - 1)) == 0)
            needed |= hit;
    }
    if (needed != set) return Verdict::Dead;
    return cuts ? Verdict::Cut : Verdict::Partial;
}

}  // namespace

CutSets MinimalCutSetsOf(const std::vector<uint64_t>& all_paths, const std::vector<double>& rates, int32_t max_order,
                         double t, const CutSetLimits& limits)
{
    CheckCutSetRequest(max_order, kMaxCutOrder, t);
    const std::vector<uint64_t> paths = MinimalPaths(all_paths);
    CutSets result;
    result.time = t;
    result.max_order = max_order;
    result.by_order.resize(max_order);
    if (paths.empty()) {  // nothing joins the nodes: no element need fail
        result.whole_orders = max_order;
        result.complete = result.no_higher_orders = true;
        return result;
    }

    // Order by order, each set grown by the elements of the first path it
    // misses: a minimal cut set meets that path, so each is reached from its
    // own subsets, at the level of its order.
    std::vector<uint64_t> frontier{0};
    int64_t candidates = 0;
    bool stopped = false;
    for (int32_t order = 1; order <= max_order && !frontier.empty(); ++order) {
        std::unordered_set<uint64_t> seen;
        std::vector<uint64_t> next;
        std::vector<CutSet>& found = result.by_order[order - 1];
        bool cut_short = false;
        for (uint64_t set : frontier) {
            const auto missed = std::find_if(paths.begin(), paths.end(), [set](uint64_t p) { return (p & set) == 0; });
            for (uint64_t bits = *missed; bits != 0 && !cut_short; bits &= bits - 1) {
                const uint64_t grown = set | (bits & -bits);
                if (!seen.insert(grown).second) continue;
                if (++candidates > limits.candidates) {
                    cut_short = true;
                    break;
                }
                const Verdict verdict = Judge(grown, paths);
                if (verdict == Verdict::Partial) {
                    next.push_back(grown);
                } else if (verdict == Verdict::Cut) {
                    if (result.listed + static_cast<int32_t>(found.size()) >= limits.listed) {
                        cut_short = result.listed_limit = true;
                        break;
                    }
                    CutSet cut{{}, 1.0};
                    for (uint64_t e = grown; e != 0; e &= e - 1) {
                        const int32_t element = __builtin_ctzll(e);
                        cut.elements.push_back(element);
                        cut.probability *= -std::expm1(-rates[element] * t);
                    }
                    found.push_back(std::move(cut));
                }
            }
            if (cut_short) break;
        }
        if (cut_short) {
            found.clear();
            stopped = true;
            break;
        }
        SortCutSets(found);
        result.listed += static_cast<int32_t>(found.size());
        result.whole_orders = order;
        frontier = std::move(next);
    }
    // No set left to grow: no minimal cut set of a higher order exists.
    result.no_higher_orders = !stopped && frontier.empty();
    if (result.no_higher_orders) result.whole_orders = max_order;
    result.complete = result.whole_orders == max_order;
    return result;
}

CutSets MinimalCutSets(const ExactReliability& exact, int32_t max_order, double t, const CutSetLimits& limits)
{
    std::vector<double> rates;
    for (const Element& e : exact.Elements()) rates.push_back(e.rate);
    return MinimalCutSetsOf(exact.ElementPaths(), rates, max_order, t, limits);
}

}  // namespace velmira
