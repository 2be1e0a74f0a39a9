/*
 * Checks that reducing a network between a start and an end node leaves every result unchanged.
 * Reduction drops elements off every path and merges chains and parallel links into compound
 * elements. A table of cases, built by the local builders and the shared fixtures, feeds four
 * parameterized tests. They compare reliability, unreliability, MTTF and importance to twelve
 * digits, Monte Carlo trial times bit for bit, pinned compound survivals with one-by-one pinning,
 * and cut sets opened through each compound against the whole network's. Each test first calls
 * ReduceNetwork; the reduced diagram, importance and trials all take the NetworkReduction it
 * returns. Plain tests then check counts, refused reductions, lifetime folding and compound
 * survival precision.
 */
#include "graph/network_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <ostream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/compound_survival.h"
#include "core/diagram_cut_sets.h"
#include "files/general_network_file.h"
#include "graph/frontier_diagram.h"
#include "graph/frontier_importance.h"
#include "graph/general_monte_carlo.h"
#include "graph/graph_index.h"
#include "graph/reduced_diagram.h"
#include "graph/reduced_importance.h"
#include "graph/reduced_trials.h"
#include "tests/graph/graph_fixtures.h"

using namespace velmira;

namespace {

// Two nodes 0 and 1 joined by three parallel links and by a chain through 2
// and 3 (one link of it doubled), with a perfect node and a perfect link.
GeneralNetwork ParallelAndChain()
{
    GeneralNetwork n = NodesOnly(4, 2e-4);
    // Node 3 is the perfect node; the zero-rate link 2 - 3 below is the perfect link doubling the
    // chain.
    n.nodes[3].rate = 0.0;
    AddLink(n, 0, 1, 1e-3);
    AddLink(n, 0, 1, 3e-3);
    // Written from 1 to 0 yet still parallel to the two links above, since AddLink makes a
    // directed link only when passed true.
    AddLink(n, 1, 0, 2e-3);
    AddLink(n, 0, 2, 5e-4);
    AddLink(n, 2, 3, 7e-4);
    AddLink(n, 2, 3, 0.0);
    AddLink(n, 3, 1, 4e-4);
    return n;
}

// A 3 x 3 grid from 0 to 8 with a tree hanging from node 4, a triangle
// hanging from node 2, and a block past the end node 8: none of those on any path.
GeneralNetwork GridWithOffshoots()
{
    GeneralNetwork n = Grid(3, 3, 1e-4, 3e-4);
    // Appends a node named "x" plus its index, links it from the given node at 2e-4 and returns
    // the new node's index, so later calls can hang more nodes from it.
    const auto add = [&n](int32_t from, double rate) {
        n.nodes.push_back({"x" + std::to_string(n.nodes.size()), rate, {}, {}, {}});
        AddLink(n, from, static_cast<int32_t>(n.nodes.size() - 1), 2e-4);
        return static_cast<int32_t>(n.nodes.size() - 1);
    };
    // Node 4 gets t1, and t1 gets two leaves: the tree of three nodes and three links.
    const int32_t t1 = add(4, 1e-4);
    add(t1, 1e-4);
    add(t1, 2e-4);
    // a and b both hang from node 2 and are joined, closing the triangle 2 - a - b.
    const int32_t a = add(2, 1e-4), b = add(2, 1e-4);
    AddLink(n, a, b, 1e-4);
    // c and d hang from the end node 8, so reaching them means passing the end; they are on no
    // path from 0.
    const int32_t c = add(8, 3e-4), d = add(8, 3e-4);
    AddLink(n, c, d, 1e-4);
    return n;
}

// A series-parallel network of nested compounds: ((0-2-1) || (0-1)) then
// 1 - 3 - 4 doubled, then 4 - 5 in parallel with 4 - 6 - 5 - and a perfect 4 - 5.
GeneralNetwork NestedCompounds()
{
    GeneralNetwork n = NodesOnly(7, 3e-4);
    AddLink(n, 0, 2, 1e-3);
    AddLink(n, 2, 1, 2e-3);
    AddLink(n, 0, 1, 4e-3);
    AddLink(n, 1, 3, 1e-3);
    AddLink(n, 3, 4, 1e-3);
    // The second link 1 - 3 comes after 3 - 4 in the list, so the two parallel links 1 - 3 are not
    // neighbours in link order.
    AddLink(n, 1, 3, 2e-3);
    AddLink(n, 4, 6, 1e-3);
    AddLink(n, 6, 5, 1e-3);
    AddLink(n, 4, 5, 2e-3);
    return n;
}

// A chain 0 - 1 - 2 whose first link fails far more often than anything
// else, then a square 2 - 3 - 5, 2 - 4 - 5: that link alone explains nearly
// all of 1 - R, and 1 - R(t | it works) is orders smaller (summed on its own).
GeneralNetwork DominantLinkInABridge()
{
    GeneralNetwork n = NodesOnly(6, 1e-6);
    AddLink(n, 0, 1, 5e-3);
    AddLink(n, 1, 2, 1e-6);
    AddLink(n, 2, 3, 1e-6);
    AddLink(n, 3, 5, 1e-6);
    AddLink(n, 2, 4, 1e-6);
    AddLink(n, 4, 5, 1e-6);
    return n;
}

// A cycle from 0 to 3 with one link directed 2 -> 3, a node 6 whose link
// leads into 1 only and a node 7 that 2 leads to and nothing leaves: neither
// is on any path from 0 to 3.
GeneralNetwork DirectedWithDeadEnds()
{
    GeneralNetwork n = Cycle(6, 1e-4, 2e-4);
    // Only this link is directed; the rest of the cycle stays undirected.
    n.links[2].directed = true;
    n.nodes.push_back({"in", 1e-4, {}, {}, {}});
    n.nodes.push_back({"out", 1e-4, {}, {}, {}});
    // The link only enters 1, so nothing from 0 reaches node 6.
    AddLink(n, 6, 1, 3e-4, true);
    // Node 7 has only this incoming link, so it cannot lead on to 3.
    AddLink(n, 2, 7, 3e-4, true);
    return n;
}

// Two nodes joined by links of rates rates, each node failing at 2E-4.
GeneralNetwork Bundle(const std::vector<double>& rates)
{
    GeneralNetwork n = NodesOnly(2, 2e-4);
    // Even k go from 0 to 1 and odd k from 1 to 0, for example {a, b} gives 0 -> 1 at a and 1 -> 0
    // at b; all are undirected, so all stay parallel.
    for (size_t k = 0; k < rates.size(); ++k) AddLink(n, k % 2 ? 1 : 0, k % 2 ? 0 : 1, rates[k]);
    return n;
}

// 0 = 1 = 2, three parallel links then four: the middle node of two bundles
// goes into a series, a compound of two parallels and a node.
GeneralNetwork BundlesInSeries()
{
    GeneralNetwork n = NodesOnly(3, 1e-4);
    for (double rate : {1e-3, 2e-3, 4e-3}) AddLink(n, 0, 1, rate);
    for (double rate : {5e-4, 1.5e-3, 3e-3, 6e-3}) AddLink(n, 1, 2, rate);
    return n;
}

// The bridge 0 - 1, 0 - 2, 1 - 2, 1 - 3, 2 - 3 whose middle link is a bundle
// of four and whose link 0 - 1 is doubled: the bundles merge, the bridge stays.
GeneralNetwork BundleInABridge()
{
    GeneralNetwork n = NodesOnly(4, 1e-4);
    AddLink(n, 0, 1, 1e-3);
    AddLink(n, 1, 0, 2.5e-3);
    AddLink(n, 0, 2, 2e-3);
    for (double rate : {1e-3, 3e-3, 5e-3, 9e-3}) AddLink(n, 1, 2, rate);
    AddLink(n, 1, 3, 1.5e-3);
    AddLink(n, 2, 3, 5e-4);
    return n;
}

GeneralNetwork Example(const std::string& file)
{
    // Reads a file from the examples directory with default read options.
    return ReadGeneralNetworkFile(std::string(VELMIRA_EXAMPLES_DIR) + "/" + file, GeneralReadOptions{});
}

// One network to test: a builder, the start node, an end chosen from the built network, a mission
// time and whether reduction is expected.
struct Case {
    std::string name;
    std::function<GeneralNetwork()> network;
    int32_t start;
    // Computed from the built network since some cases name the end by id or take the last node.
    std::function<int32_t(const GeneralNetwork&)> end;
    double t;  // a mission time where R is well inside (0, 1)
    // Compared with NetworkReduction::reduced; the parameterized tests stop early or skip their
    // checks when it is false.
    bool reduces = true;  // false: every node has three links or more, and all lie on paths
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

int32_t Last(const GeneralNetwork& n) { return static_cast<int32_t>(n.nodes.size() - 1); }
std::function<int32_t(const GeneralNetwork&)> Node(int32_t v)
{
    return [v](const GeneralNetwork&) { return v; };
}
std::function<int32_t(const GeneralNetwork&)> Named(const std::string& id)
{
    // Looks the node up by id with FindNode, so file cases need not know node order.
    return [id](const GeneralNetwork& n) { return n.FindNode(id); };
}

std::vector<Case> Cases()
{
    // A fixed seed gives the same random graph on every run; it is built once and the case's
    // builder returns a copy.
    std::mt19937 rng(17);
    const GeneralNetwork random = RandomGraph(rng, 14, 9);
    return {
        {"cycle of 8 to one compound", [] { return Cycle(8, 1e-4, 2e-4); }, 0, Node(4), 800.0},
        {"parallel links and a chain", ParallelAndChain, 0, Node(1), 300.0},
        {"grid with offshoots", GridWithOffshoots, 0, Node(8), 1000.0},
        {"nested compounds", NestedCompounds, 0, Node(5), 300.0},
        {"a dominant link in a bridge", DominantLinkInABridge, 0, Node(5), 1.0},
        {"directed with dead ends", DirectedWithDeadEnds, 0, Node(3), 1000.0},
        {"grid 4 x 4 subdivided by 3", [] { return Subdivided(Grid(4, 4, 1e-4, 1e-4), 3, 5e-5); }, 0, Node(15),
         800.0},
        {"grid 4 x 4", [] { return Grid(4, 4, 1e-4, 2e-4); }, 0, Last, 1000.0},
        {"grid 3 x 5 inside", [] { return Grid(3, 5, 1e-4, 2e-4); }, 6, Node(8), 1000.0},
        {"dodecahedron", [] { return Dodecahedron(1e-4, 2e-4); }, 0, Node(5), 1500.0, false},
        {"complete 5", [] { return Complete(5, 1e-4, 5e-4); }, 0, Node(3), 1000.0, false},
        {"dodecahedron subdivided by 2", [] { return Subdivided(Dodecahedron(1e-4, 2e-4), 2, 1e-4); }, 0, Node(5),
         1000.0},
        {"grid with diagonals", [] { return GridWithDiagonals(4, 4, 5, 3, 1e-4, 2e-4); }, 0, Last, 1000.0},
        {"random graph", [random] { return random; }, 0, Node(9), 300.0},
        {"example graphml", [] { return Example("network.graphml"); }, 0, Named("depot"), 3000.0},
        {"example net", [] { return Example("network.net"); }, 0, Last, 3000.0},
        {"example dodecahedron", [] { return Example("dodecahedron.edges"); }, 0, Named("5"), 3000.0, false},
        {"a parallel pair", [] { return Bundle({1e-3, 2e-3}); }, 0, Node(1), 500.0},
        {"a bundle of 5 with different rates", [] { return Bundle({1e-4, 3e-4, 5e-4, 2e-3, 7e-3}); }, 0, Node(1),
         1500.0},
        {"bundles in series", BundlesInSeries, 0, Node(2), 400.0},
        {"a bundle with a bridge node", BundleInABridge, 0, Node(3), 400.0},
    };
}

// Relative for |expected| above 1 and absolute below it: expected 0.4 allows 1e-12, expected 5000
// allows 5e-9. For a non-finite expected only NaN-ness and infinity must match, as at t = 0 where
// importance ratios divide by zero.
void ExpectRelative(double actual, double expected, double tolerance, const std::string& what)
{
    if (!std::isfinite(expected)) {
        EXPECT_EQ(std::isnan(actual), std::isnan(expected)) << what << ": " << actual;
        EXPECT_EQ(std::isinf(actual), std::isinf(expected)) << what << ": " << actual;
        return;
    }
    EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected))) << what;
}

class Reduction : public testing::TestWithParam<Case> {};

TEST_P(Reduction, GivesTheUnreducedValuesAndImportanceToTwelveDigits)
{
    const Case& c = GetParam();
    const GeneralNetwork network = c.network();
    const int32_t end = c.end(network);
    // The reduction and the unreduced frontier diagram come from the same network, start and end,
    // so every value below must agree.
    const NetworkReduction r = ReduceNetwork(network, c.start, end);
    const FrontierDiagram whole(network, c.start, end);
    // A case that does not reduce only checks this flag.
    ASSERT_EQ(r.reduced, c.reduces);
    if (!r.reduced) return;
    // Reduction never adds elements: the summed count of nodes and links must not grow.
    EXPECT_LE(r.counts.nodes_after + r.counts.links_after, r.counts.nodes_before + r.counts.links_before);
    const std::unique_ptr<FrontierDiagram> reduced = BuildReducedDiagram(r);
    std::vector<double> values;
    // From t = 0, where R is 1, out to four times the case's mission time in the tail.
    for (double t : {0.0, 0.3 * c.t, c.t, 4.0 * c.t}) {
        ExpectRelative(reduced->Reliability(t), whole.Reliability(t), 1e-12, "R at " + std::to_string(t));
        // The same values vector serves both Unreliability calls at every time.
        const double u = whole.Unreliability(t, values);
        // The tolerance scales with u alone, so where u is 0 the two must be exactly equal.
        EXPECT_NEAR(reduced->Unreliability(t, values), u, 1e-12 * u) << "U at " << t;
    }
    ExpectRelative(reduced->Mttf(), whole.Mttf(), 1e-12, "MTTF");

    // At t = 0 every ratio divides by 1 - R = 0: the same infinities and NaNs.
    for (double t : {c.t, 0.0}) {
        const GeneralImportanceAtTime expected = FrontierImportanceAt(whole, t);
        // Takes the reduced diagram, the reduction and the original network so that importance
        // comes out per element of the whole network.
        const GeneralImportanceAtTime got = ReducedImportanceAt(*reduced, r, network, t);
        // Same length and, checked below, the same element at each position, so values compare
        // element by element.
        ASSERT_EQ(got.elements.size(), expected.elements.size());
        for (size_t i = 0; i < got.elements.size(); ++i) {
            const GeneralElementImportance &a = got.elements[i], &b = expected.elements[i];
            ASSERT_EQ(a.element, b.element);
            const std::string what = (a.element.kind == ElementKind::Node ? "node " : "link ") +
                                     std::to_string(a.element.index) + " at " + std::to_string(t);
            ExpectRelative(a.birnbaum, b.birnbaum, 1e-12, what + " birnbaum");
            ExpectRelative(a.criticality, b.criticality, 1e-12, what + " criticality");
            ExpectRelative(a.raw, b.raw, 1e-12, what + " RAW");
            ExpectRelative(a.rrw, b.rrw, 1e-12, what + " RRW");
            ExpectRelative(a.reliability_if_works, b.reliability_if_works, 1e-12, what + " R if works");
            ExpectRelative(a.reliability_if_failed, b.reliability_if_failed, 1e-12, what + " R if failed");
        }
    }
}

TEST_P(Reduction, GivesEveryTrialTheUnreducedTimeBitForBit)
{
    const Case& c = GetParam();
    const GeneralNetwork network = c.network();
    const int32_t end = c.end(network);
    const NetworkReduction r = ReduceNetwork(network, c.start, end);
    if (!r.reduced) return;
    const GraphIndex index = GraphIndex::Of(network);
    // Trials counted from 123, so trial numbers in messages are range.first plus the position.
    const TrialRange range{123, 3000};
    MonteCarloControl two;
    two.threads = 2;
    // Both runs use seed 99, the same range and two threads; the reduced run takes only the
    // reduction.
    const TrialTimes whole = RunTrials(index, c.start, end, 99, range, two);
    const TrialTimes reduced = RunReducedTrials(r, 99, range, two);
    ASSERT_EQ(reduced.times.size(), whole.times.size());
    // ASSERT_EQ on doubles: each reduced time must be identical to the whole network's, not merely
    // close.
    for (size_t i = 0; i < whole.times.size(); ++i)
        ASSERT_EQ(reduced.times[i], whole.times[i]) << "trial " << range.first + int64_t(i);
    MonteCarloControl one;
    one.threads = 1;
    // One thread must give the same times as two.
    EXPECT_EQ(RunReducedTrials(r, 99, range, one).times, whole.times) << "on one thread";
}

// Every part of every compound pinned working and failed at once, as the
// compound's survival with that one part pinned gives it.
TEST_P(Reduction, PinsEveryPartOfACompoundAtOnceAsOneByOne)
{
    const Case& c = GetParam();
    const GeneralNetwork network = c.network();
    // Runs for every case, reduced or not, over each element the reduction lists.
    const NetworkReduction r = ReduceNetwork(network, c.start, c.end(network));
    for (const ReducedElement& e : r.elements)
        for (double t : {0.0, c.t, 30.0 * c.t}) {
            // One entry per part, each holding the compound's survival with that part pinned
            // working and pinned failed.
            const std::vector<PinnedSurvival> all = PinnedSurvivalsAt(e.survival, t);
            ASSERT_EQ(all.size(), e.parts.size());
            for (size_t k = 0; k < all.size(); ++k)
                for (const bool works : {true, false}) {
                    const SurvivalPair one = CompoundSurvivalAt(e.survival, t, int32_t(k), works);
                    const SurvivalPair& at = works ? all[k].works : all[k].failed;
                    const std::string what = "part " + std::to_string(k) + (works ? " working" : " failed") +
                                             " at " + std::to_string(t);
                    // Relative tolerance 1e-13; where the one-by-one value is 0 the two must be
                    // equal.
                    EXPECT_NEAR(at.works, one.works, 1e-13 * one.works) << what;
                    EXPECT_NEAR(at.fails, one.fails, 1e-13 * one.fails) << what;
                }
        }
}

// A compound's minimal cut sets over its parts: one part of a series, one cut
// of every branch of a parallel; none where a part never fails.
std::vector<std::vector<int32_t>> CompoundCuts(const ReducedElement& e)
{
    using Family = std::vector<std::vector<int32_t>>;
    std::vector<Family> stack;
    // Parts are consumed in order, so Exponential terms must cover part_rates and parts front to
    // back.
    size_t part = 0;
    for (const CompoundTerm& term : e.survival.terms) {
        if (term.step == CompoundStep::Exponential) {
            Family cuts;
            for (int32_t k = 0; k < term.count; ++k, ++part)
                if (e.survival.part_rates[part] > 0.0) cuts.push_back({e.parts[part]});
            stack.push_back(cuts);
            continue;
        }
        // Series starts from no cuts to append to; Parallel starts from one empty cut, the
        // identity of the product.
        Family joined = term.step == CompoundStep::Series ? Family{} : Family{{}};
        // The last count families on the stack are this term's operands.
        for (size_t i = stack.size() - size_t(term.count); i < stack.size(); ++i) {
            if (term.step == CompoundStep::Series) {
                joined.insert(joined.end(), stack[i].begin(), stack[i].end());
                continue;
            }
            Family product;
            for (const std::vector<int32_t>& a : joined)
                for (const std::vector<int32_t>& b : stack[i]) {
                    product.push_back(a);
                    product.back().insert(product.back().end(), b.begin(), b.end());
                }
            joined = product;
        }
        // Pops the operands and pushes their combination in their place.
        stack.resize(stack.size() - size_t(term.count));
        stack.push_back(joined);
    }
    // After all terms one family is left: the whole compound's cuts.
    return stack.back();
}

// The reduced diagram's minimal cut sets, each compound opened into its own,
// are the whole network's up to an order, with the same probabilities.
TEST_P(Reduction, OpensItsCutSetsIntoTheWholeNetworksCutSets)
{
    constexpr int32_t kOrder = 4;
    const Case& c = GetParam();
    const GeneralNetwork network = c.network();
    const int32_t end = c.end(network);
    const NetworkReduction r = ReduceNetwork(network, c.start, end);
    if (!r.reduced) return;
    const FrontierDiagram whole(network, c.start, end);
    const std::unique_ptr<FrontierDiagram> reduced = BuildReducedDiagram(r);
    const int32_t nodes = static_cast<int32_t>(network.nodes.size());
    // Maps an original element number, nodes first and links after them, to its position in the
    // whole diagram's element list.
    const auto whole_index = [&](int32_t element) {
        const GeneralElement named = element < nodes ? GeneralElement{ElementKind::Node, element}
                                                     : GeneralElement{ElementKind::Link, element - nodes};
        return int32_t(std::find(whole.Elements().begin(), whole.Elements().end(), named) - whole.Elements().begin());
    };
    // Returns the original node or link rate of a whole-diagram element, for recomputing cut
    // probabilities.
    const auto rate_of = [&](int32_t index) {
        const GeneralElement& e = whole.Elements()[size_t(index)];
        return e.kind == ElementKind::Node ? network.nodes[size_t(e.index)].rate : network.links[size_t(e.index)].rate;
    };
    // An opened set holds at least as many elements as the reduced one.
    const int32_t order = std::min(kOrder, whole.Diagram().element_count);
    const CutSets expected = DiagramCutSets(whole.Diagram(), order, c.t);
    // The reduced diagram has fewer elements, so its order is capped again.
    const CutSets opened = DiagramCutSets(reduced->Diagram(), std::min(order, reduced->Diagram().element_count), c.t);
    // The orders both list whole: a reduced set of order k opens into sets of order k or more.
    const int32_t whole_orders = std::min(expected.whole_orders, opened.whole_orders);
    // Both must list at least the first and second orders, or the first alone if that is all.
    ASSERT_GE(whole_orders, std::min(order, 2));
    std::vector<std::vector<CutSet>> by_order(static_cast<size_t>(order));
    // The reduction lists its elements with the reduced network's nodes first and links after, so
    // a link's position is the node count plus its index.
    const int32_t reduced_nodes = static_cast<int32_t>(r.network.nodes.size());
    for (const std::vector<CutSet>& sets : opened.by_order)
        for (const CutSet& set : sets) {
            // Starts from one empty set; each reduced element multiplies in its compound's cuts.
            std::vector<std::vector<int32_t>> products{{}};
            for (int32_t v : set.elements) {
                const GeneralElement& e = reduced->Elements()[size_t(v)];
                const ReducedElement& compound =
                    r.elements[size_t(e.kind == ElementKind::Node ? e.index : reduced_nodes + e.index)];
                std::vector<std::vector<int32_t>> next;
                for (const std::vector<int32_t>& a : products)
                    for (const std::vector<int32_t>& b : CompoundCuts(compound)) {
                        next.push_back(a);
                        for (int32_t part : b) next.back().push_back(whole_index(part));
                    }
                products = next;
            }
            for (std::vector<int32_t>& elements : products) {
                // Sets opened past the order cannot be compared and are skipped.
                if (int32_t(elements.size()) > order) continue;
                std::sort(elements.begin(), elements.end());
                double probability = 1.0;
                // Each element fails with probability 1 - exp(-rate t), taken through expm1 so
                // small products keep their digits.
                for (int32_t e : elements) probability *= -std::expm1(-rate_of(e) * c.t);
                by_order[elements.size() - 1].push_back(CutSet{elements, probability});
            }
        }
    for (int32_t k = 0; k < whole_orders; ++k) {
        std::vector<CutSet>& got = by_order[size_t(k)];
        const std::vector<CutSet>& want = expected.by_order[size_t(k)];
        // Sorted so the opened sets can be compared with the whole network's set by set.
        SortCutSets(got);
        ASSERT_EQ(got.size(), want.size()) << "order " << k + 1;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].elements, want[i].elements) << "order " << k + 1 << ", set " << i;
            EXPECT_NEAR(got[i].probability, want[i].probability, 1e-12 * want[i].probability);
        }
    }
}

// gtest parameter names allow only letters, digits and underscores, so "grid 4 x 4" becomes
// "grid_4_x_4".
INSTANTIATE_TEST_SUITE_P(Networks, Reduction, testing::ValuesIn(Cases()), [](const testing::TestParamInfo<Case>& i) {
    std::string name;
    for (char ch : i.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// What each shape reduces to, counted.
TEST(NetworkReduction, CountsWhatItDropsAndMerges)
{
    // From 0 to 4 the cycle of 8 is two chains of three nodes and four links each.
    const NetworkReduction cycle = ReduceNetwork(Cycle(8, 1e-4, 2e-4), 0, 4);
    EXPECT_EQ(cycle.counts.nodes_after, 2);
    EXPECT_EQ(cycle.counts.links_after, 1) << "two chains in parallel: one compound element";
    // The six inner nodes merge into series; the two chains then merge in parallel.
    EXPECT_EQ(cycle.counts.series_nodes, 6);
    EXPECT_EQ(cycle.counts.parallel_links, 1);
    EXPECT_TRUE(cycle.HasCompounds());
    // Six nodes and eight links make the fourteen parts.
    EXPECT_EQ(cycle.elements.back().parts.size(), 14u) << "every other node and link of the cycle";

    const NetworkReduction offshoots = ReduceNetwork(GridWithOffshoots(), 0, 8);
    EXPECT_EQ(offshoots.counts.dropped_nodes, 7) << "the tree of 3, the triangle's 2, the block's 2";
    // Three links each for the tree, the triangle and the block past the end.
    EXPECT_EQ(offshoots.counts.dropped_links, 9);
    EXPECT_EQ(offshoots.counts.series_nodes, 2) << "the grid's two corners off the pair";

    const NetworkReduction chains = ReduceNetwork(Subdivided(Grid(3, 3, 1e-4, 1e-4), 3, 1e-4), 0, 8);
    // Nine grid nodes plus two new nodes on each of the twelve links.
    EXPECT_EQ(chains.counts.nodes_before, 9 + 12 * 2);
    EXPECT_EQ(chains.counts.nodes_after, 7) << "the grid less its two free corners";
    EXPECT_EQ(chains.counts.links_after, 10);
    EXPECT_FALSE(chains.HasCompounds()) << "chains alone stay exponentials";
    for (const GeneralLink& link : chains.network.links) {
        // A chain of three 1e-4 links and two 1e-4 nodes sums to 5e-4; two such chains and a
        // corner node sum to 2 x 5e-4 + 1e-4 = 1.1e-3.
        const bool corner = std::fabs(link.rate - 1.1e-3) < 1e-15;
        EXPECT_TRUE(corner || std::fabs(link.rate - 5e-4) < 1e-15)
            << link.rate << ": three links and two nodes summed, or two such chains and a corner";
    }
}

TEST(NetworkReduction, LeavesWholeWhatItMustNotOrNeedNotReduce)
{
    GeneralNetwork directed = Cycle(6, 1e-4, 1e-4);
    directed.links[2].directed = true;
    EXPECT_FALSE(ReduceNetwork(directed, 0, 3).reduced)
        << "directed links: no chain is merged, and every element here is on a path";
    const NetworkReduction pruned = ReduceNetwork(DirectedWithDeadEnds(), 0, 3);
    // Nodes 6 and 7 and their two links, off every path as DirectedWithDeadEnds builds them.
    EXPECT_EQ(pruned.counts.dropped_nodes, 2);
    EXPECT_EQ(pruned.counts.dropped_links, 2);
    // No series merges, though the cycle's nodes each have two links, as with the directed cycle
    // above.
    EXPECT_EQ(pruned.counts.series_nodes, 0);
    GeneralNetwork apart = Grid(2, 2, 1e-4, 1e-4);
    apart.nodes.push_back({"alone", 1e-4, {}, {}, {}});
    // The added node 4 has no links, so no path reaches it.
    EXPECT_FALSE(ReduceNetwork(apart, 0, 4).reduced) << "not joined: the engines say so";
    // Every node of the complete graph on four has three links, and all lie on paths.
    EXPECT_FALSE(ReduceNetwork(Complete(4, 1e-4, 1e-4), 0, 1).reduced) << "nothing to reduce";
    EXPECT_FALSE(ReduceNetwork(Grid(2, 2, 1e-4, 1e-4), 0, 0).reduced) << "the same node";
    GeneralNetwork bad = Cycle(5, 1e-4, 1e-4);
    // A negative rate stops the reduction.
    bad.links[1].rate = -1.0;
    EXPECT_FALSE(ReduceNetwork(bad, 0, 2).reduced) << "a rate the engines refuse";
}

// A trial's lifetime of a compound: the least over a series, the largest over a parallel.
TEST(NetworkReduction, FoldsLifetimesByMinimumInSeriesAndMaximumInParallel)
{
    GeneralNetwork n = NodesOnly(3, 1e-4);
    AddLink(n, 0, 2, 1e-3);  // element 3
    AddLink(n, 2, 1, 1e-3);  // element 4
    AddLink(n, 0, 1, 1e-3);  // element 5
    // Node 2 with links 3 and 4 forms a series, in parallel with link 5: nodes 0 and 1 plus one
    // compound link remain.
    const NetworkReduction r = ReduceNetwork(n, 0, 1);
    ASSERT_TRUE(r.reduced);
    ASSERT_EQ(r.elements.size(), 3u);  // the two nodes and one link
    // Lifetimes by original element: nodes 0, 1, 2 live 10, 20, 5 and links 3, 4, 5 live 7, 8, 3.
    const std::vector<double> lives{10.0, 20.0, 5.0, 7.0, 8.0, 3.0};
    std::vector<double> folded(3);
    // Built from the reduction; Fold maps whole-network lifetimes to one lifetime per reduced
    // element.
    LifetimeFold fold(r);
    fold.Fold(lives.data(), folded.data());
    EXPECT_EQ(folded[0], 10.0);
    EXPECT_EQ(folded[1], 20.0);
    EXPECT_EQ(folded[2], 5.0) << "max(min(7, 5, 8), 3)";
}

// A compound's survival keeps its relative digits where 1 - R is tiny.
TEST(CompoundSurvival, KeepsTheDigitsOfATinyFailureProbability)
{
    CompoundSurvival parallel;
    // Part 0 alone in parallel with parts 1 and 2 in series, the series acting as one exponential
    // of rate 5e-9.
    parallel.terms = {{CompoundStep::Exponential, 1}, {CompoundStep::Exponential, 2}, {CompoundStep::Parallel, 2}};
    parallel.part_rates = {1e-9, 2e-9, 3e-9};
    const SurvivalPair p = CompoundSurvivalAt(parallel, 1.0);
    // The parallel fails only when both branches fail: q1 times q23, taken directly so no 1 - R
    // subtraction loses digits.
    const double q1 = -std::expm1(-1e-9), q23 = -std::expm1(-5e-9);
    EXPECT_NEAR(p.fails, q1 * q23, 1e-15 * q1 * q23);
    // R is within rounding of 1 and comes out exactly 1.0.
    EXPECT_EQ(p.works, 1.0);
    // Part 0 pinned failed leaves the second branch alone, failing with q23.
    const SurvivalPair pinned = CompoundSurvivalAt(parallel, 1.0, 0, false);
    EXPECT_NEAR(pinned.fails, q23, 1e-15 * q23) << "the first part failed";
    const double q3 = -std::expm1(-3e-9);
    // Part 1 pinned working leaves part 2 alone in its branch, so the parallel fails with q1 times
    // q3.
    EXPECT_NEAR(CompoundSurvivalAt(parallel, 1.0, 1, true).fails, q1 * q3, 1e-15 * q1 * q3)
        << "a part of the second branch works: the branch fails with its other part";
}

// A product below the least normal double is 0, not the least subnormal at
// which rounding would leave it however many parts failed with it.
TEST(CompoundSurvival, AFailureProbabilityPastTheDoublesIsZero)
{
    CompoundSurvival parallel;
    for (int k = 0; k < 6000; ++k) {
        parallel.terms.push_back({CompoundStep::Exponential, 1});
        // Rates run from 1e-3 up to 1e-3 times 13/7 in a cycle of seven.
        parallel.part_rates.push_back(1e-3 * (1.0 + (k % 7) / 7.0));
    }
    parallel.terms.push_back({CompoundStep::Parallel, 6000});
    // With failure probabilities near 0.85, 6000 factors give about 1e-423, below the least
    // subnormal double.
    const SurvivalPair p = CompoundSurvivalAt(parallel, 1500.0);  // each part failed with probability 0.78 to 0.93
    EXPECT_EQ(p.fails, 0.0);
    const std::vector<PinnedSurvival> pinned = PinnedSurvivalsAt(parallel, 1500.0);
    // Pinning one part either way leaves 5999 factors, still far below the doubles, so both stay
    // 0.
    EXPECT_EQ(pinned[5].failed.fails, 0.0);
    EXPECT_EQ(pinned[5].works.fails, 0.0);
}

}  // namespace
