#include "graph/service_trials.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "core/exception.h"
#include "core/refusal_text.h"
#include "graph/lifetimes.h"
#include "graph/union_find.h"

namespace velmira {

namespace {

std::string NotANode(const char* role, int32_t v, size_t nodes)
{
    return std::string("The ") + role + " " + std::to_string(v) + " is not a node of the network, which has " +
           std::to_string(nodes) + " nodes (0 to " + std::to_string(int64_t(nodes) - 1) + ")";
}

// name(v): how a refusal names node v.
void CheckNodes(size_t nodes, int32_t source, const std::vector<int32_t>& consumers,
                const std::function<std::string(int32_t)>& name)
{
    if (source < 0 || size_t(source) >= nodes) throw Exception(NotANode("source", source, nodes));
    if (consumers.empty()) throw Exception("No consumers were given; give at least one node other than the source");
    std::vector<char> given(nodes, 0);
    for (const int32_t v : consumers) {
        if (v < 0 || size_t(v) >= nodes) throw Exception(NotANode("consumer", v, nodes));
        if (v == source)
            throw Exception("The consumer " + name(v) +
                            " is the source; the consumers are the nodes the source serves: give them without it");
        if (given[size_t(v)]) throw Exception("The consumer " + name(v) + " is given twice; give each consumer once");
        given[size_t(v)] = 1;
    }
}

void CheckUndirected(const GraphIndex& index)
{
    if (index.directed)
        throw Exception("The network has links that go one way only; the service a source gives its consumers is "
                        "found on networks whose links all go both ways");
}

void CheckTimes(const std::vector<double>& times)
{
    for (const double t : times)
        if (!(t >= 0.0) || !std::isfinite(t))
            throw Exception(TimeRefusal("The mission time of the service measure", t));
}

// The nodes joined to from in the intact network, as a mark per node.
std::vector<char> ReachedFrom(const GraphIndex& index, int32_t from)
{
    std::vector<char> seen(static_cast<size_t>(index.node_count), 0);
    std::vector<int32_t> stack{from};
    seen[static_cast<size_t>(from)] = 1;
    while (!stack.empty()) {
        const int32_t u = stack.back();
        stack.pop_back();
        for (int64_t a = index.first_arc[u]; a < index.first_arc[u + 1]; ++a) {
            const int32_t head = index.arcs[static_cast<size_t>(a)].head;
            if (seen[static_cast<size_t>(head)]) continue;
            seen[static_cast<size_t>(head)] = 1;
            stack.push_back(head);
        }
    }
    return seen;
}

}  // namespace

void CheckService(const GeneralNetwork& network, const GraphIndex& index, int32_t source,
                  const std::vector<int32_t>& consumers)
{
    CheckNodes(network.nodes.size(), source, consumers, [&network](int32_t v) { return RefusalName(network, v); });
    CheckUndirected(index);
    const std::vector<char> joined = ReachedFrom(index, source);
    const auto cut_off =
        std::count_if(consumers.begin(), consumers.end(), [&joined](int32_t v) { return !joined[size_t(v)]; });
    for (const int32_t v : consumers)
        if (!joined[size_t(v)])
            throw Exception("The consumer " + RefusalName(network, v) + " is cut off from the source " +
                            RefusalName(network, source) + " in the intact network: no path joins them (" +
                            std::to_string(cut_off) + " of the " + std::to_string(consumers.size()) +
                            (cut_off == 1 ? " consumers lies" : " consumers lie") +
                            " outside the source's part); add links that connect them, or leave them out of the "
                            "consumers");
}

std::vector<int32_t> NodesServedBy(const GraphIndex& index, int32_t source)
{
    const std::vector<char> joined = ReachedFrom(index, source);
    std::vector<int32_t> nodes;
    for (int32_t v = 0; v < index.node_count; ++v)
        if (joined[size_t(v)] && v != source) nodes.push_back(v);
    return nodes;
}

ServiceSearch::ServiceSearch(const GraphIndex& index, int32_t source, const std::vector<int32_t>& consumers)
    : index_(index),
      source_(source),
      slot_(static_cast<size_t>(index.node_count), -1),
      from_(static_cast<size_t>(index.link_count)),
      to_(static_cast<size_t>(index.link_count)),
      lives_(index.rates.size()),
      placed_(static_cast<size_t>(index.link_count)),
      stage_(index.link_count),
      parent_(static_cast<size_t>(index.node_count)),
      first_(static_cast<size_t>(index.node_count)),
      last_(static_cast<size_t>(index.node_count)),
      next_(static_cast<size_t>(index.node_count)),
      times_(consumers.size())
{
    for (size_t c = 0; c < consumers.size(); ++c) slot_[size_t(consumers[c])] = static_cast<int32_t>(c);
    LinkEnds(index, from_.data(), to_.data());
}

const std::vector<double>& ServiceSearch::Run(uint32_t seed, int64_t trial)
{
    DrawLifetimes(seed, trial, index_.rates.data(), static_cast<int64_t>(lives_.size()), lives_.data());
    return CutOffTimes(lives_.data());
}

int32_t ServiceSearch::Find(int32_t v) { return FindRoot(parent_.data(), v); }

void ServiceSearch::Stamp(int32_t root, double worth)
{
    for (int32_t v = first_[size_t(root)]; v >= 0; v = next_[size_t(v)]) {
        const int32_t slot = slot_[size_t(v)];
        if (slot < 0) continue;
        times_[size_t(slot)] = worth;
        --unstamped_;
    }
}

void ServiceSearch::Join(int32_t a, int32_t b, double worth)
{
    a = Find(a);
    b = Find(b);
    if (a == b) return;
    // The source's set only ever grows: the other set's members are cut off now.
    const int32_t source_root = Find(source_);
    if (a == source_root)
        Stamp(b, worth);
    else if (b == source_root)
        Stamp(a, worth);
    const int32_t kept = UniteRoots(parent_.data(), a, b);
    if (kept != a) std::swap(a, b);  // a keeps the joined set, b's members follow a's
    next_[size_t(last_[size_t(a)])] = first_[size_t(b)];
    last_[size_t(a)] = last_[size_t(b)];
}

// No consumer stays joined for longer than the best link at the source
// lives: the links worth more than that can join unsorted, for none of them
// touches the source's set while it is the source alone.
double ServiceSearch::Bound(const double* lives) const
{
    double best = 0.0;
    for (int64_t a = index_.first_arc[source_]; a < index_.first_arc[source_ + 1]; ++a) {
        const Arc arc = index_.arcs[static_cast<size_t>(a)];
        best = std::max(best, std::min({lives[source_], lives[index_.node_count + arc.link], lives[arc.head]}));
    }
    return best;
}

const std::vector<double>& ServiceSearch::CutOffTimes(const double* lives)
{
    std::fill(times_.begin(), times_.end(), 0.0);
    std::fill(parent_.begin(), parent_.end(), -1);
    std::fill(next_.begin(), next_.end(), -1);
    for (int32_t v = 0; v < index_.node_count; ++v) first_[size_t(v)] = last_[size_t(v)] = v;
    unstamped_ = static_cast<int32_t>(times_.size());
    const double bound = Bound(lives);
    const double* link_lives = lives + index_.node_count;
    WorthLink* placed = placed_.data();
    int32_t below = 0;
    for (int32_t l = 0; l < index_.link_count; ++l) {
        const int32_t a = from_[size_t(l)], b = to_[size_t(l)];
        const double worth = std::min({link_lives[l], lives[a], lives[b]});
        if (worth > bound)
            Join(a, b, worth);
        else
            placed[below++] = WorthLink{worth, a, b};
    }
    // Stages down from the bound sort only the links down to the stage in
    // which the last consumer is cut off. Links of equal worth give the same
    // times whichever of them comes first. Where every node serves, the links
    // nearly all pass through the buckets, some times faster than a
    // comparison sort.
    constexpr double kStageLows[] = {0.7, 0.4, 0.15, 0.0};  // each stage's lower end, in parts of the bound
    WorthLink* rest = placed;
    WorthLink* const end = placed + below;
    double high = bound;
    const auto join = [this](const WorthLink& link) {
        Join(link.a, link.b, link.worth);
        return unstamped_ == 0;
    };
    for (const double part : kStageLows) {
        if (unstamped_ == 0) break;
        const double low = std::isfinite(bound) ? part * bound : 0.0;
        WorthLink* const stage_end = std::partition(rest, end, [low](const WorthLink& p) { return p.worth > low; });
        stage_.Fill(rest, stage_end, high, low);
        if (stage_.Pass(join)) break;
        rest = stage_end;
        high = low;
    }
    return times_;
}

namespace {

// One thread's counts, at the mission times in ascending order: per consumer
// a histogram of how many of those times each trial outlives, and per time
// the sums of the trials' numbers of consumers joined and of their squares.
class ServiceTally {
public:
    ServiceTally(const GraphIndex& index, int32_t source, const std::vector<int32_t>& consumers,
                 const std::vector<double>& ascending)
        : search_(index, source, consumers),
          ascending_(ascending),
          bins_(ascending.size() + 1),
          outlived_(consumers.size() * bins_, 0),
          trial_bins_(bins_, 0),
          sum_(ascending.size(), 0),
          squares_(ascending.size(), 0)
    {
    }

    void Add(uint32_t seed, int64_t trial)
    {
        const std::vector<double>& times = search_.Run(seed, trial);
        std::fill(trial_bins_.begin(), trial_bins_.end(), 0);
        for (size_t c = 0; c < times.size(); ++c) {
            // The mission times below the consumer's time: it is joined at each of them.
            const auto below = std::lower_bound(ascending_.begin(), ascending_.end(), times[c]);
            const size_t k = size_t(below - ascending_.begin());
            ++outlived_[c * bins_ + k];
            ++trial_bins_[k];
        }
        int64_t joined = 0;
        for (size_t j = ascending_.size(); j-- > 0;) {
            joined += trial_bins_[j + 1];
            sum_[j] += joined;
            squares_[j] += joined * joined;
        }
    }

    // Adds sign times other's counts.
    void Take(const ServiceTally& other, int64_t sign)
    {
        for (size_t i = 0; i < outlived_.size(); ++i) outlived_[i] += sign * other.outlived_[i];
        for (size_t j = 0; j < sum_.size(); ++j) {
            sum_[j] += sign * other.sum_[j];
            squares_[j] += sign * other.squares_[j];
        }
    }

    // Per consumer and sorted time j, the trials that outlive it.
    int64_t JoinedAt(size_t consumer, size_t j) const
    {
        int64_t joined = 0;
        for (size_t k = j + 1; k < bins_; ++k) joined += outlived_[consumer * bins_ + k];
        return joined;
    }
    int64_t Sum(size_t j) const { return sum_[j]; }
    int64_t Squares(size_t j) const { return squares_[j]; }

private:
    ServiceSearch search_;
    const std::vector<double>& ascending_;
    size_t bins_;
    std::vector<int64_t> outlived_;    // [consumer * bins_ + k]: the trials that outlive k mission times
    std::vector<int64_t> trial_bins_;  // the same for the trial at hand, over the consumers
    std::vector<int64_t> sum_;
    std::vector<int64_t> squares_;
};

}  // namespace

ServiceCounts RunServiceTrials(const GraphIndex& index, int32_t source, const std::vector<int32_t>& consumers,
                               const std::vector<double>& times, uint32_t seed, TrialRange range,
                               const MonteCarloControl& control)
{
    CheckNodes(size_t(index.node_count), source, consumers, [](int32_t v) { return "node " + std::to_string(v); });
    CheckUndirected(index);
    CheckTimes(times);
    std::vector<size_t> order(times.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&times](size_t a, size_t b) { return times[a] < times[b]; });
    std::vector<double> ascending;
    for (const size_t i : order) ascending.push_back(times[i]);

    const int64_t chunk = TrialChunkSize(index);
    std::vector<char> done(static_cast<size_t>((range.count + chunk - 1) / chunk), 0);
    std::mutex tallies_lock;
    std::vector<std::shared_ptr<ServiceTally>> tallies;
    const int64_t kept = RunChunks(range.count, chunk, control, [&]() -> ChunkWork {
        auto tally = std::make_shared<ServiceTally>(index, source, consumers, ascending);
        {
            const std::lock_guard<std::mutex> hold(tallies_lock);
            tallies.push_back(tally);
        }
        return [tally, &done, seed, range](int64_t c, int64_t begin, int64_t stop) {
            for (int64_t i = begin; i < stop; ++i) tally->Add(seed, range.first + i);
            done[size_t(c)] = 1;
        };
    });
    ServiceTally total(index, source, consumers, ascending);
    for (const auto& tally : tallies) total.Take(*tally, 1);
    // A stopped run may have finished chunks past the first it left undone:
    // their counts come out again, so that the run keeps an unbroken prefix.
    for (size_t c = size_t(kept / chunk); kept < range.count && c < done.size(); ++c) {
        if (!done[c]) continue;
        ServiceTally again(index, source, consumers, ascending);
        const int64_t begin = int64_t(c) * chunk;
        for (int64_t i = begin; i < std::min(begin + chunk, range.count); ++i) again.Add(seed, range.first + i);
        total.Take(again, -1);
    }

    ServiceCounts counts;
    counts.range = {range.first, kept};
    counts.asked = range.count;
    counts.consumers = static_cast<int64_t>(consumers.size());
    counts.times = times;
    counts.joined.assign(consumers.size() * times.size(), 0);
    counts.count_sum.assign(times.size(), 0);
    counts.count_squares.assign(times.size(), 0);
    for (size_t j = 0; j < order.size(); ++j) {
        const size_t i = order[j];
        counts.count_sum[i] = total.Sum(j);
        counts.count_squares[i] = total.Squares(j);
        for (size_t c = 0; c < consumers.size(); ++c) counts.joined[c * times.size() + i] = total.JoinedAt(c, j);
    }
    return counts;
}

}  // namespace velmira
