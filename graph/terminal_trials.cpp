#include "graph/terminal_trials.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "core/exception.h"
#include "core/printable_text.h"
#include "graph/lifetimes.h"
#include "graph/union_find.h"

namespace velmira {

namespace {

std::string TerminalList(const GeneralNetwork& network, const std::vector<int32_t>& terminals)
{
    constexpr size_t kShown = 5;
    std::string text;
    for (size_t i = 0; i < terminals.size() && i < kShown; ++i)
        text += (i ? ", " : "") + RefusalName(network, terminals[i]);
    return text + (terminals.size() > kShown ? ", ..." : "");
}

// The nodes joined to from by elements keep says work (nodes first, then
// links), as a mark per node: allocates, for checks before a run.
template <typename Keep>
std::vector<char> Reached(const GraphIndex& index, int32_t from, Keep keep)
{
    std::vector<char> seen(static_cast<size_t>(index.node_count), 0);
    if (!keep(from)) return seen;
    std::vector<int32_t> stack{from};
    seen[static_cast<size_t>(from)] = 1;
    while (!stack.empty()) {
        const int32_t u = stack.back();
        stack.pop_back();
        for (int64_t a = index.first_arc[u]; a < index.first_arc[u + 1]; ++a) {
            const Arc arc = index.arcs[static_cast<size_t>(a)];
            if (seen[static_cast<size_t>(arc.head)] || !keep(index.node_count + arc.link) || !keep(arc.head)) continue;
            seen[static_cast<size_t>(arc.head)] = 1;
            stack.push_back(arc.head);
        }
    }
    return seen;
}

void CheckUndirectedOrTwo(const GraphIndex& index, size_t terminals)
{
    if (index.directed && terminals != 2)
        throw Exception("The network has links that go one way only, and " + std::to_string(terminals) +
                        " terminals were given; with one-way links choose exactly two terminals (a start and an end)");
}

// name(v): how a refusal names node v.
void CheckNodes(size_t nodes, const std::vector<int32_t>& terminals, const std::function<std::string(int32_t)>& name)
{
    if (terminals.size() < 2)
        throw Exception(std::to_string(terminals.size()) +
                        (terminals.size() == 1 ? " terminal was" : " terminals were") +
                        " given; choose at least two terminal nodes");
    std::vector<char> given(nodes, 0);
    for (const int32_t v : terminals) {
        if (v < 0 || size_t(v) >= nodes)
            throw Exception("The terminal " + std::to_string(v) + " is not a node of the network, which has " +
                            std::to_string(nodes) + " nodes (0 to " + std::to_string(int64_t(nodes) - 1) + ")");
        if (given[size_t(v)]) throw Exception("The terminal " + name(v) + " is given twice; give each terminal once");
        given[size_t(v)] = 1;
    }
}

}  // namespace

void CheckTerminals(const GeneralNetwork& network, const GraphIndex& index, const std::vector<int32_t>& terminals)
{
    CheckNodes(network.nodes.size(), terminals, [&network](int32_t v) { return RefusalName(network, v); });
    CheckUndirectedOrTwo(index, terminals.size());
    if (index.directed) {
        CheckRunnable(network, index, terminals[0], terminals[1]);
        return;
    }
    const std::vector<char> joined = Reached(index, terminals[0], [](int64_t) { return true; });
    for (const int32_t v : terminals) {
        if (joined[size_t(v)]) continue;
        const auto part = std::count(joined.begin(), joined.end(), 1);
        throw Exception("The terminal " + RefusalName(network, v) + " is cut off from " +
                        RefusalName(network, terminals[0]) + " in the intact network: no path joins them ('" +
                        ShortText(network.nodes[size_t(terminals[0])].id) + "' lies in a part of " + std::to_string(part) +
                        " nodes without it); add links that connect them, or choose terminals of one part");
    }
    const std::vector<char> perfect =
        Reached(index, terminals[0], [&index](int64_t e) { return index.rates[size_t(e)] == 0.0; });
    if (std::all_of(terminals.begin(), terminals.end(), [&perfect](int32_t v) { return perfect[size_t(v)] != 0; }))
        throw Exception("The terminals " + TerminalList(network, terminals) +
                        " are all joined by elements that never fail (failure rate 0): the system never fails and its "
                        "mean time to failure is infinite; give one of those nodes or links a failure rate above 0");
}

TerminalSearch::TerminalSearch(const GraphIndex& index, const std::vector<int32_t>& terminals, bool all_lives)
    : index_(index),
      terminals_(terminals),
      from_(static_cast<size_t>(index.link_count)),
      to_(static_cast<size_t>(index.link_count)),
      levels_(index.rates),
      above_(static_cast<size_t>(index.link_count)),
      below_(static_cast<size_t>(index.link_count)),
      placed_(static_cast<size_t>(index.link_count)),
      stage_(index.link_count),
      parent_(static_cast<size_t>(index.node_count)),
      holds_(static_cast<size_t>(index.node_count))
{
    LinkEnds(index, from_.data(), to_.data());
    if (!all_lives && levels_.Few())
        words_.resize(index.rates.size());
    else
        lives_.resize(index.rates.size());
}

double TerminalSearch::Run(uint32_t seed, int64_t trial)
{
    if (!words_.empty()) {
        DrawWords(seed, trial, 0, static_cast<int64_t>(words_.size()), words_.data());
        return TimeToFailure(words_.data());
    }
    DrawLifetimes(seed, trial, index_.rates.data(), static_cast<int64_t>(lives_.size()), lives_.data());
    return TimeToFailure(lives_.data());
}

int32_t TerminalSearch::Find(int32_t v) { return FindRoot(parent_.data(), v); }

int32_t TerminalSearch::Unite(int32_t a, int32_t c)
{ return UniteRoots(parent_.data(), a, c); }

void TerminalSearch::Merge(int32_t a, int32_t b)
{
    a = Find(a);
    b = Find(b);
    if (a != b) Unite(a, b);
}

// Counting once all the links above the bound have joined spares each of
// those joins the terminals' counts.
void TerminalSearch::CountTerminals()
{
    std::fill(holds_.begin(), holds_.end(), 0);
    terminal_sets_ = 0;
    for (const int32_t v : terminals_)
        if (holds_[size_t(Find(v))]++ == 0) ++terminal_sets_;
}

bool TerminalSearch::Join(int32_t a, int32_t b)
{
    a = Find(a);
    b = Find(b);
    if (a == b) return false;
    int32_t* holds = holds_.data();
    if (holds[a] > 0 && holds[b] > 0) --terminal_sets_;
    const int32_t sum = holds[a] + holds[b];
    holds[Unite(a, b)] = sum;
    return terminal_sets_ == 1;
}

namespace {

// No tree of working elements joins the terminals for longer than the best
// link at any one of them lives: the links worth more than the least of
// those can join unsorted, for none of them can complete the join. A link at
// v is worth min(life(v), life(link), life(head)), so v's best is life(v)
// capping the best of the others. StarBest gives min(bound, v's best),
// skipping the lifetimes that cannot change it.
template <typename Life>
double StarBest(const GraphIndex& index, int32_t v, double bound, Life life)
{
    const double own = life(v);
    const double cap = std::min(own, bound);  // past it v's best lowers the bound no further
    double best = 0.0;
    for (int64_t a = index.first_arc[v]; a < index.first_arc[v + 1] && best < cap; ++a) {
        const Arc arc = index.arcs[static_cast<size_t>(a)];
        const double link = life(index.node_count + arc.link);
        if (link > best) best = std::max(best, std::min(link, life(arc.head)));
    }
    return std::min(bound, std::min(own, best));
}

// The time mostly lies not far below the bound: stages down from it sort
// only the links down to the stage that holds it (and, from the words, take
// the logarithms of only those links and their ends).
constexpr double kStageLows[] = {0.7, 0.4, 0.15, 0.0};  // each stage's lower end, in parts of the bound

}  // namespace

double TerminalSearch::TimeToFailure(const double* lives)
{
    // A link's worth takes in both its ends, so the link that completes the
    // join is worth no more than any terminal's own lifetime: the terminal
    // nodes' cap needs no step of its own.
    double bound = std::numeric_limits<double>::infinity();
    for (const int32_t v : terminals_) bound = StarBest(index_, v, bound, [lives](int32_t e) { return lives[e]; });
    std::fill(parent_.begin(), parent_.end(), -1);
    const double* link_lives = lives + index_.node_count;
    WorthLink* placed = placed_.data();
    int32_t below = 0;
    for (int32_t l = 0; l < index_.link_count; ++l) {
        const int32_t a = from_[size_t(l)], b = to_[size_t(l)];
        const double worth = std::min({link_lives[l], lives[a], lives[b]});
        if (worth > bound)
            Merge(a, b);
        else
            placed[below++] = WorthLink{worth, a, b};
    }
    CountTerminals();
    // Links of equal worth give the same time whichever of them comes first.
    WorthLink* rest = placed;
    WorthLink* const end = placed + below;
    double high = bound, time = 0.0;
    const auto join = [this, &time](const WorthLink& link) {
        time = link.worth;
        return Join(link.a, link.b);
    };
    for (const double part : kStageLows) {
        const double low = std::isfinite(bound) ? part * bound : 0.0;
        WorthLink* const stage_end = std::partition(rest, end, [low](const WorthLink& p) { return p.worth > low; });
        stage_.Fill(rest, stage_end, high, low);
        if (stage_.Pass(join)) return time;
        rest = stage_end;
        high = low;
    }
    return 0.0;
}

double TerminalSearch::TimeToFailure(const uint32_t* words)
{
    const double bound = WordBound(words);
    std::fill(parent_.begin(), parent_.end(), -1);
    // A link is worth more than the bound exactly when the words of it and of
    // its ends are all below their rates' first words whose lifetimes are not.
    const int32_t nodes = index_.node_count, links = index_.link_count;
    const int32_t* from = from_.data();
    const int32_t* to = to_.data();
    int32_t* above = above_.data();
    int32_t* below = below_.data();
    int32_t ups = 0, downs = 0;
    for (int32_t l = 0; l < links; ++l) {
        // Both lists take the link and only one count moves: which way a link
        // goes is a coin toss to the processor, so no branch guesses wrong.
        const bool up = (int{levels_.Above(words, nodes + l)} & int{levels_.Above(words, from[l])} &
                         int{levels_.Above(words, to[l])}) != 0;
        above[ups] = l;
        below[downs] = l;
        ups += up;
        downs += !up;
    }
    for (int32_t i = 0; i < ups; ++i) Merge(from[above[i]], to[above[i]]);
    CountTerminals();
    double high = bound, time = 0.0;
    const auto join = [this, &time](const WorthLink& link) {
        time = link.worth;
        return Join(link.a, link.b);
    };
    int32_t remaining = downs;
    for (const double part : kStageLows) {
        const double low = std::isfinite(bound) ? part * bound : 0.0;
        const int32_t taken = TakeStage(words, low, remaining);
        stage_.Fill(placed_.data(), placed_.data() + taken, high, low);
        if (stage_.Pass(join)) return time;
        if (remaining == 0) break;
        high = low;
    }
    return 0.0;
}

double TerminalSearch::WordBound(const uint32_t* words)
{
    const double* rates = index_.rates.data();
    const auto life = [words, rates](int32_t e) { return LifetimeOf(words[e], rates[e]); };
    // A terminal that lives above the bound so far, with a link at it that
    // does and leads to a node that does, lowers it no further: the words
    // tell, and only the few terminals that may lower it take logarithms.
    double bound = std::numeric_limits<double>::infinity();
    for (const int32_t v : terminals_) {
        if (std::isfinite(bound) && levels_.Above(words, v) && HasLinkAbove(words, v)) continue;
        const double lower = StarBest(index_, v, bound, life);
        if (lower < bound) levels_.SetLevel(lower);
        bound = lower;
    }
    if (!std::isfinite(bound)) levels_.SetLevel(bound);
    return bound;
}

bool TerminalSearch::HasLinkAbove(const uint32_t* words, int32_t v) const
{
    for (int64_t a = index_.first_arc[v]; a < index_.first_arc[v + 1]; ++a) {
        const Arc arc = index_.arcs[static_cast<size_t>(a)];
        if (levels_.Above(words, index_.node_count + arc.link) && levels_.Above(words, arc.head)) return true;
    }
    return false;
}

int32_t TerminalSearch::TakeStage(const uint32_t* words, double low, int32_t& remaining)
{
    const int32_t nodes = index_.node_count;
    const int32_t* from = from_.data();
    const int32_t* to = to_.data();
    int32_t* below = below_.data();
    int32_t* stage = above_.data();  // free once the links above the bound have joined
    int32_t taken = 0, kept = 0;
    if (low > 0.0) {
        levels_.SetLevel(low);
        // The links kept for a later stage close up in below_ behind the ones read.
        for (int32_t i = 0; i < remaining; ++i) {
            const int32_t l = below[i];
            const bool in = (int{levels_.Above(words, nodes + l)} & int{levels_.Above(words, from[l])} &
                             int{levels_.Above(words, to[l])}) != 0;
            stage[taken] = l;
            below[kept] = l;
            taken += in;
            kept += !in;
        }
    } else {
        std::copy(below, below + remaining, stage);
        taken = remaining;
    }
    remaining = kept;
    WorthLink* placed = placed_.data();
    for (int32_t i = 0; i < taken; ++i) {
        const int32_t l = stage[i];
        placed[i] = WorthLink{levels_.Worth(words, nodes + l, from[l], to[l]), from[l], to[l]};
    }
    return taken;
}

TrialTimes RunTerminalTrials(const GraphIndex& index, const std::vector<int32_t>& terminals, uint32_t seed,
                             TrialRange range, const MonteCarloControl& control)
{
    CheckNodes(size_t(index.node_count), terminals, [](int32_t v) { return "node " + std::to_string(v); });
    CheckUndirectedOrTwo(index, terminals.size());
    if (index.directed) return RunTrials(index, terminals[0], terminals[1], seed, range, control);
    return RunTrialFunctions(range, TrialChunkSize(index), control, [&]() -> TrialFunction {
        auto search = std::make_shared<TerminalSearch>(index, terminals);
        return [search, seed](int64_t trial) { return search->Run(seed, trial); };
    });
}

}  // namespace velmira
