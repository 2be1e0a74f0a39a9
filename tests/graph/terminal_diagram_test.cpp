// The K-terminal frontier diagram against an independent brute force over
// every state of the elements, closed forms, the two-terminal diagram it must
// reproduce, and a Monte Carlo estimate on networks too large to enumerate.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/exception.h"
#include "graph/frontier_builder.h"
#include "graph/frontier_diagram.h"
#include "graph/frontier_importance.h"
#include "graph/frontier_order.h"
#include "graph/frontier_sweep.h"
#include "tests/graph/frontier_fixtures.h"

using namespace velmira;

namespace {

// Bit i of a state: variable i works. Variables are the nodes, then the links,
// of rate above 0; the rest always work.
class TerminalBruteForce {
public:
    TerminalBruteForce(const GeneralNetwork& network, const std::vector<int32_t>& terminals)
        : network_(network), terminals_(terminals), node_bit_(network.nodes.size(), -1),
          link_bit_(network.links.size(), -1)
    {
        for (size_t v = 0; v < network.nodes.size(); ++v)
            if (network.nodes[v].rate > 0) node_bit_[v] = Variable(network.nodes[v].rate);
        for (size_t i = 0; i < network.links.size(); ++i)
            if (network.links[i].rate > 0) link_bit_[i] = Variable(network.links[i].rate);
        works_.resize(size_t{1} << rates_.size());
        for (uint32_t s = 0; s < works_.size(); ++s) works_[s] = Works(s);
    }

    // R(t), or U(t) = the states that fail; with forced >= 0, that variable
    // held working (up) or failed.
    double Sum(double t, bool working, int32_t forced = -1, bool up = true) const
    {
        double sum = 0.0;
        for (uint32_t s = 0; s < works_.size(); ++s) {
            if (works_[s] != working) continue;
            if (forced >= 0 && ((s >> forced & 1) != 0) != up) continue;
            double p = 1.0;
            for (size_t i = 0; i < rates_.size(); ++i)
                if (static_cast<int32_t>(i) != forced)
                    p *= (s >> i & 1) ? std::exp(-rates_[i] * t) : -std::expm1(-rates_[i] * t);
            sum += p;
        }
        return sum;
    }
    int32_t NodeBit(int32_t v) const { return node_bit_[static_cast<size_t>(v)]; }
    int32_t LinkBit(int32_t i) const { return link_bit_[static_cast<size_t>(i)]; }

private:
    int32_t Variable(double rate)
    {
        rates_.push_back(rate);
        return static_cast<int32_t>(rates_.size() - 1);
    }
    bool Up(int32_t bit, uint32_t s) const { return bit < 0 || (s >> bit & 1); }

    bool Works(uint32_t s) const
    {
        std::vector<int32_t> parent(network_.nodes.size());
        std::iota(parent.begin(), parent.end(), 0);
        const std::function<int32_t(int32_t)> find = [&](int32_t v) {
            return parent[size_t(v)] == v ? v : parent[size_t(v)] = find(parent[size_t(v)]);
        };
        for (const int32_t v : terminals_)
            if (!Up(node_bit_[size_t(v)], s)) return false;
        for (size_t i = 0; i < network_.links.size(); ++i) {
            const GeneralLink& l = network_.links[i];
            if (Up(link_bit_[i], s) && Up(node_bit_[size_t(l.from)], s) && Up(node_bit_[size_t(l.to)], s))
                parent[size_t(find(l.from))] = find(l.to);
        }
        for (const int32_t v : terminals_)
            if (find(v) != find(terminals_[0])) return false;
        return true;
    }

    const GeneralNetwork& network_;
    std::vector<int32_t> terminals_;
    std::vector<int32_t> node_bit_, link_bit_;
    std::vector<double> rates_;
    std::vector<bool> works_;
};

struct BruteCase {
    std::string name;
    GeneralNetwork network;
    std::vector<int32_t> terminals;
};

// Rates differ per element, so that a variable mixed up with another shows.
GeneralNetwork Varied(GeneralNetwork network, bool nodes_fail)
{
    for (size_t v = 0; v < network.nodes.size(); ++v)
        network.nodes[v].rate = nodes_fail && v % 3 != 1 ? 0.05 + 0.03 * double(v % 4) : 0.0;
    for (size_t i = 0; i < network.links.size(); ++i) network.links[i].rate = 0.1 + 0.07 * double(i % 5);
    return network;
}

// 0 - 1 - 2 - 3 and 4 - 5 - 6 joined by the bridge 3 - 4, with a triangle at each side.
GeneralNetwork Bridged()
{
    GeneralNetwork network = NodesOnly(8, 0.0);
    for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 4}, {6, 7}, {5, 7}})
        AddLink(network, a, b, 0.0);
    return network;
}

// A tree: 0 at the root, 1 and 2 below it, 3, 4 below 1, 5, 6 below 2, 7 below 6.
GeneralNetwork Tree()
{
    GeneralNetwork network = NodesOnly(8, 0.0);
    for (auto [a, b] : {std::pair{0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {6, 7}}) AddLink(network, a, b, 0.0);
    return network;
}

std::vector<BruteCase> BruteCases()
{
    std::vector<int32_t> all_k4{0, 1, 2, 3};
    return {
        {"cycle of 7, 3 terminals", Varied(Cycle(7, 0, 0), false), {0, 2, 5}},
        {"cycle of 7, 3 terminals, nodes failing", Varied(Cycle(7, 0, 0), true), {0, 2, 5}},
        {"K4, all terminals", Varied(Complete(4, 0, 0), false), all_k4},
        {"K4, all terminals, nodes failing", Varied(Complete(4, 0, 0), true), all_k4},
        {"3 x 3 grid, corners", Varied(Grid(3, 3, 0, 0), false), {0, 2, 6, 8}},
        {"3 x 3 grid, corners, nodes failing", Varied(Grid(3, 3, 0, 0), true), {8, 0, 6, 2}},
        {"3 x 3 grid, centre and a middle", Varied(Grid(3, 3, 0, 0), true), {4, 1, 7}},
        {"tree, leaves", Varied(Tree(), true), {3, 5, 7}},
        {"bridge, 3 terminals", Varied(Bridged(), true), {0, 7, 3}},
        {"bridge, all terminals", Varied(Bridged(), false), {0, 1, 2, 3, 4, 5, 6, 7}},
    };
}

TEST(TerminalDiagram, MatchesBruteForceOverEveryState)
{
    for (const BruteCase& c : BruteCases()) {
        const FrontierDiagram diagram(c.network, c.terminals);
        const TerminalBruteForce brute(c.network, c.terminals);
        for (double t : {0.0, 0.3, 1.0, 2.5}) {
            EXPECT_NEAR(diagram.Reliability(t), brute.Sum(t, true), 1e-12) << c.name << " at t = " << t;
            std::vector<double> values;
            EXPECT_NEAR(diagram.Unreliability(t, values), brute.Sum(t, false), 1e-12) << c.name << " at t = " << t;
        }
    }
}

// The Birnbaum measure is R with the element working less R with it failed:
// the importance read off the diagram must see the same system.
TEST(TerminalDiagram, BirnbaumMatchesBruteForce)
{
    for (const BruteCase& c : BruteCases()) {
        const FrontierDiagram diagram(c.network, c.terminals);
        const TerminalBruteForce brute(c.network, c.terminals);
        const double t = 0.7;
        std::vector<double> birnbaum;
        FrontierBirnbaum(diagram, t, birnbaum);
        for (size_t v = 0; v < diagram.VariableOrder().size(); ++v) {
            const GeneralElement& e = diagram.VariableOrder()[v];
            const int32_t bit = e.kind == ElementKind::Node ? brute.NodeBit(e.index) : brute.LinkBit(e.index);
            const double expected = brute.Sum(t, true, bit, true) - brute.Sum(t, true, bit, false);
            EXPECT_NEAR(birnbaum[v], expected, 1e-12) << c.name << ", variable " << v;
        }
    }
}

// The subtree spanning the terminals must all work; nothing else matters.
TEST(TerminalDiagram, TreeIsTheProductOverTheSpanningSubtree)
{
    GeneralNetwork tree = Varied(Tree(), true);
    const std::vector<int32_t> terminals{3, 4, 7};
    // Spanning 3, 4, 7: nodes 3 1 4 0 2 6 7, links 1-3, 1-4, 0-1, 0-2, 2-6, 6-7 (indices 2, 3, 0, 1, 5, 6).
    double rate = 0.0;
    for (int32_t v : {3, 1, 4, 0, 2, 6, 7}) rate += tree.nodes[size_t(v)].rate;
    for (int32_t i : {2, 3, 0, 1, 5, 6}) rate += tree.links[size_t(i)].rate;
    const FrontierDiagram diagram(tree, terminals);
    for (double t : {0.2, 1.0, 3.0}) EXPECT_NEAR(diagram.Reliability(t), std::exp(-rate * t), 1e-14) << t;
    EXPECT_NEAR(diagram.Mttf(), 1.0 / rate, 1e-9 / rate);
}

// All n nodes of a cycle of perfect nodes stay joined while at most one link
// has failed: p^n + n p^(n-1) q; its integral is 1/(n l) + n/((n-1) l) - 1/l.
TEST(TerminalDiagram, AllTerminalCycleHasItsClosedForm)
{
    for (int32_t n : {3, 6, 12}) {
        const double rate = 0.4;
        std::vector<int32_t> all(static_cast<size_t>(n));
        std::iota(all.begin(), all.end(), 0);
        const FrontierDiagram diagram(Cycle(n, 0.0, rate), all);
        for (double t : {0.1, 1.0, 4.0}) {
            const double p = std::exp(-rate * t), q = -std::expm1(-rate * t);
            const double expected = std::pow(p, n) + n * std::pow(p, n - 1) * q;
            EXPECT_NEAR(diagram.Reliability(t), expected, 1e-14) << n << " at " << t;
        }
        const double mttf = 1.0 / (n * rate) + n / ((n - 1) * rate) - 1.0 / rate;
        EXPECT_NEAR(diagram.Mttf(), mttf, 1e-9 * mttf) << n;
    }
}

// Hundreds of nodes enter between the two decisions of a long cycle, more
// than the labels have room for: they are renumbered on the way. Both links
// failing parts node 150 from nodes 0 and 450; either alone parts nothing.
TEST(TerminalDiagram, LongRunsBetweenDecisionsKeepTheirBlocks)
{
    GeneralNetwork cycle = Cycle(600, 0.0, 0.0);
    const double rate = 0.3;
    cycle.links[0].rate = cycle.links[300].rate = rate;
    const FrontierDiagram diagram(cycle, std::vector<int32_t>{0, 150, 450});
    for (double t : {0.5, 2.0}) {
        const double q = -std::expm1(-rate * t);
        EXPECT_NEAR(diagram.Reliability(t), 1.0 - q * q, 1e-14) << t;
    }
}

struct PairCase {
    std::string name;
    GeneralNetwork network;
    int32_t start, end;
};

std::vector<PairCase> PairCases()
{
    GeneralNetwork one_way = Varied(Grid(3, 3, 0, 0), true);
    one_way.links[2].directed = one_way.links[5].directed = true;
    return {
        {"3 x 4 grid, nodes failing", Varied(Grid(3, 4, 0, 0), true), 0, 11},
        {"dodecahedron", Dodecahedron(0.01, 0.1), 3, 17},
        {"K5, nodes failing", Varied(Complete(5, 0, 0), true), 4, 1},
        {"3 x 3 grid, one-way links", one_way, 0, 8},
    };
}

// Two terminals are today's two-terminal diagram: the same nodes, the same values.
TEST(TerminalDiagram, TwoTerminalsGiveTheTwoTerminalDiagramBitForBit)
{
    for (const PairCase& c : PairCases()) {
        const FrontierDiagram pair(c.network, c.start, c.end);
        const FrontierDiagram terminals(c.network, std::vector<int32_t>{c.start, c.end});
        ASSERT_EQ(terminals.DiagramSize(), pair.DiagramSize()) << c.name;
        EXPECT_EQ(terminals.Diagram().root, pair.Diagram().root) << c.name;
        for (size_t k = 0; k < pair.Diagram().nodes.size(); ++k) {
            const DiagramNode &a = pair.Diagram().nodes[k], &b = terminals.Diagram().nodes[k];
            ASSERT_TRUE(a.variable == b.variable && a.low == b.low && a.high == b.high) << c.name << ", node " << k;
        }
        for (double t : {0.1, 1.0, 5.0}) {
            EXPECT_EQ(terminals.Reliability(t), pair.Reliability(t)) << c.name;
            std::vector<double> values;
            EXPECT_EQ(terminals.Unreliability(t, values), pair.Unreliability(t, values)) << c.name;
        }
        EXPECT_EQ(terminals.Mttf(), pair.Mttf()) << c.name;
    }
}

// The K-terminal state itself, given only two terminals, must describe the
// two-terminal system: its reduced diagram is the same function in the same
// variable order, so as many nodes and the same values.
TEST(TerminalDiagram, TerminalStatesWithTwoTerminalsAgreeWithPartitions)
{
    for (const PairCase& c : PairCases()) {
        if (c.network.HasDirectedLinks()) continue;
        const FrontierDiagram pair(c.network, c.start, c.end, kFrontierBudget, FrontierOrder::BreadthFirst);
        const std::vector<int32_t> links = LinkOrder(c.network, c.start, FrontierOrder::BreadthFirst);
        const FrontierSweep sweep = PlanTerminalSweep(c.network, {c.start, c.end}, links);
        BudgetMeter meter(kFrontierBudget, c.name);
        DecisionDiagram diagram;
        diagram.rates = sweep.rates;
        diagram.root = BuildTerminalDiagram(sweep, meter, c.name, diagram.nodes);
        EXPECT_EQ(static_cast<int64_t>(diagram.nodes.size()), pair.DiagramSize()) << c.name;
        for (double t : {0.1, 1.0, 5.0}) {
            std::vector<double> values;
            EXPECT_NEAR(DiagramReliability(diagram, t, values), pair.Reliability(t), 1e-14) << c.name;
        }
    }
}

// links only failing, each working with probability p: the share of draws
// in which every terminal is reached from the first by a search.
double MonteCarloReliability(const GeneralNetwork& network, const std::vector<int32_t>& terminals, double p,
                             int32_t samples, uint32_t seed)
{
    std::vector<std::vector<std::pair<int32_t, size_t>>> adjacent(network.nodes.size());
    for (size_t i = 0; i < network.links.size(); ++i) {
        adjacent[size_t(network.links[i].from)].push_back({network.links[i].to, i});
        adjacent[size_t(network.links[i].to)].push_back({network.links[i].from, i});
    }
    std::mt19937_64 random(seed);
    std::bernoulli_distribution draw(p);
    int32_t joined = 0;
    std::vector<char> up(network.links.size()), seen(network.nodes.size());
    for (int32_t s = 0; s < samples; ++s) {
        for (size_t i = 0; i < up.size(); ++i) up[i] = draw(random);
        std::fill(seen.begin(), seen.end(), 0);
        std::vector<int32_t> queue{terminals[0]};
        seen[size_t(terminals[0])] = 1;
        for (size_t k = 0; k < queue.size(); ++k)
            for (auto [w, i] : adjacent[size_t(queue[k])])
                if (up[i] && !seen[size_t(w)]) seen[size_t(w)] = 1, queue.push_back(w);
        bool all = true;
        for (int32_t v : terminals) all = all && seen[size_t(v)];
        joined += all;
    }
    return double(joined) / samples;
}

struct LargeCase {
    std::string name;
    GeneralNetwork network;
};

// All-terminal reliability at t = 1 with every link working with
// probability 0.9, within the 99.9 % interval of 20 000 plain draws.
TEST(TerminalDiagram, AllTerminalReliabilityAgreesWithMonteCarlo)
{
    const double p = 0.9, rate = -std::log(p);
    for (const LargeCase& c : {LargeCase{"dodecahedron", Dodecahedron(0.0, rate)},
                               LargeCase{"6 x 6 grid", Grid(6, 6, 0.0, rate)}}) {
        std::vector<int32_t> all(c.network.nodes.size());
        std::iota(all.begin(), all.end(), 0);
        const auto begin = std::chrono::steady_clock::now();
        const FrontierDiagram diagram(c.network, all);
        const double exact = diagram.Reliability(1.0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::cout << "All-terminal reliability of the " << c.name << " at p = 0.9: " << std::setprecision(15) << exact
                  << " (" << diagram.DiagramSize() << " diagram nodes, built and evaluated in " << seconds
                  << " s)\n";
        RecordProperty(c.name + " reliability", std::to_string(exact));
        constexpr int32_t kSamples = 20000;
        const double estimate = MonteCarloReliability(c.network, all, p, kSamples, 20261217u);
        const double half_width = 3.2905 * std::sqrt(exact * (1.0 - exact) / kSamples);
        EXPECT_NEAR(estimate, exact, half_width) << c.name;
        EXPECT_GT(exact, 0.0) << c.name;
        EXPECT_LT(exact, 1.0) << c.name;
    }
}

TEST(TerminalDiagram, RefusesTerminalsWithoutMeaning)
{
    GeneralNetwork two_parts = Cycle(4, 0.1, 0.1);
    two_parts.nodes.push_back({"lone", 0.1, {}, {}, {}});
    two_parts.nodes.push_back({"other", 0.1, {}, {}, {}});
    AddLink(two_parts, 4, 5, 0.1);
    GeneralNetwork one_way = Cycle(4, 0.1, 0.1);
    one_way.links[0].directed = true;
    const GeneralNetwork perfect = Cycle(5, 0.0, 0.0);
    struct Refusal {
        std::string name;
        const GeneralNetwork& network;
        std::vector<int32_t> terminals;
        std::string says;
    };
    const GeneralNetwork cycle = Cycle(4, 0.1, 0.1);
    for (const Refusal& r : std::vector<Refusal>{
             {"one terminal", cycle, {2}, "1 terminal was given; choose at least two"},
             {"none", cycle, {}, "0 terminals were given"},
             {"out of range", cycle, {0, 1, 4}, "The terminal 4 is not a node of the network"},
             {"negative", cycle, {-1, 1}, "The terminal -1 is not a node"},
             {"repeated", cycle, {0, 2, 0}, "is given twice"},
             {"apart", two_parts, {0, 2, 5}, "is cut off from"},
             {"never fails", perfect, {0, 2, 4}, "never fail"},
             {"one-way links", one_way, {0, 1, 2}, "links that go one way only, and 3 terminals"},
         }) {
        std::string message;
        try {
            FrontierDiagram diagram(r.network, r.terminals);
        } catch (const Exception& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(r.says), std::string::npos) << r.name << ": " << message;
    }
}

}  // namespace
