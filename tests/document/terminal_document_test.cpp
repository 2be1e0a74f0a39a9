// The document's analyses of a run of K terminals: the forward sweep where
// the K-terminal diagram is refused past its budget, the findings (minimal
// cut sets against a brute force over the elements' failures, the MTTF
// effects against diagrams rebuilt), and the availability's closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "core/exact_limit_error.h"
#include "document/network_document.h"
#include "graph/frontier_diagram.h"
#include "tests/graph/frontier_fixtures.h"

namespace velmira {
namespace {

std::vector<std::string> Ids(const GeneralNetwork& network, const std::vector<int32_t>& nodes)
{
    std::vector<std::string> ids;
    for (int32_t v : nodes) ids.push_back(network.nodes[size_t(v)].id);
    return ids;
}

struct TerminalCase {
    std::string name;
    GeneralNetwork network;
    std::vector<int32_t> terminals;
};

// Rates differ per element, so that one mixed up with another shows.
GeneralNetwork Varied(GeneralNetwork network, bool nodes_fail)
{
    for (size_t v = 0; v < network.nodes.size(); ++v)
        network.nodes[v].rate = nodes_fail && v % 3 != 1 ? 1e-4 * (1 + double(v % 4)) : 0.0;
    for (size_t i = 0; i < network.links.size(); ++i) network.links[i].rate = 2e-4 * (1 + 0.7 * double(i % 5));
    return network;
}

// 0 - 1 - 2 - 0 and 3 - 4 - 5 - 3 joined by 2 - 3: a single link can split them.
GeneralNetwork TwoTriangles()
{
    GeneralNetwork network = NodesOnly(6, 0.0);
    for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 5}, {5, 3}}) AddLink(network, a, b, 0.0);
    return network;
}

std::vector<TerminalCase> Cases()
{
    return {
        {"cycle of 6, 3 terminals, nodes failing", Varied(Cycle(6, 0, 0), true), {0, 2, 4}},
        {"K4, all terminals, nodes failing", Varied(Complete(4, 0, 0), true), {0, 1, 2, 3}},
        {"3 x 3 grid, corners", Varied(Grid(3, 3, 0, 0), false), {0, 2, 6, 8}},
        {"3 x 3 grid, corners, nodes failing", Varied(Grid(3, 3, 0, 0), true), {8, 0, 6, 2}},
        {"two triangles, 3 terminals, nodes failing", Varied(TwoTriangles(), true), {0, 4, 5}},
    };
}

// Whether the failure of the elements in failed (bit i: Elements()[i])
// splits the terminals: one of them failed, or two in different pieces of
// what works. Shares nothing with the diagram.
bool Splits(const GeneralNetwork& network, const std::vector<GeneralElement>& elements,
            const std::vector<int32_t>& terminals, uint32_t failed)
{
    std::vector<bool> node_down(network.nodes.size(), false), link_down(network.links.size(), false);
    for (size_t i = 0; i < elements.size(); ++i)
        if (failed >> i & 1)
            (elements[i].kind == ElementKind::Node ? node_down : link_down)[size_t(elements[i].index)] = true;
    std::vector<int32_t> parent(network.nodes.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&](int32_t v) {
        while (parent[size_t(v)] != v) v = parent[size_t(v)];
        return v;
    };
    for (size_t i = 0; i < network.links.size(); ++i) {
        const GeneralLink& link = network.links[i];
        if (!link_down[i] && !node_down[size_t(link.from)] && !node_down[size_t(link.to)])
            parent[size_t(root(link.from))] = root(link.to);
    }
    for (int32_t v : terminals)
        if (node_down[size_t(v)] || root(v) != root(terminals[0])) return true;
    return false;
}

// The minimal cut sets up to order, each as its elements ascending, by order.
std::vector<std::vector<std::vector<int32_t>>> BruteCutSets(const GeneralNetwork& network,
                                                           const std::vector<GeneralElement>& elements,
                                                           const std::vector<int32_t>& terminals, int32_t order)
{
    std::vector<std::vector<std::vector<int32_t>>> by_order(static_cast<size_t>(order));
    for (uint32_t s = 1; s < uint32_t{1} << elements.size(); ++s) {
        const int32_t size = __builtin_popcount(s);
        if (size > order || !Splits(network, elements, terminals, s)) continue;
        bool minimal = true;
        for (uint32_t rest = s; rest != 0 && minimal; rest &= rest - 1)
            minimal = !Splits(network, elements, terminals, s & ~(rest & -rest));
        if (!minimal) continue;
        std::vector<int32_t> set;
        for (int32_t i = 0; i < int32_t(elements.size()); ++i)
            if (s >> i & 1) set.push_back(i);
        by_order[size_t(size - 1)].push_back(set);
    }
    for (auto& sets : by_order) std::sort(sets.begin(), sets.end());
    return by_order;
}

NetworkDocument Document(const GeneralNetwork& network, const std::vector<int32_t>& terminals)
{
    NetworkDocument document(network, "network");
    document.SetTerminals(Ids(network, terminals));
    return document;
}

// The diagram's paths to failure are the splitting sets: every minimal one
// is found, nothing else, each with its probability of having failed by t.
TEST(TerminalDocument, MinimalCutSetsAreTheSmallestSetsThatSplitTheTerminals)
{
    const double t = 1500.0;
    for (const TerminalCase& c : Cases()) {
        const NetworkFindings f = Document(c.network, c.terminals).FindingsAt(t, 4);
        ASSERT_LE(f.elements.size(), 24u) << c.name;
        const auto expected = BruteCutSets(c.network, f.elements, c.terminals, 4);
        ASSERT_TRUE(f.cut_sets.complete) << c.name;
        for (size_t k = 0; k < expected.size(); ++k) {
            std::vector<std::vector<int32_t>> found;
            for (const CutSet& set : f.cut_sets.by_order[k]) {
                double p = 1.0;
                for (int32_t e : set.elements) p *= -std::expm1(-f.rates[size_t(e)] * t);
                EXPECT_NEAR(set.probability, p, 1e-15 * p) << c.name;
                found.push_back(set.elements);
            }
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected[k]) << c.name << ", order " << k + 1;
        }
    }
}

// Every two links of an all-terminal cycle split it, no one link does; a
// node failing splits it alone, so it is in no larger minimal cut set.
TEST(TerminalDocument, AllTerminalCycleIsCutByEveryPairOfLinks)
{
    const int32_t n = 7;
    for (double node_rate : {0.0, 1e-4}) {
        const GeneralNetwork cycle = Cycle(n, node_rate, 3e-4);
        NetworkDocument document(cycle, "cycle");
        document.SetTerminals({});
        const NetworkFindings f = document.FindingsAt(1000.0, 3);
        ASSERT_TRUE(f.cut_sets.complete);
        EXPECT_TRUE(f.cut_sets.no_higher_orders);
        const size_t nodes = node_rate > 0 ? size_t(n) : 0;
        ASSERT_EQ(f.cut_sets.by_order[0].size(), nodes);
        for (const CutSet& set : f.cut_sets.by_order[0])
            EXPECT_EQ(f.elements[size_t(set.elements[0])].kind, ElementKind::Node);
        ASSERT_EQ(f.cut_sets.by_order[1].size(), size_t(n * (n - 1) / 2));
        for (const CutSet& set : f.cut_sets.by_order[1])
            for (int32_t e : set.elements) EXPECT_EQ(f.elements[size_t(e)].kind, ElementKind::Link);
        EXPECT_TRUE(f.cut_sets.by_order[2].empty());
    }
}

// The MTTF were an element never to fail is the MTTF of the diagram rebuilt
// with its rate 0, and the MTTF's slope by its rate that of the diagrams
// rebuilt with the rate a little off either way.
TEST(TerminalDocument, MttfEffectsAreThoseOfTheDiagramsRebuilt)
{
    for (const TerminalCase& c : Cases()) {
        const NetworkFindings f = Document(c.network, c.terminals).FindingsAt(1000.0, 2);
        EXPECT_EQ(f.mttf, FrontierDiagram(c.network, c.terminals).Mttf()) << c.name;
        ASSERT_EQ(f.mttf_effects.size(), f.elements.size()) << c.name;
        for (size_t i = 0; i < f.elements.size(); ++i) {
            const GeneralElement& e = f.elements[i];
            const auto mttf_at = [&](double rate) {
                GeneralNetwork g = c.network;
                (e.kind == ElementKind::Node ? g.nodes[size_t(e.index)].rate : g.links[size_t(e.index)].rate) = rate;
                return FrontierDiagram(g, c.terminals).Mttf();
            };
            const std::string what = c.name + ", " + f.names[i];
            EXPECT_NEAR(f.mttf_effects[i].mttf_if_perfect, mttf_at(0.0), 1e-8 * f.mttf) << what;
            const double h = 1e-3 * f.rates[i];
            const double slope = (mttf_at(f.rates[i] + h) - mttf_at(f.rates[i] - h)) / (2 * h);
            EXPECT_NEAR(f.mttf_effects[i].dmttf_drate, slope, 1e-5 * (f.mttf * f.mttf + std::fabs(slope))) << what;
            EXPECT_LT(f.mttf_effects[i].dmttf_drate, 0.0) << what;
        }
    }
}

// Past the K-terminal diagram's budget (here a few nodes), R, U and the
// MTTF come from the sweep, the diagram's values; the findings keep the refusal.
TEST(TerminalDocument, SweepsWhereTheTerminalDiagramIsRefusedPastItsBudget)
{
    const GeneralNetwork grid = Grid(5, 5, 1e-4, 2e-4);
    const std::vector<int32_t> corners = {0, 4, 20, 24};
    const FrontierDiagram diagram(grid, corners);
    const std::vector<double> x = {0.0, 800.0, 3000.0};
    FrontierBudget few = kFrontierBudget;
    few.nodes = 500;
    NetworkDocument document = Document(grid, corners);
    const NetworkExact swept = document.ExactAt(x, false, {}, few);
    EXPECT_EQ(swept.engine, NetworkExact::Engine::Sweep);
    EXPECT_GT(swept.sweep_states, diagram.SweepNodes());
    EXPECT_NEAR(swept.mttf, diagram.Mttf(), 1e-13 * diagram.Mttf());
    std::vector<double> values;
    ASSERT_EQ(swept.curve.size(), x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(swept.curve[i].second, diagram.Reliability(x[i], values), 1e-14);
        const double u = diagram.Unreliability(x[i], values);
        EXPECT_NEAR(swept.unreliability[i].second, u, 1e-13 * u);
    }
    EXPECT_THROW(document.FindingsAt(1000.0, 2, few), ExactLimitError);
}

// Each link of an all-terminal cycle up with A = mu / (lambda + mu), on its
// own: the cycle is up while all are, or all but one.
TEST(TerminalDocument, AllTerminalCycleAvailabilityHasItsClosedForm)
{
    const int32_t n = 6;
    const double lambda = 2e-3, mu = 0.05;
    GeneralNetwork cycle = Cycle(n, 0.0, lambda);
    for (GeneralLink& link : cycle.links) link.repair_rate = mu;
    NetworkDocument document(cycle, "cycle");
    document.SetTerminals({});
    const NetworkAvailability a = document.AvailabilityAt({0.0, 30.0});
    const double up = mu / (lambda + mu), down = lambda / (lambda + mu);
    const double expected = std::pow(up, n) + n * std::pow(up, n - 1) * down;
    EXPECT_NEAR(a.availability, expected, 1e-15);
    // Down: two links or more down, at least C(n, 2) down^2 up^(n-2) of it.
    const double pairs = n * (n - 1) / 2 * down * down * std::pow(up, n - 2);
    EXPECT_GT(a.unavailability, pairs);
    EXPECT_NEAR(a.unavailability, 1 - expected, 1e-14);
    // Down from one link down and the rest up, as another of n - 1 fails.
    const double omega = n * std::pow(up, n - 1) * down * (n - 1) * lambda;
    EXPECT_NEAR(a.frequency, omega, 1e-13 * omega);
    ASSERT_EQ(a.at_times.size(), 2u);
    EXPECT_EQ(a.at_times[0].availability, 1.0);
    const double p = up + down * std::exp(-(lambda + mu) * 30.0);
    EXPECT_NEAR(a.at_times[1].availability, std::pow(p, n) + n * std::pow(p, n - 1) * (1 - p), 1e-14);
}

}  // namespace
}  // namespace velmira
