#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/exception.h"
#include "graph/general_monte_carlo.h"
#include "graph/lifetimes.h"
#include "graph/terminal_trials.h"
#include "tests/graph/graph_fixtures.h"

namespace velmira {
namespace {

// Whether the elements living at least level join every terminal to the first.
bool TerminalsJoined(const GeneralNetwork& n, const std::vector<double>& lives, const std::vector<int32_t>& terminals,
                     double level)
{
    const size_t nodes = n.nodes.size();
    std::vector<char> reached(nodes, 0);
    if (lives[size_t(terminals[0])] < level) return false;
    reached[size_t(terminals[0])] = 1;
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t l = 0; l < n.links.size(); ++l) {
            if (lives[nodes + l] < level) continue;
            const auto reach = [&](int32_t from, int32_t to) {
                if (reached[size_t(from)] && !reached[size_t(to)] && lives[size_t(to)] >= level) {
                    reached[size_t(to)] = 1;
                    grew = true;
                }
            };
            reach(n.links[l].from, n.links[l].to);
            reach(n.links[l].to, n.links[l].from);
        }
    }
    for (const int32_t v : terminals)
        if (!reached[size_t(v)]) return false;
    return true;
}

// The largest of the lifetimes at which the elements living at least that
// long still join the terminals, trying every one with a plain search.
double ReferenceTerminalTime(const GeneralNetwork& n, const std::vector<double>& lives,
                             const std::vector<int32_t>& terminals)
{
    std::vector<double> levels(lives);
    std::sort(levels.begin(), levels.end(), std::greater<double>());
    for (const double level : levels)
        if (TerminalsJoined(n, lives, terminals, level)) return level;
    return 0.0;
}

// 0 - 1, 0 - 2, 1 - 3, 1 - 4, 2 - 5, 2 - 6, 5 - 7, each element at a rate of its own.
GeneralNetwork Tree()
{
    GeneralNetwork tree = NodesOnly(8, 0.0);
    for (size_t v = 0; v < tree.nodes.size(); ++v) tree.nodes[v].rate = 1e-3 * (1.0 + 0.1 * double(v));
    const int32_t ends[][2] = {{0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {5, 7}};
    for (size_t l = 0; l < std::size(ends); ++l) AddLink(tree, ends[l][0], ends[l][1], 2e-3 * (1.0 + 0.1 * double(l)));
    return tree;
}

struct PairCase {
    const char* name;
    GeneralNetwork network;
    int32_t start;
    int32_t end;
};

// With two terminals the trials are RunTrials' bit for bit, on networks that
// take each of its ways: the union-find from the words (few rates) and from
// the lifetimes (a rate per link), nodes that fail or never do, parallel links.
TEST(TerminalTrials, TwoTerminalsGiveTheTwoTerminalTimesBitForBit)
{
    std::mt19937 rng(11);
    GeneralNetwork parallel = Grid(5, 5, 1e-3, 2e-3);
    for (const auto& [a, b] : {std::pair<int32_t, int32_t>{6, 7}, {7, 12}, {12, 13}, {6, 7}, {17, 18}})
        AddLink(parallel, a, b, 3e-3);
    std::vector<PairCase> cases;
    cases.push_back({"8 x 8 grid, corners", Grid(8, 8, 1e-3, 2e-3), 0, 63});
    cases.push_back({"12 x 12 grid, short lives", Grid(12, 12, 1e-1, 1e-1), 0, 143});
    cases.push_back({"6 x 6 grid, perfect nodes", Grid(6, 6, 0.0, 2e-4), 0, 35});
    cases.push_back({"random graph, a rate per element", RandomGraph(rng, 30, 60), 3, 17});
    cases.push_back({"K7, perfect nodes", Complete(7, 0.0, 1e-3), 1, 5});
    cases.push_back({"5 x 5 grid with parallel links, inner nodes", parallel, 6, 18});
    cases.push_back({"9-cycle", Cycle(9, 1e-3, 1e-3), 0, 4});
    for (const PairCase& c : cases) {
        const GraphIndex index = GraphIndex::Of(c.network);
        const TrialTimes pair = RunTrials(index, c.start, c.end, 17, {1000, 2000}, Threads(1));
        for (const int32_t threads : {1, 3}) {
            const TrialTimes terminals =
                RunTerminalTrials(index, {c.start, c.end}, 17, {1000, 2000}, Threads(threads));
            ASSERT_EQ(terminals.times.size(), pair.times.size()) << c.name;
            for (size_t i = 0; i < pair.times.size(); ++i)
                ASSERT_EQ(terminals.times[i], pair.times[i]) << c.name << ", trial " << 1000 + i << ", " << threads
                                                             << " threads";
        }
    }
}

// Links that go one way only: two terminals run as RunTrials, more are refused.
TEST(TerminalTrials, OneWayLinksTakeTwoTerminalsOnly)
{
    std::mt19937 rng(5);
    const GeneralNetwork network = RandomGraph(rng, 10, 14, 0.6);
    const GraphIndex index = GraphIndex::Of(network);
    ASSERT_TRUE(index.directed);
    EXPECT_EQ(RunTerminalTrials(index, {0, 9}, 3, {0, 500}).times, RunTrials(index, 0, 9, 3, {0, 500}).times);
    EXPECT_THROW(RunTerminalTrials(index, {0, 4, 9}, 3, {0, 10}), Exception);
    EXPECT_THROW(CheckTerminals(network, index, {0, 4, 9}), Exception);
}

struct TerminalCase {
    const char* name;
    GeneralNetwork network;
    std::vector<int32_t> terminals;
};

// Every trial's time is the reference's from the same lifetimes.
TEST(TerminalTrials, EveryTrialGivesTheReferenceTime)
{
    std::mt19937 rng(23);
    GeneralNetwork small = RandomGraph(rng, 7, 6);
    std::vector<TerminalCase> cases;
    cases.push_back({"7-cycle, three terminals", Cycle(7, 1e-3, 2e-3), {0, 2, 5}});
    cases.push_back({"4 x 4 grid, corners", Grid(4, 4, 1e-3, 2e-3), {0, 3, 12, 15}});
    cases.push_back({"4 x 4 grid, perfect nodes, corners", Grid(4, 4, 0.0, 2e-3), {0, 3, 12, 15}});
    cases.push_back({"K4, three terminals", Complete(4, 1e-3, 1e-3), {0, 1, 3}});
    cases.push_back({"tree, three leaves", Tree(), {3, 4, 7}});
    cases.push_back({"random graph, all terminal", small, {0, 1, 2, 3, 4, 5, 6}});
    // A rate per element, too many for the words: the trials take whole lifetimes.
    cases.push_back({"random graph, a rate per element", RandomGraph(rng, 30, 60), {3, 17, 25, 29}});
    for (const TerminalCase& c : cases) {
        const GraphIndex index = GraphIndex::Of(c.network);
        CheckTerminals(c.network, index, c.terminals);
        const TrialTimes run = RunTerminalTrials(index, c.terminals, 41, {0, 300});
        ASSERT_TRUE(run.Complete()) << c.name;
        for (int64_t trial = 0; trial < 300; ++trial)
            ASSERT_EQ(run.times[size_t(trial)], ReferenceTerminalTime(c.network, Lives(index, 41, trial), c.terminals))
                << c.name << ", trial " << trial;
    }
}

// Where the rates are few the trials work from the elements' words; every
// time is the one the whole lifetimes give, with terminals few and many, nodes
// that never fail, and the bound infinite where every terminal has a link
// that never fails.
TEST(TerminalTrials, TheWordsGiveTheTimesOfTheWholeLifetimes)
{
    GeneralNetwork perfect_stars = Grid(9, 9, 0.0, 2e-4);
    for (GeneralLink& link : perfect_stars.links)
        for (const int32_t v : {0, 8, 80})
            if (link.from == v || link.to == v) link.rate = 0.0;
    GeneralNetwork two_node_rates = Grid(10, 10, 1e-3, 2e-3);
    for (size_t v = 0; v < two_node_rates.nodes.size(); v += 3) two_node_rates.nodes[v].rate = 5e-3;
    std::vector<int32_t> all(100);
    for (int32_t v = 0; v < 100; ++v) all[size_t(v)] = v;
    std::vector<TerminalCase> cases;
    cases.push_back({"10 x 10 grid, corners", Grid(10, 10, 1e-4, 2e-4), {0, 9, 90, 99}});
    cases.push_back({"10 x 10 grid, all terminal", Grid(10, 10, 1e-4, 2e-4), all});
    cases.push_back({"10 x 10 grid, two node rates", two_node_rates, {0, 9, 45, 90, 99}});
    cases.push_back({"8 x 8 grid, perfect nodes", Grid(8, 8, 0.0, 2e-3), {0, 7, 56, 63}});
    cases.push_back({"9 x 9 grid, perfect stars at the terminals", perfect_stars, {0, 8, 80}});
    cases.push_back({"12 x 12 grid, short lives", Grid(12, 12, 1e-1, 1e-1), {0, 11, 70, 132, 143}});
    for (const TerminalCase& c : cases) {
        const GraphIndex index = GraphIndex::Of(c.network);
        TerminalSearch words(index, c.terminals), lives(index, c.terminals, true);
        for (int64_t trial = 0; trial < 2000; ++trial) {
            const double time = words.Run(13, trial);
            ASSERT_EQ(time, lives.Run(13, trial)) << c.name << ", trial " << trial;
        }
        EXPECT_TRUE(words.Lives().empty()) << c.name << ": the trials took whole lifetimes, not the words";
    }
}

// The share of trials outliving t against the closed form R(t), within the
// 99.9 % interval of a share of n trials.
void ExpectShares(const TrialTimes& run, const std::function<double(double)>& reliability,
                  const std::vector<double>& times, const std::string& name)
{
    const double n = double(run.times.size());
    for (const double t : times) {
        const double r = reliability(t);
        const auto outlives = [t](double x) { return x > t; };
        const double share = double(std::count_if(run.times.begin(), run.times.end(), outlives)) / n;
        EXPECT_NEAR(share, r, 3.29 * std::sqrt(r * (1.0 - r) / n)) << name << " at t = " << t;
    }
}

TEST(TerminalTrials, TheSharesOutlivingATimeMatchTheClosedForms)
{
    // A tree works while every element on the subtree that spans the terminals does.
    const GeneralNetwork tree = Tree();
    const std::vector<int32_t> leaves{3, 4, 7};
    double spanning_rate = 0.0;
    for (const int32_t v : {0, 1, 2, 3, 4, 5, 7}) spanning_rate += tree.nodes[size_t(v)].rate;
    for (const size_t l : {0, 1, 2, 3, 4, 6}) spanning_rate += tree.links[l].rate;
    const TrialTimes tree_run = RunTerminalTrials(GraphIndex::Of(tree), leaves, 7, {0, 20000});
    ExpectShares(tree_run, [&](double t) { return std::exp(-spanning_rate * t); }, {10.0, 40.0, 100.0}, "tree");

    // All nodes of a cycle of perfect nodes stay joined while at most one link fails.
    constexpr int32_t kLinks = 6;
    constexpr double kRate = 1e-3;
    const GeneralNetwork cycle = Cycle(kLinks, 0.0, kRate);
    const TrialTimes cycle_run = RunTerminalTrials(GraphIndex::Of(cycle), {0, 1, 2, 3, 4, 5}, 8, {0, 20000});
    const auto all_terminal = [&](double t) {
        const double p = std::exp(-kRate * t);
        return std::pow(p, kLinks) + kLinks * std::pow(p, kLinks - 1) * (1.0 - p);
    };
    ExpectShares(cycle_run, all_terminal, {50.0, 150.0, 300.0}, "6-cycle, all terminal");
}

TEST(TerminalTrials, TheTimesAreTheSameForAnyThreadsAndAnySplit)
{
    const GeneralNetwork network = Grid(12, 12, 1e-4, 2e-4);
    const GraphIndex index = GraphIndex::Of(network);
    const std::vector<int32_t> corners{0, 11, 132, 143};
    const TrialTimes whole = RunTerminalTrials(index, corners, 99, {0, 3001}, Threads(1));
    ASSERT_TRUE(whole.Complete());
    for (const int32_t threads : {3, 8})
        EXPECT_EQ(RunTerminalTrials(index, corners, 99, {0, 3001}, Threads(threads)).times, whole.times)
            << threads << " threads";
    std::vector<double> joined;
    for (int64_t k = 1; k <= 3; ++k) {
        const TrialTimes part = RunTerminalTrials(index, corners, 99, PartOf(3001, k, 3));
        joined.insert(joined.end(), part.times.begin(), part.times.end());
    }
    EXPECT_EQ(joined, whole.times);
}

TEST(TerminalTrials, AStoppedRunKeepsAnUnbrokenPrefix)
{
    const GeneralNetwork network = Grid(30, 30, 1e-4, 2e-4);
    const GraphIndex index = GraphIndex::Of(network);
    const std::vector<int32_t> corners{0, 29, 870, 899};
    std::atomic<bool> stop{false};
    MonteCarloControl control;
    control.stop = &stop;
    control.progress = [&stop](int64_t) { stop = true; };  // stop once the first chunk is in
    const TrialTimes stopped = RunTerminalTrials(index, corners, 5, {0, 20000}, control);
    EXPECT_FALSE(stopped.Complete());
    ASSERT_GT(stopped.range.count, 0);
    ASSERT_LT(stopped.range.count, 20000);
    EXPECT_EQ(stopped.times, RunTerminalTrials(index, corners, 5, {0, stopped.range.count}).times);
}

std::string Refusal(const GeneralNetwork& network, const std::vector<int32_t>& terminals)
{
    try {
        CheckTerminals(network, GraphIndex::Of(network), terminals);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

TEST(TerminalTrials, RefusesTerminalsWithoutAFiniteTime)
{
    GeneralNetworkBuilder b;
    for (const char* id : {"a", "b", "c", "island"}) b.AddNode(id, 1e-3, "node");
    b.AddLink("a", "b", 1e-3, "link");
    b.AddLink("b", "c", 1e-3, "link");
    GeneralNetwork network = b.Finish();
    EXPECT_EQ(Refusal(network, {0, 1, 2}), "");
    EXPECT_EQ(Refusal(network, {0}), "1 terminal was given; choose at least two terminal nodes");
    EXPECT_EQ(Refusal(network, {}), "0 terminals were given; choose at least two terminal nodes");
    EXPECT_EQ(Refusal(network, {0, 4}), "The terminal 4 is not a node of the network, which has 4 nodes (0 to 3)");
    EXPECT_EQ(Refusal(network, {0, -1}), "The terminal -1 is not a node of the network, which has 4 nodes (0 to 3)");
    EXPECT_EQ(Refusal(network, {2, 0, 2}), "The terminal node 'c' is given twice; give each terminal once");
    EXPECT_EQ(Refusal(network, {0, 3, 2}),
              "The terminal node 'island' is cut off from node 'a' in the intact network: no path joins them ('a' "
              "lies in a part of 3 nodes without it); add links that connect them, or choose terminals of one part");
    // The run itself refuses terminals it cannot take, by their numbers.
    EXPECT_THROW(RunTerminalTrials(GraphIndex::Of(network), {0, 0}, 1, {0, 1}), Exception);
    EXPECT_THROW(RunTerminalTrials(GraphIndex::Of(network), {0, 9}, 1, {0, 1}), Exception);

    // a - b never fails, but b - c may: only the pair a, b is refused.
    network.nodes[0].rate = network.nodes[1].rate = 0.0;
    network.links[0].rate = 0.0;
    EXPECT_EQ(Refusal(network, {0, 1, 2}), "");
    EXPECT_EQ(Refusal(network, {1, 0}),
              "The terminals node 'b', node 'a' are all joined by elements that never fail (failure rate 0): the "
              "system never fails and its mean time to failure is infinite; give one of those nodes or links a "
              "failure rate above 0");
    network.nodes[2].rate = 0.0;
    network.links[1].rate = 0.0;
    EXPECT_NE(Refusal(network, {0, 1, 2}), "");
}

}  // namespace
}  // namespace velmira
