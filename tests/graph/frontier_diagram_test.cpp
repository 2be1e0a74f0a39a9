#include "graph/frontier_diagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <cmath>
#include <functional>
#include <numeric>
#include <memory>
#include <random>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "core/diagram_stopped.h"
#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "document/ten_node_as_general.h"
#include "graph/frontier_order.h"
#include "graph/frontier_states.h"
#include "graph/frontier_sweep.h"
#include "model/exact_reliability.h"
#include "tests/core/single_time_mttf.h"
#include "tests/graph/frontier_fixtures.h"
#include "tests/model/network_fixtures.h"

using namespace velmira;

namespace {

void ExpectRelativeNear(double actual, double expected, double relative, const std::string& what)
{
    EXPECT_NEAR(actual, expected, relative * std::fabs(expected)) << what;
}

std::string Refusal(const std::function<void()>& build)
{
    try {
        build();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

// ---- An independent brute force: every state of the elements that can fail ----

// Bit i of a state: variable i works. Variables are the nodes, then the links,
// of rate above 0; the rest always work.
class BruteForce {
public:
    BruteForce(const GeneralNetwork& network, int32_t start, int32_t end)
        : network_(network), start_(start), end_(end), node_bit_(network.nodes.size(), -1),
          link_bit_(network.links.size(), -1)
    {
        for (size_t v = 0; v < network.nodes.size(); ++v)
            if (network.nodes[v].rate > 0) node_bit_[v] = Variable(network.nodes[v].rate);
        for (size_t i = 0; i < network.links.size(); ++i)
            if (network.links[i].rate > 0) link_bit_[i] = Variable(network.links[i].rate);
        works_.resize(size_t{1} << rates_.size());
        for (uint32_t s = 0; s < works_.size(); ++s) works_[s] = Works(s);
    }

    size_t Variables() const { return rates_.size(); }
    bool Joined() const { return works_.back(); }     // every element working
    bool NeverFails() const { return works_.front(); }  // every element failed

    double Reliability(double t) const
    {
        std::vector<double> up, down;
        for (double rate : rates_) up.push_back(std::exp(-rate * t)), down.push_back(-std::expm1(-rate * t));
        double sum = 0.0;
        for (uint32_t s = 0; s < works_.size(); ++s) {
            if (!works_[s]) continue;
            double p = 1.0;
            for (size_t i = 0; i < rates_.size(); ++i) p *= (s >> i & 1) ? up[i] : down[i];
            sum += p;
        }
        return sum;
    }

    // From a working state the next failure comes after 1 / (its rates) on
    // average and hits variable i with probability rate_i / (its rates).
    double Mttf() const
    {
        std::vector<double> remaining(works_.size(), 0.0);
        for (uint32_t s = 1; s < works_.size(); ++s) {
            if (!works_[s]) continue;
            double total = 0.0, next = 0.0;
            for (size_t i = 0; i < rates_.size(); ++i) {
                if (!(s >> i & 1)) continue;
                total += rates_[i];
                next += rates_[i] * remaining[s & ~(uint32_t{1} << i)];
            }
            remaining[s] = (1.0 + next) / total;
        }
        return remaining.back();
    }

private:
    int32_t Variable(double rate)
    {
        rates_.push_back(rate);
        return static_cast<int32_t>(rates_.size() - 1);
    }

    static bool Up(int32_t bit, uint32_t state) { return bit < 0 || (state >> bit & 1); }

    bool Works(uint32_t state) const
    {
        if (!Up(node_bit_[static_cast<size_t>(start_)], state)) return false;
        std::vector<bool> reached(network_.nodes.size(), false);
        std::vector<int32_t> stack{start_};
        reached[static_cast<size_t>(start_)] = true;
        while (!stack.empty()) {
            const int32_t u = stack.back();
            stack.pop_back();
            if (u == end_) return true;
            for (size_t i = 0; i < network_.links.size(); ++i) {
                const GeneralLink& l = network_.links[i];
                if (!Up(link_bit_[i], state)) continue;
                const int32_t v = l.from == u ? l.to : (l.to == u && !l.directed ? l.from : -1);
                if (v < 0 || reached[static_cast<size_t>(v)] || !Up(node_bit_[static_cast<size_t>(v)], state)) continue;
                reached[static_cast<size_t>(v)] = true;
                stack.push_back(v);
            }
        }
        return false;
    }

    const GeneralNetwork& network_;
    const int32_t start_, end_;
    std::vector<int32_t> node_bit_, link_bit_;
    std::vector<double> rates_;
    std::vector<bool> works_;
};

const std::vector<double> kTimes = {0.0, 100.0, 700.0, 3000.0, 12000.0, 60000.0};

// n nodes at rates drawn from 1E-4 to 1E-3 or 0, links between random pairs
// (parallel ones and a self-loop among them), directed at the given share.
GeneralNetwork RandomGraph(std::mt19937& rng, int32_t n, int32_t links, double directed_share)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto rate = [&] { return unit(rng) < 0.2 ? 0.0 : 1e-4 * (1.0 + 9.0 * unit(rng)); };
    GeneralNetwork g = NodesOnly(n, 0.0);
    for (GeneralNode& node : g.nodes) node.rate = rate();
    for (int32_t i = 0; i < links; ++i) {
        const int32_t a = static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
        const int32_t b = static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
        AddLink(g, a, b, rate(), unit(rng) < directed_share);
    }
    return g;
}

void ExpectMatchesBruteForce(const GeneralNetwork& g, int32_t start, int32_t end, const std::string& name)
{
    const BruteForce brute(g, start, end);
    const std::string refusal = Refusal([&] { const FrontierDiagram d(g, start, end); });
    if (!brute.Joined()) {
        EXPECT_EQ(refusal.rfind("No path joins", 0), 0u) << name << ": " << refusal;
        return;
    }
    if (brute.NeverFails()) {
        EXPECT_NE(refusal.find("never fail"), std::string::npos) << name << ": " << refusal;
        return;
    }
    ASSERT_EQ(refusal, "") << name;
    // Each order meets the states in a different sequence: a relation the
    // sweep keeps between nodes is needed in one order and not in another.
    for (FrontierOrder order : {FrontierOrder::BreadthFirst, FrontierOrder::Greedy, FrontierOrder::Narrowest}) {
        const FrontierDiagram diagram(g, start, end, kFrontierBudget, order);
        const std::string what = name + " in order " + std::to_string(static_cast<int>(order));
        for (double t : kTimes)
            ExpectRelativeNear(diagram.Reliability(t), brute.Reliability(t), 1e-12, what + " at t = " + std::to_string(t));
        ExpectRelativeNear(diagram.Mttf(), brute.Mttf(), 1e-9, what + " MTTF");
    }
}

TEST(FrontierDiagram, MatchesBruteForceOnRandomGraphs)
{
    struct Case {
        const char* name;
        double directed_share;
    } cases[] = {{"undirected", 0.0}, {"with directed links", 0.4}, {"mostly directed", 0.8}};
    for (const Case& c : cases) {
        std::mt19937 rng(20240611);
        int32_t compared = 0;
        for (int32_t trial = 0; trial < 80; ++trial) {
            const int32_t n = 3 + static_cast<int32_t>(rng() % 6);
            const GeneralNetwork g = RandomGraph(rng, n, n + static_cast<int32_t>(rng() % 8), c.directed_share);
            const int32_t start = static_cast<int32_t>(rng() % static_cast<uint32_t>(n));
            const int32_t end = (start + 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(n - 1))) % n;
            const BruteForce brute(g, start, end);
            if (brute.Variables() > 16) continue;
            ExpectMatchesBruteForce(g, start, end, std::string(c.name) + " graph " + std::to_string(trial));
            compared += brute.Joined() && !brute.NeverFails();
        }
        EXPECT_GT(compared, 30) << c.name;
    }
}

// 20 variables: the dodecahedron's nodes fail, its links never do; a 3 x 3
// grid whose every node and link fails but its centre.
TEST(FrontierDiagram, MatchesBruteForceOnTwentyVariables)
{
    GeneralNetwork grid = Grid(3, 3, 3e-4, 2e-4);
    grid.nodes[4].rate = 0.0;
    ExpectMatchesBruteForce(Dodecahedron(1e-4, 0.0), 0, 5, "dodecahedron, nodes failing");
    ExpectMatchesBruteForce(grid, 0, 8, "3 x 3 grid, its centre perfect");
}

// One path s -> c -> a -> b -> e, whose arc a -> b breadth first meets
// while the start reaches neither end: the sweep must keep that a reaches b
// until the start reaches a. Arcs into s make a and b the start's first neighbours.
TEST(FrontierDiagram, KeepsWhatReachesWhatUntilTheStartComes)
{
    GeneralNetwork g = NodesOnly(5, 1e-4);  // s 0, a 1, b 2, c 3, e 4
    for (auto [from, to] : {std::pair{1, 0}, {2, 0}, {1, 2}, {0, 3}, {3, 1}, {2, 4}}) AddLink(g, from, to, 2e-4, true);
    ExpectMatchesBruteForce(g, 0, 4, "one directed path met out of its order");
    const FrontierDiagram diagram(g, 0, 4, kFrontierBudget, FrontierOrder::BreadthFirst);
    EXPECT_NEAR(diagram.Reliability(1000.0), std::exp(-(5e-4 + 8e-4) * 1000.0), 1e-15);
}

// ---- Against today's exact engine on ten-node networks ----

struct TenNodeCase {
    std::string name;
    NetworkDescription network;
    int32_t start, end;
};

std::vector<TenNodeCase> TenNodeCases()
{
    std::vector<TenNodeCase> cases;
    for (auto [a, b] : {std::pair{0, 8}, {2, 5}, {8, 0}, {1, 9}, {3, 6}})
        cases.push_back({"default network", DefaultNetwork(), a, b});
    cases.push_back({"worst accepted", WorstAcceptedNetwork(), 0, 9});
    cases.push_back({"climbed from it", ClimbedNetwork(), 0, 9});
    std::mt19937 rng(77);
    for (int32_t trial = 0; trial < 40; ++trial) {
        const NetworkDescription n = RandomNetwork(rng, 0.2 + 0.05 * (trial % 4));  // asymmetric matrices
        const int32_t start = static_cast<int32_t>(rng() % kNodeCount);
        cases.push_back({"random " + std::to_string(trial), n, start, (start + 1 + static_cast<int32_t>(rng() % 9)) % 10});
    }
    return cases;
}

TEST(FrontierDiagram, MatchesTheTenNodeEngineOnEveryNetworkItAccepts)
{
    const std::vector<double> times = {0.0, 50.0, 500.0, 2000.0, 5000.0, 10000.0, 25000.0, 60000.0, 150000.0};
    int32_t compared = 0, directed = 0;
    for (const TenNodeCase& c : TenNodeCases()) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.start) + " -> " + std::to_string(c.end));
        std::unique_ptr<ExactReliability> exact;
        try {
            exact = std::make_unique<ExactReliability>(c.network, c.start, c.end);
        } catch (const Exception&) {
            continue;  // more than 144 paths, too slow a path, ...: nothing to compare with
        }
        const GeneralNetwork general = FromTenNodeNetwork(c.network);
        const FrontierDiagram diagram(general, c.start, c.end);
        for (double t : times)
            ExpectRelativeNear(diagram.Reliability(t), exact->Reliability(t), 1e-12, "t = " + std::to_string(t));
        ExpectRelativeNear(diagram.Mttf(), exact->Mttf(), 1e-9, "MTTF");
        ++compared;
        directed += general.HasDirectedLinks();
    }
    EXPECT_GT(compared, 20);
    EXPECT_GT(directed, 10);  // the reachability states, not only the partitions
}

// ---- Closed forms ----

struct Rates {
    double node, link;
};

TEST(FrontierDiagram, SeriesFailsAtTheSumOfItsRates)
{
    GeneralNetwork g = NodesOnly(5, 0.0);
    const double node_rates[] = {1e-4, 0.0, 3e-4, 2e-5, 7e-4};
    for (int32_t v = 0; v < 5; ++v) g.nodes[static_cast<size_t>(v)].rate = node_rates[v];
    const double link_rates[] = {5e-5, 0.0, 1e-3, 2e-4};
    for (int32_t v = 0; v < 4; ++v) AddLink(g, v, v + 1, link_rates[v], v == 2);  // one directed the right way
    const double total = 1e-4 + 3e-4 + 2e-5 + 7e-4 + 5e-5 + 1e-3 + 2e-4;
    const FrontierDiagram diagram(g, 0, 4);
    for (double t : kTimes) ExpectRelativeNear(diagram.Reliability(t), std::exp(-total * t), 1e-13, "t " + std::to_string(t));
    ExpectRelativeNear(diagram.Mttf(), 1.0 / total, 1e-9, "MTTF");
}

// s and e joined by k parallel links: R = S E (1 - prod (1 - p_i)), and the
// MTTF by inclusion and exclusion over the links that work.
TEST(FrontierDiagram, ParallelLinksMatchTheClosedForm)
{
    const double ends = 1e-5 + 2e-5;
    const std::vector<double> rates = {1e-4, 3e-4, 5e-4, 2e-3};
    GeneralNetwork g = NodesOnly(2, 0.0);
    g.nodes[0].rate = 1e-5;
    g.nodes[1].rate = 2e-5;
    for (double r : rates) AddLink(g, 1, 0, r);  // from the end, undirected
    const FrontierDiagram diagram(g, 0, 1);
    for (double t : kTimes) {
        double none = 1.0;
        for (double r : rates) none *= -std::expm1(-r * t);
        ExpectRelativeNear(diagram.Reliability(t), std::exp(-ends * t) * (1.0 - none), 1e-12, "t " + std::to_string(t));
    }
    double mttf = 0.0;
    for (uint32_t set = 1; set < 16; ++set) {
        double rate = ends;
        for (size_t i = 0; i < 4; ++i) rate += (set >> i & 1) ? rates[i] : 0.0;
        mttf += (__builtin_popcount(set) % 2 ? 1.0 : -1.0) / rate;
    }
    ExpectRelativeNear(diagram.Mttf(), mttf, 1e-9, "MTTF");
}

// Nodes s, x, y, e; links s-x, s-y, x-y, x-e, y-e at rate l, p = e^(-l t):
// conditioning on x and y, R = S E [(X + Y) p^2 + X Y (2 p^3 - 5 p^4 + 2 p^5)].
TEST(FrontierDiagram, BridgeMatchesTheClosedForm)
{
    GeneralNetwork g = NodesOnly(4, 0.0);
    const double s = 1e-5, x = 4e-5, y = 9e-5, e = 2e-5, l = 3e-5;
    g.nodes[0].rate = s, g.nodes[1].rate = x, g.nodes[2].rate = y, g.nodes[3].rate = e;
    for (auto [a, b] : {std::pair{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}) AddLink(g, a, b, l);
    const FrontierDiagram diagram(g, 0, 3);
    for (double t : kTimes) {
        const double p = std::exp(-l * t), X = std::exp(-x * t), Y = std::exp(-y * t);
        const double expected = std::exp(-(s + e) * t) *
                                ((X + Y) * p * p + X * Y * (2 * std::pow(p, 3) - 5 * std::pow(p, 4) + 2 * std::pow(p, 5)));
        ExpectRelativeNear(diagram.Reliability(t), expected, 1e-12, "t " + std::to_string(t));
    }
    const double ends = s + e;
    const double mttf = 1 / (ends + x + 2 * l) + 1 / (ends + y + 2 * l) + 2 / (ends + x + y + 3 * l) -
                        5 / (ends + x + y + 4 * l) + 2 / (ends + x + y + 5 * l);
    ExpectRelativeNear(diagram.Mttf(), mttf, 1e-9, "MTTF");
}

// On a cycle the two arcs between start and end share only their ends:
// R = S E (A + B - A B), A and B the survival of each arc's inner nodes and links.
TEST(FrontierDiagram, CycleMatchesTheClosedForm)
{
    struct Case {
        int32_t n, end;
        Rates rates;
    } cases[] = {{3, 1, {1e-4, 2e-4}}, {7, 3, {2e-5, 1e-4}}, {12, 5, {1e-4, 0.0}}, {9, 8, {0.0, 3e-4}}};
    for (const Case& c : cases) {
        const FrontierDiagram diagram(Cycle(c.n, c.rates.node, c.rates.link), 0, c.end);
        // The arc 0 .. end has end links and end - 1 inner nodes; the other n - end and n - end - 1.
        const double a_rate = c.end * c.rates.link + (c.end - 1) * c.rates.node;
        const double b_rate = (c.n - c.end) * c.rates.link + (c.n - c.end - 1) * c.rates.node;
        for (double t : kTimes) {
            const double a = std::exp(-a_rate * t), b = std::exp(-b_rate * t);
            ExpectRelativeNear(diagram.Reliability(t), std::exp(-2 * c.rates.node * t) * (a + b - a * b), 1e-12,
                               "C" + std::to_string(c.n) + " t " + std::to_string(t));
        }
    }
}

// The 2 x n ladder: top nodes 0 .. n-1, bottom n .. 2n-1, rails at rate
// rail, rungs at rate rung, nodes perfect; from the top left corner.
GeneralNetwork Ladder(int32_t n, double rail, double rung)
{
    GeneralNetwork g = NodesOnly(2 * n, 0.0);
    for (int32_t i = 0; i < n; ++i) {
        AddLink(g, i, n + i, rung);
        if (i + 1 < n) AddLink(g, i, i + 1, rail), AddLink(g, n + i, n + i + 1, rail);
    }
    return g;
}

// Column by column, the chance that the start reaches both nodes of the
// column within the ladder so far, the top one only, or the bottom one only
// (a column it reaches neither of cuts it off). From both, the next column is
// reached at both ends when two of its top rail, bottom rail and rung work;
// from one end, only through that end's rail, and the other end through the rung.
struct LadderReach {
    double both, top, bottom;
};
LadderReach LadderByColumns(int32_t n, double rail, double rung, double t)
{
    const double r = std::exp(-rail * t), g = std::exp(-rung * t);
    LadderReach at{g, 1.0 - g, 0.0};
    for (int32_t i = 1; i < n; ++i) {
        const double one_rail = r * (1.0 - r);
        at = LadderReach{at.both * (r * r + 2 * one_rail * g) + (at.top + at.bottom) * r * g,
                         at.both * one_rail * (1.0 - g) + at.top * r * (1.0 - g),
                         at.both * one_rail * (1.0 - g) + at.bottom * r * (1.0 - g)};
    }
    return at;
}

TEST(FrontierDiagram, LadderMatchesItsColumnByColumnRecursion)
{
    const double rail = 2e-4, rung = 7e-4;
    for (int32_t n : {2, 5, 12}) {
        const GeneralNetwork g = Ladder(n, rail, rung);
        const FrontierDiagram far_top(g, 0, n - 1), far_bottom(g, 0, 2 * n - 1);
        for (double t : kTimes) {
            const LadderReach at = LadderByColumns(n, rail, rung, t);
            const std::string what = "n " + std::to_string(n) + " t " + std::to_string(t);
            ExpectRelativeNear(far_top.Reliability(t), at.both + at.top, 1e-12, what + " to the top");
            ExpectRelativeNear(far_bottom.Reliability(t), at.both + at.bottom, 1e-12, what + " to the bottom");
        }
        // Gauss-Kronrod over the recursion, on [0, 1) after t = s / (1 - s) * scale.
        const double scale = far_top.Mttf();
        const auto integrand = [&](double s) {
            const double u = 1.0 - s;
            const LadderReach at = LadderByColumns(n, rail, rung, s / u * scale);
            return s >= 1.0 ? 0.0 : (at.both + at.top) * scale / (u * u);
        };
        const double mttf = boost::math::quadrature::gauss_kronrod<double, 61>::integrate(integrand, 0.0, 1.0, 15, 1e-13);
        ExpectRelativeNear(far_top.Mttf(), mttf, 1e-9, "n " + std::to_string(n) + " MTTF");
    }
    // The recursion itself, against every state of the links.
    const GeneralNetwork five = Ladder(5, rail, rung);
    const BruteForce brute(five, 0, 9);
    for (double t : kTimes) {
        const LadderReach at = LadderByColumns(5, rail, rung, t);
        ExpectRelativeNear(at.both + at.bottom, brute.Reliability(t), 1e-12, "recursion t " + std::to_string(t));
    }
}

// ---- The order of the input does not matter ----

// The same network with its nodes renumbered, its links shuffled and the
// ends of its undirected links swapped.
GeneralNetwork Shuffled(const GeneralNetwork& g, std::mt19937& rng, std::vector<int32_t>& new_index)
{
    new_index.resize(g.nodes.size());
    std::iota(new_index.begin(), new_index.end(), 0);
    std::shuffle(new_index.begin(), new_index.end(), rng);
    GeneralNetwork s;
    s.nodes.resize(g.nodes.size());
    for (size_t v = 0; v < g.nodes.size(); ++v) s.nodes[static_cast<size_t>(new_index[v])] = g.nodes[v];
    for (const GeneralLink& l : g.links) {
        GeneralLink m{new_index[static_cast<size_t>(l.from)], new_index[static_cast<size_t>(l.to)], l.rate, l.directed};
        if (!l.directed && rng() % 2) std::swap(m.from, m.to);
        s.links.push_back(m);
    }
    std::shuffle(s.links.begin(), s.links.end(), rng);
    return s;
}

TEST(FrontierDiagram, TheSameReliabilityWhateverTheOrderOfNodesAndLinks)
{
    struct Case {
        const char* name;
        GeneralNetwork network;
        int32_t start, end;
    };
    std::mt19937 graphs(5);
    const std::vector<Case> cases = {
        {"5 x 5 grid with diagonals", GridWithDiagonals(5, 5, 9, 3, 1e-4, 3e-4), 0, 24},
        {"dodecahedron", Dodecahedron(1e-4, 2e-4), 0, 5},
        {"K7", Complete(7, 2e-4, 1e-4), 0, 1},
        {"ten-node worst accepted", FromTenNodeNetwork(WorstAcceptedNetwork()), 0, 9},
        {"random with directed links", RandomGraph(graphs, 8, 16, 0.5), 0, 7},
    };
    std::mt19937 rng(99);
    for (const Case& c : cases) {
        const FrontierDiagram original(c.network, c.start, c.end);
        for (int32_t round = 0; round < 3; ++round) {
            std::vector<int32_t> index;
            const GeneralNetwork shuffled = Shuffled(c.network, rng, index);
            const FrontierOrder order = round == 0 ? FrontierOrder::BreadthFirst
                                        : round == 1 ? FrontierOrder::Greedy : FrontierOrder::Narrowest;
            const FrontierDiagram other(shuffled, index[static_cast<size_t>(c.start)], index[static_cast<size_t>(c.end)],
                                        kFrontierBudget, order);
            for (double t : kTimes)
                ExpectRelativeNear(other.Reliability(t), original.Reliability(t), 1e-14,
                                   std::string(c.name) + " round " + std::to_string(round) + " t " + std::to_string(t));
        }
    }
}

// ---- The sweep's plan ----

// The exits PlanSweep records, counted afresh at every variable from every
// link still to come: the sweep replayed, each frontier node's links from the
// current one on scanned one by one.
std::vector<PositionExits> CountedExits(const GeneralNetwork& g, const std::vector<int32_t>& order,
                                        std::vector<int64_t>& exits_at)
{
    std::vector<int32_t> last(g.nodes.size(), -1), frontier;
    for (size_t k = 0; k < order.size(); ++k) {
        const GeneralLink& l = g.links[size_t(order[k])];
        last[size_t(l.from)] = last[size_t(l.to)] = int32_t(k);
    }
    std::vector<PositionExits> exits;
    const auto record = [&](size_t at) {
        if (frontier.size() > size_t(kMaxSettledWidth)) {
            exits_at.push_back(-1);
            return;
        }
        exits_at.push_back(int64_t(exits.size()));
        for (int32_t u : frontier) {
            PositionExits e;
            std::vector<int32_t> future;
            for (size_t j = at; j < order.size(); ++j) {
                const GeneralLink& l = g.links[size_t(order[j])];
                if (l.from != u && l.to != u) continue;
                const int32_t w = l.from == u ? l.to : l.from;
                const auto p = std::find(frontier.begin(), frontier.end(), w);
                if (p != frontier.end())
                    e.frontier |= uint64_t{1} << (p - frontier.begin());
                else if (std::find(future.begin(), future.end(), w) == future.end())
                    future.push_back(w);
            }
            e.future_count = std::min<int32_t>(int32_t(future.size()), 2);
            if (future.size() == 1) e.future = future[0];
            exits.push_back(e);
        }
    };
    std::vector<bool> seen(g.nodes.size(), false);
    for (size_t k = 0; k < order.size(); ++k) {
        const GeneralLink& l = g.links[size_t(order[k])];
        for (int32_t v : {l.from, l.to}) {
            if (seen[size_t(v)]) continue;
            seen[size_t(v)] = true;
            if (g.nodes[size_t(v)].rate > 0.0) record(k);
            frontier.push_back(v);
        }
        if (l.rate > 0.0) record(k);
        for (int32_t v : {l.from, l.to})
            if (last[size_t(v)] == int32_t(k)) frontier.erase(std::find(frontier.begin(), frontier.end(), v));
    }
    return exits;
}

// Kept up to date per pair of nodes as the sweep goes, the exits are what a
// count of every link still to come gives: with many links between two
// nodes, at a node of many links, and where the frontier grows past the
// positions the exits hold and shrinks back.
TEST(FrontierSweep, RecordsEachPositionsExitsAsItsLinksStillToComeGiveThem)
{
    struct Case {
        std::string name;
        GeneralNetwork network;
        int32_t start, end;
    };
    const auto bundle = [](int32_t links) {
        GeneralNetwork g = NodesOnly(4, 1e-4);
        for (int32_t k = 0; k < links; ++k) AddLink(g, k % 3 == 0 ? 1 : 0, k % 3 == 0 ? 0 : 1, 1e-3);
        AddLink(g, 1, 2, 1e-3), AddLink(g, 2, 3, 2e-3), AddLink(g, 3, 1, 0.0), AddLink(g, 2, 3, 1e-3);
        return g;
    };
    const auto star = [](int32_t leaves) {
        GeneralNetwork g = NodesOnly(leaves + 1, 1e-4);
        for (int32_t k = 1; k <= leaves; ++k) AddLink(g, 0, k, 1e-3);
        for (int32_t k = 1; k + 1 <= leaves; k += 7) AddLink(g, k, k + 1, 1e-3);
        return g;
    };
    std::mt19937 rng(17);
    std::vector<Case> cases = {{"a bundle of 40 between two nodes", bundle(40), 0, 3},
                               {"a star of 120 leaves", star(120), 1, 2}};
    cases.push_back({"150 nodes, frontier past 64", RandomGraph(rng, 150, 500, 0.0), 0, 149});
    cases.push_back({"40 nodes, links in parallel, some directed", RandomGraph(rng, 40, 160, 0.3), 0, 39});
    for (const Case& c : cases)
        for (FrontierOrder order : {FrontierOrder::BreadthFirst, FrontierOrder::Greedy}) {
            const std::vector<int32_t> links = LinkOrder(c.network, c.start, order);
            std::vector<int64_t> exits_at;
            const std::vector<PositionExits> expected = CountedExits(c.network, links, exits_at);
            for (const FrontierSweep& sweep :
                 {PlanSweep(c.network, c.start, c.end, links), PlanTerminalSweep(c.network, {c.start, c.end}, links)}) {
                const std::string what = c.name + " in order " + std::to_string(static_cast<int>(order));
                ASSERT_EQ(sweep.exits_at, exits_at) << what;
                ASSERT_EQ(sweep.exits.size(), expected.size()) << what;
                for (size_t i = 0; i < expected.size(); ++i) {
                    EXPECT_EQ(sweep.exits[i].frontier, expected[i].frontier) << what << ", exit " << i;
                    EXPECT_EQ(sweep.exits[i].future_count, expected[i].future_count) << what << ", exit " << i;
                    if (expected[i].future_count == 1) {
                        EXPECT_EQ(sweep.exits[i].future, expected[i].future) << what << ", exit " << i;
                    }
                }
            }
        }
    EXPECT_GT(FrontierWidth(cases[2].network, LinkOrder(cases[2].network, 0, FrontierOrder::BreadthFirst)),
              kMaxSettledWidth)
        << "the case that shrinks back to the positions the exits hold";
}

// ---- What the diagram tells about itself ----

TEST(FrontierDiagram, DecidesEachElementThatCanFailOnceAndReportsItsSize)
{
    GeneralNetwork g = GridWithDiagonals(4, 4, 4, 8, 1e-4, 2e-4);
    g.nodes[5].rate = 0.0;  // a perfect node is no variable
    g.links[3].rate = 0.0;
    const int32_t island = static_cast<int32_t>(g.nodes.size());
    g.nodes.push_back({"island", 1e-4, {}, {}, {}});
    g.nodes.push_back({"shore", 1e-4, {}, {}, {}});
    AddLink(g, island, island + 1, 1e-4);  // cannot join start to end: never decided
    const FrontierDiagram diagram(g, 0, 15);

    std::vector<GeneralElement> decided = diagram.VariableOrder();
    ASSERT_EQ(decided.size(), diagram.Diagram().rates.size());
    ASSERT_EQ(decided.size(), diagram.Diagram().variable_element.size());
    for (size_t v = 0; v < decided.size(); ++v) {
        const GeneralElement e = decided[v];
        EXPECT_EQ(diagram.Elements()[static_cast<size_t>(diagram.Diagram().variable_element[v])], e);
        const double rate = e.kind == ElementKind::Node ? g.nodes[static_cast<size_t>(e.index)].rate
                                                        : g.links[static_cast<size_t>(e.index)].rate;
        EXPECT_EQ(diagram.Diagram().rates[v], rate);
    }
    const auto count = [&](ElementKind kind, int32_t index) {
        return std::count(decided.begin(), decided.end(), GeneralElement{kind, index});
    };
    for (int32_t v = 0; v < 16; ++v) EXPECT_EQ(count(ElementKind::Node, v), v == 5 ? 0 : 1) << "node " << v;
    for (int32_t i = 0; i + 1 < static_cast<int32_t>(g.links.size()); ++i)
        EXPECT_EQ(count(ElementKind::Link, i), i == 3 ? 0 : 1) << "link " << i;
    EXPECT_EQ(count(ElementKind::Node, island), 0);
    // Every element that can fail is listed, decided or not.
    EXPECT_EQ(diagram.Elements().size(), 15u + 2u + g.links.size() - 1u);

    EXPECT_EQ(diagram.FrontierWidth(), FrontierWidth(g, LinkOrder(g, 0, FrontierOrder::Narrowest)));
    EXPECT_GT(diagram.DiagramSize(), 0);
    EXPECT_LE(diagram.DiagramSize(), diagram.SweepNodes());
    EXPECT_GT(diagram.BuildBytes(), 0);
    EXPECT_GE(diagram.BuildSeconds(), 0.0);
    // Children before parents, the root last.
    for (size_t k = 0; k < diagram.Diagram().nodes.size(); ++k) {
        const DiagramNode& n = diagram.Diagram().nodes[k];
        EXPECT_LT(n.low, static_cast<int32_t>(k) + kFirstDiagramNode);
        EXPECT_LT(n.high, static_cast<int32_t>(k) + kFirstDiagramNode);
        EXPECT_NE(n.low, n.high);
    }
    EXPECT_EQ(diagram.Diagram().root, static_cast<int32_t>(diagram.Diagram().nodes.size()) + kFirstDiagramNode - 1);
}

TEST(FrontierDiagram, TwoThreadsEvaluateOneDiagramAlike)
{
    const FrontierDiagram diagram(Grid(5, 5, 1e-4, 2e-4), 0, 24);
    const auto curve = [&](std::vector<double>& out) {
        for (int32_t i = 0; i <= 400; ++i) out.push_back(diagram.Reliability(50.0 * i));
        out.push_back(diagram.Mttf());
    };
    std::vector<double> alone, first, second;
    curve(alone);
    std::thread a(curve, std::ref(first)), b(curve, std::ref(second));
    a.join();
    b.join();
    EXPECT_EQ(first, alone);
    EXPECT_EQ(second, alone);
}

// The grids' diagrams are read a block of times per pass; their MTTF is
// still the integral over one pass a time to the last bit, and a stop set
// ends it.
TEST(FrontierDiagram, MttfInBlocksEqualsTheSingleTimeIntegralBitForBit)
{
    const struct {
        GeneralNetwork network;
        int32_t end;
    } cases[] = {{Grid(8, 10, 1e-4, 2e-4), 79}, {Grid(10, 10, 0.0, 3e-4), 99}};
    for (const auto& c : cases) {
        const FrontierDiagram diagram(c.network, 0, c.end);
        EXPECT_GE(diagram.DiagramSize(), int64_t(kBlockedMttfNodes)) << c.end;
        EXPECT_EQ(diagram.Mttf(), SingleTimeMttf(diagram.Diagram(), diagram.LeastPathRate())) << c.end;
        std::atomic<bool> stop{true};
        EXPECT_THROW(diagram.Mttf(&stop), DiagramStopped) << c.end;
    }
}

// On a grid from a corner, breadth first keeps one anti-diagonal and the
// next: n + 1 nodes at most for n x n.
TEST(FrontierDiagram, OrdersKeepTheGridsFrontierToOneDiagonal)
{
    for (int32_t n : {3, 6, 10}) {
        const GeneralNetwork g = Grid(n, n, 1e-4, 1e-4);
        for (FrontierOrder order : {FrontierOrder::BreadthFirst, FrontierOrder::Greedy, FrontierOrder::Narrowest}) {
            const std::vector<int32_t> links = LinkOrder(g, 0, order);
            EXPECT_EQ(links.size(), g.links.size());
            EXPECT_LE(FrontierWidth(g, links), n + 1) << n;
        }
    }
}

// Two hubs joined through 40 middle nodes: breadth first from one hub meets
// every middle node before the other hub, and holds them all; the greedy
// order takes each middle node on to the far hub at once.
TEST(FrontierDiagram, GreedyOrderKeepsTwoHubsNarrow)
{
    GeneralNetwork hubs = NodesOnly(42, 1e-4);  // hubs 0 and 41
    for (int32_t i = 1; i <= 40; ++i) AddLink(hubs, 0, i, 1e-4);
    for (int32_t i = 1; i <= 40; ++i) AddLink(hubs, i, 41, 1e-4);
    const int32_t breadth = FrontierWidth(hubs, LinkOrder(hubs, 0, FrontierOrder::BreadthFirst));
    const int32_t greedy = FrontierWidth(hubs, LinkOrder(hubs, 0, FrontierOrder::Greedy));
    EXPECT_EQ(breadth, 41);
    EXPECT_EQ(greedy, 3);
    const FrontierDiagram diagram(hubs, 0, 41);
    EXPECT_EQ(diagram.FrontierWidth(), greedy);
    // Each middle node and its two links in parallel, in series with the hubs.
    const double t = 2000.0, p = std::exp(-3e-4 * t);
    EXPECT_NEAR(diagram.Reliability(t), std::exp(-2e-4 * t) * (1.0 - std::pow(1.0 - p, 40)), 1e-14);
}

// ---- Refusals ----

TEST(FrontierDiagram, RefusesWhatCannotBeAnalysedWithAMessageToActOn)
{
    const GeneralNetwork path = [] {
        GeneralNetwork g = NodesOnly(3, 1e-4);
        AddLink(g, 0, 1, 1e-4), AddLink(g, 1, 2, 1e-4);
        return g;
    }();
    struct Case {
        const char* name;
        std::function<void(GeneralNetwork&)> edit;
        int32_t start, end;
        const char* message;
    };
    const auto keep = [](GeneralNetwork&) {};
    const std::vector<Case> cases = {
        {"start below 0", keep, -1, 2, "The start node -1 is not a node of the network; allowed are 0 to 2"},
        {"end past the last node", keep, 0, 3, "The end node 3 is not a node of the network; allowed are 0 to 2"},
        {"start equals end", keep, 1, 1, "The start node and the end node are both node 'n1'; choose two different nodes"},
        {"a link to a node that is not there", [](GeneralNetwork& g) { AddLink(g, 2, 7, 1e-4); }, 0, 2,
         "Link 2 joins the node 7, which the network does not have; allowed are 0 to 2"},
        {"a negative node rate", [](GeneralNetwork& g) { g.nodes[1].rate = -1e-4; }, 0, 2,
         "The network: node 'n1' has the failure rate -0.0001; allowed are finite numbers of 0 or more (0: it never "
         "fails)"},
        {"a link rate not a number", [](GeneralNetwork& g) { g.links[0].rate = NAN; }, 0, 2,
         "The network: the link 0 has the failure rate nan; allowed are finite numbers of 0 or more (0: it never "
         "fails)"},
        {"no link to the end", [](GeneralNetwork& g) { g.links.pop_back(); }, 0, 2,
         "No path joins node 'n0' and node 'n2'; add links that connect them"},
        {"a directed link the wrong way", [](GeneralNetwork& g) { g.links[1] = {2, 1, 1e-4, true}; }, 0, 2,
         "No path joins node 'n0' and node 'n2'; add links that connect them"},
        {"a path that never fails",
         [](GeneralNetwork& g) {
             for (GeneralNode& n : g.nodes) n.rate = 0.0;
             for (GeneralLink& l : g.links) l.rate = 0.0;
             AddLink(g, 0, 2, 1e-4);
         },
         0, 2,
         "The path 'n0' 'n1' 'n2' between node 'n0' and node 'n2' has only elements that never fail (failure rate "
         "0): the system never fails and its mean time to failure is infinite; give one of its nodes or links a "
         "failure rate above 0"},
        {"rates past the largest number",
         [](GeneralNetwork& g) {
             for (GeneralNode& n : g.nodes) n.rate = 1e308;
         },
         0, 2,
         "The failure rates along every path between node 'n0' and node 'n2' add up to more than the largest "
         "number the analysis can hold; use rates below 1E300"},
    };
    for (const Case& c : cases) {
        GeneralNetwork g = path;
        c.edit(g);
        EXPECT_EQ(Refusal([&] { const FrontierDiagram d(g, c.start, c.end); }), c.message) << c.name;
    }
    EXPECT_EQ(Refusal([] { const FrontierDiagram d(GeneralNetwork{}, 0, 1); }),
              "The start node 0 is not a node of the network; the network has no nodes: add some");
}

// "node 8" and "both 4" as the general engine names ten-node nodes: "node '8'", "both node '4'".
std::string QuoteNodeNumbers(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        for (const std::string word : {"node ", "both "}) {
            if (text.compare(i, word.size(), word) == 0 && i + word.size() < text.size() &&
                std::isdigit(static_cast<unsigned char>(text[i + word.size()]))) {
                out += word == "both " ? "both node '" : "node '";
                out += text[i + word.size()];
                out += '\'';
                i += word.size() + 1;
                break;
            }
        }
        if (i < text.size()) out += text[i];
    }
    return out;
}

// Where both refuse for the same reason they say it alike, the general
// network naming its nodes by id: "node 8" becomes "node '8'".
TEST(FrontierDiagram, RefusesAsTheTenNodeEngineDoesWhereTheyMeanTheSame)
{
    NetworkDescription cut = DefaultNetwork();
    for (auto& row : cut.connectivity) row[8] = 0;
    struct Case {
        const char* name;
        NetworkDescription network;
        int32_t start, end;
    } cases[] = {{"no path", cut, 0, 8}, {"start equals end", DefaultNetwork(), 4, 4}};
    for (const Case& c : cases) {
        const std::string ten_node = Refusal([&] { const ExactReliability e(c.network, c.start, c.end); });
        ASSERT_NE(ten_node, "") << c.name;
        const std::string quoted = QuoteNodeNumbers(ten_node);
        EXPECT_EQ(Refusal([&] { const FrontierDiagram d(FromTenNodeNetwork(c.network), c.start, c.end); }), quoted)
            << c.name;
    }
}

// ---- The budget ----

TEST(FrontierDiagram, RefusesWhileGrowingPastItsBudget)
{
    using Limit = ExactLimitError::Limit;
    const GeneralNetwork g = Grid(8, 8, 1e-4, 2e-4);
    const FrontierDiagram full(g, 0, 63);
    const int64_t nodes = full.SweepNodes();
    const std::string between = "The diagram between node 'n0' and node 'n63' ";
    const std::string instead = ": use the Monte Carlo analysis (--trials) for this network instead";
    struct Case {
        const char* name;
        FrontierBudget budget;
        Limit limit;
        double allowed;
        std::string message;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {"ten nodes", {10, kFrontierBudget.bytes, 60.0}, Limit::Decisions, 10,
         between + "grew past 10 nodes while it was built; the exact analysis builds diagrams of at most 10 nodes" +
             instead},
        {"one node short", {nodes - 1, kFrontierBudget.bytes, 60.0}, Limit::Decisions, static_cast<double>(nodes - 1),
         between + "grew past " + std::to_string(nodes - 1) + " nodes while it was built; the exact analysis builds "
                   "diagrams of at most " + std::to_string(nodes - 1) + " nodes" + instead},
        {"exactly its nodes", {nodes, kFrontierBudget.bytes, 60.0}, Limit::Decisions, 0, ""},
        {"a thousand bytes", {kFrontierBudget.nodes, 1000, 60.0}, Limit::Bytes, 1000,
         between + "grew past 1000 bytes while it was built; the exact analysis builds diagrams of at most 1000 "
                   "bytes" + instead},
        {"a millisecond", {kFrontierBudget.nodes, kFrontierBudget.bytes, 0.001}, Limit::Seconds, 0.001,
         between + "took longer than 0.001 s to build; the exact analysis spends at most 0.001 s on one" + instead},
    };
    for (const Case& c : cases) {
        try {
            const FrontierDiagram d(g, 0, 63, c.budget);
            EXPECT_EQ(c.message, "") << c.name << ": accepted";
            EXPECT_EQ(d.DiagramSize(), full.DiagramSize()) << c.name;
            EXPECT_EQ(d.Reliability(3000), full.Reliability(3000)) << c.name;
        } catch (const ExactLimitError& e) {
            EXPECT_EQ(e.what(), c.message) << c.name;
            EXPECT_EQ(e.Which(), c.limit) << c.name;
            EXPECT_EQ(e.Allowed(), c.allowed) << c.name;
        }
    }
}

// A grid 260 nodes wide holds more than 255 nodes in any frontier: refused
// before its sweep starts.
TEST(FrontierDiagram, RefusesAFrontierWiderThanAStateHolds)
{
    try {
        const FrontierDiagram d(Grid(260, 260, 1e-4, 1e-4), 0, 260 * 260 - 1);
        ADD_FAILURE() << "accepted, width " << d.FrontierWidth();
    } catch (const ExactLimitError& e) {
        EXPECT_EQ(e.Which(), ExactLimitError::Limit::Width);
        EXPECT_EQ(e.Allowed(), kMaxFrontierWidth);
        EXPECT_EQ(std::string(e.what()).rfind("The diagram between node 'n0' and node 'n67599' would hold ", 0), 0u)
            << e.what();
    }
}

// The default budget takes the 10 x 10 grid corner to corner with every node
// and link failing. Its curve lies between the bounds any network has: the
// least-rate path alone, and the two end nodes alone.
TEST(FrontierDiagram, DefaultBudgetTakesTheTenByTenGrid)
{
    const double node = 1e-5, link = 2e-5;
    FrontierBudget budget = kFrontierBudget;
#if defined(__SANITIZE_ADDRESS__)
    // The time limit measures the machine, and the sanitizers slow every step
    // several times over: under them only the nodes and bytes are the default's.
    budget.seconds = 1e9;
#endif
    const FrontierDiagram diagram(Grid(10, 10, node, link), 0, 99, budget);
    EXPECT_EQ(diagram.FrontierWidth(), 11);
    EXPECT_EQ(diagram.Reliability(0.0), 1.0);
    for (double t : {1000.0, 10000.0, 50000.0}) {
        const double r = diagram.Reliability(t);
        EXPECT_GT(r, std::exp(-(19 * node + 18 * link) * t)) << t;
        EXPECT_LT(r, std::exp(-2 * node * t)) << t;
    }
}

}  // namespace
