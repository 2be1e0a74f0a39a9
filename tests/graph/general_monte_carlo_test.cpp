/*
 * Checks the general engine's per-trial path searches, its random lifetimes, its Monte Carlo runs
 * and their summaries, and the general network's building, fingerprinting and conversion from
 * ten-node matrices. MaximinSearch and BottleneckUnion must return exactly the time that
 * ReferenceTimeToFailure finds from the same lifetimes. RunTrials is checked to depend only on the
 * seed and trial numbers, whatever the threads, the split into parts or an early stop. Its means
 * are compared with the exact MTTF of ExactReliability and FrontierDiagram. Summarize,
 * GeneralNetworkBuilder, Fingerprint and FromTenNodeNetwork are pinned down with literal values
 * and messages.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>

#include "core/exception.h"
#include "document/ten_node_as_general.h"
#include "graph/bottleneck_union.h"
#include "graph/frontier_diagram.h"
#include "graph/general_monte_carlo.h"
#include "graph/lifetimes.h"
#include "graph/maximin.h"
#include "graph/trial_summary.h"
#include "model/exact_reliability.h"
#include "tests/graph/graph_fixtures.h"
#include "tests/model/network_fixtures.h"

namespace velmira {
namespace {

// Both searches give the reference's time exactly: it is one of the lifetimes.
TEST(TrialSearch, BothSearchesGiveTheReferenceTime)
{
    // A fixed seed gives the same 60 graphs on every run, so a failure can be reproduced by its
    // graph number.
    std::mt19937 rng(5);
    for (int32_t g = 0; g < 60; ++g) {
        // Every sixth graph is a square grid whose side is 2 + g % 5; the others are random graphs
        // of varying size.
        const GeneralNetwork network = g % 6 == 0 ? Grid(2 + g % 5, 2 + g % 5, 1e-3, 2e-3) : RandomGraph(rng, 3 + g % 12, g % 20);
        const GraphIndex index = GraphIndex::Of(network);
        MaximinSearch maximin(index);
        BottleneckUnion by_union(index);
        // The searches run from node 0 to the last node; on a grid these are opposite corners.
        const int32_t end = index.node_count - 1;
        for (int64_t trial = 0; trial < 20; ++trial) {
            const std::vector<double> lives = Lives(index, 11, trial);
            const double expected = ReferenceTimeToFailure(network, lives, 0, end);
            // Equality, not nearness: the system's time is itself one element's lifetime, so both
            // searches must pick the identical double. ASSERT stops at the first mismatch.
            ASSERT_EQ(maximin.TimeToFailure(lives.data(), 0, end), expected) << "graph " << g << " trial " << trial;
            ASSERT_EQ(by_union.TimeToFailure(lives.data(), 0, end), expected) << "graph " << g << " trial " << trial;
        }
    }
}

TEST(TrialSearch, DirectedLinksAreFollowedOneWayOnly)
{
    std::mt19937 rng(9);
    for (int32_t g = 0; g < 40; ++g) {
        const GeneralNetwork network = RandomGraph(rng, 4 + g % 7, 4 + g % 9, 0.6);
        const GraphIndex index = GraphIndex::Of(network);
        MaximinSearch maximin(index);
        for (int64_t trial = 0; trial < 20; ++trial) {
            const std::vector<double> lives = Lives(index, 3, trial);
            // From the far end back to node 0 only the directed links that happen to point back serve.
            for (const auto& [s, t] : {std::pair<int32_t, int32_t>{0, index.node_count - 1}, {index.node_count - 1, 0}})
                ASSERT_EQ(maximin.TimeToFailure(lives.data(), s, t), ReferenceTimeToFailure(network, lives, s, t))
                    << "graph " << g << " trial " << trial;
        }
    }
}

// The union-find joins the links above the best link at start (or at end) in
// any order and sorts the rest: cases where that bound is far above the time,
// where start and end share a link, and where parallel links tie.
TEST(TrialSearch, TheUnionFindMatchesTheReferenceFarBelowItsBound)
{
    struct Case {
        const char* what;
        GeneralNetwork network;
    };
    std::vector<Case> cases;
    // Corners that hardly fail around a middle that fails fast: the time lies
    // some thirty octaves below the corners' links, in one crowded bucket.
    GeneralNetwork corners = Grid(12, 12, 1e-1, 1e-1);
    for (GeneralLink& link : corners.links)
        if (link.from == 0 || link.to == 0 || link.from == 143 || link.to == 143) link.rate = 1e-9;
    // Each corner and its two grid neighbours never fail, so only the fast-failing middle can cut
    // start from end.
    for (int32_t v : {0, 1, 12, 131, 142, 143}) corners.nodes[size_t(v)].rate = 0.0;
    cases.push_back({"reliable corners", corners});
    GeneralNetwork direct = Grid(6, 6, 1e-3, 2e-3);
    // A direct link 0 - 35 joins the start and end of the 6 x 6 grid, so the time is at least that
    // link's lifetime.
    direct.links.push_back({0, 35, 1e-3, false});
    cases.push_back({"start and end linked", direct});
    GeneralNetwork parallel = Grid(5, 5, 1e-3, 0.0);
    // Failing links at 2e-3 run along 0 - 1 - ... - 24; most lie beside a grid link of rate 0, so
    // infinite lifetimes tie on many links.
    for (int32_t v = 0; v + 1 < 25; ++v) parallel.links.push_back({v, v + 1, 2e-3, false});
    // With both end nodes perfect, only inner nodes and the added links can decide the time.
    parallel.nodes[0].rate = parallel.nodes[24].rate = 0.0;
    cases.push_back({"perfect links beside failing ones", parallel});
    for (const Case& c : cases) {
        const GraphIndex index = GraphIndex::Of(c.network);
        BottleneckUnion by_union(index);
        MaximinSearch maximin(index);
        const int32_t end = index.node_count - 1;
        for (int64_t trial = 0; trial < 20; ++trial) {
            // Seed 17 is used for every case, so the cases differ only in their networks.
            const std::vector<double> lives = Lives(index, 17, trial);
            const double expected = ReferenceTimeToFailure(c.network, lives, 0, end);
            ASSERT_EQ(by_union.TimeToFailure(lives.data(), 0, end), expected) << c.what << ", trial " << trial;
            ASSERT_EQ(maximin.TimeToFailure(lives.data(), 0, end), expected) << c.what << ", trial " << trial;
        }
    }
}

// With few rates the union-find takes the elements' words and the logarithm
// of only some, in stages down from the bound: the same time as from all the
// lifetimes, on rates that tie, that never fail, that differ between a link's
// ends, on a bound that is infinite, and with times in every stage (the
// larger grid's trials) and far below the last (corners that hardly fail).
TEST(TrialSearch, TheWordsGiveTheTimeOfTheLifetimes)
{
    // The 6 x 6 grid has perfect links, K7 has perfect nodes, and the 20 x 20 grid is large enough
    // to spread trials over every stage.
    std::vector<GeneralNetwork> networks{Grid(9, 9, 1e-3, 2e-3), Grid(6, 6, 1e-3, 0.0), Complete(7, 0.0, 1e-3),
                                         Grid(20, 20, 1e-3, 2e-3)};
    GeneralNetwork corners = Grid(12, 12, 1e-1, 1e-1);
    for (GeneralLink& link : corners.links)
        if (link.from == 0 || link.to == 0 || link.from == 143 || link.to == 143) link.rate = 1e-9;
    for (int32_t v : {0, 1, 12, 131, 142, 143}) corners.nodes[size_t(v)].rate = 0.0;
    networks.push_back(corners);
    GeneralNetwork mixed = Grid(8, 8, 1e-3, 2e-3);
    // Every third link never fails and the rest take one of five rates from 1e-3 to 5e-3. Link 1
    // is at 2e-3 and link 4 at 5e-3.
    for (size_t l = 0; l < mixed.links.size(); ++l) mixed.links[l].rate = l % 3 == 0 ? 0.0 : 1e-3 * double(1 + l % 5);
    // Nodes with v % 3 == 0 never fail; the others fail at 1e-3 or 2e-3, so a link's two ends
    // often differ in rate.
    for (size_t v = 0; v < mixed.nodes.size(); ++v) mixed.nodes[v].rate = v % 3 == 0 ? 0.0 : 1e-3 * double(v % 3);
    networks.push_back(mixed);
    GeneralNetwork perfect_ends = Grid(5, 5, 1e-3, 2e-3);
    for (GeneralLink& link : perfect_ends.links)
        if (link.from == 0 || link.to == 24) link.rate = 0.0;
    perfect_ends.nodes[0].rate = perfect_ends.nodes[1].rate = perfect_ends.nodes[5].rate = 0.0;
    // With the corners, their neighbours and the corner links all perfect, the bound at start and
    // end is infinite.
    perfect_ends.nodes[24].rate = perfect_ends.nodes[23].rate = perfect_ends.nodes[19].rate = 0.0;
    networks.push_back(perfect_ends);
    for (size_t n = 0; n < networks.size(); ++n) {
        const GraphIndex index = GraphIndex::Of(networks[n]);
        BottleneckUnion by_union(index);
        // Each network here uses only a few distinct rates, which is the case where the union-find
        // is expected to accept words.
        ASSERT_TRUE(by_union.TakesWords()) << "network " << n;
        const int32_t end = index.node_count - 1;
        std::vector<uint32_t> words(index.rates.size());
        for (int64_t trial = 0; trial < 100; ++trial) {
            const std::vector<double> lives = Lives(index, 23, trial);
            // DrawWords uses the same seed, 23, and trial as Lives, starting at element 0, so word
            // e belongs to element e.
            DrawWords(23, trial, 0, static_cast<int64_t>(words.size()), words.data());
            for (size_t e = 0; e < words.size(); ++e)
                ASSERT_EQ(LifetimeOf(words[e], index.rates[e]), lives[e]) << "network " << n << " element " << e;
            const double expected = ReferenceTimeToFailure(networks[n], lives, 0, end);
            ASSERT_EQ(by_union.TimeToFailure(words.data(), 0, end), expected)
                << "network " << n << ", trial " << trial;
        }
    }
    std::mt19937 rng(3);
    // Here each link has its own rate and, below, each node; with that many distinct rates the
    // union-find must decline words.
    EXPECT_FALSE(BottleneckUnion(GraphIndex::Of(RandomGraph(rng, 40, 100))).TakesWords()) << "a rate per link";
    GeneralNetwork node_rates = Grid(10, 10, 1e-3, 2e-3);
    for (size_t v = 0; v < node_rates.nodes.size(); ++v) node_rates.nodes[v].rate = 1e-3 * double(1 + v);
    EXPECT_FALSE(BottleneckUnion(GraphIndex::Of(node_rates)).TakesWords()) << "a rate per node";
}

TEST(TrialSearch, ElementsThatNeverFailAndUnjoinedEnds)
{
    GeneralNetworkBuilder b;
    // Nodes come first in the index and links after, so lives[4] is link a - b and lives[5] is
    // link b - c.
    for (const char* id : {"a", "b", "c", "d"}) b.AddNode(id, 0.0, "node");
    b.AddLink("a", "b", 0.0, "link");
    b.AddLink("b", "c", 1e-3, "link");
    const GeneralNetwork network = b.Finish();
    const GraphIndex index = GraphIndex::Of(network);
    const std::vector<double> lives = Lives(index, 1, 0);
    EXPECT_TRUE(std::isinf(lives[4])) << "a rate of 0 never fails";
    BottleneckUnion by_union(index);
    MaximinSearch maximin(index);
    EXPECT_EQ(by_union.TimeToFailure(lives.data(), 0, 2), lives[5]) << "the one failing link decides";
    EXPECT_EQ(maximin.TimeToFailure(lives.data(), 0, 2), lives[5]);
    // Node d has no link, so no path exists and the time is 0 from the start.
    EXPECT_EQ(by_union.TimeToFailure(lives.data(), 0, 3), 0.0) << "d is joined to nothing";
    EXPECT_EQ(maximin.TimeToFailure(lives.data(), 0, 3), 0.0);
}

TEST(Lifetimes, DependOnSeedTrialAndElementOnly)
{
    const std::vector<double> rates(103, 2e-3);
    std::vector<double> all(103), few(7), other_seed(103), other_trial(103);
    // The 7-element draw must equal the first 7 of the 103-element draw: a lifetime depends only
    // on its seed, trial and element, not on how many are drawn.
    DrawLifetimes(42, 1000, rates.data(), 103, all.data());
    DrawLifetimes(42, 1000, rates.data(), 7, few.data());
    DrawLifetimes(43, 1000, rates.data(), 103, other_seed.data());
    // Trial 2^33 is far from 1000 and checks that distant trial numbers still draw independent
    // values.
    DrawLifetimes(42, int64_t{1} << 33, rates.data(), 103, other_trial.data());
    for (size_t e = 0; e < few.size(); ++e) EXPECT_EQ(few[e], all[e]) << e;
    int32_t same_seed = 0, same_trial = 0;
    for (size_t e = 0; e < all.size(); ++e) {
        EXPECT_GT(all[e], 0.0);
        EXPECT_LT(all[e], 22.9 / 2e-3);
        same_seed += all[e] == other_seed[e];
        same_trial += all[e] == other_trial[e];
    }
    // The draws are continuous doubles, so any equal value between two streams would be an
    // unlikely coincidence; the test expects none.
    EXPECT_EQ(same_seed, 0);
    EXPECT_EQ(same_trial, 0) << "trials 2^33 apart are apart in the stream too";
}

// 10^6 lifetimes: their mean is within 4 standard errors of 1 / rate, and so
// is the share below the median ln 2 / rate within 4 of its own.
TEST(Lifetimes, AreExponentialAtTheirRate)
{
    const int64_t n = 1'000'000;
    const double rate = 3e-4;
    std::vector<double> rates(static_cast<size_t>(n), rate), lives(static_cast<size_t>(n));
    DrawLifetimes(7, 0, rates.data(), n, lives.data());
    double sum = 0.0;
    int64_t below_median = 0;
    for (double t : lives) {
        sum += t;
        below_median += t < std::log(2.0) / rate;
    }
    // An exponential lifetime has mean and standard deviation 1 / rate = 3333.3. The standard
    // error over 10^6 draws is 3.333, so the band is ±13.3.
    EXPECT_NEAR(sum / n, 1.0 / rate, 4.0 / rate / std::sqrt(double(n)));
    // Each draw falls below the median with probability 0.5. The standard error of the share is
    // 0.5 / 1000 = 0.0005, so the band is ±0.002.
    EXPECT_NEAR(double(below_median) / n, 0.5, 4.0 * 0.5 / std::sqrt(double(n)));
}

TEST(GeneralMonteCarlo, TheTimesAreTheSameForAnyThreadsAndAnySplit)
{
    const GeneralNetwork network = Grid(12, 12, 1e-4, 2e-4);
    const GraphIndex index = GraphIndex::Of(network);
    const int32_t end = index.node_count - 1;
    MonteCarloControl one;
    one.threads = 1;
    // The range {0, 3001} is trials 0 to 3000. Since 3001 is not a multiple of 3, the three parts
    // below differ in size.
    const TrialTimes whole = RunTrials(index, 0, end, 99, {0, 3001}, one);
    ASSERT_TRUE(whole.Complete());
    for (int32_t threads : {2, 3, 8}) {
        MonteCarloControl many;
        many.threads = threads;
        // Times are compared element by element, so each trial's time must sit at the same
        // position whatever the number of threads.
        EXPECT_EQ(RunTrials(index, 0, end, 99, {0, 3001}, many).times, whole.times) << threads << " threads";
    }
    std::vector<double> joined;
    for (int64_t k = 1; k <= 3; ++k) {
        const TrialTimes part = RunTrials(index, 0, end, 99, PartOf(3001, k, 3));
        joined.insert(joined.end(), part.times.begin(), part.times.end());
    }
    // The three parts are joined in order k = 1..3 and must reproduce the single run's vector
    // exactly.
    EXPECT_EQ(joined, whole.times);
}

TEST(GeneralMonteCarlo, PartsCoverTheTrialsOnceInOrder)
{
    // Part sizes differ by at most one, e.g. 10 trials over 3 parts gives sizes 3 or 4, and each
    // part starts where the previous one ended.
    for (const auto& [trials, parts] : {std::pair<int64_t, int64_t>{10, 3}, {7, 7}, {1, 1}, {1000003, 16}}) {
        int64_t next = 0;
        for (int64_t k = 1; k <= parts; ++k) {
            const TrialRange r = PartOf(trials, k, parts);
            EXPECT_EQ(r.first, next);
            EXPECT_GE(r.count, trials / parts);
            EXPECT_LE(r.count, trials / parts + 1);
            next = r.first + r.count;
        }
        EXPECT_EQ(next, trials);
    }
    // Parts are numbered from 1 to parts, and a run may not have more parts than trials, so these
    // three calls are refused.
    EXPECT_THROW(PartOf(10, 0, 3), Exception);
    EXPECT_THROW(PartOf(10, 4, 3), Exception);
    EXPECT_THROW(PartOf(2, 1, 3), Exception);
}

TEST(GeneralMonteCarlo, AStoppedRunKeepsAnUnbrokenPrefix)
{
    const GeneralNetwork network = Grid(30, 30, 1e-4, 2e-4);
    const GraphIndex index = GraphIndex::Of(network);
    const int32_t end = index.node_count - 1;
    const TrialTimes whole = RunTrials(index, 0, end, 5, {0, 20000});
    std::atomic<bool> stop{false};
    MonteCarloControl control;
    control.stop = &stop;
    // The callback sets the stop flag at its first report, so the run ends after some of its
    // trials but before all 20000.
    control.progress = [&stop](int64_t) { stop = true; };  // stop once the first chunk is in
    const TrialTimes stopped = RunTrials(index, 0, end, 5, {0, 20000}, control);
    EXPECT_FALSE(stopped.Complete());
    ASSERT_GT(stopped.range.count, 0);
    EXPECT_LT(stopped.range.count, 20000);
    // The stopped times must be the first range.count times of the full run, with no gaps or
    // reordering.
    EXPECT_TRUE(std::equal(stopped.times.begin(), stopped.times.end(), whole.times.begin()));

    std::atomic<bool> at_once{true};
    control.stop = &at_once;
    control.progress = nullptr;
    // The stop flag is already set before the run begins, so no trial is kept.
    EXPECT_EQ(RunTrials(index, 0, end, 5, {0, 20000}, control).range.count, 0);
}

TEST(GeneralMonteCarlo, RefusesRunsWithoutAFiniteTime)
{
    GeneralNetworkBuilder b;
    // The island node has no link, so start 0 and end 3 lie in separate parts.
    for (const char* id : {"a", "b", "c", "island"}) b.AddNode(id, 1e-3, "node");
    b.AddLink("a", "b", 1e-3, "link");
    b.AddLink("b", "c", 1e-3, "link");
    GeneralNetwork network = b.Finish();
    const GraphIndex index = GraphIndex::Of(network);
    const auto message = [&](const GeneralNetwork& n, int32_t s, int32_t t) {
        try {
            CheckRunnable(n, GraphIndex::Of(n), s, t);
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(network, 0, 2), "");
    // The words of each rule are those of the exact engine's refusals.
    EXPECT_EQ(message(network, 1, 1), "The start node and the end node are both node 'b'; choose two different nodes");
    EXPECT_EQ(message(network, 0, 3),
              "No path joins node 'a' and node 'island': they lie in separate parts, 'a' in one of 3 nodes (a, b, "
              "c) and 'island' in one of 1 node (island); add links that connect them");
    // With every rate at 0, the path a - b - c never fails and the mean time to failure has no
    // finite value.
    for (GeneralNode& node : network.nodes) node.rate = 0.0;
    for (GeneralLink& link : network.links) link.rate = 0.0;
    EXPECT_EQ(message(network, 0, 2),
              "The path 'a' 'b' 'c' between node 'a' and node 'c' has only elements that never fail (failure rate 0): "
              "the system never fails and its mean time to failure is infinite; give one of its nodes or links a "
              "failure rate above 0");
    // The exact engine words each rule alike; where no path joins, it does
    // not say where each node lies.
    const auto exact_refusal = [&network](int32_t s, int32_t t) {
        try {
            const FrontierDiagram diagram(network, s, t);
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(exact_refusal(0, 2), message(network, 0, 2));
    EXPECT_EQ(exact_refusal(1, 1), message(network, 1, 1));
    // Only this refusal differs between the two engines: the exact one omits the listing of each
    // part's nodes.
    EXPECT_EQ(exact_refusal(0, 3), "No path joins node 'a' and node 'island'; add links that connect them");
}

// The Monte Carlo on a ten-node network taken as a general one agrees with
// the exact engine of the ten-node run: its mean lies within four half-widths
// of the exact mean time to failure (asymmetric matrices included).
TEST(GeneralMonteCarlo, AgreesWithTheExactEngineOnTenNodeNetworks)
{
    NetworkDescription one_way = EmptyNetwork();
    for (int32_t u = 0; u < 4; ++u) one_way.connectivity[u][u + 1] = 1;  // arcs upward: links that never fail
    one_way.connectivity[4][2] = 1;                                        // ... and one downward that does
    // The pair 2 - 4 is listed both ways, so it becomes one link that fails at the link rate.
    one_way.connectivity[2][4] = 1;
    struct Case {
        const char* name;
        NetworkDescription network;
        int32_t start, end;
    } cases[] = {
        {"default 0-8", DefaultNetwork(), 0, 8},
        {"default 3-7", DefaultNetwork(), 3, 7},
        {"one way", one_way, 0, 4},
        {"worst accepted", WorstAcceptedNetwork(), 0, 9},
    };
    for (const Case& c : cases) {
        const GeneralNetwork general = FromTenNodeNetwork(c.network);
        const GraphIndex index = GraphIndex::Of(general);
        // The run uses seed 2024 and 20000 trials, and Summarize is given no check times.
        const TrialSummary s = Summarize(RunTrials(index, c.start, c.end, 2024, {0, 20000}).times, {});
        const double mttf = ExactReliability(c.network, c.start, c.end).Mttf();
        // A 95 % half-width is 1.96 standard errors, so four half-widths allow about 7.8 standard
        // errors.
        const double half = (s.Tc_ci95.high - s.Tc_ci95.low) / 2;
        EXPECT_LT(std::fabs(s.Tc - mttf), 4 * half) << c.name << ": " << s.Tc << " against " << mttf;
        // A zero half-width would mean every trial gave the same time.
        EXPECT_GT(half, 0.0) << c.name;
    }
}

// The small networks of the exact engine's benchmarks: 10^5 trials, and the
// 95 % interval of their mean holds the frontier diagram's exact MTTF.
TEST(GeneralMonteCarlo, ItsIntervalHoldsTheExactMttfOfGeneralNetworks)
{
    GeneralNetwork bridge = NodesOnly(4, 1e-4);
    // The bridge's five links are undirected and all fail at 3e-4.
    for (const auto& [a, b] : {std::pair<int32_t, int32_t>{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}) AddLink(bridge, a, b, 3e-4);
    struct Case {
        const char* name;
        GeneralNetwork network;
        int32_t end;
    } cases[] = {
        {"bridge", bridge, 3},
        {"6 x 6 grid", Grid(6, 6, 1e-4, 2e-4), 35},
        {"6 x 6 grid, perfect nodes", Grid(6, 6, 0.0, 2e-4), 35},
        {"dodecahedron", Dodecahedron(1e-4, 2e-4), 5},
        {"K6", Complete(6, 1e-4, 5e-4), 5},
    };
    // The seed increases per case, 101 to 105, so each case draws its own stream and the outcome
    // stays fixed from run to run.
    uint32_t seed = 100;
    for (const Case& c : cases) {
        // The dodecahedron ends at node 5, the node at the greatest distance from node 0.
        const double mttf = FrontierDiagram(c.network, 0, c.end).Mttf();
        const TrialSummary s = Summarize(RunTrials(GraphIndex::Of(c.network), 0, c.end, ++seed, {0, 100000}).times, {});
        EXPECT_LE(s.Tc_ci95.low, mttf) << c.name << ": " << s.Tc << " against " << mttf;
        EXPECT_GE(s.Tc_ci95.high, mttf) << c.name << ": " << s.Tc << " against " << mttf;
    }
}

TEST(TrialSummary, MeanIntervalSurvivalAndWilsonBands)
{
    const std::vector<double> times = {4, 1, 3, 2, 5, 6, 8, 7, 10, 9};
    const TrialSummary s = Summarize(times, {5.0, 0.0, 10.0}, 11);
    EXPECT_EQ(s.trials, 10);
    // The mean of 1 to 10 is 5.5, and the squared deviations sum to 2 × (20.25 + 12.25 + 6.25 +
    // 2.25 + 0.25) = 82.5.
    EXPECT_DOUBLE_EQ(s.Tc, 5.5);
    EXPECT_EQ(s.Tmin, 1);
    EXPECT_EQ(s.Tmax, 10);
    // s = sqrt(82.5 / 9); half-width 1.96 s / sqrt(10).
    const double half = 1.96 * std::sqrt(82.5 / 9) / std::sqrt(10.0);
    EXPECT_NEAR(s.Tc_ci95.low, 5.5 - half, 1e-12);
    EXPECT_NEAR(s.Tc_ci95.high, 5.5 + half, 1e-12);
    ASSERT_EQ(s.survival.size(), 11u);
    EXPECT_EQ(s.survival[0].survival, 1.0);
    // With 11 points on 0 to 10, point 5 lies at x = 5.
    EXPECT_EQ(s.survival[5].x, 5.0);
    // Survival counts times strictly above x: 6 to 10 are five of ten, and at x = 10 none remain.
    EXPECT_EQ(s.survival[5].survival, 0.5) << "five of ten trials outlast 5";
    EXPECT_EQ(s.survival[10].survival, 0.0);
    ASSERT_EQ(s.at_times.size(), 3u);
    EXPECT_EQ(s.at_times[0].survival, 0.5);
    // Wilson's interval for 5 of 10 at 95 %: 0.2366 to 0.7634 (standard tables).
    EXPECT_NEAR(s.at_times[0].ci95.low, 0.23659, 1e-5);
    EXPECT_NEAR(s.at_times[0].ci95.high, 0.76341, 1e-5);
    EXPECT_EQ(s.at_times[1].ci95.high, 1.0);
    // For 10 of 10 the Wilson lower bound is n / (n + 1.96²) = 10 / 13.8416 = 0.72246.
    EXPECT_NEAR(s.at_times[1].ci95.low, 0.72246, 1e-5) << "10 of 10: the band stays below 1 on the low side";
    EXPECT_EQ(s.at_times[2].ci95.low, 0.0);
    // An empty sample, or a negative or infinite check time, is refused.
    EXPECT_THROW(Summarize({}, {}), Exception);
    EXPECT_THROW(Summarize(times, {-1.0}), Exception);
    EXPECT_THROW(Summarize(times, {std::numeric_limits<double>::infinity()}), Exception);
}

TEST(GeneralNetwork, TheBuilderRefusesWhatCannotBeAnalysed)
{
    // Every case starts from a builder holding nodes a and b and returns the refusal's text, or an
    // empty string if nothing was thrown.
    const auto refusal = [](auto build) {
        GeneralNetworkBuilder b;
        b.AddNode("a", 1e-3, "line 1");
        b.AddNode("b", 1e-3, "line 2");
        try {
            build(b);
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(refusal([](auto& b) { b.AddNode("a", 0.0, "line 3"); }),
              "line 3: the node id 'a' is used twice; ids must be unique");
    EXPECT_EQ(refusal([](auto& b) { b.AddLink("a", "z", 0.0, "line 4"); }),
              "line 4: the link a - z names the node 'z', which the network does not have");
    EXPECT_EQ(refusal([](auto& b) { b.AddNode("c", -1.0, "line 5"); }),
              "line 5: node 'c' has the failure rate -1; allowed are finite numbers of 0 or more (0: it never fails)");
    EXPECT_NE(refusal([](auto& b) { b.AddLink("a", "b", std::nan(""), "line 6"); }).find("the link a - b has the failure rate"),
              std::string::npos);
    EXPECT_NE(refusal([](auto& b) { b.AddNode("", 0.0, "line 7"); }).find("empty id"), std::string::npos);

    GeneralNetworkBuilder b;
    b.AddNode("a", 0.0, "line 1");
    // Three links from a to itself are dropped rather than refused, leaving one note that counts
    // them and cites the first.
    for (int i = 0; i < 3; ++i) b.AddLink("a", "a", 1.0, "line " + std::to_string(2 + i));
    const GeneralNetwork n = b.Finish();
    EXPECT_TRUE(n.links.empty());
    ASSERT_EQ(n.notes.size(), 1u);
    EXPECT_EQ(n.notes[0], "left out 3 links from a node to itself, the first at line 2 (node 'a')");
}

TEST(GeneralNetwork, TheFingerprintTellsNetworksApart)
{
    const GeneralNetwork grid = Grid(3, 3, 1e-4, 2e-4);
    EXPECT_EQ(Fingerprint(grid), Fingerprint(Grid(3, 3, 1e-4, 2e-4)));
    GeneralNetwork rate = grid;
    // A change of one unit in the last place of a single rate must already change the fingerprint.
    rate.links[4].rate = std::nextafter(rate.links[4].rate, 1.0);
    GeneralNetwork id = grid;
    id.nodes[2].id = "m2";
    GeneralNetwork moved = grid;
    // Swapping two links changes the fingerprint, so link order counts, as it does for the trials'
    // element numbering.
    std::swap(moved.links[0], moved.links[1]);
    for (const GeneralNetwork* other : {&rate, &id, &moved}) EXPECT_NE(Fingerprint(*other), Fingerprint(grid));
    GeneralNetwork placed = grid;
    placed.nodes[0].x = 3.0;
    placed.nodes[0].y = 4.0;
    EXPECT_EQ(Fingerprint(placed), Fingerprint(grid)) << "positions do not change the trials";
}

// The ten-node matrix read as the ten-node run reads it: a pair listed both
// ways is one link, an arc listed from the higher node only fails at the link
// rate, an arc listed from the lower node only never fails.
TEST(GeneralNetwork, TenNodeNetworksConvertAsTheirRunReadsThem)
{
    NetworkDescription n = EmptyNetwork();
    // The pair 0 - 1 listed both ways becomes one undirected link, stored from the higher node, 1,
    // to the lower, 0.
    Link(n, 0, 1);
    n.connectivity[5][2] = 1;
    // Listed only from the lower node, arc 3 - 7 becomes a directed link of rate 0; arc 5 - 2,
    // listed from the higher node, fails at frtie.
    n.connectivity[3][7] = 1;
    // A matrix entry of 2 does not count as a link, so only three links result.
    n.connectivity[4][6] = 2;  // not a link
    const GeneralNetwork g = FromTenNodeNetwork(n);
    ASSERT_EQ(g.nodes.size(), 10u);
    EXPECT_EQ(g.nodes[7].id, "7");
    EXPECT_EQ(g.nodes[7].rate, n.jfr[7]);
    ASSERT_EQ(g.links.size(), 3u);
    EXPECT_EQ(g.links[0].from, 1);
    EXPECT_EQ(g.links[0].to, 0);
    EXPECT_FALSE(g.links[0].directed);
    EXPECT_EQ(g.links[0].rate, n.frtie);
    EXPECT_EQ(g.links[1].from, 5);
    EXPECT_EQ(g.links[1].to, 2);
    EXPECT_TRUE(g.links[1].directed);
    EXPECT_EQ(g.links[1].rate, n.frtie);
    EXPECT_EQ(g.links[2].from, 3);
    EXPECT_EQ(g.links[2].to, 7);
    EXPECT_TRUE(g.links[2].directed);
    EXPECT_EQ(g.links[2].rate, 0.0);
}

}  // namespace
}  // namespace velmira
