#include "graph/repair_trials.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/exception.h"
#include "graph/lifetimes.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

// The durations after each element's first lifetime, from a stream of their
// own: word n (from 0) of an element is its duration n + 1, its first
// lifetime counted as duration 0, so a down time for even n, an up time for
// odd n. A block holds an element's four words, at (block << 32) | element.
constexpr uint32_t kRepairStream = 0x52500000;

constexpr double kNever = std::numeric_limits<double>::infinity();

struct Event {
    double time;
    int32_t element;
};

// The heap's order: the earliest event on top, ties by element, so that the
// events come out in the same order on every run.
bool Later(const Event& a, const Event& b) { return a.time > b.time || (a.time == b.time && a.element > b.element); }

struct Outcome {
    double first_failure = kNever;
    double up_share = 0.0;
    uint8_t up_at_horizon = 0;
    int64_t events = 0;
    int64_t searches = 0;
    bool capped = false;  // passed the limit of events
};

// One thread's trials. The connection is judged by a breadth-first search
// among the working elements, which leaves the path it found marked: a
// failure off that path cannot break the connection, and a repair while it
// works cannot change it, so most events cost no search at all. When an
// element of the path fails, the search starts from all of the path before
// it and ends at the first node of the path after it: start and end are
// joined exactly when some detour joins those two parts, and the detour is
// mostly short.
class RepairTrial {
public:
    RepairTrial(const GraphIndex& index, const std::vector<double>& repair_rates)
        : index_(index),
          repair_(repair_rates),
          lives_(index.rates.size()),
          up_(index.rates.size()),
          on_path_(index.rates.size()),
          position_(index.rates.size()),
          drawn_(index.rates.size()),
          words_(index.rates.size()),
          heap_(index.rates.size()),
          seen_(static_cast<size_t>(index.node_count)),
          from_node_(static_cast<size_t>(index.node_count)),
          from_link_(static_cast<size_t>(index.node_count)),
          queue_(static_cast<size_t>(index.node_count)),
          path_nodes_(static_cast<size_t>(index.node_count)),
          path_links_(static_cast<size_t>(index.node_count)),
          next_nodes_(static_cast<size_t>(index.node_count)),
          next_links_(static_cast<size_t>(index.node_count))
    {
    }

    Outcome Run(uint32_t seed, int64_t trial, int32_t start, int32_t end, const RepairOptions& options);

private:
    // Every element up, its first lifetime in the heap; returns the heap's size.
    size_t Begin(uint32_t seed, int64_t trial);
    // The element of the heap's top event, now switched, goes back with its
    // next event, or leaves the heap when it stays down for good.
    void Advance(uint32_t seed, int64_t trial, size_t& size);
    double NextDuration(uint32_t seed, int64_t trial, int32_t element);
    bool FindPath(int32_t start, int32_t end);
    // Whether start and end are still joined now that element of the path failed.
    bool Detour(int32_t element, int32_t start, int32_t end);
    // The first node target accepts that the working elements reach from the
    // count sources, or -1; each node reached keeps the node and link it was reached by.
    template <typename Target>
    int32_t Search(const int32_t* sources, int32_t count, Target target);
    // The path through the search's way back from reached to a source: with
    // keep, the old path up to that source and from reached on around it.
    void Reroute(int32_t reached, bool keep);
    void SetPath(int32_t nodes);  // next_nodes_ and next_links_ become the path
    void ClearPath();
    void SiftDown(size_t size);

    const GraphIndex& index_;
    const std::vector<double>& repair_;
    std::vector<double> lives_;     // per element, the first lifetime: RunTrials' own
    std::vector<uint8_t> up_;       // per element, whether it works now
    std::vector<uint8_t> on_path_;  // per element, whether it lies on the path
    std::vector<int32_t> position_;  // per element on the path, its place: node i, or the link after node i
    std::vector<uint32_t> drawn_;   // per element, the durations drawn, the first lifetime counted
    std::vector<std::array<uint32_t, 4>> words_;  // per element, its block of the repair stream
    std::vector<Event> heap_;       // the elements' next events, those that have one
    std::vector<uint32_t> seen_;    // per node, the search that reached it
    uint32_t search_ = 0;
    std::vector<int32_t> from_node_;  // per node, the node and link the search came by (-1: a source)
    std::vector<int32_t> from_link_;
    std::vector<int32_t> queue_;
    std::vector<int32_t> path_nodes_;  // start .. end, and the links between them
    std::vector<int32_t> path_links_;
    int32_t path_count_ = 0;  // the path's nodes; 0: no path
    std::vector<int32_t> next_nodes_;
    std::vector<int32_t> next_links_;
    int64_t searches_ = 0;  // the searches of the trial under way
};

double RepairTrial::NextDuration(uint32_t seed, int64_t trial, int32_t element)
{
    const size_t e = static_cast<size_t>(element);
    const uint32_t n = drawn_[e] - 1;  // the word's place in the element's repair stream
    if (n % 4 == 0)
        DrawBlock(seed, kRepairStream, trial, (uint64_t{n / 4} << 32) | static_cast<uint32_t>(element),
                  words_[e].data());
    ++drawn_[e];
    return LifetimeOf(words_[e][n % 4], up_[e] ? index_.rates[e] : repair_[e]);
}

template <typename Target>
int32_t RepairTrial::Search(const int32_t* sources, int32_t count, Target target)
{
    ++searches_;
    if (++search_ == 0) {  // the stamps wrapped: start them afresh
        std::fill(seen_.begin(), seen_.end(), 0);
        search_ = 1;
    }
    const uint8_t* up = up_.data();
    uint32_t* seen = seen_.data();
    int32_t* queue = queue_.data();
    int32_t* from_node = from_node_.data();
    const int32_t nodes = index_.node_count;
    size_t head = 0, tail = 0;
    for (int32_t i = 0; i < count; ++i) {
        queue[tail++] = sources[i];
        seen[sources[i]] = search_;
        from_node[sources[i]] = -1;
    }
    while (head < tail) {
        const int32_t u = queue[head++];
        for (int64_t a = index_.first_arc[u]; a < index_.first_arc[u + 1]; ++a) {
            const Arc arc = index_.arcs[static_cast<size_t>(a)];
            if (seen[arc.head] == search_ || !up[nodes + arc.link] || !up[arc.head]) continue;
            seen[arc.head] = search_;
            from_node[arc.head] = u;
            from_link_[static_cast<size_t>(arc.head)] = arc.link;
            if (target(arc.head)) return arc.head;
            queue[tail++] = arc.head;
        }
    }
    return -1;
}

bool RepairTrial::FindPath(int32_t start, int32_t end)
{
    ClearPath();
    if (!up_[static_cast<size_t>(start)] || !up_[static_cast<size_t>(end)]) return false;
    const int32_t reached = Search(&start, 1, [end](int32_t v) { return v == end; });
    if (reached < 0) return false;
    Reroute(reached, false);
    return true;
}

bool RepairTrial::Detour(int32_t element, int32_t start, int32_t end)
{
    if (element == start || element == end) {
        ClearPath();
        return false;
    }
    // A node at place p leaves the path's nodes up to p - 1 and from p + 1;
    // a link after node p those up to p and from p + 1.
    const int32_t p = position_[static_cast<size_t>(element)];
    const int32_t before = element < index_.node_count ? p - 1 : p;
    const uint8_t* on_path = on_path_.data();
    const int32_t* position = position_.data();
    const int32_t reached =
        Search(path_nodes_.data(), before + 1, [=](int32_t v) { return on_path[v] && position[v] > p; });
    if (reached < 0) {
        ClearPath();
        return false;
    }
    Reroute(reached, true);
    return true;
}

void RepairTrial::Reroute(int32_t reached, bool keep)
{
    int32_t steps = 0, source = reached;
    while (from_node_[static_cast<size_t>(source)] >= 0) {
        source = from_node_[static_cast<size_t>(source)];
        ++steps;
    }
    const int32_t first = keep ? position_[static_cast<size_t>(source)] : 0;  // the source's place
    const int32_t last = keep ? position_[static_cast<size_t>(reached)] : path_count_ - 1;  // reached's
    const int32_t after = path_count_ - 1 - last;  // the old path's nodes after reached, kept
    int32_t* nodes = next_nodes_.data();
    int32_t* links = next_links_.data();
    std::copy(path_nodes_.begin(), path_nodes_.begin() + first, nodes);
    std::copy(path_links_.begin(), path_links_.begin() + first, links);
    int32_t v = reached;
    for (int32_t s = steps; s > 0; --s) {
        nodes[first + s] = v;
        links[first + s - 1] = from_link_[static_cast<size_t>(v)];
        v = from_node_[static_cast<size_t>(v)];
    }
    nodes[first] = v;
    if (keep) {
        std::copy(path_nodes_.begin() + last + 1, path_nodes_.begin() + path_count_, nodes + first + steps + 1);
        std::copy(path_links_.begin() + last, path_links_.begin() + path_count_ - 1, links + first + steps);
    }
    SetPath(first + steps + 1 + (keep ? after : 0));
}

void RepairTrial::ClearPath()
{
    for (int32_t i = 0; i < path_count_; ++i) on_path_[static_cast<size_t>(path_nodes_[static_cast<size_t>(i)])] = 0;
    for (int32_t i = 0; i + 1 < path_count_; ++i)
        on_path_[static_cast<size_t>(index_.node_count + path_links_[static_cast<size_t>(i)])] = 0;
    path_count_ = 0;
}

void RepairTrial::SetPath(int32_t nodes)
{
    ClearPath();
    std::swap(path_nodes_, next_nodes_);
    std::swap(path_links_, next_links_);
    path_count_ = nodes;
    const auto mark = [this](int32_t element, int32_t place) {
        on_path_[static_cast<size_t>(element)] = 1;
        position_[static_cast<size_t>(element)] = place;
    };
    for (int32_t i = 0; i < nodes; ++i) mark(path_nodes_[static_cast<size_t>(i)], i);
    for (int32_t i = 0; i + 1 < nodes; ++i) mark(index_.node_count + path_links_[static_cast<size_t>(i)], i);
}

void RepairTrial::SiftDown(size_t size)
{
    Event* heap = heap_.data();
    const Event moved = heap[0];
    size_t i = 0;
    for (;;) {
        size_t child = 2 * i + 1;
        if (child >= size) break;
        if (child + 1 < size) child += Later(heap[child], heap[child + 1]);
        if (!Later(moved, heap[child])) break;
        heap[i] = heap[child];
        i = child;
    }
    heap[i] = moved;
}

size_t RepairTrial::Begin(uint32_t seed, int64_t trial)
{
    const int32_t elements = static_cast<int32_t>(index_.rates.size());
    DrawLifetimes(seed, trial, index_.rates.data(), elements, lives_.data());
    size_t size = 0;
    for (int32_t e = 0; e < elements; ++e) {
        up_[static_cast<size_t>(e)] = 1;
        drawn_[static_cast<size_t>(e)] = 1;
        if (std::isfinite(lives_[static_cast<size_t>(e)])) heap_[size++] = Event{lives_[static_cast<size_t>(e)], e};
    }
    std::make_heap(heap_.begin(), heap_.begin() + static_cast<std::ptrdiff_t>(size), Later);
    searches_ = 0;
    return size;
}

void RepairTrial::Advance(uint32_t seed, int64_t trial, size_t& size)
{
    const Event event = heap_[0];
    const double next = event.time + NextDuration(seed, trial, event.element);
    if (std::isfinite(next))
        heap_[0] = Event{next, event.element};
    else
        heap_[0] = heap_[--size];  // down for good
    if (size > 0) SiftDown(size);
}

Outcome RepairTrial::Run(uint32_t seed, int64_t trial, int32_t start, int32_t end, const RepairOptions& options)
{
    size_t size = Begin(seed, trial);
    const double horizon = options.horizon;
    Outcome out;
    bool joined = FindPath(start, end);
    bool failed = !joined;  // whether the first failure has come
    if (failed) out.first_failure = 0.0;
    bool past = false;  // whether the horizon lies behind
    double up_time = 0.0, up_since = 0.0;
    const auto reach_horizon = [&] {
        past = true;
        out.up_at_horizon = joined;
        if (joined) up_time += horizon - up_since;
    };
    while (size > 0) {
        const Event event = heap_[0];
        if (event.time > horizon) {
            if (!past) reach_horizon();
            if (failed || !options.first_failure) break;
        }
        if (++out.events > options.max_events) {
            out.capped = true;
            out.searches = searches_;
            return out;
        }
        const int32_t e = event.element;
        uint8_t& up = up_[static_cast<size_t>(e)];
        up ^= 1;
        if (!up && joined && on_path_[static_cast<size_t>(e)]) {
            joined = Detour(e, start, end);
            if (!joined) {
                if (!failed) out.first_failure = event.time;
                failed = true;
                if (!past) up_time += event.time - up_since;
            }
        } else if (up && !joined) {
            joined = FindPath(start, end);
            if (joined) up_since = event.time;
        }
        Advance(seed, trial, size);
    }
    if (!past) reach_horizon();
    out.up_share = up_time / horizon;
    out.searches = searches_;
    return out;
}

// Trials go out in chunks of about a million steps (an element drawn or an
// event simulated up to the horizon), so that a stop is seen soon.
int64_t ChunkOf(const GraphIndex& index, const std::vector<double>& repair_rates, double horizon)
{
    double steps = static_cast<double>(index.rates.size());
    for (size_t e = 0; e < index.rates.size(); ++e) {
        const double failure = index.rates[e], repair = repair_rates[e];
        steps += repair > 0.0 ? 2.0 * failure * repair / (failure + repair) * horizon : std::min(failure * horizon, 1.0);
    }
    return static_cast<int64_t>(std::clamp(double(1 << 20) / std::max(steps, 1.0), 1.0, 1024.0));
}

void LowerTo(std::atomic<int64_t>& value, int64_t bound)
{
    int64_t now = value.load();
    while (bound < now && !value.compare_exchange_weak(now, bound)) {
    }
}

}  // namespace

std::vector<double> RepairRates(const GeneralNetwork& network)
{
    std::vector<double> rates;
    rates.reserve(network.nodes.size() + network.links.size());
    const auto check = [](double rate, const std::string& what) {
        if (std::isfinite(rate) && rate >= 0.0) return;
        throw Exception(what + " has the repair rate " + FormatRoundTrip(rate) +
                        "; allowed are finite numbers of 0 or more (0: it is never repaired)");
    };
    for (size_t v = 0; v < network.nodes.size(); ++v) {
        check(network.nodes[v].repair_rate, RefusalName(network, static_cast<int32_t>(v)));
        rates.push_back(network.nodes[v].repair_rate);
    }
    for (size_t l = 0; l < network.links.size(); ++l) {
        const GeneralLink& link = network.links[l];
        check(link.repair_rate, "link " + std::to_string(l + 1) + " (" + network.nodes[size_t(link.from)].id + " - " +
                                    network.nodes[size_t(link.to)].id + ")");
        rates.push_back(link.repair_rate);
    }
    return rates;
}

double RepairDuration(const GraphIndex& index, const std::vector<double>& repair_rates, uint32_t seed, int64_t trial,
                      int32_t element, uint32_t n)
{
    uint32_t words[4];
    const size_t e = static_cast<size_t>(element);
    if (n == 0) {
        DrawBlock(seed, 0, trial, e / 4, words);
        return LifetimeOf(words[e % 4], index.rates[e]);
    }
    DrawBlock(seed, kRepairStream, trial, (uint64_t{(n - 1) / 4} << 32) | static_cast<uint32_t>(element), words);
    return LifetimeOf(words[(n - 1) % 4], n % 2 ? repair_rates[e] : index.rates[e]);
}

void CheckRepairOptions(const RepairOptions& options)
{
    if (!std::isfinite(options.horizon) || options.horizon <= 0.0)
        throw Exception("the horizon " + FormatRoundTrip(options.horizon) +
                            " is not a time to give the availability over; allowed are finite times above 0",
                        ErrorCategory::Usage);
    if (options.max_events < 1)
        throw Exception("the limit of " + std::to_string(options.max_events) +
                            " events a trial allows no trial to run; allowed are limits of 1 or more",
                        ErrorCategory::Usage);
}

RepairSamples RunRepairTrials(const GeneralNetwork& network, const GraphIndex& index, int32_t start, int32_t end,
                              uint32_t seed, TrialRange range, const RepairOptions& options,
                              const MonteCarloControl& control)
{
    CheckRepairOptions(options);
    const std::vector<double> repair = RepairRates(network);
    RepairSamples result;
    result.range = range;
    result.asked = range.count;
    result.options = options;
    const size_t count = static_cast<size_t>(range.count);
    result.first_failure.assign(count, 0.0);
    result.up_share.assign(count, 0.0);
    result.up_at_horizon.assign(count, 0);
    const int64_t chunk = ChunkOf(index, repair, options.horizon);
    const size_t chunks = static_cast<size_t>((range.count + chunk - 1) / chunk);
    std::vector<int64_t> events(chunks, 0), searches(chunks, 0);
    // The lowest trial past the limit: trials above it need not run, as the
    // run throws, and those below all run, so the one named is the same for
    // any number of threads.
    std::atomic<int64_t> first_capped{std::numeric_limits<int64_t>::max()};
    const int64_t kept = RunChunks(range.count, chunk, control, [&]() -> ChunkWork {
        auto trial = std::make_shared<RepairTrial>(index, repair);
        return [&, trial](int64_t c, int64_t begin, int64_t stop) {
            for (int64_t i = begin; i < stop; ++i) {
                if (range.first + i > first_capped.load(std::memory_order_relaxed)) return;
                const Outcome out = trial->Run(seed, range.first + i, start, end, options);
                if (out.capped) {
                    LowerTo(first_capped, range.first + i);
                    return;
                }
                result.first_failure[size_t(i)] = out.first_failure;
                result.up_share[size_t(i)] = out.up_share;
                result.up_at_horizon[size_t(i)] = out.up_at_horizon;
                events[size_t(c)] += out.events;
                searches[size_t(c)] += out.searches;
            }
        };
    });
    if (first_capped.load() != std::numeric_limits<int64_t>::max())
        throw Exception("trial " + std::to_string(first_capped.load()) + " passed " +
                            std::to_string(options.max_events) + " failures and repairs before the connection of " +
                            RefusalPair(network, start, end) +
                            " first failed: with repairs this much faster than failures, its first failure lies "
                            "too far out for trials, which simulate at most " + std::to_string(options.max_events) +
                            " events each; the availability up to the horizon alone is within reach",
                        ErrorCategory::Limit);
    for (int64_t c = 0; c * chunk < kept; ++c) {
        result.events += events[size_t(c)];
        result.searches += searches[size_t(c)];
    }
    result.range.count = kept;
    result.first_failure.resize(static_cast<size_t>(kept));
    result.up_share.resize(static_cast<size_t>(kept));
    result.up_at_horizon.resize(static_cast<size_t>(kept));
    return result;
}

void AppendRepairSamples(RepairSamples& whole, const RepairSamples& next)
{
    if (!whole.Complete() || !next.Complete())
        throw Exception("a run of trials with repair stopped before its end cannot be joined to another; only "
                        "complete runs can",
                        ErrorCategory::Input);
    if (next.range.first != whole.range.first + whole.range.count)
        throw Exception("the trials " + std::to_string(next.range.first) + " on do not follow the trials " +
                            std::to_string(whole.range.first) + " to " +
                            std::to_string(whole.range.first + whole.range.count - 1) +
                            "; only the parts of one run, in their order, can be joined",
                        ErrorCategory::Input);
    if (next.options.horizon != whole.options.horizon || next.options.first_failure != whole.options.first_failure)
        throw Exception("trials with repair up to the horizon " + FormatRoundTrip(next.options.horizon) +
                            " cannot be joined to trials up to " + FormatRoundTrip(whole.options.horizon) +
                            "; only the parts of one run, with the same horizon and the same first failures, can be",
                        ErrorCategory::Input);
    whole.range.count += next.range.count;
    whole.asked += next.asked;
    whole.first_failure.insert(whole.first_failure.end(), next.first_failure.begin(), next.first_failure.end());
    whole.up_share.insert(whole.up_share.end(), next.up_share.begin(), next.up_share.end());
    whole.up_at_horizon.insert(whole.up_at_horizon.end(), next.up_at_horizon.begin(), next.up_at_horizon.end());
    whole.events += next.events;
    whole.searches += next.searches;
}

}  // namespace velmira
