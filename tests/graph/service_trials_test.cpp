/*
 * Tests trials that time how long a source keeps each of several consumers joined. Each consumer's
 * cut-off times from ServiceSearch must match its own two-terminal RunTrials bit for bit. They
 * must also match a plain reference search over the same lifetimes. The pooled ServiceCounts from
 * RunServiceTrials must equal counts rebuilt from per-pair trials for 1 and 3 threads. Shares on a
 * tree and a star must fall within 99.9 % of their closed forms. A stopped run must keep the
 * counts of a prefix, and CheckService and RunServiceTrials must refuse inputs they cannot serve.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/exception.h"
#include "graph/general_monte_carlo.h"
#include "graph/service_summary.h"
#include "graph/service_trials.h"
#include "tests/graph/graph_fixtures.h"

namespace velmira {
namespace {

// Every node but the source, in increasing order; for example, nodes 5 and source 2 give {0, 1, 3,
// 4}.
std::vector<int32_t> AllBut(int32_t nodes, int32_t source)
{
    std::vector<int32_t> consumers;
    for (int32_t v = 0; v < nodes; ++v)
        if (v != source) consumers.push_back(v);
    return consumers;
}

// The counts of a service run worked out from each pair's two-terminal trials.
ServiceCounts CountsFromPairs(const GraphIndex& index, int32_t source, const std::vector<int32_t>& consumers,
                              const std::vector<double>& times, uint32_t seed, TrialRange range)
{
    ServiceCounts counts;
    counts.range = range;
    counts.asked = range.count;
    counts.consumers = static_cast<int64_t>(consumers.size());
    counts.times = times;
    counts.joined.assign(consumers.size() * times.size(), 0);
    // per_trial[i][k] counts the consumers still joined at times[i] in the k-th trial of the
    // range; its sum and sum of squares give the mean and spread of the joined count.
    std::vector<std::vector<int64_t>> per_trial(times.size(), std::vector<int64_t>(size_t(range.count), 0));
    for (size_t c = 0; c < consumers.size(); ++c) {
        // One thread keeps pair.times in trial order, so index k means the same trial for every
        // consumer.
        const TrialTimes pair = RunTrials(index, source, consumers[c], seed, range, Threads(1));
        for (size_t i = 0; i < times.size(); ++i)
            for (size_t k = 0; k < pair.times.size(); ++k)
                if (pair.times[k] > times[i]) {
                    // joined is laid out consumer by consumer, each with one slot per entry of
                    // times.
                    ++counts.joined[c * times.size() + i];
                    ++per_trial[i][k];
                }
    }
    for (size_t i = 0; i < times.size(); ++i) {
        int64_t sum = 0, squares = 0;
        for (const int64_t n : per_trial[i]) {
            sum += n;
            squares += n * n;
        }
        counts.count_sum.push_back(sum);
        counts.count_squares.push_back(squares);
    }
    return counts;
}

// Compares only the range and the three count arrays, the fields both ways of counting must agree
// on.
void ExpectSameCounts(const ServiceCounts& a, const ServiceCounts& b, const std::string& name)
{
    EXPECT_EQ(a.range.first, b.range.first) << name;
    EXPECT_EQ(a.range.count, b.range.count) << name;
    EXPECT_EQ(a.joined, b.joined) << name;
    EXPECT_EQ(a.count_sum, b.count_sum) << name;
    EXPECT_EQ(a.count_squares, b.count_squares) << name;
}

struct ServiceCase {
    const char* name;
    GeneralNetwork network;
    int32_t source;
    std::vector<int32_t> consumers;
    // The 20 x 20 case passes 60 to keep its per-trial comparison short.
    int64_t trials = 400;  // for the comparisons trial by trial
};

// Networks that take each of RunTrials' ways (the union-find from the words
// with few rates, from the lifetimes with a rate per element), nodes that
// never fail, parallel links, a source inside the network.
std::vector<ServiceCase> PairCases()
{
    // A fixed seed makes RandomGraph yield the same network on every run.
    std::mt19937 rng(11);
    GeneralNetwork parallel = Grid(5, 5, 1e-3, 2e-3);
    // The pair {6, 7} appears twice, so nodes 6 and 7 end up joined by three links.
    for (const auto& [a, b] : {std::pair<int32_t, int32_t>{6, 7}, {7, 12}, {12, 13}, {6, 7}, {17, 18}})
        AddLink(parallel, a, b, 3e-3);
    std::vector<ServiceCase> cases;
    cases.push_back({"8 x 8 grid from a corner", Grid(8, 8, 1e-3, 2e-3), 0, AllBut(64, 0)});
    cases.push_back({"12 x 12 grid, short lives, a few consumers", Grid(12, 12, 1e-1, 1e-1), 77, {0, 143, 78, 5}});
    cases.push_back({"6 x 6 grid, perfect nodes", Grid(6, 6, 0.0, 2e-4), 14, AllBut(36, 14)});
    cases.push_back({"random graph, a rate per element", RandomGraph(rng, 30, 60), 3, AllBut(30, 3)});
    cases.push_back({"K7, perfect nodes", Complete(7, 0.0, 1e-3), 1, {5, 0, 6}});
    cases.push_back({"5 x 5 grid with parallel links", parallel, 6, AllBut(25, 6)});
    cases.push_back({"9-cycle", Cycle(9, 1e-3, 1e-3), 4, AllBut(9, 4)});
    // Enough links to a stage for the counting sort, and the source's own bound far down.
    std::vector<int32_t> spread;
    // 57 consumers, 3, 10, ... up to 395; node 209 is not among them, so the source is never its
    // own consumer.
    for (int32_t v = 3; v < 400; v += 7) spread.push_back(v);
    cases.push_back({"20 x 20 grid from the middle", Grid(20, 20, 1e-3, 2e-3), 209, spread, 60});
    return cases;
}

TEST(ServiceTrials, EachConsumersTimesAreItsPairsTwoTerminalTimesBitForBit)
{
    for (const ServiceCase& c : PairCases()) {
        const GraphIndex index = GraphIndex::Of(c.network);
        CheckService(c.network, index, c.source, c.consumers);
        ServiceSearch search(index, c.source, c.consumers);
        std::vector<std::vector<double>> times(c.consumers.size());
        // Trials start at 1000 so the comparison covers a range that does not begin at zero.
        for (int64_t trial = 1000; trial < 1000 + c.trials; ++trial) {
            const std::vector<double>& cut = search.Run(17, trial);
            // Each trial's values are copied into times before the next Run call.
            for (size_t k = 0; k < c.consumers.size(); ++k) times[k].push_back(cut[k]);
        }
        for (size_t k = 0; k < c.consumers.size(); ++k)
            ASSERT_EQ(times[k], RunTrials(index, c.source, c.consumers[k], 17, {1000, c.trials}, Threads(1)).times)
                << c.name << ", consumer " << c.consumers[k];
    }
}

TEST(ServiceTrials, TheCountsAreThePairsCountsForAnyThreads)
{
    // Times given out of order, with 0.0 and a repeated 400.0, so the counts must follow the given
    // order slot by slot.
    const std::vector<double> times{0.0, 900.0, 150.0, 400.0, 400.0, 3000.0};
    for (const ServiceCase& c : PairCases()) {
        const GraphIndex index = GraphIndex::Of(c.network);
        // For the default 400 trials this is the range 500 to 2099.
        const TrialRange range{500, 4 * c.trials};
        const ServiceCounts pairs = CountsFromPairs(index, c.source, c.consumers, times, 29, range);
        // The pooled counts must not depend on how trials are split across threads.
        for (const int32_t threads : {1, 3}) {
            const ServiceCounts run =
                RunServiceTrials(index, c.source, c.consumers, times, 29, range, Threads(threads));
            EXPECT_TRUE(run.Complete()) << c.name;
            ExpectSameCounts(run, pairs, std::string(c.name) + ", " + std::to_string(threads) + " threads");
        }
    }
}

// Every consumer's time is the reference's from the same lifetimes, a plain
// search at every level sharing nothing with the union-find.
TEST(ServiceTrials, EveryTrialGivesTheReferenceTimes)
{
    std::mt19937 rng(23);
    std::vector<ServiceCase> cases;
    cases.push_back({"7-cycle", Cycle(7, 1e-3, 2e-3), 2, AllBut(7, 2)});
    cases.push_back({"4 x 4 grid", Grid(4, 4, 1e-3, 2e-3), 5, AllBut(16, 5)});
    cases.push_back({"4 x 4 grid, perfect nodes", Grid(4, 4, 0.0, 2e-3), 0, AllBut(16, 0)});
    cases.push_back({"K4", Complete(4, 1e-3, 1e-3), 3, {0, 1, 2}});
    cases.push_back({"random graph", RandomGraph(rng, 8, 7), 0, {7, 3, 5}});
    for (const ServiceCase& c : cases) {
        const GraphIndex index = GraphIndex::Of(c.network);
        ServiceSearch search(index, c.source, c.consumers);
        for (int64_t trial = 0; trial < 300; ++trial) {
            // The same lifetimes feed both CutOffTimes and the reference, so any difference comes
            // from the search alone.
            const std::vector<double> lives = Lives(index, 41, trial);
            const std::vector<double> cut = search.CutOffTimes(lives.data());
            for (size_t k = 0; k < c.consumers.size(); ++k)
                ASSERT_EQ(cut[k], ReferenceTimeToFailure(c.network, lives, c.source, c.consumers[k]))
                    << c.name << ", trial " << trial << ", consumer " << c.consumers[k];
        }
    }
}

// A consumer joined to the source by elements that never fail stays joined.
TEST(ServiceTrials, AConsumerJoinedByPerfectElementsIsNeverCutOff)
{
    GeneralNetwork path = Grid(1, 4, 1e-3, 1e-3);
    // Nodes 0 and 1 and the link between them never fail, so consumer 1 stays joined in every
    // trial.
    path.nodes[0].rate = path.nodes[1].rate = 0.0;
    path.links[0].rate = 0.0;
    const GraphIndex index = GraphIndex::Of(path);
    CheckService(path, index, 0, {1, 2, 3});
    ServiceSearch search(index, 0, {1, 2, 3});
    for (int64_t trial = 0; trial < 50; ++trial) {
        const std::vector<double>& cut = search.Run(3, trial);
        EXPECT_EQ(cut[0], INFINITY);
        EXPECT_GT(cut[1], 0.0);
        EXPECT_LT(cut[1], INFINITY);
        // Consumer 3 is reached only through node 2, so it is cut off no later than consumer 2.
        EXPECT_LE(cut[2], cut[1]);
    }
}

// Within the 99.9 % interval of a share of n trials, and of the mean of N.
void ExpectClosedForms(const ServiceSummary& s, const std::vector<std::function<double(double)>>& reliability,
                       const std::string& name)
{
    ASSERT_TRUE(s.has_interval);
    const double n = double(s.trials);
    // 3.29 and 1.96 are the normal quantiles for 99.9 % and 95 %; a 95 % half-width of 0.01
    // becomes about 0.0168.
    const double widen = 3.29 / 1.96;
    for (size_t i = 0; i < s.times.size(); ++i) {
        double expected = 0.0;
        for (size_t c = 0; c < reliability.size(); ++c) {
            const double r = reliability[c](s.times[i]);
            // By linearity the expected number of joined consumers is the sum of their
            // reliabilities.
            expected += r;
            // The bound is the binomial standard deviation of a share over n trials, scaled to
            // 99.9 %.
            EXPECT_NEAR(s.consumers[c][i].survival, r, 3.29 * std::sqrt(r * (1.0 - r) / n))
                << name << ", consumer " << c << " at t = " << s.times[i];
        }
        const double half = widen * (s.expected_ci95[i].high - s.expected_ci95[i].low) / 2.0;
        // A zero half-width would let the check below pass only on exact equality.
        EXPECT_GT(half, 0.0) << name;
        EXPECT_NEAR(s.expected_joined[i], expected, half) << name << " at t = " << s.times[i];
    }
}

// A path's elements all work: R is e^(-rate t), the rate the sum of theirs.
std::function<double(double)> Series(double rate)
{
    return [rate](double t) { return std::exp(-rate * t); };
}

TEST(ServiceTrials, TheSharesOfATreeAndAStarMatchTheProductsOfTheirPaths)
{
    // 0 - 1, 0 - 2, 1 - 3, 1 - 4, 2 - 5, 2 - 6, 5 - 7, served from 1.
    GeneralNetwork tree = NodesOnly(8, 0.0);
    // Each node and each link gets its own rate, so summing the wrong element along a path would
    // show.
    for (size_t v = 0; v < tree.nodes.size(); ++v) tree.nodes[v].rate = 1e-3 * (1.0 + 0.1 * double(v));
    const int32_t ends[][2] = {{0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {5, 7}};
    for (size_t l = 0; l < std::size(ends); ++l) AddLink(tree, ends[l][0], ends[l][1], 2e-3 * (1.0 + 0.1 * double(l)));
    // Sums the rates of the given nodes and of the links by index; on a tree each consumer's
    // single path must work entirely.
    const auto rate = [&tree](std::vector<int32_t> nodes, std::vector<size_t> links) {
        double sum = 0.0;
        for (const int32_t v : nodes) sum += tree.nodes[size_t(v)].rate;
        for (const size_t l : links) sum += tree.links[l].rate;
        return sum;
    };
    const std::vector<int32_t> consumers{0, 3, 7, 6};
    const ServiceSummary tree_run =
        SummarizeService(RunServiceTrials(GraphIndex::Of(tree), 1, consumers, {10.0, 60.0, 200.0}, 7, {0, 20000}));
    // Link indices follow ends: consumer 7, for example, uses links 0 (0-1), 1 (0-2), 4 (2-5) and
    // 6 (5-7).
    ExpectClosedForms(tree_run,
                      {Series(rate({1, 0}, {0})), Series(rate({1, 3}, {2})),
                       Series(rate({1, 0, 2, 5, 7}, {0, 1, 4, 6})), Series(rate({1, 0, 2, 6}, {0, 1, 5}))},
                      "tree");

    // A star of 6 leaves around hub 0, served from leaf 1: every other leaf
    // through the hub, the leaf's own link and itself.
    constexpr double kNode = 1e-3, kHub = 5e-4, kLink = 2e-3;
    GeneralNetwork star = NodesOnly(7, kNode);
    star.nodes[0].rate = kHub;
    for (int32_t leaf = 1; leaf < 7; ++leaf) AddLink(star, 0, leaf, kLink);
    const ServiceSummary star_run = SummarizeService(
        RunServiceTrials(GraphIndex::Of(star), 1, {0, 2, 3, 4, 5, 6}, {20.0, 100.0, 300.0}, 8, {0, 20000}));
    // The hub is consumer 0: it needs source leaf 1, link 0-1 and itself.
    std::vector<std::function<double(double)>> leaves{Series(kNode + kLink + kHub)};
    // Every other leaf adds its own node and link to the source's node, link and hub.
    for (int32_t leaf = 2; leaf < 7; ++leaf) leaves.push_back(Series(2 * kNode + 2 * kLink + kHub));
    ExpectClosedForms(star_run, leaves, "star");
}

TEST(ServiceTrials, AStoppedRunKeepsTheCountsOfAnUnbrokenPrefix)
{
    const GeneralNetwork network = Grid(12, 12, 1e-4, 2e-4);
    const GraphIndex index = GraphIndex::Of(network);
    const std::vector<int32_t> consumers{0, 11, 132, 143, 70};
    const std::vector<double> times{500.0, 2000.0};
    std::atomic<bool> stop{false};
    MonteCarloControl control;
    control.threads = 3;
    control.stop = &stop;
    // The first progress report raises stop, so the run ends after the chunks already under way.
    control.progress = [&stop](int64_t) { stop = true; };  // stop once the first chunk is in
    const ServiceCounts stopped = RunServiceTrials(index, 66, consumers, times, 5, {100, 40000}, control);
    EXPECT_FALSE(stopped.Complete());
    ASSERT_GT(stopped.range.count, 0);
    // The stopped count must be a proper prefix, neither empty nor the whole range.
    ASSERT_LT(stopped.range.count, 40000);
    // A fresh single-call run over just that prefix must give identical counts, so no trial after
    // the break leaked in.
    ExpectSameCounts(stopped, RunServiceTrials(index, 66, consumers, times, 5, {100, stopped.range.count}),
                     "stopped run");
}

// Returns the refusal's message, or an empty string when CheckService accepts the input.
std::string Refusal(const GeneralNetwork& network, int32_t source, const std::vector<int32_t>& consumers)
{
    try {
        CheckService(network, GraphIndex::Of(network), source, consumers);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

TEST(ServiceTrials, RefusesConsumersItCannotServe)
{
    GeneralNetworkBuilder b;
    // Nodes a, b, c and island get numbers 0 to 3; island has no links.
    for (const char* id : {"a", "b", "c", "island"}) b.AddNode(id, 1e-3, "node");
    b.AddLink("a", "b", 1e-3, "link");
    b.AddLink("b", "c", 1e-3, "link");
    const GeneralNetwork network = b.Finish();
    EXPECT_EQ(Refusal(network, 0, {1, 2}), "");
    EXPECT_EQ(Refusal(network, 4, {1}), "The source 4 is not a node of the network, which has 4 nodes (0 to 3)");
    EXPECT_EQ(Refusal(network, 0, {}), "No consumers were given; give at least one node other than the source");
    EXPECT_EQ(Refusal(network, 0, {1, -1}), "The consumer -1 is not a node of the network, which has 4 nodes (0 to 3)");
    EXPECT_EQ(Refusal(network, 0, {2, 1, 2}), "The consumer node 'c' is given twice; give each consumer once");
    EXPECT_EQ(Refusal(network, 1, {0, 1}),
              "The consumer node 'b' is the source; the consumers are the nodes the source serves: give them "
              "without it");
    EXPECT_EQ(Refusal(network, 0, {1, 3, 2}),
              "The consumer node 'island' is cut off from the source node 'a' in the intact network: no path joins "
              "them (1 of the 3 consumers lies outside the source's part); add links that connect them, or leave "
              "them out of the consumers");
    GeneralNetwork one_way = network;
    // links[1] is the b - c link.
    one_way.links[1].directed = true;
    EXPECT_EQ(Refusal(one_way, 0, {1, 2}),
              "The network has links that go one way only; the service a source gives its consumers is found on "
              "networks whose links all go both ways");
    // The run itself refuses what it cannot take, by the nodes' numbers and the times.
    const GraphIndex index = GraphIndex::Of(network);
    // Consumer 0 is the source itself; the next calls give an out-of-range node, a negative time
    // and a one-way link.
    EXPECT_THROW(RunServiceTrials(index, 0, {0, 1}, {1.0}, 1, {0, 1}), Exception);
    EXPECT_THROW(RunServiceTrials(index, 0, {9}, {1.0}, 1, {0, 1}), Exception);
    EXPECT_THROW(RunServiceTrials(index, 0, {1}, {-1.0}, 1, {0, 1}), Exception);
    EXPECT_THROW(RunServiceTrials(GraphIndex::Of(one_way), 0, {1}, {1.0}, 1, {0, 1}), Exception);
}

}  // namespace
}  // namespace velmira
