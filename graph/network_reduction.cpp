#include "graph/network_reduction.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

namespace velmira {

bool ReducedElement::IsCompound() const
{
    return std::any_of(survival.terms.begin(), survival.terms.end(),
                       [](const CompoundTerm& t) { return t.step != CompoundStep::Exponential; });
}

bool NetworkReduction::HasCompounds() const
{
    return std::any_of(elements.begin(), elements.end(), [](const ReducedElement& e) { return e.IsCompound(); });
}

namespace {

// Whether the engines take the network as it is: every link's ends nodes,
// every rate finite and 0 or more. A network they refuse is left to them,
// so that their messages name it as it was read.
bool Sound(const GeneralNetwork& network, int32_t start, int32_t end)
{
    const auto is_node = [&network](int32_t v) { return v >= 0 && size_t(v) < network.nodes.size(); };
    if (!is_node(start) || !is_node(end) || start == end) return false;
    const auto good = [](double rate) { return std::isfinite(rate) && rate >= 0.0; };
    for (const GeneralNode& node : network.nodes)
        if (!good(node.rate)) return false;
    for (const GeneralLink& link : network.links)
        if (!is_node(link.from) || !is_node(link.to) || link.from == link.to || !good(link.rate)) return false;
    return true;
}

// The links on some simple path between start and end: those of the blocks
// on the block-cut tree's path, which with one more link from start to end
// form a single block, the one Tarjan's search finds around that link.
// Empty when start and end are not joined. Iterative: chains are deep.
std::vector<char> LinksOnPaths(const GeneralNetwork& network, int32_t start, int32_t end)
{
    const size_t n = network.nodes.size();
    const int32_t extra = static_cast<int32_t>(network.links.size());  // the link start - end
    std::vector<int64_t> first(n + 1, 0);
    const auto ends = [&](int32_t link) {
        return link == extra ? std::make_pair(start, end)
                             : std::make_pair(network.links[size_t(link)].from, network.links[size_t(link)].to);
    };
    for (int32_t l = 0; l <= extra; ++l) {
        ++first[size_t(ends(l).first) + 1];
        ++first[size_t(ends(l).second) + 1];
    }
    for (size_t v = 1; v <= n; ++v) first[v] += first[v - 1];
    std::vector<std::pair<int32_t, int32_t>> arcs(static_cast<size_t>(first[n]));  // head, link
    std::vector<int64_t> next(first.begin(), first.end() - 1);
    for (int32_t l = 0; l <= extra; ++l) {
        const auto [a, b] = ends(l);
        arcs[size_t(next[size_t(a)]++)] = {b, l};
        arcs[size_t(next[size_t(b)]++)] = {a, l};
    }

    struct Frame {
        int32_t node;
        int32_t via;  // the link it was reached by, -1 for the root
        int64_t arc;
    };
    std::vector<int32_t> order(n, -1), low(n, 0);
    std::vector<Frame> frames{{start, -1, first[size_t(start)]}};
    std::vector<int32_t> link_stack;
    std::vector<char> kept(network.links.size(), 0);
    int32_t clock = 0;
    order[size_t(start)] = low[size_t(start)] = clock++;
    while (!frames.empty()) {
        Frame& f = frames.back();
        const size_t u = size_t(f.node);
        if (f.arc < first[u + 1]) {
            const auto [w, link] = arcs[size_t(f.arc++)];
            if (link == f.via) continue;
            if (order[size_t(w)] < 0) {
                link_stack.push_back(link);
                order[size_t(w)] = low[size_t(w)] = clock++;
                frames.push_back({w, link, first[size_t(w)]});
            } else if (order[size_t(w)] < order[u]) {
                link_stack.push_back(link);
                low[u] = std::min(low[u], order[size_t(w)]);
            }
            continue;
        }
        const Frame done = f;
        frames.pop_back();
        if (frames.empty()) break;
        const size_t parent = size_t(frames.back().node);
        low[parent] = std::min(low[parent], low[size_t(done.node)]);
        if (low[size_t(done.node)] < order[parent]) continue;
        // A block ends here: its links are those above done.via on the stack.
        const auto from = std::find(link_stack.rbegin(), link_stack.rend(), done.via).base() - 1;
        const bool around_extra = std::find(from, link_stack.end(), extra) != link_stack.end();
        bool alone = true;
        for (auto it = from; it != link_stack.end(); ++it)
            if (*it != extra) {
                if (around_extra) kept[size_t(*it)] = 1;
                alone = false;
            }
        link_stack.erase(from, link_stack.end());
        if (around_extra && alone) return {};  // the extra link is a bridge: start and end not joined
    }
    return kept;
}

enum class Kind : uint8_t { Leaf, Series, Parallel };

// The one live link between each pair of nodes, in an open-addressed table
// sized for every link the reduction can make (the links, and one per node
// taken into a series), so that it never grows and stays at most half full,
// removed entries included: one probe sequence a look-up, and no allocation.
class PairTable {
public:
    explicit PairTable(size_t most)
    {
        size_t size = 16;
        while (size < 2 * most) size *= 2;
        slots_.assign(size, Slot{kEmpty, -1});
    }
    // The link between a and b, or -1.
    int32_t Find(uint64_t key) const
    {
        for (size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].key == key) return slots_[i].link;
            if (slots_[i].key == kEmpty) return -1;
        }
    }
    void Insert(uint64_t key, int32_t link)
    {
        size_t i = Home(key);
        while (slots_[i].key != kEmpty && slots_[i].key != kRemoved) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = Slot{key, link};
    }
    void Remove(uint64_t key)
    {
        for (size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].key == key) {
                slots_[i].key = kRemoved;
                return;
            }
            if (slots_[i].key == kEmpty) return;
        }
    }

private:
    static constexpr uint64_t kEmpty = ~uint64_t{0};
    static constexpr uint64_t kRemoved = ~uint64_t{0} - 1;
    struct Slot {
        uint64_t key;
        int32_t link;
    };
    // splitmix64's finaliser: neighbouring pairs land far apart.
    size_t Home(uint64_t x) const
    {
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return static_cast<size_t>(x ^ (x >> 31)) & (slots_.size() - 1);
    }
    std::vector<Slot> slots_;
};

// An expression over original elements while the reduction runs; a series
// never holds a series, nor a parallel a parallel: they are merged.
struct Term {
    Kind kind;
    int32_t element = -1;           // a leaf's
    std::vector<int32_t> children;  // terms
};

class Reducer {
public:
    Reducer(const GeneralNetwork& network, int32_t start, int32_t end)
        : network_(network), start_(start), end_(end), between_(network.links.size() + network.nodes.size())
    {
    }
    NetworkReduction Run(const std::vector<char>& on_paths);

private:
    struct Working {
        int32_t a, b;
        int32_t term;
        bool alive = true;
    };
    int32_t Leaf(int32_t element);
    int32_t Merge(Kind kind, int32_t x, int32_t y);
    static uint64_t Key(int32_t a, int32_t b);
    void AddLink(int32_t a, int32_t b, int32_t term);
    void Kill(int32_t link);
    void Settle(int32_t v);
    std::vector<int32_t> AliveLinks(int32_t v);
    void Emit(int32_t term, ReducedElement& out) const;
    NetworkReduction Finish();

    const GeneralNetwork& network_;
    int32_t start_, end_;
    std::vector<Term> terms_;
    std::vector<Working> links_;
    std::vector<std::vector<int32_t>> incident_;  // per node, its links (dead ones left until scanned)
    std::vector<int32_t> degree_;
    std::vector<char> node_alive_;
    PairTable between_;
    std::deque<int32_t> queue_;
    ReductionCounts counts_;
};

int32_t Reducer::Leaf(int32_t element)
{
    terms_.push_back(Term{Kind::Leaf, element, {}});
    return static_cast<int32_t>(terms_.size() - 1);
}

// x and y under kind; a term of that kind takes the other's children, the
// smaller list moved into the larger, so that the merges of a long chain cost
// n log n at most.
int32_t Reducer::Merge(Kind kind, int32_t x, int32_t y)
{
    const bool xk = terms_[size_t(x)].kind == kind, yk = terms_[size_t(y)].kind == kind;
    if (xk && yk) {
        if (terms_[size_t(x)].children.size() < terms_[size_t(y)].children.size()) std::swap(x, y);
        std::vector<int32_t> moved = std::move(terms_[size_t(y)].children);
        terms_[size_t(x)].children.insert(terms_[size_t(x)].children.end(), moved.begin(), moved.end());
        return x;
    }
    if (yk) std::swap(x, y);
    if (xk || yk) {
        terms_[size_t(x)].children.push_back(y);
        return x;
    }
    terms_.push_back(Term{kind, -1, {x, y}});
    return static_cast<int32_t>(terms_.size() - 1);
}

uint64_t Reducer::Key(int32_t a, int32_t b)
{
    if (a > b) std::swap(a, b);
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}

// A link a - b standing for term, taken into the live link between them if any.
void Reducer::AddLink(int32_t a, int32_t b, int32_t term)
{
    const int32_t found = between_.Find(Key(a, b));
    if (found >= 0) {
        Working& beside = links_[size_t(found)];
        beside.term = Merge(Kind::Parallel, beside.term, term);
        ++counts_.parallel_links;
        return;
    }
    const int32_t id = static_cast<int32_t>(links_.size());
    links_.push_back(Working{a, b, term});
    between_.Insert(Key(a, b), id);
    for (int32_t v : {a, b}) {
        incident_[size_t(v)].push_back(id);
        ++degree_[size_t(v)];
    }
}

void Reducer::Kill(int32_t link)
{
    Working& l = links_[size_t(link)];
    l.alive = false;
    between_.Remove(Key(l.a, l.b));
    for (int32_t v : {l.a, l.b}) {
        --degree_[size_t(v)];
        if (v != start_ && v != end_ && degree_[size_t(v)] <= 2) queue_.push_back(v);
    }
}

std::vector<int32_t> Reducer::AliveLinks(int32_t v)
{
    std::vector<int32_t>& list = incident_[size_t(v)];
    list.erase(std::remove_if(list.begin(), list.end(), [this](int32_t l) { return !links_[size_t(l)].alive; }),
               list.end());
    return list;
}

// A node other than start and end with at most two links: with none or one
// it leads nowhere and goes; with two it goes into a link in series.
void Reducer::Settle(int32_t v)
{
    if (!node_alive_[size_t(v)] || degree_[size_t(v)] > 2) return;
    const std::vector<int32_t> links = AliveLinks(v);
    node_alive_[size_t(v)] = 0;
    const auto other = [&](int32_t l) { return links_[size_t(l)].a + links_[size_t(l)].b - v; };
    // Two links to one node would have been one: a cycle through v alone leads nowhere either.
    if (links.size() < 2 || other(links[0]) == other(links[1])) {
        for (int32_t l : links) Kill(l);
        return;
    }
    const Working x = links_[size_t(links[0])], y = links_[size_t(links[1])];
    const int32_t x_end = x.a + x.b - v, y_end = y.a + y.b - v;
    const int32_t chain = Merge(Kind::Series, Merge(Kind::Series, x.term, Leaf(v)), y.term);
    ++counts_.series_nodes;
    // Kill queues both ends; where the new link merges into one beside it,
    // they stay a link fewer and are settled in their turn.
    Kill(links[0]);
    Kill(links[1]);
    AddLink(x_end, y_end, chain);
}

NetworkReduction Reducer::Run(const std::vector<char>& on_paths)
{
    const int32_t node_count = static_cast<int32_t>(network_.nodes.size());
    incident_.resize(size_t(node_count));
    degree_.assign(size_t(node_count), 0);
    node_alive_.assign(size_t(node_count), 0);
    counts_.nodes_before = node_count;
    counts_.links_before = static_cast<int64_t>(network_.links.size());
    // Each node taken into a series adds a link and two terms at most.
    links_.reserve(network_.links.size() + network_.nodes.size());
    terms_.reserve(2 * (network_.links.size() + network_.nodes.size()));
    for (size_t l = 0; l < network_.links.size(); ++l) {
        if (!on_paths[l]) continue;
        const GeneralLink& link = network_.links[l];
        node_alive_[size_t(link.from)] = node_alive_[size_t(link.to)] = 1;
        AddLink(link.from, link.to, Leaf(node_count + static_cast<int32_t>(l)));
    }
    for (int32_t v = 0; v < node_count; ++v) {
        if (!node_alive_[size_t(v)]) continue;
        if (v != start_ && v != end_ && degree_[size_t(v)] <= 2) queue_.push_back(v);
    }
    while (!queue_.empty()) {
        const int32_t v = queue_.front();
        queue_.pop_front();
        Settle(v);
    }
    return Finish();
}

// The term in postfix: a series' leaves as one exponential first, then its
// other children; a parallel's children each. Iterative, for deep nesting.
void Reducer::Emit(int32_t root, ReducedElement& out) const
{
    struct Frame {
        int32_t term;
        size_t child;
        int32_t operands;
    };
    const auto leaf_group = [&](const Term& t, Frame& f) {
        int32_t count = 0;
        for (int32_t c : t.children)
            if (terms_[size_t(c)].kind == Kind::Leaf) {
                const int32_t e = terms_[size_t(c)].element;
                out.parts.push_back(e);
                ++count;
            }
        if (count == 0) return;
        out.survival.terms.push_back({CompoundStep::Exponential, count});
        ++f.operands;
    };
    const auto emit_leaf = [&](int32_t element) {
        out.parts.push_back(element);
        out.survival.terms.push_back({CompoundStep::Exponential, 1});
    };
    if (terms_[size_t(root)].kind == Kind::Leaf) return emit_leaf(terms_[size_t(root)].element);
    std::vector<Frame> frames{{root, 0, 0}};
    if (terms_[size_t(root)].kind == Kind::Series) leaf_group(terms_[size_t(root)], frames.back());
    while (!frames.empty()) {
        Frame& f = frames.back();
        const Term& t = terms_[size_t(f.term)];
        if (f.child < t.children.size()) {
            const Term& c = terms_[size_t(t.children[f.child++])];
            const int32_t id = t.children[f.child - 1];
            if (c.kind == Kind::Leaf) {
                if (t.kind == Kind::Series) continue;  // in the group already
                emit_leaf(c.element);
                ++f.operands;
                continue;
            }
            frames.push_back({id, 0, 0});
            if (c.kind == Kind::Series) leaf_group(c, frames.back());
            continue;
        }
        if (f.operands > 1)
            out.survival.terms.push_back(
                {t.kind == Kind::Series ? CompoundStep::Series : CompoundStep::Parallel, f.operands});
        frames.pop_back();
        if (!frames.empty()) ++frames.back().operands;
    }
}

double ElementRate(const NetworkReduction& r, const ReducedElement& e)
{
    std::vector<double> stack;
    size_t part = 0;
    for (const CompoundTerm& t : e.survival.terms) {
        if (t.step == CompoundStep::Exponential) {
            double sum = 0.0;
            for (int32_t k = 0; k < t.count; ++k) sum += r.original_rates[size_t(e.parts[part++])];
            stack.push_back(sum);
            continue;
        }
        const size_t first = stack.size() - size_t(t.count);
        double x = stack[first];
        for (size_t k = first + 1; k < stack.size(); ++k)
            x = t.step == CompoundStep::Series ? x + stack[k] : std::min(x, stack[k]);
        stack.resize(first);
        stack.push_back(x);
    }
    return stack.empty() ? 0.0 : stack.back();
}

NetworkReduction Reducer::Finish()
{
    NetworkReduction r;
    r.counts = counts_;
    const int32_t node_count = static_cast<int32_t>(network_.nodes.size());
    for (const GeneralNode& node : network_.nodes) r.original_rates.push_back(node.rate);
    for (const GeneralLink& link : network_.links) r.original_rates.push_back(link.rate);
    r.network.coordinates = network_.coordinates;
    std::vector<int32_t> renamed(size_t(node_count), -1);
    for (int32_t v = 0; v < node_count; ++v) {
        if (!node_alive_[size_t(v)]) continue;
        renamed[size_t(v)] = static_cast<int32_t>(r.network.nodes.size());
        r.network.nodes.push_back(network_.nodes[size_t(v)]);
        ReducedElement e;
        e.parts.push_back(v);
        e.survival.terms.push_back({CompoundStep::Exponential, 1});
        r.elements.push_back(std::move(e));
    }
    std::vector<ReducedElement> link_elements;
    for (const Working& l : links_) {
        if (!l.alive) continue;
        ReducedElement e;
        Emit(l.term, e);
        for (int32_t p : e.parts) e.survival.part_rates.push_back(r.original_rates[size_t(p)]);
        r.network.links.push_back(GeneralLink{renamed[size_t(l.a)], renamed[size_t(l.b)], ElementRate(r, e), false});
        link_elements.push_back(std::move(e));
    }
    for (ReducedElement& e : r.elements)
        for (int32_t p : e.parts) e.survival.part_rates.push_back(r.original_rates[size_t(p)]);
    for (ReducedElement& e : link_elements) r.elements.push_back(std::move(e));
    r.start = renamed[size_t(start_)];
    r.end = renamed[size_t(end_)];
    r.counts.nodes_after = static_cast<int64_t>(r.network.nodes.size());
    r.counts.links_after = static_cast<int64_t>(r.network.links.size());
    // A link in series takes two links into one, a parallel one two into one.
    r.counts.dropped_nodes = r.counts.nodes_before - r.counts.nodes_after - r.counts.series_nodes;
    r.counts.dropped_links =
        r.counts.links_before - r.counts.links_after - r.counts.series_nodes - r.counts.parallel_links;
    r.reduced = r.counts.nodes_after != r.counts.nodes_before || r.counts.links_after != r.counts.links_before;
    return r;
}

}  // namespace

namespace {

// The nodes a search from from reaches, following each link the way it goes
// (backwards: against it).
std::vector<char> Reached(const GeneralNetwork& network, int32_t from, bool backwards)
{
    std::vector<std::vector<int32_t>> next(network.nodes.size());
    for (const GeneralLink& link : network.links) {
        const int32_t tail = backwards ? link.to : link.from, head = backwards ? link.from : link.to;
        next[size_t(tail)].push_back(head);
        if (!link.directed) next[size_t(head)].push_back(tail);
    }
    std::vector<char> seen(network.nodes.size(), 0);
    std::vector<int32_t> stack{from};
    seen[size_t(from)] = 1;
    while (!stack.empty()) {
        const int32_t u = stack.back();
        stack.pop_back();
        for (int32_t w : next[size_t(u)])
            if (!seen[size_t(w)]) {
                seen[size_t(w)] = 1;
                stack.push_back(w);
            }
    }
    return seen;
}

// Per link whether it leads from a node start reaches (ahead) to one that reaches end (behind).
std::vector<char> UsableLinks(const GeneralNetwork& network, const std::vector<char>& ahead,
                              const std::vector<char>& behind)
{
    std::vector<char> usable(network.links.size());
    for (size_t l = 0; l < network.links.size(); ++l) {
        const GeneralLink& link = network.links[l];
        usable[l] = (ahead[size_t(link.from)] && behind[size_t(link.to)]) ||
                    (!link.directed && ahead[size_t(link.to)] && behind[size_t(link.from)]);
    }
    return usable;
}

// With directed links only what no path from start to end can use goes: a
// node start does not reach or that does not reach end, a link that does not
// lead from the first kind to the second. Chains and parallels stay as they
// are (two directions may meet at a node of two links): each element stands
// for itself.
NetworkReduction PruneDirected(const GeneralNetwork& network, int32_t start, int32_t end)
{
    const std::vector<char> ahead = Reached(network, start, false), behind = Reached(network, end, true);
    if (!ahead[size_t(end)]) return {};
    const std::vector<char> usable = UsableLinks(network, ahead, behind);
    NetworkReduction r;
    r.network.coordinates = network.coordinates;
    std::vector<int32_t> renamed(network.nodes.size(), -1);
    const int32_t node_count = static_cast<int32_t>(network.nodes.size());
    const auto leaf = [&r](int32_t element, double rate) {
        ReducedElement e;
        e.parts.push_back(element);
        e.survival.terms.push_back({CompoundStep::Exponential, 1});
        e.survival.part_rates.push_back(rate);
        r.elements.push_back(std::move(e));
    };
    for (int32_t v = 0; v < node_count; ++v) {
        r.original_rates.push_back(network.nodes[size_t(v)].rate);
        if (!ahead[size_t(v)] || !behind[size_t(v)]) continue;
        renamed[size_t(v)] = static_cast<int32_t>(r.network.nodes.size());
        r.network.nodes.push_back(network.nodes[size_t(v)]);
        leaf(v, network.nodes[size_t(v)].rate);
    }
    for (size_t l = 0; l < network.links.size(); ++l) {
        const GeneralLink& link = network.links[l];
        r.original_rates.push_back(link.rate);
        if (!usable[l]) continue;
        r.network.links.push_back({renamed[size_t(link.from)], renamed[size_t(link.to)], link.rate, link.directed});
        leaf(node_count + static_cast<int32_t>(l), link.rate);
    }
    r.start = renamed[size_t(start)];
    r.end = renamed[size_t(end)];
    r.counts.nodes_before = node_count;
    r.counts.links_before = static_cast<int64_t>(network.links.size());
    r.counts.nodes_after = static_cast<int64_t>(r.network.nodes.size());
    r.counts.links_after = static_cast<int64_t>(r.network.links.size());
    r.counts.dropped_nodes = r.counts.nodes_before - r.counts.nodes_after;
    r.counts.dropped_links = r.counts.links_before - r.counts.links_after;
    r.reduced = r.counts.dropped_nodes > 0 || r.counts.dropped_links > 0;
    return r;
}

}  // namespace

NetworkReduction ReduceNetwork(const GeneralNetwork& network, int32_t start, int32_t end)
{
    if (!Sound(network, start, end)) return {};
    if (network.HasDirectedLinks()) return PruneDirected(network, start, end);
    const std::vector<char> on_paths = LinksOnPaths(network, start, end);
    if (on_paths.empty()) return {};
    return Reducer(network, start, end).Run(on_paths);
}

std::vector<char> ReducedLinksOnPaths(const GeneralNetwork& network, int32_t start, int32_t end)
{
    if (!Sound(network, start, end)) return {};
    if (!network.HasDirectedLinks()) return LinksOnPaths(network, start, end);
    const std::vector<char> ahead = Reached(network, start, false), behind = Reached(network, end, true);
    if (!ahead[size_t(end)]) return {};
    return UsableLinks(network, ahead, behind);
}

std::vector<CompoundSurvival> VariableSurvivals(const NetworkReduction& reduction,
                                                const std::vector<int32_t>& variable_elements)
{
    std::vector<CompoundSurvival> out(variable_elements.size());
    for (size_t v = 0; v < variable_elements.size(); ++v) {
        const ReducedElement& e = reduction.elements[size_t(variable_elements[v])];
        if (e.IsCompound()) out[v] = e.survival;
    }
    return out;
}

LifetimeFold::LifetimeFold(const NetworkReduction& reduction) : reduction_(reduction)
{
    size_t most = 0;
    for (const ReducedElement& e : reduction.elements) {
        most = std::max(most, e.survival.terms.size());
        const std::vector<CompoundTerm>& terms = e.survival.terms;
        const bool flat = terms.size() > 2 && terms.back().step == CompoundStep::Parallel &&
                          size_t(terms.back().count) + 1 == terms.size() &&
                          std::all_of(terms.begin(), terms.end() - 1, [](const CompoundTerm& t) {
                              return t.step == CompoundStep::Exponential && t.count == 1;
                          });
        flat_parallel_.push_back(flat);
    }
    stack_.reserve(most);
}

void LifetimeFold::Fold(const double* original_lives, double* reduced_lives)
{
    for (size_t i = 0; i < reduction_.elements.size(); ++i) {
        const ReducedElement& e = reduction_.elements[i];
        const int32_t* part = e.parts.data();
        if (flat_parallel_[i]) {
            double life = original_lives[part[0]];
            for (size_t k = 1; k < e.parts.size(); ++k) life = std::max(life, original_lives[part[k]]);
            reduced_lives[i] = life;
            continue;
        }
        stack_.clear();
        for (const CompoundTerm& t : e.survival.terms) {
            if (t.step == CompoundStep::Exponential) {
                double life = original_lives[*part++];
                for (int32_t k = 1; k < t.count; ++k) life = std::min(life, original_lives[*part++]);
                stack_.push_back(life);
                continue;
            }
            const size_t first = stack_.size() - size_t(t.count);
            double life = stack_[first];
            for (size_t k = first + 1; k < stack_.size(); ++k)
                life = t.step == CompoundStep::Series ? std::min(life, stack_[k]) : std::max(life, stack_[k]);
            stack_.resize(first);
            stack_.push_back(life);
        }
        reduced_lives[i] = stack_.back();
    }
}

}  // namespace velmira
