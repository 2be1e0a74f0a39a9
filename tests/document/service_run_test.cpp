// The service run: a source and its consumers named by id or label, the
// trials' shares, and each consumer's exact value from its pair's diagram.
#include "document/service_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/diagram_stopped.h"
#include "core/exception.h"
#include "graph/frontier_diagram.h"
#include "tests/graph/frontier_fixtures.h"

namespace velmira {
namespace {

GeneralNetwork LabelledGrid()
{
    GeneralNetwork network = Grid(3, 4, 1e-3, 2e-3);
    network.nodes[0].label = "plant";
    network.nodes[11].label = "depot";
    network.nodes[4].label = "hub";  // shared: not a name
    network.nodes[5].label = "hub";
    return network;
}

std::string Refusal(const GeneralNetwork& network, const std::string& source, const std::vector<std::string>& consumers)
{
    try {
        ServiceRun run(network, source, consumers);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

TEST(ServiceRun, NamesItsNodesByIdOrUniqueLabelAndServesEveryOtherNodeByDefault)
{
    const GeneralNetwork network = LabelledGrid();
    const ServiceRun named(network, "plant", {"depot", "n6"});
    EXPECT_EQ(named.SourceId(), "n0");
    EXPECT_EQ(named.ConsumerIds(), (std::vector<std::string>{"n11", "n6"}));
    const ServiceRun every(network, "n5", {});
    EXPECT_EQ(every.Source(), 5);
    EXPECT_EQ(every.Consumers(), (std::vector<int32_t>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(every.Apart(), 0);
    GeneralNetwork islands = network;
    islands.nodes.push_back({"lone", 1e-3, {}, {}, {}});
    const ServiceRun apart(islands, "n5", {});
    EXPECT_EQ(apart.Consumers(), every.Consumers());
    EXPECT_EQ(apart.Apart(), 1);
    EXPECT_NE(Refusal(islands, "n5", {"n0", "lone"}).find("is cut off from the source"), std::string::npos);
    EXPECT_EQ(Refusal(islands, "lone", {}),
              "No node is joined to the source node 'lone' in the intact network, so it serves none; choose a source "
              "that links reach");
    EXPECT_EQ(Refusal(network, "hub", {"n1"}),
              "the source node 'hub' is no node's id, and 2 nodes carry it as their label (ids n4, n5); name the one "
              "meant by its id with --source");
    EXPECT_NE(Refusal(network, "plant", {"nowhere"}).find("the consumer node 'nowhere' is not in the network"),
              std::string::npos);
    EXPECT_EQ(Refusal(network, "plant", {"n3", "plant"}),
              "The consumer node 'n0' is the source; the consumers are the nodes the source serves: give "
              "them without it");
}

// E[N(t)] is the sum of the pairs' reliabilities, each its own diagram's, and
// the trials' intervals hold them.
TEST(ServiceRun, TheExactExpectedNumberIsTheSumOfThePairsReliabilities)
{
    const GeneralNetwork network = LabelledGrid();
    ServiceRun run(network, "n5", {});
    const std::vector<double> times{50.0, 200.0, 0.0, 600.0};
    const ServiceExact exact = run.ExactAt(times, false);
    ASSERT_EQ(exact.Refused(), 0);
    ASSERT_EQ(exact.expected_joined.size(), times.size());
    std::vector<double> sum(times.size(), 0.0);
    for (size_t c = 0; c < run.Consumers().size(); ++c) {
        const FrontierDiagram pair(network, 5, run.Consumers()[c]);
        for (size_t i = 0; i < times.size(); ++i) {
            EXPECT_EQ(exact.reliability[c][i], pair.Reliability(times[i])) << "consumer " << c;
            sum[i] += pair.Reliability(times[i]);
        }
    }
    EXPECT_EQ(exact.expected_joined, sum);
    // On the pairs' reductions, the same to their last digits.
    const ServiceExact reduced = run.ExactAt(times, true);
    for (size_t c = 0; c < run.Consumers().size(); ++c)
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(reduced.reliability[c][i], exact.reliability[c][i], 1e-14) << "consumer " << c;
    EXPECT_EQ(exact.expected_joined[2], 11.0 * std::exp(-2e-3 * 0.0));

    const ServiceSummary s = SummarizeService(run.RunTrials(times, 3, {0, 20000}, {}));
    for (size_t i = 0; i < times.size(); ++i) {
        const double half = (3.29 / 1.96) * (s.expected_ci95[i].high - s.expected_ci95[i].low) / 2.0;
        EXPECT_NEAR(s.expected_joined[i], exact.expected_joined[i], std::max(half, 1e-12)) << "t = " << times[i];
        for (size_t c = 0; c < run.Consumers().size(); ++c) {
            const double r = exact.reliability[c][i];
            EXPECT_NEAR(s.consumers[c][i].survival, r, 3.29 * std::sqrt(r * (1.0 - r) / 20000.0) + 1e-12);
        }
    }
}

// A pair past the budget keeps the refusal and leaves E[N] to the trials;
// one joined by elements that never fail is 1 without a diagram; once the
// seconds are spent the rest are refused unbuilt.
TEST(ServiceRun, APairPastTheBudgetHasOnlyTheTrialsValue)
{
    GeneralNetwork network = Grid(6, 6, 1e-3, 2e-3);
    AddLink(network, 0, 36, 0.0);  // a perfect node 36 hangs at the source
    network.nodes.push_back({"n36", 0.0, {}, {}, {}});
    network.nodes[0].rate = 0.0;
    ServiceRun run(network, "n0", {"n1", "n36", "n35"});
    FrontierBudget small = kFrontierBudget;
    small.nodes = 20;
    const ServiceExact tight = run.ExactAt({10.0, 100.0}, false, small);
    EXPECT_EQ(tight.Refused(), 2);
    EXPECT_TRUE(tight.reliability[0].empty());
    EXPECT_NE(tight.refusals[0].find("20"), std::string::npos) << tight.refusals[0];
    EXPECT_EQ(tight.reliability[1], (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(tight.refusals[1], "");
    EXPECT_TRUE(tight.expected_joined.empty());

    // On its pair's reduction a leaf at the source is one link and itself, well inside any budget.
    AddLink(network, 0, 37, 2e-3);
    network.nodes.push_back({"n37", 1e-3, {}, {}, {}});
    ServiceRun leaf(network, "n0", {"n37", "n35"});
    const ServiceExact reduced = leaf.ExactAt({10.0, 100.0}, true, small);
    ASSERT_EQ(reduced.refusals[0], "");
    EXPECT_NEAR(reduced.reliability[0][1], std::exp(-3e-3 * 100.0), 1e-15);
    EXPECT_NE(reduced.refusals[1], "");

    FrontierBudget no_time = kFrontierBudget;
    no_time.seconds = 0.0;
    const ServiceExact spent = run.ExactAt({10.0}, true, no_time);
    EXPECT_EQ(spent.refusals[2], "the exact engine's 0 seconds were spent on the consumers before it");
    EXPECT_EQ(spent.reliability[1], std::vector<double>{1.0});
}

// Both engines of the service run look at the run's stop: set before they
// begin, the trials keep none and say they are partial, the exact values end
// with DiagramStopped; without it the same run gives its values.
TEST(ServiceRun, ItsEnginesLookAtTheStop)
{
    const GeneralNetwork network = Grid(6, 6, 1e-3, 2e-3);
    const std::vector<double> times = {10.0, 100.0};
    const struct {
        const char* engine;
        std::function<bool(ServiceRun&, const std::atomic<bool>*)> stopped;
    } cases[] = {
        {"the trials",
         [&](ServiceRun& run, const std::atomic<bool>* stop) {
             MonteCarloControl control;
             control.stop = stop;
             return !run.RunTrials(times, 3, {0, 2000}, control).Complete();
         }},
        {"the exact values",
         [&](ServiceRun& run, const std::atomic<bool>* stop) {
             FrontierBudget budget = kFrontierBudget;
             budget.stop = stop;
             try {
                 run.ExactAt(times, true, budget);
             } catch (const DiagramStopped&) {
                 return true;
             }
             return false;
         }},
    };
    const std::atomic<bool> stop{true};
    for (const auto& c : cases) {
        ServiceRun run(network, "n0", {"n7", "n35"});
        EXPECT_TRUE(c.stopped(run, &stop)) << c.engine << " went on past the stop";
        EXPECT_FALSE(c.stopped(run, nullptr)) << c.engine << " without a stop";
    }
}

}  // namespace
}  // namespace velmira
