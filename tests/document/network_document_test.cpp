// The network document: the pair a run joins, a run split into parts and
// merged again, the exact diagram built once and kept with its refusal, and
// the stop every engine looks at.
#include "document/network_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/diagram_stopped.h"
#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "document/service_run.h"
#include "document/ten_node_as_general.h"
#include "files/partial_run.h"
#include "graph/graph_index.h"
#include "graph/rare_event_run.h"
#include "graph/unreliability_estimate.h"
#include "model/importance_findings.h"
#include "tests/graph/frontier_fixtures.h"

namespace velmira {
namespace {

GeneralNetwork LabelledGrid()
{
    GeneralNetwork network = Grid(3, 3, 1e-4, 2e-4);
    network.nodes[0].label = "plant";
    network.nodes[8].label = "depot";
    network.nodes[4].label = "hub";  // shared: not a name
    network.nodes[5].label = "hub";
    return network;
}

TEST(NetworkDocument, NamesItsPairByIdOrUniqueLabelAndTheTenNodeDefaults)
{
    NetworkDocument document(LabelledGrid(), "grid");
    document.SetPair("plant", "n8");
    EXPECT_EQ(document.Start(), 0);
    EXPECT_EQ(document.End(), 8);
    EXPECT_EQ(document.StartId(), "n0");  // the id, not the label the user typed
    EXPECT_EQ(document.EndLabel(), "depot");
    EXPECT_THROW(document.SetPair("hub", "n8"), Exception) << "two nodes are called hub";
    EXPECT_THROW(document.SetPair("n0", "nowhere"), Exception);
    EXPECT_EQ(document.Start(), 0) << "a refused pair leaves the last one";

    NetworkDocument ten(FromTenNodeNetwork(DefaultNetwork()), "built-in");
    ten.SetPair("", "");
    EXPECT_EQ(ten.StartId(), "0");
    EXPECT_EQ(ten.EndId(), "8");
    NetworkDocument other(LabelledGrid(), "grid");
    EXPECT_THROW(other.SetPair("", "n8"), Exception) << "only a ten-node network has default nodes";
}

// Three parts run one by one and merged give the whole run's times, bit for
// bit; a merge checks the network the parts were run on.
// A run of three terminals gets the rare-event samples of its own trials'
// seed and range, the terminals' and not the pair's they name first.
TEST(NetworkDocument, RunsTheRareEventEstimatorsForItsTerminals)
{
    NetworkDocument document(LabelledGrid(), "grid");
    document.SetReduction(true);  // no reduction for more than two terminals
    document.SetTerminals({"plant", "n4", "depot"});
    document.RunMonteCarlo(3, {100, 1500}, {});
    const std::vector<double> times = {500.0, 2000.0};
    const RareEventSamples& samples = document.RunRareEvents(times, {});
    const GraphIndex index = GraphIndex::Of(document.Network());
    const RareEventSamples direct = RunRareEvents(index, {0, 4, 8}, 3, {100, 1500}, times);
    EXPECT_EQ(samples.permutation, direct.permutation);
    EXPECT_EQ(samples.turnip, direct.turnip);
    EXPECT_NE(samples.permutation, RunRareEvents(index, 0, 8, 3, {100, 1500}, times).permutation);
    const RareEventSummary summary = document.RareSummary(Estimator::Best);
    ASSERT_EQ(summary.all.size(), 2u);
    EXPECT_EQ(summary.all[0].size(), 3u);
    EXPECT_EQ(summary.samples, 1500);
    EXPECT_THROW(document.RunRepairTrials(2000.0, {}), Exception);
}

TEST(NetworkDocument, PartsMergedAgainAreTheWholeRun)
{
    const GeneralNetwork network = LabelledGrid();
    NetworkDocument whole(network, "grid");
    whole.SetPair("plant", "depot");
    const MonteCarloControl control;
    const TrialTimes all = whole.RunMonteCarlo(7, {0, 1000}, control);
    ASSERT_TRUE(all.Complete());

    std::vector<PartialRun> parts;
    std::vector<std::string> names;
    for (int64_t k = 1; k <= 3; ++k) {
        NetworkDocument part(network, "grid");
        part.SetPair("n0", "n8");
        part.RunMonteCarlo(7, PartOf(1000, k, 3), control);
        parts.push_back(part.AsPart(1000, k, 3));
        names.push_back("part " + std::to_string(k));
    }
    const PartialRun merged = MergePartialRuns(parts, names);

    NetworkDocument with_network(network, "grid");
    with_network.TakeMerged(merged);
    EXPECT_EQ(with_network.Trials().times, all.times);
    EXPECT_EQ(with_network.EndLabel(), "depot");
    EXPECT_EQ(with_network.Seed(), 7u);
    EXPECT_EQ(with_network.Summary({}).Tc, whole.Summary({}).Tc);

    NetworkDocument alone("merged from 3 parts");
    alone.TakeMerged(merged);
    EXPECT_EQ(alone.Trials().times, all.times);
    EXPECT_EQ(alone.StartId(), "n0");
    EXPECT_EQ(alone.StartLabel(), "");
    EXPECT_THROW(alone.ExactDiagram(), Exception) << "no network, no diagram";

    GeneralNetwork changed = network;
    changed.links[0].rate *= 2.0;
    NetworkDocument elsewhere(changed, "changed");
    EXPECT_THROW(elsewhere.TakeMerged(merged), PartialRunError);
}

TEST(NetworkDocument, BuildsTheDiagramOnceAndKeepsItsRefusal)
{
    NetworkDocument document(LabelledGrid(), "grid");
    document.SetPair("plant", "depot");
    const FrontierDiagram* first = &document.ExactDiagram();
    EXPECT_EQ(&document.ExactDiagram(), first);
    const NetworkExact exact = document.ExactAt({0.0, 3000.0}, true, 1000.0);
    EXPECT_EQ(exact.mttf, FrontierDiagram(LabelledGrid(), 0, 8).Mttf());
    ASSERT_EQ(exact.curve.size(), 2u);
    EXPECT_EQ(exact.curve[1].second, first->Reliability(3000.0));
    // 1 - R at the curve's times only when added: the window shows R alone.
    EXPECT_TRUE(exact.unreliability.empty());
    NetworkExact added = exact;
    AddUnreliability(*first, added);
    ASSERT_EQ(added.unreliability.size(), 2u);
    std::vector<double> values;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(added.unreliability[i].first, exact.curve[i].first);
        EXPECT_EQ(added.unreliability[i].second, first->Unreliability(exact.curve[i].first, values));
        EXPECT_NEAR(added.unreliability[i].second, 1.0 - exact.curve[i].second, 1e-15);
    }
    ASSERT_TRUE(exact.importance);
    EXPECT_EQ(exact.element_names.size(), exact.importance->elements.size());
    EXPECT_EQ(exact.element_names[0], "plant (n0)");

    document.SetPair("n1", "depot");
    EXPECT_EQ(document.ExactAt({}, false, {}).mttf, FrontierDiagram(LabelledGrid(), 1, 8).Mttf())
        << "a new pair, a new diagram";

    // Past the widest frontier a state holds: refused, and the same refusal again.
    NetworkDocument wide(Grid(260, 260, 1e-4, 1e-4), "wide");
    wide.SetPair("n0", "n67599");
    std::string refusal;
    for (int32_t call = 0; call < 2; ++call) {
        try {
            wide.ExactDiagram();
            ADD_FAILURE() << "accepted";
        } catch (const ExactLimitError& e) {
            EXPECT_EQ(e.Which(), ExactLimitError::Limit::Width);
            if (call == 1) {
                EXPECT_EQ(e.what(), refusal);
            }
            refusal = e.what();
        }
    }
}

// The findings of the ten-node network read as a general network are those
// of the ten-node engine: the same measures, the same effects on the MTTF and
// the same cut sets with their probabilities, whatever the elements' order.
TEST(NetworkDocument, FindsWhatTheTenNodeAnalysisFinds)
{
    NetworkDocument document(FromTenNodeNetwork(DefaultNetwork()), "built-in");
    document.SetPair("", "");
    const double t = 3000.0;
    const NetworkFindings general = document.FindingsAt(t, 3);
    const ImportanceFindings ten = FindImportance(ExactReliability(DefaultNetwork(), 0, 8), t, 3);
    EXPECT_NEAR(general.mttf, ten.mttf, 1e-9 * ten.mttf);
    ASSERT_EQ(general.elements.size(), ten.elements.size());
    ASSERT_EQ(general.mttf_effects.size(), ten.mttf_effects.size());
    const auto sorted = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    std::vector<double> g_birnbaum, t_birnbaum, g_perfect, t_perfect, g_slope, t_slope;
    for (size_t i = 0; i < ten.elements.size(); ++i) {
        g_birnbaum.push_back(general.at.elements[i].birnbaum);
        t_birnbaum.push_back(ten.at.elements[i].birnbaum);
        g_perfect.push_back(general.mttf_effects[i].mttf_if_perfect);
        t_perfect.push_back(ten.mttf_effects[i].mttf_if_perfect);
        g_slope.push_back(general.mttf_effects[i].dmttf_drate);
        t_slope.push_back(ten.mttf_effects[i].dmttf_drate);
    }
    for (const auto& [g, r, what] : {std::tuple{g_birnbaum, t_birnbaum, "I_B"}, std::tuple{g_perfect, t_perfect, "MTTF if perfect"},
                                     std::tuple{g_slope, t_slope, "dMTTF/drate"}}) {
        const std::vector<double> a = sorted(g), b = sorted(r);
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6 * std::fabs(b[i]) + 1e-12) << what << " " << i;
    }
    ASSERT_EQ(general.cut_sets.by_order.size(), ten.cut_sets.by_order.size());
    for (size_t k = 0; k < ten.cut_sets.by_order.size(); ++k) {
        ASSERT_EQ(general.cut_sets.by_order[k].size(), ten.cut_sets.by_order[k].size()) << "order " << k + 1;
        for (size_t i = 0; i < ten.cut_sets.by_order[k].size(); ++i)
            EXPECT_NEAR(general.cut_sets.by_order[k][i].probability, ten.cut_sets.by_order[k][i].probability,
                        1e-12 * ten.cut_sets.by_order[k][i].probability);
    }
    EXPECT_EQ(general.names.size(), general.elements.size());
    EXPECT_THROW(document.FindingsAt(-1.0, 3), Exception);
    EXPECT_THROW(document.FindingsAt(t, 0), Exception);
}

// R, U and the MTTF alone come from the stored diagram where it fits its
// budget and from the forward sweep where it is refused (here by a budget of
// few nodes): the same values, and the refusal kept for the importance,
// which needs the diagram.
TEST(NetworkDocument, SweepsWhereTheDiagramIsRefusedPastItsBudget)
{
    const GeneralNetwork grid = Grid(5, 5, 1e-4, 2e-4);
    const FrontierDiagram diagram(grid, 0, 24);
    const std::vector<double> x = {0.0, 800.0, 3000.0};
    std::vector<double> values;

    NetworkDocument small(grid, "grid");
    small.SetPair("n0", "n24");
    const NetworkExact stored = small.ExactAt(x, false, {});
    EXPECT_EQ(stored.engine, NetworkExact::Engine::Diagram);
    EXPECT_EQ(stored.diagram_size, diagram.DiagramSize());

    NetworkDocument document(grid, "grid");
    document.SetPair("n0", "n24");
    FrontierBudget few = kFrontierBudget;
    few.nodes = 500;
    const NetworkExact swept = document.ExactAt(x, false, {}, few);
    EXPECT_EQ(swept.engine, NetworkExact::Engine::Sweep);
    EXPECT_GT(swept.sweep_states, diagram.SweepNodes());
    EXPECT_NEAR(swept.mttf, diagram.Mttf(), 1e-12 * diagram.Mttf());
    EXPECT_EQ(document.ExactMttf(few), swept.mttf);
    ASSERT_EQ(swept.curve.size(), x.size());
    ASSERT_EQ(swept.unreliability.size(), x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(swept.curve[i].first, x[i]);
        EXPECT_NEAR(swept.curve[i].second, diagram.Reliability(x[i]), 1e-13);
        const double u = diagram.Unreliability(x[i], values);
        EXPECT_NEAR(swept.unreliability[i].second, u, 1e-12 * u);
    }
    EXPECT_THROW(document.ExactAt(x, true, {}, few), ExactLimitError) << "the importance needs the diagram";
    EXPECT_THROW(document.FindingsAt(1000.0, 2, few), ExactLimitError);
}

// A time below 0 reads the same whichever engine refuses it: the trials'
// summary, the forward sweep, the terminals' shares, the findings, the
// importance, the service trials.
TEST(NetworkDocument, EveryEngineRefusesATimeBelowZeroInOneText)
{
    const GeneralNetwork grid = Grid(3, 3, 1e-4, 2e-4);
    NetworkDocument document(grid, "grid");
    document.SetPair("n0", "n8");
    document.RunMonteCarlo(1, {0, 100}, MonteCarloControl{});
    NetworkDocument refused(grid, "grid");  // its diagram refused past a small budget: the sweep answers
    refused.SetPair("n0", "n8");
    FrontierBudget few = kFrontierBudget;
    few.nodes = 5;
    ServiceRun service(grid, "n0", {"n4", "n8"});
    const struct {
        const char* engine;
        std::function<void()> ask;
        const char* what;
    } cases[] = {
        {"summary", [&] { document.Summary({-1.0}); }, "The time at which R(t) is asked for"},
        {"sweep", [&] { refused.ExactAt({-1.0}, false, {}, few); }, "The time at which the exact R(t) is asked for"},
        {"joined", [&] { document.JoinedAt(-1.0, 100); }, "The time at which the terminals are looked at"},
        {"findings", [&] { document.FindingsAt(-1.0, 2); }, "The time of the cut sets' probabilities"},
        {"importance", [&] { document.ExactAt({1.0}, true, -1.0); }, "The mission time of the importance measures"},
        {"service", [&] { service.RunTrials({-1.0}, 1, {0, 10}, MonteCarloControl{}); },
         "The mission time of the service measure"},
    };
    for (const auto& c : cases) {
        try {
            c.ask();
            ADD_FAILURE() << c.engine << " took the time -1";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string(c.what) + " is -1; it must be a finite time of 0 or more")
                << c.engine;
        }
    }
}

// A stop flag set ends the analysis as stopped, which is no refusal: asked
// again without it, the same document gives the findings.
TEST(NetworkDocument, AStoppedAnalysisIsNoRefusal)
{
    NetworkDocument document(LabelledGrid(), "grid");
    document.SetPair("plant", "depot");
    document.ExactDiagram();
    std::atomic<bool> stop{true};
    FrontierBudget budget = kFrontierBudget;
    budget.stop = &stop;
    EXPECT_THROW(document.FindingsAt(1000.0, 2, budget), DiagramStopped);
    EXPECT_THROW(document.ExactMttf(budget), DiagramStopped);
    const NetworkFindings f = document.FindingsAt(1000.0, 2);
    EXPECT_EQ(f.mttf, FrontierDiagram(LabelledGrid(), 0, 8).Mttf());
    EXPECT_EQ(f.at.time, 1000.0);
    EXPECT_TRUE(f.cut_sets.complete);
    ASSERT_FALSE(f.cut_sets.by_order[1].empty()) << "the corner's two links are a cut set of order 2";
}

// The 6 x 6 grid, every element failing and repaired, a leaf hanging off
// its centre that the reduction drops: its diagram takes some 20 000 nodes,
// enough for the build to look at its stop on the way.
GeneralNetwork RepairedGrid()
{
    GeneralNetwork network = Grid(6, 6, 1e-4, 2e-4);
    network.nodes.push_back({"leaf", 1e-4, {}, {}, {}, 0.0});
    network.links.push_back({14, 36, 3e-4, false, 0.0});
    for (GeneralNode& node : network.nodes) node.repair_rate = 0.01;
    for (GeneralLink& link : network.links) link.repair_rate = 0.02;
    return network;
}

FrontierBudget StoppedBy(const std::atomic<bool>* stop)
{
    FrontierBudget budget = kFrontierBudget;
    budget.stop = stop;
    return budget;
}

MonteCarloControl ControlledBy(const std::atomic<bool>* stop)
{
    MonteCarloControl control;
    control.stop = stop;
    return control;
}

template <typename Work>
bool EndsStopped(Work work)
{
    try {
        work();
    } catch (const DiagramStopped&) {
        return true;
    }
    return false;
}

struct StopCase {
    const char* engine;
    std::function<void(NetworkDocument&)> before;  // what is done first, without a stop
    // Runs the engine with stop (null: none); whether it ended as stopped.
    std::function<bool(NetworkDocument&, const std::atomic<bool>*)> stopped;
};

// Every engine a front end runs through the document looks at the run's
// stop: set before it begins, the trials of each kind keep none and say they
// are partial, each exact engine ends with DiagramStopped. Each case comes
// after what it needs (the diagram built, the MTTF integrated), so that its
// own look at the stop is the only one on the way. Asked again without the
// stop, the same document gives the values: a stop is no refusal.
TEST(NetworkDocument, EveryEngineLooksAtTheStop)
{
    const std::vector<double> times = {500.0, 2000.0};
    const auto trials = [](NetworkDocument& d) { d.RunMonteCarlo(5, {0, 2000}, {}); };
    const auto built = [](NetworkDocument& d) {
        d.ExactDiagram();
        d.ExactMttf();
    };
    FrontierBudget few = kFrontierBudget;
    few.nodes = 500;  // refused at once: the sweep's turn
    const StopCase cases[] = {
        {"the trials", nullptr,
         [](NetworkDocument& d, const std::atomic<bool>* stop) {
             return !d.RunMonteCarlo(5, {0, 2000}, ControlledBy(stop)).Complete();
         }},
        {"the rare-event samples", trials,
         [&](NetworkDocument& d, const std::atomic<bool>* stop) {
             return !d.RunRareEvents(times, ControlledBy(stop)).Complete();
         }},
        {"the trials with repair", trials,
         [](NetworkDocument& d, const std::atomic<bool>* stop) {
             return !d.RunRepairTrials(2000.0, ControlledBy(stop)).Complete();
         }},
        {"the diagram's build", nullptr,
         [](NetworkDocument& d, const std::atomic<bool>* stop) {
             return EndsStopped([&] { d.ExactDiagram(StoppedBy(stop)); });
         }},
        {"the reduced diagram's build", [](NetworkDocument& d) { d.SetReduction(true); },
         [](NetworkDocument& d, const std::atomic<bool>* stop) {
             return EndsStopped([&] { d.CurveDiagram(StoppedBy(stop)); });
         }},
        {"the forward sweep", nullptr,
         [&](NetworkDocument& d, const std::atomic<bool>* stop) {
             FrontierBudget budget = few;
             budget.stop = stop;
             return EndsStopped([&] { d.ExactAt(times, false, {}, budget); });
         }},
        {"the MTTF's integral", [](NetworkDocument& d) { d.ExactDiagram(); },
         [](NetworkDocument& d, const std::atomic<bool>* stop) {
             return EndsStopped([&] { d.ExactMttf(StoppedBy(stop)); });
         }},
        {"R(t) at the times", built,
         [&](NetworkDocument& d, const std::atomic<bool>* stop) {
             return EndsStopped([&] { d.ExactAt(times, false, {}, StoppedBy(stop)); });
         }},
        {"U(t) at the times", built,
         [&](NetworkDocument& d, const std::atomic<bool>* stop) {
             NetworkExact exact = d.ExactAt(times, false, {});
             return EndsStopped([&] { AddUnreliability(d.CurveDiagram(), exact, stop); });
         }},
        {"the importance", built,
         [](NetworkDocument& d, const std::atomic<bool>* stop) {
             return EndsStopped([&] { d.ExactAt({}, true, 1000.0, StoppedBy(stop)); });
         }},
        {"the availability", built,
         [&](NetworkDocument& d, const std::atomic<bool>* stop) {
             return EndsStopped([&] { d.AvailabilityAt(times, StoppedBy(stop)); });
         }},
        {"the findings", built,
         [](NetworkDocument& d, const std::atomic<bool>* stop) {
             return EndsStopped([&] { d.FindingsAt(1000.0, 2, StoppedBy(stop)); });
         }},
    };
    const std::atomic<bool> stop{true};
    for (const StopCase& c : cases) {
        NetworkDocument document(RepairedGrid(), "grid");
        document.SetPair("n0", "n35");
        if (c.before) c.before(document);
        EXPECT_TRUE(c.stopped(document, &stop)) << c.engine << " went on past the stop";
        EXPECT_FALSE(c.stopped(document, nullptr)) << c.engine << " without a stop";
    }
}

// The grid with a tree hanging off its centre and a link doubled: reduced,
// the trials are the whole network's bit for bit, the exact values and each
// element's measures to twelve digits; the findings read the whole diagram.
TEST(NetworkDocument, ReducedRunsKeepTheTrialsAndTheExactValues)
{
    GeneralNetwork network = LabelledGrid();
    network.nodes.push_back({"leaf", 1e-4, {}, {}, {}});
    network.links.push_back({4, 9, 3e-4, false});
    network.links.push_back({0, 1, 5e-4, false});
    NetworkDocument reduced(network, "grid"), whole(network, "grid");
    reduced.SetReduction(true);
    reduced.SetPair("plant", "depot");
    whole.SetPair("plant", "depot");
    ASSERT_NE(reduced.Reduction(), nullptr);
    EXPECT_EQ(whole.Reduction(), nullptr) << "off until set";
    EXPECT_EQ(reduced.Reduction()->counts.dropped_nodes, 1);
    EXPECT_EQ(reduced.Reduction()->counts.parallel_links, 1);

    EXPECT_EQ(reduced.RunMonteCarlo(4, {10, 4000}, {}).times, whole.RunMonteCarlo(4, {10, 4000}, {}).times);
    const NetworkExact r = reduced.ExactAt({0.0, 800.0, 3000.0}, true, 1000.0);
    const NetworkExact w = whole.ExactAt({0.0, 800.0, 3000.0}, true, 1000.0);
    EXPECT_LT(r.diagram_size, w.diagram_size);
    EXPECT_NEAR(r.mttf, w.mttf, 1e-12 * w.mttf);
    for (size_t i = 0; i < w.curve.size(); ++i) EXPECT_NEAR(r.curve[i].second, w.curve[i].second, 1e-12) << i;
    ASSERT_EQ(r.importance->elements.size(), w.importance->elements.size());
    EXPECT_EQ(r.element_names, w.element_names);
    for (size_t i = 0; i < w.importance->elements.size(); ++i) {
        EXPECT_EQ(r.importance->elements[i].element, w.importance->elements[i].element);
        EXPECT_NEAR(r.importance->elements[i].birnbaum, w.importance->elements[i].birnbaum, 1e-12) << i;
        EXPECT_NEAR(r.importance->elements[i].raw, w.importance->elements[i].raw, 1e-12 * w.importance->elements[i].raw)
            << i;
    }
    NetworkExact added = r;
    AddUnreliability(reduced.CurveDiagram(), added);
    EXPECT_NEAR(added.unreliability[1].second, 1.0 - w.curve[1].second, 1e-12);

    const NetworkFindings f = reduced.FindingsAt(1000.0, 2), g = whole.FindingsAt(1000.0, 2);
    EXPECT_EQ(f.elements, g.elements);
    ASSERT_EQ(f.cut_sets.by_order.size(), g.cut_sets.by_order.size());
    for (size_t k = 0; k < g.cut_sets.by_order.size(); ++k)
        EXPECT_EQ(f.cut_sets.by_order[k].size(), g.cut_sets.by_order[k].size()) << "order " << k + 1;

    network.links[0].directed = true;
    NetworkDocument directed(network, "grid");
    directed.SetReduction(true);
    directed.SetPair("plant", "depot");
    EXPECT_EQ(directed.Reduction(), nullptr) << "directed links: only what no path uses would go, and here none";
}

// With the reduction on, the rare-event estimators run on the parallel links
// merged and without what lies on no path, and only there: a network of
// chains alone, which the reduction does shorten, keeps its samples bit for
// bit. Asked for the crude share alone, a run samples nothing and gives the
// same U as a run of every estimator.
TEST(NetworkDocument, RunsTheRareEventEstimatorsOnMergedParallelLinksWhereThereAreAny)
{
    struct Case {
        std::string name;
        GeneralNetwork network;
        bool merges;
    };
    GeneralNetwork chains = LabelledGrid();
    chains.nodes.push_back({"mid", 1e-4, {}, {}, {}});
    chains.links[0].to = 9;
    chains.links.push_back({9, 1, 2e-4, false});
    GeneralNetwork doubled = LabelledGrid();
    doubled.links.push_back({0, 1, 5e-4, false});
    doubled.links.push_back({1, 0, 7e-4, false});
    GeneralNetwork offshoot = LabelledGrid();
    offshoot.nodes.push_back({"leaf", 1e-4, {}, {}, {}});
    offshoot.links.push_back({4, 9, 3e-4, false});
    const Case cases[] = {{"chains alone", chains, false},
                          {"a link tripled", doubled, true},
                          {"a leaf off every path", offshoot, true}};
    const std::vector<double> times = {300.0, 3000.0};
    for (const Case& c : cases) {
        NetworkDocument reduced(c.network, "grid"), whole(c.network, "grid");
        reduced.SetReduction(true);
        reduced.SetPair("plant", "depot");
        whole.SetPair("plant", "depot");
        ASSERT_NE(reduced.Reduction(), nullptr) << c.name;
        reduced.RunMonteCarlo(5, {0, 3000}, {});
        whole.RunMonteCarlo(5, {0, 3000}, {});
        const RareEventSamples merged = reduced.RunRareEvents(times, {});
        const RareEventSamples& as_read = whole.RunRareEvents(times, {});
        EXPECT_EQ(merged.permutation == as_read.permutation, !c.merges) << c.name;
        EXPECT_EQ(merged.turnip == as_read.turnip, !c.merges) << c.name;
        EXPECT_EQ(merged.has_orders, !c.merges) << c.name;
        const RareEventSummary all = reduced.RareSummary(Estimator::Crude);

        RareEventOptions crude;
        crude.permutation = crude.turnip = false;
        const RareEventSamples& none = reduced.RunRareEvents(times, {}, crude);
        EXPECT_TRUE(none.permutation.empty() && none.turnip.empty()) << c.name;
        const RareEventSummary alone = reduced.RareSummary(Estimator::Crude);
        for (size_t i = 0; i < times.size(); ++i) {
            EXPECT_EQ(alone.chosen[i].U, all.chosen[i].U) << c.name;
            EXPECT_EQ(alone.chosen[i].ci95.low, all.chosen[i].ci95.low) << c.name;
            EXPECT_EQ(alone.chosen[i].ci95.high, all.chosen[i].ci95.high) << c.name;
        }
        EXPECT_EQ(alone.mttf.estimator, Estimator::Crude) << c.name;
        EXPECT_EQ(alone.mttf.mean, reduced.Summary({}).Tc) << c.name;
        EXPECT_THROW(reduced.RareSummary(Estimator::Permutation), Exception) << c.name;
    }
}

}  // namespace
}  // namespace velmira
