// The forward sweep of K-terminal reliability against the stored K-terminal
// diagram, its bits on threads and when a repeating stretch is replayed, and
// two terminals swept as the pair.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/exact_limit_error.h"
#include "graph/forward_sweep.h"
#include "graph/frontier_diagram.h"
#include "tests/graph/frontier_fixtures.h"
#include "tests/graph/graph_fixtures.h"

using namespace velmira;

namespace {

struct TerminalCase {
    std::string name;
    GeneralNetwork network;
    std::vector<int32_t> terminals;
};

std::vector<int32_t> Every(const GeneralNetwork& network)
{
    std::vector<int32_t> all;
    for (int32_t v = 0; v < static_cast<int32_t>(network.nodes.size()); ++v) all.push_back(v);
    return all;
}

TerminalCase AllTerminal(std::string name, GeneralNetwork network)
{
    std::vector<int32_t> all = Every(network);
    return {std::move(name), std::move(network), std::move(all)};
}

// The nodes of the first and the last row of a grid of columns columns.
std::vector<int32_t> EndRows(int32_t rows, int32_t columns)
{
    std::vector<int32_t> terminals;
    for (int32_t c = 0; c < columns; ++c) terminals.push_back(c);
    for (int32_t c = 0; c < columns; ++c) terminals.push_back((rows - 1) * columns + c);
    return terminals;
}

GeneralNetwork Random(uint32_t seed, int32_t nodes, int32_t extra)
{
    std::mt19937 rng(seed);
    return RandomGraph(rng, nodes, extra);
}

std::vector<TerminalCase> Cases()
{
    return {
        AllTerminal("all-terminal cycle of 9", Cycle(9, 0.0, 1e-3)),
        AllTerminal("all-terminal cycle of 9, nodes failing", Cycle(9, 2e-4, 1e-3)),
        AllTerminal("all-terminal 4 x 4 grid, nodes failing", Grid(4, 4, 1e-5, 2e-5)),
        {"5 x 5 grid, corners, nodes failing", Grid(5, 5, 1e-5, 2e-5), {0, 4, 20, 24}},
        {"6 x 6 grid, corners", Grid(6, 6, 0.0, 2e-5), {35, 0, 5, 30}},
        {"random graph, 4 terminals", Random(3, 14, 12), {2, 9, 13, 5}},
        {"random graph, 6 terminals", Random(8, 18, 16), {0, 4, 8, 12, 16, 17}},
        {"dodecahedron, 5 terminals, nodes failing", Dodecahedron(1e-5, 2e-5), {0, 5, 12, 17, 9}},
        {"4 x 8 grid, end rows, nodes failing", Grid(4, 8, 1e-5, 2e-5), EndRows(4, 8)},
    };
}

void ExpectRelative(double actual, double expected, double relative, const std::string& what)
{
    EXPECT_NEAR(actual, expected, relative * std::fabs(expected)) << what;
}

bool SameBits(const SweptExact& a, const SweptExact& b)
{
    const auto same = [](const std::vector<double>& x, const std::vector<double>& y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
    };
    return same(a.reliability, b.reliability) && same(a.unreliability, b.unreliability) &&
           std::memcmp(&a.mttf, &b.mttf, sizeof(double)) == 0;
}

// The sweep sums the states the diagram's builder expands: R, U and the
// MTTF are the diagram's to the last digits or so.
TEST(TerminalSweep, MatchesTheStoredTerminalDiagram)
{
    for (const TerminalCase& c : Cases()) {
        const FrontierDiagram diagram(c.network, c.terminals);
        ForwardSweep sweep(c.network, c.terminals);
        const double mttf = diagram.Mttf();
        const std::vector<double> times = {0.0, 0.01 * mttf, 0.3 * mttf, mttf, 4 * mttf, 25 * mttf};
        const SweptExact swept = sweep.Evaluate(times, true);
        ExpectRelative(swept.mttf, mttf, 1e-14, c.name + ": MTTF");
        std::vector<double> values;
        for (size_t k = 0; k < times.size(); ++k) {
            const std::string at = c.name + " at " + std::to_string(times[k]);
            ExpectRelative(swept.reliability[k], diagram.Reliability(times[k], values), 1e-14, at + ": R");
            ExpectRelative(swept.unreliability[k], diagram.Unreliability(times[k], values), 1e-14, at + ": U");
        }
        EXPECT_EQ(swept.reliability[0], 1.0) << c.name;
        EXPECT_GT(sweep.States(), 0) << c.name;
    }
}

// The all-terminal cycle of n links, each up with p: all up, or one down.
TEST(TerminalSweep, AllTerminalCycleHasItsClosedForm)
{
    const double rate = 1e-3;
    for (int32_t n : {3, 8, 40}) {
        const GeneralNetwork cycle = Cycle(n, 0.0, rate);
        ForwardSweep sweep(cycle, Every(cycle));
        const std::vector<double> times = {10.0, 300.0, 2000.0};
        const SweptExact swept = sweep.Evaluate(times, true);
        for (size_t k = 0; k < times.size(); ++k) {
            const double p = std::exp(-rate * times[k]);
            ExpectRelative(swept.reliability[k], std::pow(p, n) + n * std::pow(p, n - 1) * (1 - p), 1e-13,
                           std::to_string(n) + " links at " + std::to_string(times[k]));
        }
        // The first of n links fails after 1/(n r) on average, the next of the n - 1 left after 1/((n - 1) r).
        ExpectRelative(swept.mttf, 1.0 / (n * rate) + 1.0 / ((n - 1) * rate), 1e-12, std::to_string(n) + " links");
    }
}

// Two terminals take the pair's plan: the same states and the same bits.
TEST(TerminalSweep, TwoTerminalsSweepAsThePair)
{
    const GeneralNetwork grid = Grid(5, 6, 1e-5, 2e-5);
    const std::vector<double> times = {0.0, 1000.0, 20000.0};
    ForwardSweep pair(grid, 3, 26);
    ForwardSweep terminals(grid, std::vector<int32_t>{3, 26});
    const SweptExact a = pair.Evaluate(times, true), b = terminals.Evaluate(times, true);
    EXPECT_TRUE(SameBits(a, b));
    EXPECT_EQ(pair.States(), terminals.States());
    EXPECT_EQ(pair.Sweeps(), terminals.Sweeps());
}

// Levels of some 10^4 states are expanded on threads, and each thread sums
// its own times: any count of threads gives one thread's bits.
TEST(TerminalSweep, GivesTheSameBitsWhateverTheThreads)
{
    const GeneralNetwork grid = Grid(7, 8, 1e-5, 2e-5);
    const std::vector<int32_t> terminals = {0, 7, 27, 48, 55};
    std::vector<double> times;
    for (int32_t k = 0; k < 40; ++k) times.push_back(500.0 * k);
    ForwardSweep one(grid, terminals, kSweepBudget, {1, 64});
    const SweptExact reference = one.Evaluate(times, true);
    ForwardSweep three(grid, terminals, kSweepBudget, {3, 64});
    EXPECT_TRUE(SameBits(three.Evaluate(times, true), reference));
    EXPECT_EQ(three.States(), one.States());
}

// A long grid's middle rows hold no terminal and repeat: replayed, they give
// the bits of expanding every level, on one thread and on three.
TEST(TerminalSweep, ReplaysTheRepeatingRowsToTheSameBits)
{
    const TerminalCase cases[] = {
        {"40 x 4 grid, end rows", Grid(40, 4, 1e-5, 2e-5), EndRows(40, 4)},
        {"30 x 3 grid, corners", Grid(30, 3, 1e-5, 2e-5), {0, 2, 87, 89}},
        {"36 x 3 grid, end rows and a node in row 9", Grid(36, 3, 1e-5, 2e-5), {0, 1, 2, 28, 105, 106, 107}},
    };
    std::vector<double> times;
    for (int32_t k = 0; k < 12; ++k) times.push_back(2000.0 * k);
    for (const TerminalCase& c : cases) {
        SweepOptions plain;
        plain.replay = false;
        ForwardSweep expanded(c.network, c.terminals, kSweepBudget, plain);
        const SweptExact reference = expanded.Evaluate(times, true);
        EXPECT_EQ(expanded.ReplayedLevels(), 0) << c.name;
        for (int32_t threads : {1, 3}) {
            SweepOptions options;
            options.threads = threads;
            ForwardSweep sweep(c.network, c.terminals, kSweepBudget, options);
            const std::string what = c.name + ", " + std::to_string(threads) + " threads";
            EXPECT_TRUE(SameBits(sweep.Evaluate(times, true), reference)) << what;
            EXPECT_GT(sweep.ReplayedLevels(), 0) << what;
            EXPECT_EQ(sweep.States(), expanded.States()) << what;
        }
    }
}

// Past its budget the sweep names the terminals it was to keep joined.
TEST(TerminalSweep, RefusesPastItsBudgetNamingTheTerminals)
{
    const GeneralNetwork grid = Grid(7, 7, 1e-5, 2e-5);
    ForwardSweep sweep(grid, Every(grid), {20000, kSweepBudget.bytes, 600.0});
    try {
        sweep.Evaluate({1000.0}, true);
        ADD_FAILURE() << "no refusal";
    } catch (const ExactLimitError& e) {
        EXPECT_EQ(e.Which(), ExactLimitError::Limit::Decisions) << e.what();
        EXPECT_EQ(std::string(e.what()).rfind("The forward sweep among the 49 terminals node 'n0', ", 0), 0u)
            << e.what();
    }
}

}  // namespace
