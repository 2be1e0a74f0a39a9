// The network document: the pair a run joins, a run split into parts and
// merged again, and the exact diagram built once and kept with its refusal.
#include "document/network_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "document/ten_node_as_general.h"
#include "files/partial_run.h"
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

}  // namespace
}  // namespace velmira
