#include "graph/reduced_trials.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include <omp.h>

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
    return std::clamp<int64_t>((int64_t{1} << 21) / std::max<int64_t>(elements, 1), 1, 4096);
}

class ReducedSearch {
public:
    ReducedSearch(const NetworkReduction& reduction, const GraphIndex& index)
        : reduction_(reduction), fold_(reduction), lives_(reduction.original_rates.size()),
          folded_(reduction.elements.size())
    {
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
    TrialTimes result;
    result.asked = range.count;
    result.range = range;
    result.times.assign(static_cast<size_t>(range.count), 0.0);
    const int64_t chunk = ChunkOf(reduction);
    const int64_t chunks = (range.count + chunk - 1) / chunk;
    std::vector<char> done(static_cast<size_t>(chunks), 0);
    std::atomic<int64_t> finished{0};
    double* times = result.times.data();

#pragma omp parallel num_threads(ThreadCount(control.threads))
    {
        ReducedSearch search(reduction, index);
#pragma omp for schedule(dynamic, 1)
        for (int64_t c = 0; c < chunks; ++c) {
            if (control.stop && control.stop->load(std::memory_order_relaxed)) continue;
            const int64_t begin = c * chunk;
            const int64_t stop = std::min(begin + chunk, range.count);
            for (int64_t i = begin; i < stop; ++i) times[i] = search.Run(seed, range.first + i);
            done[static_cast<size_t>(c)] = 1;
            const int64_t now = finished.fetch_add(stop - begin) + (stop - begin);
            if (omp_get_thread_num() == 0 && control.progress) control.progress(now);
        }
    }
    // A stopped run keeps the chunks before the first one left undone.
    const int64_t prefix = std::find(done.begin(), done.end(), 0) - done.begin();
    const int64_t kept = std::min(prefix * chunk, range.count);
    result.range.count = kept;
    result.times.resize(static_cast<size_t>(kept));
    return result;
}

}  // namespace velmira
