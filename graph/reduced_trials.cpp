/*
 * Runs Monte Carlo trials on a network's reduction. Each worker owns a search that draws every
 * original element's lifetime for a trial, folds them into the reduced elements' lifetimes and
 * finds when start and end part. RunTrialFunctions takes the range in chunks sized by the original
 * element count.
 */
#include "graph/reduced_trials.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "graph/bottleneck_union.h"
#include "graph/graph_index.h"
#include "graph/lifetimes.h"
#include "graph/maximin.h"

namespace velmira {

namespace {

// Chunks of some two million original draws, as RunTrials takes them: a stop is
// seen within a fraction of a second, a chunk outweighs its scheduling.
int64_t ChunkOf(const NetworkReduction& reduction)
{
    const int64_t elements = static_cast<int64_t>(reduction.original_rates.size());
    // With 1000 original elements a chunk is 2097152 / 1000 = 2097 trials; with 100 it would be
    // 20971, held to 4096; no elements count as one.
    return std::clamp<int64_t>((int64_t{1} << 21) / std::max<int64_t>(elements, 1), 1, 4096);
}

class ReducedSearch {
public:
    ReducedSearch(const NetworkReduction& reduction, const GraphIndex& index)
        : reduction_(reduction), fold_(reduction), lives_(reduction.original_rates.size()),
          folded_(reduction.elements.size())
    {
        // Directed links need the maximin search; where links all go both ways the bottleneck
        // union is built instead, and Run uses whichever exists.
        if (index.directed)
            maximin_.emplace(index);
        else
            union_.emplace(index);
    }
    double Run(uint32_t seed, int64_t trial)
    {
        DrawLifetimes(seed, trial, reduction_.original_rates.data(), static_cast<int64_t>(lives_.size()),
                      lives_.data());
        fold_.Fold(lives_.data(), folded_.data());
        return union_ ? union_->TimeToFailure(folded_.data(), reduction_.start, reduction_.end)
                      : maximin_->TimeToFailure(folded_.data(), reduction_.start, reduction_.end);
    }

private:
    const NetworkReduction& reduction_;
    LifetimeFold fold_;
    std::optional<BottleneckUnion> union_;  // where every link goes both ways
    std::optional<MaximinSearch> maximin_;
    std::vector<double> lives_, folded_;
};

}  // namespace

TrialTimes RunReducedTrials(const NetworkReduction& reduction, uint32_t seed, TrialRange range,
                            const MonteCarloControl& control)
{
    const GraphIndex index = GraphIndex::Of(reduction.network);
    return RunTrialFunctions(range, ChunkOf(reduction), control, [&]() -> TrialFunction {
        auto search = std::make_shared<ReducedSearch>(reduction, index);
        return [search, seed](int64_t trial) { return search->Run(seed, trial); };
    });
}

}  // namespace velmira
