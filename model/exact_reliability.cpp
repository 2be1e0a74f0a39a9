#include "model/exact_reliability.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/exact_limit_error.h"
#include "core/survival_integral.h"
#include "model/elements.h"
#include "model/model_state.h"
#include "model/paths.h"
#include "model/refusals.h"

namespace velmira {

namespace {

// Nodes while the diagram is built: 0 and 1 the constant diagrams, 2 + k decision k.
constexpr int32_t kFalse = 0;
constexpr int32_t kTrue = 1;
constexpr int32_t kFirstDecision = 2;

// A set of rows of the path table, one bit per path.
constexpr int32_t kSetWords = (kMaxPaths + 63) / 64;
using PathSet = std::array<uint64_t, kSetWords>;

PathSet And(const PathSet& a, const PathSet& b)
{
    PathSet r;
    for (int32_t w = 0; w < kSetWords; ++w) r[w] = a[w] & b[w];
    return r;
}

PathSet AndNot(const PathSet& a, const PathSet& b)
{
    PathSet r;
    for (int32_t w = 0; w < kSetWords; ++w) r[w] = a[w] & ~b[w];
    return r;
}

bool Empty(const PathSet& a)
{
    for (uint64_t w : a)
        if (w != 0) return false;
    return true;
}

// The system as the diagram sees it: each path as the set of elements it needs,
// the elements numbered in the diagram's order.
struct System {
    std::vector<double> rates;       // per variable
    std::vector<uint64_t> paths;     // one bit per variable
    std::vector<int32_t> variable_element;  // per variable, its index in elements
    std::vector<Element> elements;
    std::vector<uint64_t> element_paths;    // one bit per element
    int32_t element_count = 0;
};

// Enumerates the paths as a run does and applies a run's checks in a run's order.
std::unique_ptr<ModelState> AcceptedPaths(const NetworkDescription& network, int32_t jstart, int32_t jend)
{
    CheckNodeNumber("The start node", jstart);
    CheckNodeNumber("The end node", jend);
    CheckRates(network);
    CheckDistinctNodes(jstart, jend);
    auto state = std::make_unique<ModelState>();
    state->jstart = jstart;
    state->jend = jend;
    FindServablePaths(state->path_table, network, jstart, jend);
    return state;
}

// The variable order: the nodes breadth first from the start node, each
// followed by its links to the nodes before it. An element is then decided
// next to the elements it combines with, so few partial states are told apart
// at any depth: on the built-in network 0 -> 8 the diagram has 345 decisions,
// against 902 in the element list's own order (every node before every link).
std::vector<int32_t> VariableOrder(const ElementList& list, int32_t count, int32_t jstart,
                                   const NetworkDescription& network)
{
    int32_t node_element[kNodeCount];
    int32_t link_element[kNodeCount][kNodeCount];
    std::fill(node_element, node_element + kNodeCount, -1);
    std::fill(&link_element[0][0], &link_element[0][0] + kNodeCount * kNodeCount, -1);
    for (int32_t i = 0; i < count; ++i) {
        if (list[i].kind == ElementKind::Node)
            node_element[list[i].node_a] = i;
        else
            link_element[list[i].node_a][list[i].node_b] = i;
    }
    std::vector<int32_t> nodes{jstart};
    bool seen[kNodeCount] = {};
    seen[jstart] = true;
    for (size_t h = 0; h < nodes.size(); ++h)
        for (int32_t v = 0; v < kNodeCount; ++v)
            if (!seen[v] && node_element[v] >= 0 &&
                (network.connectivity[nodes[h]][v] == 1 || network.connectivity[v][nodes[h]] == 1)) {
                seen[v] = true;
                nodes.push_back(v);
            }
    std::vector<int32_t> order;
    for (size_t a = 0; a < nodes.size(); ++a) {
        order.push_back(node_element[nodes[a]]);
        for (size_t b = 0; b < a; ++b) {
            const int32_t link = link_element[std::max(nodes[a], nodes[b])][std::min(nodes[a], nodes[b])];
            if (link >= 0) order.push_back(link);
        }
    }
    return order;
}

System ReadSystem(ModelState& state, const NetworkDescription& network)
{
    ElementList list{};
    int32_t link_count = 0;
    System system;
    system.element_count = BuildElementList(state, network, link_count, list);

    // Every element lies on a path, so the search from the start node meets them all.
    const std::vector<int32_t> order = VariableOrder(list, system.element_count, state.jstart, network);
    int32_t node_variable[kNodeCount];
    int32_t link_variable[kNodeCount][kNodeCount];
    std::fill(node_variable, node_variable + kNodeCount, -1);
    std::fill(&link_variable[0][0], &link_variable[0][0] + kNodeCount * kNodeCount, -1);
    for (size_t v = 0; v < order.size(); ++v) {
        const Element& e = list[order[v]];
        if (e.kind == ElementKind::Node)
            node_variable[e.node_a] = static_cast<int32_t>(v);
        else
            link_variable[e.node_a][e.node_b] = static_cast<int32_t>(v);
        system.rates.push_back(e.rate);
        system.variable_element.push_back(order[v]);
    }
    system.elements.assign(list, list + system.element_count);

    auto bit = [](int32_t variable) { return variable < 0 ? uint64_t{0} : uint64_t{1} << variable; };
    const int32_t rows = PathCount(state.path_table);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t* row = state.path_table[r];
        const int32_t length = PathLength(row);
        uint64_t needs = bit(node_variable[row[0]]);
        for (int32_t s = 1; s < length; ++s) {
            // An arc whose link is not listed (-1 here) never fails.
            needs |= bit(link_variable[std::max(row[s - 1], row[s])][std::min(row[s - 1], row[s])]);
            needs |= bit(node_variable[row[s]]);
        }
        system.paths.push_back(needs);
        uint64_t element_needs = 0;
        for (uint64_t r = needs; r != 0; r &= r - 1)
            element_needs |= uint64_t{1} << order[__builtin_ctzll(r)];
        system.element_paths.push_back(element_needs);
    }
    return system;
}

struct SetKey {
    int32_t variable;
    PathSet paths;
    bool operator==(const SetKey& o) const { return variable == o.variable && paths == o.paths; }
};

struct SetKeyHash {
    size_t operator()(const SetKey& k) const
    {
        uint64_t h = static_cast<uint64_t>(k.variable) * 0x9E3779B97F4A7C15ull;
        for (uint64_t w : k.paths) h = (h ^ w) * 0xFF51AFD7ED558CCDull + (h >> 29);
        return static_cast<size_t>(h ^ (h >> 32));
    }
};

uint64_t From(int32_t variable) { return variable >= 64 ? 0 : ~uint64_t{0} << variable; }

template <typename Visit>
void ForEach(const PathSet& set, Visit visit)
{
    for (int32_t w = 0; w < kSetWords; ++w)
        for (uint64_t bits = set[w]; bits != 0; bits &= bits - 1) visit(w * 64 + __builtin_ctzll(bits));
}

// Keeps a running count of the bytes it hands out, so that the memo's growth
// is seen as it happens.
template <typename T>
struct CountingAllocator {
    using value_type = T;
    explicit CountingAllocator(int64_t* counter) : held(counter) {}
    template <typename U>
    CountingAllocator(const CountingAllocator<U>& other) : held(other.held) {}

    T* allocate(size_t n)
    {
        T* p = std::allocator<T>().allocate(n);
        *held += static_cast<int64_t>(n * sizeof(T));
        return p;
    }
    void deallocate(T* p, size_t n)
    {
        *held -= static_cast<int64_t>(n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    bool operator==(const CountingAllocator<U>& other) const { return held == other.held; }
    template <typename U>
    bool operator!=(const CountingAllocator<U>& other) const { return held != other.held; }

    int64_t* held;
};

// Shannon expansion on the variables in order. Below a decision the system
// is the OR, over the paths none of whose elements has failed, of the elements
// each still needs (its residue); a path with nothing left makes it work, no
// path left makes it fail. The set is kept minimal: a path whose residue holds
// another's is dropped, and of equal residues one is kept. Minimal residues
// are unique to the function they describe, so the memo, keyed on them (each
// residue named by the first path of the table that has it), meets every
// function once: no two decisions are equal and none has equal children,
// which makes the diagram reduced without a table of its nodes.
class DiagramBuilder {
public:
    // between names the two nodes in a refusal.
    DiagramBuilder(const System& system, const ExactBudget& budget, const std::string& between,
                   std::vector<ExactReliability::Decision>& out)
        : variables_(static_cast<int32_t>(system.rates.size())),
          paths_(system.paths),
          budget_(budget),
          between_(between),
          out_(out),
          needing_(variables_, PathSet{}),
          finished_(variables_ + 1, PathSet{}),
          memo_(0, SetKeyHash(), std::equal_to<SetKey>(), MemoAllocator(&memo_bytes_))
    {
        const int32_t count = static_cast<int32_t>(paths_.size());
        for (int32_t p = 0; p < count; ++p) {
            const uint64_t bit = uint64_t{1} << (p % 64);
            all_[p / 64] |= bit;
            for (int32_t v = 0; v < variables_; ++v)
                if (paths_[p] >> v & 1) needing_[v][p / 64] |= bit;
            const int32_t last = 63 - __builtin_clzll(paths_[p] | 1);
            for (int32_t v = paths_[p] == 0 ? 0 : last + 1; v <= variables_; ++v) finished_[v][p / 64] |= bit;
        }
        NameResidues();
    }

    int32_t Build()
    {
        PathSet minimal = all_;
        ForEach(all_, [&](int32_t p) {
            if (minimal[p / 64] >> (p % 64) & 1) DropHolders(minimal, all_, p, 0);
        });
        return Expand(0, minimal);
    }

private:
    // name_[v * paths + p]: the first path whose residue from variable v on equals p's.
    void NameResidues()
    {
        const int32_t count = static_cast<int32_t>(paths_.size());
        name_.assign((variables_ + 1) * static_cast<size_t>(count), 0);
        std::vector<int32_t> sorted(count);
        for (int32_t v = 0; v <= variables_; ++v) {
            const uint64_t from = From(v);
            for (int32_t p = 0; p < count; ++p) sorted[p] = p;
            std::sort(sorted.begin(), sorted.end(), [&](int32_t a, int32_t b) {
                const uint64_t ra = paths_[a] & from, rb = paths_[b] & from;
                return ra != rb ? ra < rb : a < b;
            });
            int32_t first = 0;
            for (int32_t i = 0; i < count; ++i) {
                if (i == 0 || (paths_[sorted[i]] & from) != (paths_[sorted[i - 1]] & from)) first = sorted[i];
                name_[v * count + sorted[i]] = first;
            }
        }
    }

    // Removes from set the paths of among, other than p, whose residue from
    // variable on holds p's.
    void DropHolders(PathSet& set, const PathSet& among, int32_t p, int32_t variable) const
    {
        PathSet holders = among;
        for (uint64_t r = paths_[p] & From(variable); r != 0 && !Empty(holders); r &= r - 1)
            holders = And(holders, needing_[__builtin_ctzll(r)]);
        holders[p / 64] &= ~(uint64_t{1} << (p % 64));
        set = AndNot(set, holders);
    }

    SetKey Key(int32_t variable, const PathSet& minimal) const
    {
        const int32_t count = static_cast<int32_t>(paths_.size());
        SetKey key{variable, PathSet{}};
        ForEach(minimal, [&](int32_t p) {
            const int32_t q = name_[variable * count + p];
            key.paths[q / 64] |= uint64_t{1} << (q % 64);
        });
        return key;
    }

    int32_t Expand(int32_t variable, const PathSet& minimal)
    {
        if (Empty(minimal)) return kFalse;
        while (true) {
            if (!Empty(And(minimal, finished_[variable]))) return kTrue;
            if (!Empty(And(minimal, needing_[variable]))) break;
            ++variable;
        }
        const SetKey key = Key(variable, minimal);
        const auto found = memo_.find(key);
        if (found != memo_.end()) return found->second;

        // With the variable working only the residues that held it shrink, and
        // such a residue can newly lie inside one that lacks it; with the
        // variable failed the paths needing it go, and whatever they held goes
        // with them, so the rest stays minimal.
        const PathSet shrunk = And(minimal, needing_[variable]);
        const PathSet others = AndNot(minimal, shrunk);
        PathSet works = minimal;
        ForEach(shrunk, [&](int32_t p) { DropHolders(works, others, p, variable + 1); });
        const int32_t high = Expand(variable + 1, works);
        const int32_t low = Expand(variable + 1, others);

        const int32_t node = kFirstDecision + static_cast<int32_t>(out_.size());
        out_.push_back({variable, low, high, 0});
        memo_.emplace(key, node);
        CheckBudget();
        return node;
    }

    // The bytes that grow with the diagram: its decisions and the memo's
    // entries and buckets.
    int64_t HeldBytes() const
    {
        return memo_bytes_ + static_cast<int64_t>(out_.capacity() * sizeof(ExactReliability::Decision));
    }

    void CheckBudget() const
    {
        using Limit = ExactLimitError::Limit;
        if (static_cast<int64_t>(out_.size()) > budget_.decisions)
            Refuse(Limit::Decisions, budget_.decisions, "decisions");
        if (HeldBytes() > budget_.bytes) Refuse(Limit::Bytes, budget_.bytes, "bytes");
    }

    [[noreturn]] void Refuse(ExactLimitError::Limit limit, int64_t value, const char* unit) const
    {
        const std::string allowed = std::to_string(value) + " " + unit;
        throw ExactLimitError(limit, static_cast<double>(value),
                              "The diagram " + between_ + " grew past " + allowed +
                                  " while it was built; the exact engine builds diagrams of at most " + allowed);
    }

    int32_t variables_;
    const std::vector<uint64_t>& paths_;
    const ExactBudget budget_;
    const std::string between_;
    std::vector<ExactReliability::Decision>& out_;
    PathSet all_{};
    std::vector<PathSet> needing_;   // per variable: the paths that need it
    std::vector<PathSet> finished_;  // per variable: the paths needing none from it on
    std::vector<int32_t> name_;
    using MemoAllocator = CountingAllocator<std::pair<const SetKey, int32_t>>;
    int64_t memo_bytes_ = 0;  // before memo_, which counts into it until its end
    std::unordered_map<SetKey, int32_t, SetKeyHash, std::equal_to<SetKey>, MemoAllocator> memo_;
};

// Gives every decision a slot for its value during an evaluation, reusing the
// slot of a value no later decision reads. Slots 0 and 1 hold the constants; a
// decision's children are rewritten from node numbers to slots. Returns the
// number of slots.
int32_t AssignSlots(std::vector<ExactReliability::Decision>& decisions, int32_t& root)
{
    const int32_t n = static_cast<int32_t>(decisions.size());
    std::vector<int32_t> last_read(n, -1);
    for (int32_t k = 0; k < n; ++k)
        for (int32_t child : {decisions[k].low, decisions[k].high})
            if (child >= kFirstDecision) last_read[child - kFirstDecision] = k;
    if (root >= kFirstDecision) last_read[root - kFirstDecision] = n;  // read by the caller

    std::vector<std::vector<int32_t>> expiring(n);
    for (int32_t k = 0; k < n; ++k)
        if (last_read[k] < n) expiring[last_read[k]].push_back(k);
    std::vector<int32_t> free_slots;
    int32_t slot_count = kFirstDecision;
    auto slot_of = [&](int32_t id) { return id < kFirstDecision ? id : decisions[id - kFirstDecision].slot; };
    for (int32_t k = 0; k < n; ++k) {
        ExactReliability::Decision& d = decisions[k];
        d.low = slot_of(d.low);
        d.high = slot_of(d.high);
        // A value read for the last time here frees its slot for this very
        // decision: an evaluation reads both children before it writes.
        for (int32_t done : expiring[k]) free_slots.push_back(decisions[done].slot);
        if (free_slots.empty()) {
            d.slot = slot_count++;
        } else {
            d.slot = free_slots.back();
            free_slots.pop_back();
        }
    }
    root = slot_of(root);
    return slot_count;
}

}  // namespace

ExactReliability::ExactReliability(const NetworkDescription& network, int32_t jstart, int32_t jend,
                                   const ExactBudget& budget)
{
    const std::unique_ptr<ModelState> state = AcceptedPaths(network, jstart, jend);
    const System system = ReadSystem(*state, network);
    const std::string between = "between node " + std::to_string(jstart) + " and node " + std::to_string(jend);
    element_count_ = system.element_count;
    diagram_.rates = system.rates;
    diagram_.variable_element = system.variable_element;
    diagram_.element_count = static_cast<int32_t>(system.elements.size());
    elements_ = system.elements;
    element_paths_ = system.element_paths;
    variable_paths_ = system.paths;
    root_ = DiagramBuilder(system, budget, between, decisions_).Build();
    diagram_.root = root_;
    diagram_.nodes.reserve(decisions_.size());
    for (const Decision& d : decisions_) diagram_.nodes.push_back({d.variable, d.low, d.high});
    slot_count_ = AssignSlots(decisions_, root_);
    if (slot_count_ > kMaxLiveValues)
        throw ExactLimitError(ExactLimitError::Limit::LiveValues, kMaxLiveValues,
                              "The diagram " + between + " keeps " + std::to_string(slot_count_) +
                                  " values at a time; an evaluation holds at most " + std::to_string(kMaxLiveValues));
    mttf_ = Integrate(SlowestPathRate(diagram_.rates.data()), between);
}

double ExactReliability::SlowestPathRate(const double* rates) const
{
    double slowest = std::numeric_limits<double>::infinity();
    for (uint64_t needs : variable_paths_) {
        double rate = 0.0;
        for (uint64_t r = needs; r != 0; r &= r - 1) rate += rates[__builtin_ctzll(r)];
        slowest = std::min(slowest, rate);
    }
    return slowest;
}

double ExactReliability::Reliability(double t) const { return Evaluate(t, 0.0, 1.0); }

double ExactReliability::Unreliability(double t) const { return Evaluate(t, 1.0, 0.0); }

double ExactReliability::Evaluate(double t, double failed_value, double working_value) const
{
    // The values live on the stack, bounded by kMaxLiveValues, so that two
    // threads may evaluate one diagram at once and nothing is allocated.
    double works[kMaxElements];
    double fails[kMaxElements];
    const std::vector<double>& rates = diagram_.rates;
    for (size_t v = 0; v < rates.size(); ++v) {
        works[v] = std::exp(-rates[v] * t);
        fails[v] = -std::expm1(-rates[v] * t);
    }
    double value[kMaxLiveValues];
    value[kFalse] = failed_value;
    value[kTrue] = working_value;
    for (const Decision& d : decisions_)
        value[d.slot] = fails[d.variable] * value[d.low] + works[d.variable] * value[d.high];
    return value[root_];
}

double ExactReliability::Integrate(double slowest_path_rate, const std::string& system) const
{
    // The slowest path alone keeps R(t) above e^(-rate t), and the start and
    // end node alone keep it below their own survival; measuring t in units of
    // 1 / rate of the slowest path puts the bulk of the integral near 1 however
    // far apart the rates are.
    return MeanTimeToFailure([this](double t) { return Reliability(t); }, 1.0 / slowest_path_rate, system);
}

double ExactReliability::Mttf() const { return mttf_; }
int32_t ExactReliability::ElementCount() const { return element_count_; }
int32_t ExactReliability::DiagramSize() const { return static_cast<int32_t>(decisions_.size()); }

}  // namespace velmira
