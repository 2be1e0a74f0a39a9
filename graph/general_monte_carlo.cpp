/*
 * Splits a run of trials into parts, refuses start and end pairs whose time to failure would be 0
 * or infinite, and runs trials in chunks across OpenMP threads. RunTrials gives RunTrialFunctions
 * a factory that makes each thread its own TrialSearch. RunTrialFunctions wraps that as chunk work
 * for RunChunks, and each trial writes its time into its own slot of the result, found by its
 * index. A stopped run keeps only the unbroken prefix of finished chunks. TrialSearch uses the
 * union-find where the index is undirected and the maximin search otherwise, drawing each trial
 * from the seed and the trial number.
 */
#include "graph/general_monte_carlo.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include <optional>

#include <omp.h>

#include "core/exception.h"
#include "core/printable_text.h"
#include "core/refusal_text.h"
#include "graph/bottleneck_union.h"
#include "graph/least_rate_path.h"
#include "graph/lifetimes.h"
#include "graph/maximin.h"

namespace velmira {

TrialRange PartOf(int64_t trials, int64_t part, int64_t parts)
{
    if (parts < 1 || part < 1 || part > parts)
        throw Exception("part " + std::to_string(part) + "/" + std::to_string(parts) +
                        " is not a part; write K/N with 1 <= K <= N");
    // Without this check base would be 0 and some parts would hold no trial at all.
    if (parts > trials)
        throw Exception("a run of " + std::to_string(trials) + " trials cannot be split into " + std::to_string(parts) +
                        " parts; allowed are at most as many parts as trials");
    // Example: 10 trials in 3 parts gives base 3 and longer 1, so part 1 is trials 0..3, part 2 is
    // 4..6 and part 3 is 7..9.
    const int64_t base = trials / parts;
    const int64_t longer = trials - base * parts;
    const int64_t k = part - 1;
    return TrialRange{k * base + std::min(k, longer), base + (k < longer ? 1 : 0)};
}

namespace {

// The nodes the links join to node, by a search that allocates: for a message, not a run.
std::vector<int32_t> PartWith(const GraphIndex& index, int32_t node)
{
    std::vector<char> seen(static_cast<size_t>(index.node_count), 0);
    std::vector<int32_t> part{node};
    seen[static_cast<size_t>(node)] = 1;
    // A breadth-first walk over the arcs out of each node. It is only reached for an undirected
    // index, so the result is the whole connected part.
    for (size_t next = 0; next < part.size(); ++next)
        for (int64_t a = index.first_arc[part[next]]; a < index.first_arc[part[next] + 1]; ++a) {
            const int32_t head = index.arcs[static_cast<size_t>(a)].head;
            if (seen[static_cast<size_t>(head)]) continue;
            seen[static_cast<size_t>(head)] = 1;
            part.push_back(head);
        }
    return part;
}

std::string Described(const GeneralNetwork& network, const std::vector<int32_t>& part)
{
    // Example: a part of 7 nodes reads "7 nodes (a, b, c, d, e, ...)".
    constexpr size_t kShown = 5;
    std::string text = std::to_string(part.size()) + (part.size() == 1 ? " node (" : " nodes (");
    for (size_t i = 0; i < part.size() && i < kShown; ++i)
        text += (i ? ", " : "") + ShortDisplayName(network.nodes[size_t(part[i])]);
    return text + (part.size() > kShown ? ", ...)" : ")");
}

}  // namespace

void CheckRunnable(const GeneralNetwork& network, const GraphIndex& index, int32_t start, int32_t end)
{
    const auto is_node = [&network](int32_t v) { return v >= 0 && size_t(v) < network.nodes.size(); };
    if (!is_node(start) || !is_node(end))
        throw Exception("The start node " + std::to_string(start) + " or the end node " + std::to_string(end) +
                        " is not a node of the network, which has " + std::to_string(network.nodes.size()) + " nodes");
    if (start == end) throw Exception(SameNodesRefusal(RefusalName(network, start)));
    const std::string pair = RefusalPair(network, start, end);
    // The predicate admits every element, so this asks whether any path exists in the intact
    // network.
    if (!Joined(index, start, end, [](int64_t) { return true; })) {
        if (index.directed) throw Exception(NoPathRefusal(pair));
        throw Exception(NoPathRefusal(pair, "they lie in separate parts, '" + ShortText(network.nodes[size_t(start)].id) +
                                                "' in one of " + Described(network, PartWith(index, start)) +
                                                " and '" + ShortText(network.nodes[size_t(end)].id) + "' in one of " +
                                                Described(network, PartWith(index, end))));
    }
    // A path made only of elements with rate 0 never fails, so the time to failure would be
    // infinite.
    const auto perfect = [&index](int64_t e) { return index.rates[size_t(e)] == 0.0; };
    if (Joined(index, start, end, perfect))
        throw Exception(NeverFailsRefusal(PathText(network, FindLeastRatePath(network, start, end)), pair));
}

int32_t ThreadCount(int32_t threads) { return threads > 0 ? threads : omp_get_max_threads(); }

// Trials go out in chunks of some two million element draws, so that a stop
// is seen within a fraction of a second on any network, and a chunk still
// outweighs its scheduling.
int64_t TrialChunkSize(const GraphIndex& index)
{
    // Example: 1000 nodes and 3000 links give 2^21 / 4000 = 524 trials a chunk. A tiny network is
    // capped at 4096, and one above 2^21 elements still gets 1. The max with 1 keeps an empty
    // index from dividing by zero.
    const int64_t elements = int64_t{index.node_count} + index.link_count;
    return std::clamp<int64_t>((int64_t{1} << 21) / std::max<int64_t>(elements, 1), 1, 4096);
}

struct TrialSearch::Searches {
    std::optional<BottleneckUnion> by_union;
    std::optional<MaximinSearch> maximin;
};

TrialSearch::TrialSearch(const GraphIndex& index, bool all_lives)
    : index_(index), searches_(std::make_unique<Searches>())
{
    if (index.directed)
        searches_->maximin.emplace(index);
    else
        searches_->by_union.emplace(index);
    // From the elements' words no lifetime is drawn whole.
    if (!all_lives && searches_->by_union && searches_->by_union->TakesWords()) words_.resize(index.rates.size());
    // Exactly one of words_ and lives_ is sized, and Run picks its path by whether words_ is
    // empty.
    if (words_.empty()) lives_.resize(index.rates.size());
}

TrialSearch::~TrialSearch() = default;

double TrialSearch::Run(uint32_t seed, int64_t trial, int32_t start, int32_t end)
{
    if (!words_.empty()) {
        DrawWords(seed, trial, 0, static_cast<int64_t>(words_.size()), words_.data());
        return searches_->by_union->TimeToFailure(words_.data(), start, end);
    }
    DrawLifetimes(seed, trial, index_.rates.data(), static_cast<int64_t>(lives_.size()), lives_.data());
    return searches_->by_union ? searches_->by_union->TimeToFailure(lives_.data(), start, end)
                               : searches_->maximin->TimeToFailure(lives_.data(), start, end);
}

int64_t RunChunks(int64_t count, int64_t chunk, const MonteCarloControl& control,
                  const std::function<ChunkWork()>& make_work)
{
    // Rounds up, so 10 items in chunks of 4 make 3 chunks, the last one short.
    const int64_t chunks = (count + chunk - 1) / chunk;
    // A char per chunk rather than vector<bool>, so threads marking different chunks never write
    // the same byte.
    std::vector<char> done(static_cast<size_t>(chunks), 0);
    std::atomic<int64_t> finished{0};

#pragma omp parallel num_threads(ThreadCount(control.threads))
    {
        // Called once per thread before the loop, so each thread's scratch is built once and
        // reused for all its chunks.
        const ChunkWork work = make_work();
#pragma omp for schedule(dynamic, 1)
        for (int64_t c = 0; c < chunks; ++c) {
            // An OpenMP for loop cannot break, so a stop skips the remaining chunks, and they stay
            // marked undone.
            if (control.stop && control.stop->load(std::memory_order_relaxed)) continue;
            const int64_t begin = c * chunk;
            const int64_t stop = std::min(begin + chunk, count);
            work(c, begin, stop);
            done[static_cast<size_t>(c)] = 1;
            // fetch_add returns the earlier total, so this chunk's size is added back to report
            // the total including it.
            const int64_t now = finished.fetch_add(stop - begin) + (stop - begin);
            // Only thread 0 reports, so the callback never runs from two threads. The count it
            // sees may include chunks that other threads finished.
            if (omp_get_thread_num() == 0 && control.progress) control.progress(now);
        }
    }
    // A stopped run keeps the chunks before the first one left undone.
    const int64_t prefix = std::find(done.begin(), done.end(), 0) - done.begin();
    // Example: count 15, chunk 4 and done 1,1,0,1 give prefix 2, so 8 items are kept. With every
    // chunk done, 4 * 4 = 16 is cut back to 15 by the min.
    return std::min(prefix * chunk, count);
}

TrialTimes RunTrialFunctions(TrialRange range, int64_t chunk, const MonteCarloControl& control,
                             const std::function<TrialFunction()>& make_trial)
{
    TrialTimes result;
    result.asked = range.count;
    result.range = range;
    // Sized in advance, so threads fill disjoint indices without locking.
    result.times.assign(static_cast<size_t>(range.count), 0.0);
    double* times = result.times.data();
    const int64_t kept = RunChunks(range.count, chunk, control, [&]() -> ChunkWork {
        return [trial = make_trial(), times, range](int64_t, int64_t begin, int64_t stop) {
            // Slot i holds trial range.first + i, so a trial's time depends only on its number in
            // the whole run, not on which part or thread ran it.
            for (int64_t i = begin; i < stop; ++i) times[i] = trial(range.first + i);
        };
    });
    result.range.count = kept;
    result.times.resize(static_cast<size_t>(kept));
    return result;
}

TrialTimes RunTrials(const GraphIndex& index, int32_t start, int32_t end, uint32_t seed, TrialRange range,
                     const MonteCarloControl& control)
{
    return RunTrialFunctions(range, TrialChunkSize(index), control, [&]() -> TrialFunction {
        // Held through a shared_ptr because std::function needs a copyable callable and
        // TrialSearch cannot be copied.
        auto search = std::make_shared<TrialSearch>(index);
        return [search, seed, start, end](int64_t trial) { return search->Run(seed, trial, start, end); };
    });
}

}  // namespace velmira
