/*
 * Checks that ForwardSweep gives the same exact reliability, unreliability and MTTF as a built
 * FrontierDiagram on grids, a bridge, the dodecahedron, a complete graph, random directed graphs
 * and ten-node networks. Further tests ask for bit-identical results whatever the thread count and
 * block size, and whether a repeating stretch of levels is replayed or expanded. Others check that
 * U keeps its digits when R is near 1, and that a budget, a set stop flag or a time that is no
 * time each raise their own exception. Networks come from the shared fixture builders (Grid,
 * NodesOnly, AddLink and the rest) and from a few local builders.
 */
#include "graph/forward_sweep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/diagram_stopped.h"
#include "core/exact_limit_error.h"
#include "document/ten_node_as_general.h"
#include "graph/frontier_diagram.h"
#include "tests/graph/frontier_fixtures.h"
#include "tests/model/network_fixtures.h"

using namespace velmira;

namespace {

// The name is carried into every failure message, so one loop over many networks still shows which
// one failed.
struct SweepCase {
    std::string name;
    GeneralNetwork network;
    int32_t start, end;
};

GeneralNetwork Bridge()
{
    GeneralNetwork g = NodesOnly(4, 0.0);
    // Each node gets its own rate, so the sweep cannot be right by symmetry. The link 1-2 is the
    // bridge between the two routes 0-1-3 and 0-2-3.
    const double rates[] = {1e-5, 4e-5, 9e-5, 2e-5};
    for (int32_t v = 0; v < 4; ++v) g.nodes[size_t(v)].rate = rates[v];
    for (auto [a, b] : {std::pair{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}) AddLink(g, a, b, 3e-5);
    return g;
}

// Links one way and both ways among random pairs, over a path both ways that joins every node.
GeneralNetwork DirectedGraph(uint32_t seed, int32_t n, int32_t extra)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    GeneralNetwork g = NodesOnly(n, 0.0);
    // About 30% of nodes are perfect (rate 0). The rest draw a rate from 1e-4 to 1e-3.
    for (GeneralNode& node : g.nodes) node.rate = unit(rng) < 0.3 ? 0.0 : 1e-4 * (1 + 9 * unit(rng));
    // This chain 0-1-...-n-1 keeps every node joined, so start and end always have a path between
    // them.
    for (int32_t v = 0; v + 1 < n; ++v) AddLink(g, v, v + 1, 1e-4 * (1 + 9 * unit(rng)));
    // Both ends are drawn independently, so self-loops and parallel links can occur. Half of these
    // extra links are directed.
    for (int32_t i = 0; i < extra; ++i)
        AddLink(g, int32_t(rng() % uint32_t(n)), int32_t(rng() % uint32_t(n)), 1e-4 * (1 + 9 * unit(rng)),
                unit(rng) < 0.5);
    return g;
}

std::vector<SweepCase> Cases()
{
    std::vector<SweepCase> cases = {
        {"3 x 3 grid, nodes and links fail", Grid(3, 3, 1e-5, 2e-5), 0, 8},
        {"4 x 6 grid, nodes and links fail", Grid(4, 6, 1e-5, 2e-5), 0, 23},
        {"6 x 6 grid, perfect nodes", Grid(6, 6, 0.0, 2e-5), 0, 35},
        {"grid with diagonals", GridWithDiagonals(4, 5, 6, 3, 1e-5, 3e-5), 0, 19},
        {"bridge", Bridge(), 0, 3},
        {"dodecahedron", Dodecahedron(1e-5, 2e-5), 0, 5},
        {"K6", Complete(6, 1e-5, 4e-5), 1, 4},
        {"directed links", DirectedGraph(5, 9, 10), 0, 8},
        {"directed links, start after end", DirectedGraph(9, 8, 9), 7, 0},
        {"ten-node default 0 - 8", FromTenNodeNetwork(DefaultNetwork()), 0, 8},
        {"ten-node default 3 - 6", FromTenNodeNetwork(DefaultNetwork()), 3, 6},
        {"ten-node worst accepted", FromTenNodeNetwork(WorstAcceptedNetwork()), 0, 9},
    };
    std::mt19937 rng(31);
    for (int32_t i = 0; i < 4; ++i) {
        // The end is start + 1 to start + 9 modulo 10, so it never equals start. For example,
        // start 7 with a draw of 4 gives (7 + 1 + 4) % 10 = 2.
        const int32_t start = int32_t(rng() % 10);
        cases.push_back({"ten-node random " + std::to_string(i), FromTenNodeNetwork(RandomNetwork(rng, 0.3)), start,
                         (start + 1 + int32_t(rng() % 9)) % 10});
    }
    return cases;
}

void ExpectRelative(double actual, double expected, double relative, const std::string& what)
{
    EXPECT_NEAR(actual, expected, relative * std::fabs(expected)) << what;
}

TEST(ForwardSweep, MatchesTheStoredDiagram)
{
    for (const SweepCase& c : Cases()) {
        const FrontierDiagram diagram(c.network, c.start, c.end);
        ForwardSweep sweep(c.network, c.start, c.end);
        const double mttf = diagram.Mttf();
        // The times are multiples of the diagram's own MTTF. They span R from 1 at t = 0 to nearly
        // 0 at 25 MTTF, whatever the network's scale.
        const std::vector<double> times = {0.0, 0.01 * mttf, 0.3 * mttf, mttf, 4 * mttf, 25 * mttf};
        // Only the tests that compare swept.mttf pass true. The ones passing false never read it.
        const SweptExact swept = sweep.Evaluate(times, true);
        ExpectRelative(swept.mttf, mttf, 1e-12, c.name + ": MTTF");
        // A scratch buffer that Reliability and Unreliability reuse from call to call.
        std::vector<double> values;
        for (size_t k = 0; k < times.size(); ++k) {
            const std::string at = c.name + " at " + std::to_string(times[k]);
            ExpectRelative(swept.reliability[k], diagram.Reliability(times[k], values), 1e-12, at + ": R");
            ExpectRelative(swept.unreliability[k], diagram.Unreliability(times[k], values), 1e-12, at + ": U");
        }
        EXPECT_GT(sweep.Sweeps(), 1) << c.name;  // the scale's, then the rule's
    }
}

// Elements failing with probability 1e-12 at t = 1: U is some 1e-12 (on the
// grid either corner failing), far below what 1 - R keeps, and the sweep
// sums it to the stored diagram's digits.
TEST(ForwardSweep, KeepsTheDigitsOfUNearROfOne)
{
    struct Case {
        SweepCase network;
        double least, most;  // of U at t = 1
    } cases[] = {{{"grid", Grid(4, 4, 1e-12, 1e-12), 0, 15}, 2e-12, 3e-12},
                 {{"directed", DirectedGraph(5, 9, 10), 0, 8}, 0.5e-12, 1e-10}};
    for (const Case& k : cases) {
        const SweepCase& c = k.network;
        GeneralNetwork g = c.network;
        // Perfect nodes stay perfect, so the start and end keep their roles. Every other element
        // gets 1e-12, so U at t = 1 is about the sum of the single-element cuts.
        for (GeneralNode& node : g.nodes) node.rate = node.rate > 0 ? 1e-12 : 0.0;
        for (GeneralLink& link : g.links) link.rate = 1e-12;
        const FrontierDiagram diagram(g, c.start, c.end);
        ForwardSweep sweep(g, c.start, c.end);
        const SweptExact swept = sweep.Evaluate({1.0, 10.0}, false);
        std::vector<double> values;
        ExpectRelative(swept.unreliability[0], diagram.Unreliability(1.0, values), 1e-12, c.name);
        ExpectRelative(swept.unreliability[1], diagram.Unreliability(10.0, values), 1e-12, c.name);
        // On the 4 x 4 grid, only the two corner nodes cut the path alone, each at about 1e-12.
        // That is why U lies between 2e-12 and 3e-12.
        EXPECT_GT(swept.unreliability[0], k.least) << c.name;
        EXPECT_LT(swept.unreliability[0], k.most) << c.name;
    }
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    // Compares bit patterns, which is stricter than ==: two sums done in a different order would
    // differ here even when they agree to 1e-15.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Each thread sums its own times: any count of threads and any block gives
// the bits of one thread with the whole block.
TEST(ForwardSweep, GivesTheSameBitsWhateverTheThreadsAndTheBlock)
{
    const GeneralNetwork g = Grid(7, 8, 1e-5, 2e-5);  // levels of some 10^4 states: made on threads
    std::vector<double> times;
    // 40 times: 0, 500, ..., 19500.
    for (int32_t k = 0; k < 40; ++k) times.push_back(500.0 * k);
    // The reference uses one thread, a block of 64 and the Narrowest order. Every other run must
    // reproduce its bits exactly.
    ForwardSweep one(g, 0, 55, kSweepBudget, {1, 64, FrontierOrder::Narrowest});
    const SweptExact reference = one.Evaluate(times, true);
    // Brace initialization sets threads and then block, the two fields the message below reads
    // back.
    for (SweepOptions options : {SweepOptions{2, 64}, SweepOptions{3, 64}, SweepOptions{8, 64},
                                 SweepOptions{2, 8}, SweepOptions{1, 16}}) {
        ForwardSweep sweep(g, 0, 55, kSweepBudget, options);
        const SweptExact swept = sweep.Evaluate(times, true);
        const std::string what = std::to_string(options.threads) + " threads, block " + std::to_string(options.block);
        EXPECT_TRUE(SameBits(swept.reliability, reference.reliability)) << what;
        EXPECT_TRUE(SameBits(swept.unreliability, reference.unreliability)) << what;
        EXPECT_EQ(std::memcmp(&swept.mttf, &reference.mttf, sizeof(double)), 0) << what;
    }
}

TEST(ForwardSweep, RefusesPastItsBudgetAndStopsWhenTold)
{
    const GeneralNetwork g = Grid(7, 7, 1e-5, 2e-5);
    struct Refusal {
        FrontierBudget budget;
        ExactLimitError::Limit limit;
    } refusals[] = {{{kSweepBudget.nodes, int64_t{1} << 20, 600.0}, ExactLimitError::Limit::Bytes},
                    {{20000, kSweepBudget.bytes, 600.0}, ExactLimitError::Limit::Decisions},
                    {{kSweepBudget.nodes, kSweepBudget.bytes, 0.0}, ExactLimitError::Limit::Seconds}};
    for (const Refusal& r : refusals) {
        ForwardSweep sweep(g, 0, 48, r.budget);
        try {
            sweep.Evaluate({1000.0}, true);
            ADD_FAILURE() << "no refusal";
        } catch (const ExactLimitError& e) {
            EXPECT_EQ(e.Which(), r.limit) << e.what();
            // rfind at position 0 checks for a prefix: the message must start by naming both end
            // nodes.
            EXPECT_EQ(std::string(e.what()).rfind("The forward sweep between node 'n0' and node 'n48' ", 0), 0u)
                << e.what();
        }
    }
    // The flag is set before the sweep starts, so the sweep stops at its first check. It must
    // throw DiagramStopped, not an ExactLimitError.
    std::atomic<bool> stop{true};
    FrontierBudget stopped = kSweepBudget;
    stopped.stop = &stop;
    ForwardSweep sweep(g, 0, 48, stopped);
    EXPECT_THROW(sweep.Evaluate({1000.0}, true), DiagramStopped);
}

TEST(ForwardSweep, RefusesATimeThatIsNoTime)
{
    ForwardSweep sweep(Grid(3, 3, 1e-5, 2e-5), 0, 8);
    // Each bad time comes after a valid 1.0, so the whole call is refused even when only a later
    // entry is no time. HUGE_VAL is infinity.
    for (double t : {-1.0, std::nan(""), HUGE_VAL}) EXPECT_THROW(sweep.Evaluate({1.0, t}, false), Exception) << t;
}

}  // namespace

namespace {

// A long grid's rows repeat; rates drawn per element do not change the
// steps, so the stretch repeats while every level's sums differ.
GeneralNetwork WithRandomRates(GeneralNetwork g, uint32_t seed)
{
    std::mt19937 rng(seed);
    // Multipliers from 0.5 to 2 keep every rate positive and within a factor of four of the
    // grid's.
    std::uniform_real_distribution<double> unit(0.5, 2.0);
    for (GeneralNode& node : g.nodes) node.rate *= unit(rng);
    for (GeneralLink& link : g.links) link.rate *= unit(rng);
    return g;
}

// One link gone three quarters of the way: the stretch ends before it.
GeneralNetwork WithoutLink(GeneralNetwork g, int32_t from, int32_t to)
{
    // Only links stored as from -> to match; a link stored the other way stays. In the 40 x 3
    // grid, 91 -> 94 is the vertical link from row 30 to row 31 in the middle column.
    for (size_t k = 0; k < g.links.size(); ++k)
        if (g.links[k].from == from && g.links[k].to == to) g.links.erase(g.links.begin() + std::ptrdiff_t(k));
    return g;
}

// A ladder whose rungs go one way, swept as reachability.
GeneralNetwork DirectedLadder(int32_t rungs)
{
    GeneralNetwork g = NodesOnly(2 * rungs, 1e-5);
    for (int32_t r = 0; r < rungs; ++r) {
        // Rungs are directed from node 2r to 2r + 1. The rails 2r - 2r+2 and 2r+1 - 2r+3 are
        // undirected, so the states track reachability, not partitions.
        AddLink(g, 2 * r, 2 * r + 1, 3e-5, true);
        if (r + 1 < rungs) {
            AddLink(g, 2 * r, 2 * r + 2, 2e-5);
            AddLink(g, 2 * r + 1, 2 * r + 3, 2e-5);
        }
    }
    return g;
}

}  // namespace

// Replaying a repeating stretch's record gives the bits of expanding every
// level: on the whole stretch, where it ends before the sweep does, for
// reachability states, and on threads.
TEST(ForwardSweep, ReplaysARepeatingStretchToTheSameBits)
{
    const SweepCase cases[] = {
        {"40 x 4 grid", Grid(40, 4, 1e-5, 2e-5), 0, 159},
        {"30 x 3 grid, every rate its own", WithRandomRates(Grid(30, 3, 1e-5, 2e-5), 7), 0, 89},
        {"40 x 3 grid, a link gone at row 30", WithoutLink(Grid(40, 3, 1e-5, 2e-5), 91, 94), 0, 119},
        {"directed ladder", DirectedLadder(40), 0, 79},
        {"40 x 3 grid to its middle", Grid(40, 3, 1e-5, 2e-5), 1, 61},
    };
    std::vector<double> times;
    for (int32_t k = 0; k < 12; ++k) times.push_back(2000.0 * k);
    for (const SweepCase& c : cases) {
        SweepOptions plain;
        // With replay off, every level is expanded; this is the reference, and it must report 0
        // replayed levels.
        plain.replay = false;
        ForwardSweep expanded(c.network, c.start, c.end, kSweepBudget, plain);
        const SweptExact reference = expanded.Evaluate(times, true);
        EXPECT_EQ(expanded.ReplayedLevels(), 0) << c.name;
        for (int32_t threads : {1, 3}) {
            SweepOptions options;
            options.threads = threads;
            // These options are default apart from the thread count, so replay is on. The sweep
            // must replay some levels, visit as many states as full expansion does and match it
            // bit for bit.
            ForwardSweep sweep(c.network, c.start, c.end, kSweepBudget, options);
            const SweptExact swept = sweep.Evaluate(times, true);
            const std::string what = c.name + ", " + std::to_string(threads) + " threads";
            EXPECT_GT(sweep.ReplayedLevels(), 0) << what;
            EXPECT_EQ(sweep.States(), expanded.States()) << what;
            EXPECT_TRUE(SameBits(swept.reliability, reference.reliability)) << what;
            EXPECT_TRUE(SameBits(swept.unreliability, reference.unreliability)) << what;
            EXPECT_EQ(std::memcmp(&swept.mttf, &reference.mttf, sizeof(double)), 0) << what;
        }
    }
}
