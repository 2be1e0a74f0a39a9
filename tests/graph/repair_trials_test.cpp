#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/exception.h"
#include "graph/general_monte_carlo.h"
#include "graph/repair_summary.h"
#include "graph/repair_trials.h"
#include "tests/graph/graph_fixtures.h"

namespace velmira {
namespace {

// A node of its own rates, and a link of its own between two nodes.
void Node(GeneralNetwork& network, double rate, double repair)
{
    GeneralNode node;
    node.id = "n" + std::to_string(network.nodes.size());
    node.rate = rate;
    node.repair_rate = repair;
    network.nodes.push_back(node);
}

void Link(GeneralNetwork& network, int32_t from, int32_t to, double rate, double repair)
{
    GeneralLink link;
    link.from = from;
    link.to = to;
    link.rate = rate;
    link.repair_rate = repair;
    network.links.push_back(link);
}

// An element up at 0 that fails at rate and is repaired at repair: up at s
// with probability a + b e^{-(rate + repair) s}.
struct Alternating {
    double rate, repair;
    double At(double s) const
    {
        const double r = rate + repair;
        return repair / r + rate / r * std::exp(-r * s);
    }
};

// The mean of f over [0, t] by Simpson's rule, far finer than the trials see.
double MeanOver(const std::function<double(double)>& f, double t)
{
    constexpr int kSteps = 4000;
    const double h = t / kSteps;
    double sum = f(0.0) + f(t);
    for (int i = 1; i < kSteps; ++i) sum += (i % 2 ? 4.0 : 2.0) * f(i * h);
    return sum * h / 3.0 / t;
}

RepairSamples Repaired(const GeneralNetwork& network, int32_t end, uint32_t seed, int64_t trials, double horizon,
                  int32_t threads = 0, bool first_failure = true)
{
    const GraphIndex index = GraphIndex::Of(network);
    CheckRunnable(network, index, 0, end);
    RepairOptions options;
    options.horizon = horizon;
    options.first_failure = first_failure;
    MonteCarloControl control;
    control.threads = threads;
    return RunRepairTrials(network, index, 0, end, seed, {0, trials}, options, control);
}

struct Case {
    const char* what;
    GeneralNetwork network;
    int32_t end;
    double horizon;
    std::function<double(double)> availability;  // A(s)
    double interval_availability;                // over [0, horizon]; NaN: the mean of A
    double first_failure;                        // the mean; NaN: no closed form
};

std::vector<Case> ClosedForms()
{
    std::vector<Case> cases;
    {  // one link between two nodes that never fail
        const Alternating link{0.5, 1.5};
        GeneralNetwork n;
        Node(n, 0.0, 0.0);
        Node(n, 0.0, 0.0);
        Link(n, 0, 1, link.rate, link.repair);
        const double r = link.rate + link.repair, t = 1.2;
        const double interval = link.repair / r + link.rate / (r * r * t) * (1.0 - std::exp(-r * t));
        cases.push_back({"one link", n, 1, t, [link](double s) { return link.At(s); }, interval, 1.0 / link.rate});
    }
    {  // the start node in series with a link: both must work
        const Alternating node{0.3, 0.9}, link{0.6, 2.0};
        GeneralNetwork n;
        Node(n, node.rate, node.repair);
        Node(n, 0.0, 0.0);
        Link(n, 0, 1, link.rate, link.repair);
        cases.push_back({"series", n, 1, 2.0, [=](double s) { return node.At(s) * link.At(s); }, std::nan(""),
                         1.0 / (node.rate + link.rate)});
    }
    {  // two identical links side by side: the pair fails when both are down at once
        const Alternating link{0.2, 1.0};
        GeneralNetwork n;
        Node(n, 0.0, 0.0);
        Node(n, 0.0, 0.0);
        Link(n, 0, 1, link.rate, link.repair);
        Link(n, 0, 1, link.rate, link.repair);
        const double lambda = link.rate, mu = link.repair;
        cases.push_back({"parallel pair", n, 1, 4.0,
                         [link](double s) { return 1.0 - (1.0 - link.At(s)) * (1.0 - link.At(s)); }, std::nan(""),
                         (3.0 * lambda + mu) / (2.0 * lambda * lambda)});
    }
    {  // the bridge: A(t) from the links' availabilities over all their 32 states
        const std::vector<Alternating> links{{0.4, 1.0}, {0.3, 0.8}, {0.5, 2.0}, {0.2, 0.6}, {0.6, 1.2}};
        GeneralNetwork n;
        for (int i = 0; i < 4; ++i) Node(n, 0.0, 0.0);
        const int32_t ends[5][2] = {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}};
        for (size_t l = 0; l < links.size(); ++l) Link(n, ends[l][0], ends[l][1], links[l].rate, links[l].repair);
        const GraphIndex index = GraphIndex::Of(n);
        const auto availability = [links, index](double s) {
            double joined = 0.0;
            for (uint32_t state = 0; state < 32; ++state) {
                double p = 1.0;
                for (size_t l = 0; l < 5; ++l) p *= (state >> l & 1) ? links[l].At(s) : 1.0 - links[l].At(s);
                const auto works = [state](int64_t e) { return e < 4 || (state >> (e - 4) & 1); };
                if (Joined(index, 0, 3, works)) joined += p;
            }
            return joined;
        };
        cases.push_back({"bridge", n, 3, 1.5, availability, std::nan(""), std::nan("")});
    }
    return cases;
}

// Each closed form lies within the 95 % interval of its estimate, and the
// intervals are narrow enough that a trial which forgot a repair, or judged
// the connection one event late, would leave it outside.
TEST(RepairTrials, TheEstimatesHoldTheClosedForms)
{
    for (const Case& c : ClosedForms()) {
        const RepairSummary s = SummarizeRepair(Repaired(c.network, c.end, 2027, 40000, c.horizon));
        const double point = c.availability(c.horizon);
        const double interval =
            std::isnan(c.interval_availability) ? MeanOver(c.availability, c.horizon) : c.interval_availability;
        ASSERT_TRUE(s.has_intervals && s.has_first_failure) << c.what;
        EXPECT_LE(s.point_availability_ci95.low, point) << c.what;
        EXPECT_GE(s.point_availability_ci95.high, point) << c.what;
        EXPECT_LT(s.point_availability_ci95.high - s.point_availability_ci95.low, 0.012) << c.what;
        EXPECT_LE(s.interval_availability_ci95.low, interval) << c.what;
        EXPECT_GE(s.interval_availability_ci95.high, interval) << c.what;
        EXPECT_LT(s.interval_availability_ci95.high - s.interval_availability_ci95.low, 0.006) << c.what;
        if (std::isnan(c.first_failure)) continue;
        EXPECT_LE(s.first_failure_ci95.low, c.first_failure) << c.what;
        EXPECT_GE(s.first_failure_ci95.high, c.first_failure) << c.what;
        EXPECT_LT(s.first_failure_ci95.high - s.first_failure_ci95.low, 0.03 * c.first_failure) << c.what;
    }
}

// Without repair a trial's first lifetimes are RunTrials' own, so its first
// failure is RunTrials' time to failure exactly, undirected or not; its up
// share and its state at the horizon follow from that time.
TEST(RepairTrials, WithoutRepairTheFirstFailuresAreTheTrialsTimesToFailure)
{
    std::mt19937 rng(17);
    const std::vector<std::pair<const char*, GeneralNetwork>> networks{
        {"grid", Grid(4, 5, 1e-3, 2e-3)}, {"random", RandomGraph(rng, 12, 20)}, {"directed", RandomGraph(rng, 12, 25, 0.5)}};
    for (const auto& [what, network] : networks) {
        const GraphIndex index = GraphIndex::Of(network);
        const int32_t end = index.node_count - 1;
        const TrialTimes times = RunTrials(index, 0, end, 99, {0, 2000});
        const double horizon = 150.0;
        const RepairSamples samples = Repaired(network, end, 99, 2000, horizon);
        ASSERT_EQ(samples.first_failure, times.times) << what;
        int64_t up = 0;
        for (size_t i = 0; i < times.times.size(); ++i) {
            const double t = times.times[i];
            ASSERT_EQ(samples.up_share[i], std::min(t, horizon) / horizon) << what << " trial " << i;
            ASSERT_EQ(samples.up_at_horizon[i], t > horizon ? 1 : 0) << what << " trial " << i;
            up += t > horizon;
        }
        EXPECT_GT(up, 0) << what;  // the horizon falls among the times, so both sides are seen
        EXPECT_LT(up, 2000) << what;
    }
}

// A replay that shares nothing with the trials but their draws: every
// element's events up to the horizon, sorted, and after each a plain search.
struct Replayed {
    double first_failure = HUGE_VAL;
    double up_share = 0.0;
    uint8_t up_at_horizon = 0;
};

Replayed Replay(const GeneralNetwork& network, uint32_t seed, int64_t trial, int32_t end, double horizon)
{
    const GraphIndex index = GraphIndex::Of(network);
    const std::vector<double> repair = RepairRates(network);
    std::vector<std::pair<double, int32_t>> events;
    for (int32_t e = 0; e < static_cast<int32_t>(index.rates.size()); ++e) {
        double t = 0.0;
        for (uint32_t n = 0;; ++n) {
            t = t + RepairDuration(index, repair, seed, trial, e, n);
            if (!(t <= horizon)) break;
            events.emplace_back(t, e);
        }
    }
    std::sort(events.begin(), events.end());
    std::vector<uint8_t> up(index.rates.size(), 1);
    const auto works = [&up](int64_t e) { return up[size_t(e)] != 0; };
    Replayed r;
    bool joined = true;
    double up_time = 0.0, up_since = 0.0;
    for (const auto& [t, e] : events) {
        up[size_t(e)] ^= 1;
        const bool now = Joined(index, 0, end, works);
        if (joined && !now) {
            r.first_failure = std::min(r.first_failure, t);
            up_time += t - up_since;
        }
        if (!joined && now) up_since = t;
        joined = now;
    }
    if (joined) up_time += horizon - up_since;
    r.up_share = up_time / horizon;
    r.up_at_horizon = joined;
    return r;
}

// The path kept between events, and the detours searched around a failure
// on it, judge the connection as a search from scratch does after every
// event: on random graphs, some links one way, nodes and links repaired or not.
TEST(RepairTrials, EveryTrialIsItsReplayWithASearchAfterEveryEvent)
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> repair(0.0, 0.01);
    for (int32_t g = 0; g < 12; ++g) {
        GeneralNetwork network = RandomGraph(rng, 6 + g, 4 + 2 * g, g % 3 ? 0.3 : 0.0);
        for (GeneralNode& node : network.nodes) node.repair_rate = g % 4 ? repair(rng) : 0.0;
        for (GeneralLink& link : network.links) link.repair_rate = link.from % 5 ? repair(rng) : 0.0;
        const int32_t end = static_cast<int32_t>(network.nodes.size()) - 1;
        const double horizon = 1500.0;
        const RepairSamples samples = Repaired(network, end, 31, 200, horizon, 0, false);
        int64_t failed = 0, repaired = 0;
        for (int64_t trial = 0; trial < 200; ++trial) {
            const Replayed r = Replay(network, 31, trial, end, horizon);
            ASSERT_EQ(samples.first_failure[size_t(trial)], r.first_failure) << "graph " << g << " trial " << trial;
            ASSERT_EQ(samples.up_share[size_t(trial)], r.up_share) << "graph " << g << " trial " << trial;
            ASSERT_EQ(samples.up_at_horizon[size_t(trial)], r.up_at_horizon) << "graph " << g << " trial " << trial;
            failed += r.first_failure <= horizon;
            repaired += r.up_at_horizon && r.first_failure <= horizon;
        }
        // Both ways of the connection are seen: failing, and working again after a repair.
        EXPECT_GT(failed, 0) << "graph " << g;
        if (g % 4) {
            EXPECT_GT(repaired, 0) << "graph " << g;
        }
    }
}

GeneralNetwork RepairedGrid()
{
    GeneralNetwork grid = Grid(5, 5, 0.02, 0.05);
    for (GeneralNode& node : grid.nodes) node.repair_rate = 0.5;
    for (size_t l = 0; l < grid.links.size(); ++l) grid.links[l].repair_rate = l % 3 ? 1.0 : 0.0;
    return grid;
}

TEST(RepairTrials, TheSamplesAreTheSameWhateverTheThreadsAndTheSplit)
{
    const GeneralNetwork grid = RepairedGrid();
    const int32_t end = 24;
    const RepairSamples one = Repaired(grid, end, 5, 3000, 20.0, 1);
    const RepairSamples three = Repaired(grid, end, 5, 3000, 20.0, 3);
    EXPECT_EQ(one.first_failure, three.first_failure);
    EXPECT_EQ(one.up_share, three.up_share);
    EXPECT_EQ(one.up_at_horizon, three.up_at_horizon);
    EXPECT_EQ(one.events, three.events);
    EXPECT_EQ(one.searches, three.searches);
    // The grid is repaired often before and after the horizon.
    EXPECT_GT(one.events, 3000 * 20);

    const GraphIndex index = GraphIndex::Of(grid);
    RepairOptions options;
    options.horizon = 20.0;
    MonteCarloControl control;
    control.threads = 2;
    RepairSamples joined = RunRepairTrials(grid, index, 0, end, 5, PartOf(3000, 1, 3), options, control);
    for (int64_t k = 2; k <= 3; ++k)
        AppendRepairSamples(joined, RunRepairTrials(grid, index, 0, end, 5, PartOf(3000, k, 3), options, control));
    EXPECT_EQ(joined.first_failure, one.first_failure);
    EXPECT_EQ(joined.up_share, one.up_share);
    EXPECT_EQ(joined.up_at_horizon, one.up_at_horizon);
    EXPECT_EQ(joined.events, one.events);
    EXPECT_EQ(joined.searches, one.searches);
    EXPECT_TRUE(joined.Complete());
    const RepairSummary a = SummarizeRepair(one), b = SummarizeRepair(joined);
    EXPECT_EQ(a.mean_first_failure, b.mean_first_failure);
    EXPECT_EQ(a.interval_availability, b.interval_availability);
    EXPECT_EQ(a.point_availability, b.point_availability);
}

// Stopping at the horizon changes nothing up to it; the first failures past
// it are then unknown.
TEST(RepairTrials, TrialsStoppedAtTheHorizonKeepTheirAvailability)
{
    const GeneralNetwork grid = RepairedGrid();
    const RepairSamples on = Repaired(grid, 24, 8, 2000, 5.0);
    const RepairSamples stopped = Repaired(grid, 24, 8, 2000, 5.0, 0, false);
    EXPECT_EQ(stopped.up_share, on.up_share);
    EXPECT_EQ(stopped.up_at_horizon, on.up_at_horizon);
    EXPECT_LT(stopped.events, on.events);
    int64_t within = 0;
    for (size_t i = 0; i < on.first_failure.size(); ++i) {
        const double t = on.first_failure[i];
        ASSERT_EQ(stopped.first_failure[i], t <= 5.0 ? t : HUGE_VAL) << "trial " << i;
        within += t <= 5.0;
    }
    EXPECT_GT(within, 0);
    EXPECT_LT(within, 2000);
    EXPECT_FALSE(SummarizeRepair(stopped).has_first_failure);
}

TEST(RepairTrials, AStoppedRunKeepsAnUnbrokenPrefix)
{
    const GeneralNetwork grid = RepairedGrid();
    const RepairSamples whole = Repaired(grid, 24, 3, 20000, 10.0, 3);
    const GraphIndex index = GraphIndex::Of(grid);
    RepairOptions options;
    options.horizon = 10.0;
    std::atomic<bool> stop{false};
    MonteCarloControl control;
    control.threads = 3;
    control.stop = &stop;
    control.progress = [&stop](int64_t) { stop = true; };  // stop once the first chunk is in
    const RepairSamples stopped = RunRepairTrials(grid, index, 0, 24, 3, {0, 20000}, options, control);
    EXPECT_FALSE(stopped.Complete());
    ASSERT_GT(stopped.range.count, 0);
    ASSERT_LT(stopped.range.count, 20000);
    const auto prefix = [&](const auto& v) { return std::vector(v.begin(), v.begin() + stopped.range.count); };
    EXPECT_EQ(stopped.first_failure, prefix(whole.first_failure));
    EXPECT_EQ(stopped.up_share, prefix(whole.up_share));
    // A stopped part joins nothing, not even the trials that follow it.
    RepairSamples head = stopped;
    const RepairSamples rest =
        RunRepairTrials(grid, index, 0, 24, 3, {stopped.range.count, 20000 - stopped.range.count}, options);
    EXPECT_THROW(AppendRepairSamples(head, rest), Exception);
}

// A pair repaired a thousand times faster than it fails takes some million
// time units to fail: past the limit the run names the first trial that
// passed it, the same on any number of threads, and the trials before it run.
TEST(RepairTrials, ATrialPastTheLimitOfEventsIsNamed)
{
    GeneralNetwork pair;
    Node(pair, 0.0, 0.0);
    Node(pair, 0.0, 0.0);
    Link(pair, 0, 1, 1e-3, 1.0);
    Link(pair, 0, 1, 1e-3, 1.0);
    const GraphIndex index = GraphIndex::Of(pair);
    RepairOptions options;
    options.horizon = 1.0;
    options.max_events = 2000;
    const auto message = [&](int32_t threads) {
        MonteCarloControl control;
        control.threads = threads;
        try {
            RunRepairTrials(pair, index, 0, 1, 4, {0, 400}, options, control);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Category(), ErrorCategory::Limit);
            return std::string(e.what());
        }
        return std::string("no refusal");
    };
    const std::string once = message(1);
    EXPECT_EQ(message(3), once);
    ASSERT_EQ(once.rfind("trial ", 0), 0u) << once;
    EXPECT_NE(once.find("2000"), std::string::npos) << once;
    const int64_t named = std::stoll(once.substr(6));
    EXPECT_NO_THROW(RunRepairTrials(pair, index, 0, 1, 4, {0, named}, options));
    EXPECT_THROW(RunRepairTrials(pair, index, 0, 1, 4, {named, 1}, options), Exception);
    // Up to the horizon alone every trial ends.
    options.first_failure = false;
    EXPECT_NO_THROW(RunRepairTrials(pair, index, 0, 1, 4, {0, 400}, options));
}

TEST(RepairTrials, BadRatesHorizonsAndLimitsAreRefused)
{
    GeneralNetwork n;
    Node(n, 0.1, 1.0);
    Node(n, 0.1, 1.0);
    Link(n, 0, 1, 0.1, 1.0);
    const GraphIndex index = GraphIndex::Of(n);
    for (double horizon : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        RepairOptions options;
        options.horizon = horizon;
        EXPECT_THROW(RunRepairTrials(n, index, 0, 1, 1, {0, 10}, options), Exception) << horizon;
    }
    RepairOptions no_events;
    no_events.max_events = 0;
    EXPECT_THROW(RunRepairTrials(n, index, 0, 1, 1, {0, 10}, no_events), Exception);
    struct Bad {
        const char* what;
        std::function<void(GeneralNetwork&)> spoil;
        const char* named;
    };
    const std::vector<Bad> bad{{"negative node", [](GeneralNetwork& g) { g.nodes[1].repair_rate = -1.0; }, "node 'n1'"},
                               {"NaN link", [](GeneralNetwork& g) { g.links[0].repair_rate = std::nan(""); }, "link 1 (n0 - n1)"},
                               {"infinite link", [](GeneralNetwork& g) { g.links[0].repair_rate = HUGE_VAL; }, "link 1"}};
    for (const Bad& b : bad) {
        GeneralNetwork spoilt = n;
        b.spoil(spoilt);
        try {
            RepairRates(spoilt);
            ADD_FAILURE() << b.what << " was taken";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(b.named), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("repair rate"), std::string::npos) << e.what();
        }
    }
}

TEST(RepairTrials, OnlyTheTrialsThatFollowFromTheSameRunAreJoined)
{
    const GeneralNetwork grid = RepairedGrid();
    const GraphIndex index = GraphIndex::Of(grid);
    RepairOptions options;
    options.horizon = 3.0;
    RepairSamples first = RunRepairTrials(grid, index, 0, 24, 1, {0, 50}, options);
    const RepairSamples gap = RunRepairTrials(grid, index, 0, 24, 1, {51, 50}, options);
    EXPECT_THROW(AppendRepairSamples(first, gap), Exception);
    options.horizon = 4.0;
    const RepairSamples other = RunRepairTrials(grid, index, 0, 24, 1, {50, 50}, options);
    EXPECT_THROW(AppendRepairSamples(first, other), Exception);
    EXPECT_EQ(first.range.count, 50);
    RepairSamples none;
    none.options = options;
    EXPECT_THROW(SummarizeRepair(none), Exception);
}

}  // namespace
}  // namespace velmira
