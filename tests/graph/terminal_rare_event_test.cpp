// The rare-event estimators for a set of terminals against the exact
// K-terminal diagram and a closed form, from common failures down to those
// the crude trials never see; two terminals against the pair's samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/exception.h"
#include "graph/frontier_diagram.h"
#include "graph/rare_event_run.h"
#include "graph/terminal_trials.h"
#include "graph/unreliability_estimate.h"
#include "tests/graph/graph_fixtures.h"
#include "tests/graph/rare_event_checks.h"

namespace velmira {
namespace {

std::string Scientific(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", x);
    return text;
}

// The time at which an element of rate 1 has failed with probability q.
double TimeOfShare(double q) { return -std::log1p(-q); }

std::vector<int32_t> AllNodes(const GeneralNetwork& network)
{
    std::vector<int32_t> nodes;
    for (int32_t v = 0; v < static_cast<int32_t>(network.nodes.size()); ++v) nodes.push_back(v);
    return nodes;
}

// Nodes at a third of the links' rates, every rate spread over a factor of 25.
GeneralNetwork Mixed(GeneralNetwork network, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> spread(0.2, 5.0);
    for (GeneralNode& node : network.nodes) node.rate = 0.3 * spread(rng);
    for (GeneralLink& link : network.links) link.rate = spread(rng);
    return network;
}

struct TerminalRun {
    std::vector<double> trials;
    RareEventSamples samples;
    RareEventSummary summary;
};

TerminalRun RunAll(const GeneralNetwork& network, const std::vector<int32_t>& terminals,
                   const std::vector<double>& times, int64_t count)
{
    const GraphIndex index = GraphIndex::Of(network);
    CheckTerminals(network, index, terminals);
    TerminalRun run;
    run.trials = RunTerminalTrials(index, terminals, 7, {0, count}).times;
    run.samples = RunRareEvents(index, terminals, 7, {0, count}, times);
    run.summary = SummarizeRareEvents(run.trials, run.samples);
    return run;
}

// The pair's samples come from the two-terminal search and the turnip's
// start-and-end join; the terminal path must give them to the last bit.
TEST(TerminalRareEvents, TwoTerminalsGiveThePairSamplesBitForBit)
{
    const struct {
        std::string name;
        GeneralNetwork network;
        int32_t start, end;
    } cases[] = {
        {"dodecahedron, nodes failing", Dodecahedron(0.02, 0.1), 0, 5},
        {"grid with diagonals", GridWithDiagonals(4, 5, 4, 9, 0.01, 0.1), 19, 0},
        {"mixed 3 x 3 grid", Mixed(Grid(3, 3, 0.0, 1.0), 3), 2, 6},
        {"cycle with perfect nodes", Cycle(7, 0.0, 1.0), 0, 4},
    };
    const std::vector<double> times = {0.01, 0.3, 2.0};
    for (const auto& c : cases) {
        const GraphIndex index = GraphIndex::Of(c.network);
        for (const int32_t threads : {1, 3}) {
            const RareEventSamples pair =
                RunRareEvents(index, c.start, c.end, 11, {300, 700}, times, Threads(threads));
            const RareEventSamples terminals =
                RunRareEvents(index, {c.start, c.end}, 11, {300, 700}, times, Threads(threads));
            const std::string what = c.name + ", " + std::to_string(threads) + " threads";
            ASSERT_FALSE(pair.turnip.empty()) << what;
            EXPECT_EQ(terminals.permutation, pair.permutation) << what;
            EXPECT_EQ(terminals.mean_time, pair.mean_time) << what;
            EXPECT_EQ(terminals.turnip, pair.turnip) << what;
            EXPECT_EQ(terminals.trial_work, pair.trial_work) << what;
            EXPECT_EQ(terminals.permutation_work, pair.permutation_work) << what;
            EXPECT_EQ(terminals.turnip_work, pair.turnip_work) << what;
        }
    }
}

TEST(TerminalRareEvents, OneWayLinksTakeTwoTerminalsOnly)
{
    GeneralNetwork network = Cycle(5, 0.0, 1.0);
    network.links[1].directed = true;
    const GraphIndex index = GraphIndex::Of(network);
    const RareEventSamples pair = RunRareEvents(index, 0, 3, 2, {0, 400}, {0.5});
    const RareEventSamples terminals = RunRareEvents(index, {0, 3}, 2, {0, 400}, {0.5});
    EXPECT_TRUE(terminals.turnip.empty());
    EXPECT_EQ(terminals.permutation, pair.permutation);
    EXPECT_THROW(RunRareEvents(index, {0, 2, 3}, 2, {0, 10}, {0.5}), Exception);
    EXPECT_THROW(RunRareEvents(GraphIndex::Of(Cycle(5, 0.0, 1.0)), {0}, 2, {0, 10}, {0.5}), Exception);
}

// All six nodes of a cycle stay joined while at most one link fails:
// U = sum over k >= 2 of C(6, k) q^k p^(6 - k), summed so (1 - R loses its
// digits at 1E-9). Every order of failures has the same stages (at 6 and
// 5 links' rates), and so has every order of births (6 down to 2), so
// neither estimate has any spread: a critical step one failure off, or a
// merge stopped a birth early, is far out.
TEST(TerminalRareEvents, TheAllTerminalCycleGivesItsClosedFormDownToRareFailures)
{
    const GeneralNetwork cycle = Cycle(6, 0.0, 1.0);
    for (const double share : {1e-2, 1e-4, 1e-5}) {
        const double t = TimeOfShare(share);
        const double p = std::exp(-t), q = -std::expm1(-t);
        double exact = 0.0;
        for (int k = 2, choose = 15; k <= 6; choose = choose * (6 - k) / (k + 1), ++k)
            exact += choose * std::pow(q, k) * std::pow(p, 6 - k);
        const TerminalRun run = RunAll(cycle, AllNodes(cycle), {t}, 20000);
        const std::string what = "q = " + Scientific(q);
        EXPECT_NEAR(Of(run.summary, 0, Estimator::Permutation).U, exact, 1e-9 * exact) << what;
        EXPECT_NEAR(Of(run.summary, 0, Estimator::Turnip).U, exact, 1e-9 * exact) << what;
        if (share < 1e-3) {
            EXPECT_EQ(Of(run.summary, 0, Estimator::Crude).U, 0.0) << what;
            EXPECT_NE(run.summary.chosen[0].estimator, Estimator::Crude) << what;
        }
    }
}

TEST(TerminalRareEvents, BothEstimatorsMatchTheExactTerminalDiagramFromCommonToRare)
{
    struct Case {
        std::string name;
        GeneralNetwork network;
        std::vector<int32_t> terminals;
        double q;
        double permutation_error, turnip_error;  // the relative errors allowed
    };
    const Case cases[] = {
        {"K4, three terminals", Complete(4, 0.0, 1.0), {0, 1, 3}, 0.1, 0.05, 0.05},
        {"K4, three terminals", Complete(4, 0.0, 1.0), {0, 1, 3}, 1e-3, 0.1, 0.05},
        {"3 x 3 grid, all terminals", Grid(3, 3, 0.0, 1.0), AllNodes(Grid(3, 3, 0.0, 1.0)), 0.05, 0.05, 0.05},
        {"3 x 3 grid, all terminals", Grid(3, 3, 0.0, 1.0), AllNodes(Grid(3, 3, 0.0, 1.0)), 1e-4, 0.1, 0.05},
        {"dodecahedron, four terminals", Dodecahedron(0.0, 1.0), {0, 5, 12, 17}, 0.1, 0.2, 0.1},
        {"dodecahedron, four terminals", Dodecahedron(0.0, 1.0), {0, 5, 12, 17}, 1e-3, 0.6, 0.1},
    };
    for (const Case& c : cases) {
        const double t = TimeOfShare(c.q);
        std::vector<double> values;
        const double exact = FrontierDiagram(c.network, c.terminals).Unreliability(t, values);
        const TerminalRun run = RunAll(c.network, c.terminals, {t}, 20000);
        const std::string what = c.name + " at q = " + Scientific(c.q) + ", exact U " + Scientific(exact);
        ExpectNear(Of(run.summary, 0, Estimator::Permutation), exact, c.permutation_error, what);
        ExpectNear(Of(run.summary, 0, Estimator::Turnip), exact, c.turnip_error, what);
        // Where U is below 1E-6 the trials see nothing, and the estimators are all there is.
        if (exact < 1e-6) {
            EXPECT_EQ(Of(run.summary, 0, Estimator::Crude).U, 0.0) << what;
        }
    }
}

TEST(TerminalRareEvents, NodesFailingAndUnequalRatesAreEstimatedAsTheDiagramComputes)
{
    const GeneralNetwork network = Mixed(Grid(3, 4, 0.0, 1.0), 5);
    const std::vector<int32_t> terminals = {0, 5, 11};
    const std::vector<double> times = {1e-4, 0.05, 0.3};
    const TerminalRun run = RunAll(network, terminals, times, 20000);
    const FrontierDiagram diagram(network, terminals);
    std::vector<double> values;
    for (size_t i = 0; i < times.size(); ++i) {
        const double exact = diagram.Unreliability(times[i], values);
        const std::string what = "t = " + std::to_string(times[i]);
        ExpectNear(Of(run.summary, i, Estimator::Permutation), exact, 0.2, what);
        ExpectNear(Of(run.summary, i, Estimator::Turnip), exact, 0.2, what);
        if (i > 0) ExpectNear(Of(run.summary, i, Estimator::Crude), exact, 1.0, what);
    }
    // E[T | order] gives the K-terminal MTTF.
    const double mttf = diagram.Mttf();
    EXPECT_LE(run.summary.mttf.ci95.low, mttf);
    EXPECT_GE(run.summary.mttf.ci95.high, mttf);
}

TEST(TerminalRareEvents, TheSamplesAreTheSameWhateverTheThreadsAndTheParts)
{
    const GeneralNetwork network = GridWithDiagonals(4, 5, 4, 9, 0.01, 0.1);
    const GraphIndex index = GraphIndex::Of(network);
    const std::vector<int32_t> terminals = {0, 7, 13, 19};
    const std::vector<double> times = {0.01, 0.3};
    const RareEventSamples one = RunRareEvents(index, terminals, 5, {0, 900}, times, Threads(1));
    const RareEventSamples three = RunRareEvents(index, terminals, 5, {0, 900}, times, Threads(3));
    EXPECT_EQ(one.permutation, three.permutation);
    EXPECT_EQ(one.mean_time, three.mean_time);
    EXPECT_EQ(one.turnip, three.turnip);
    EXPECT_EQ(one.permutation_work, three.permutation_work);
    EXPECT_EQ(one.turnip_work, three.turnip_work);
    const std::vector<double> trials = RunTerminalTrials(index, terminals, 5, {0, 900}).times;
    for (size_t i = 0; i < times.size(); ++i)
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(SummarizeRareEvents(trials, one).all[i][k].U, SummarizeRareEvents(trials, three).all[i][k].U);
    const RareEventSamples first = RunRareEvents(index, terminals, 5, {0, 400}, times, Threads(3));
    const RareEventSamples second = RunRareEvents(index, terminals, 5, {400, 500}, times, Threads(3));
    std::vector<double> joined = first.turnip;
    joined.insert(joined.end(), second.turnip.begin(), second.turnip.end());
    EXPECT_EQ(joined, one.turnip);
}

}  // namespace
}  // namespace velmira
