// The rules that turn what a reader found into a network: which attribute or
// rule sets each rate, when a missing value is an error, positions, and the
// places messages name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "files/network_table.h"

namespace velmira {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Every refusal message must quote this name, as in "The network file 'net.file'".
const std::string kName = "net.file";

// a - b - c in a file of lines: a at (0, 0), b at (3, 4) (as X and Y), c
// without a position; the links a - b (line 4) and b - c (line 5).
NetworkTable Chain()
{
    NetworkTable table(kName, PlaceWords{});
    for (const char* id : {"a", "b", "c"}) table.AddNode(id, table.NodeCount() + 1);
    table.SetNodeAttribute(0, "X", "0");
    table.SetNodeAttribute(0, "Y", "0");
    table.SetNodeAttribute(1, "X", "3");
    table.SetNodeAttribute(1, "Y", "4");
    table.AddLink("a", "b", 4);
    table.AddLink("b", "c", 5);
    return table;
}

struct RuleCase {
    const char* label;
    std::function<void(NetworkTable&)> fill;
    std::function<void(GeneralReadOptions&)> options;
    std::vector<double> node_rates;  // empty: refused
    std::vector<double> link_rates;
    std::vector<const char*> parts;  // of the message, or of the rate rules
};

TEST(NetworkTable, EachRuleSetsTheRatesItNamesOrSaysWhatIsMissing)
{
    const RuleCase cases[] = {
        {"the default attribute, absent: the default rates",
         [](NetworkTable&) {}, [](GeneralReadOptions& o) { o.node_rate = 1e-5; },
         {1e-5, 1e-5, 1e-5}, {0.0, 0.0}, {"3 nodes the default 1e-05 (--node-rate)"}},
        {"rates where given",
         [](NetworkTable& t) { t.SetNodeAttribute(1, "rate", "2e-4"); },
         [](GeneralReadOptions&) {}, {0.0, 2e-4, 0.0}, {0.0, 0.0},
         {"1 node from the attribute 'rate', 2 nodes the default 0"}},
        {"NaN is no rate, not the default",
         [](NetworkTable& t) { t.SetNodeAttribute(1, "rate", "2e-4"); t.SetLinkAttribute(0, "rate", "NaN"); },
         [](GeneralReadOptions&) {}, {}, {}, {"line 4", "the link a - b has 'NaN' in the attribute 'rate'", "not a number"}},
        {"a named attribute missing",
         [](NetworkTable& t) { t.SetLinkAttribute(0, "lambda", "1e-3"); },
         [](GeneralReadOptions& o) { o.link_rate_attribute = "lambda"; o.link_rate_attribute_given = true; },
         {}, {}, {"line 5", "the link b - c", "no value of the attribute 'lambda' (--link-rate-attribute)", "--link-rate"}},
        {"a named attribute's gaps filled by a named default",
         [](NetworkTable& t) { t.SetLinkAttribute(0, "lambda", "1e-3"); },
         [](GeneralReadOptions& o) {
             // Both the attribute and the default are marked as given; without link_rate_given,
             // the case just above shows that a link lacking lambda is refused.
             o.link_rate_attribute = "lambda";
             o.link_rate_attribute_given = true;
             o.link_rate = 7e-7;
             o.link_rate_given = true;
         },
         {0.0, 0.0, 0.0}, {1e-3, 7e-7}, {"1 link from the attribute 'lambda', 1 link the default 7e-07"}},
        {"node MTBF",
         [](NetworkTable& t) { for (int32_t v = 0; v < 3; ++v) t.SetNodeAttribute(v, "mtbf", std::to_string(1000 * (v + 1))); },
         [](GeneralReadOptions& o) { o.node_mtbf_attribute = "mtbf"; }, {1e-3, 5e-4, 1.0 / 3000}, {0.0, 0.0},
         {"3 nodes from 1 / the attribute 'mtbf' (an MTBF)"}},
        {"node MTBF missing", [](NetworkTable& t) { t.SetNodeAttribute(0, "mtbf", "10"); },
         [](GeneralReadOptions& o) { o.node_mtbf_attribute = "mtbf"; }, {}, {},
         {"line 2", "the node 'b'", "'mtbf' (--node-mtbf-attribute)", "--node-rate"}},
        {"MTBF of 0", [](NetworkTable& t) { t.SetLinkAttribute(1, "m", "0"); t.SetLinkAttribute(0, "m", "5"); },
         [](GeneralReadOptions& o) { o.link_mtbf_attribute = "m"; }, {}, {},
         {"line 5", "the link b - c", "mean time between failures 0", "above 0"}},
        {"MTBF not a number", [](NetworkTable& t) { t.SetLinkAttribute(0, "m", "long"); },
         [](GeneralReadOptions& o) { o.link_mtbf_attribute = "m"; }, {}, {},
         {"line 4", "'long' in the attribute 'm'", "such as 8760"}},
        {"a fallback for the links without a value of their own",
         [](NetworkTable& t) {
             // An empty value counts as missing, so link 1 takes the fallback 2e-3, and the rules
             // count both links as coming from the attribute.
             t.SetLinkAttribute(0, "rate", "1e-3");
             t.SetLinkAttribute(1, "rate", "");
             t.SetLinkFallback("rate", "2e-3");
         },
         [](GeneralReadOptions&) {}, {0.0, 0.0, 0.0}, {1e-3, 2e-3}, {"2 links from the attribute 'rate'"}},
        {"a fallback that is no rate",
         [](NetworkTable& t) { t.SetNodeAttribute(0, "rate", "1e-3"); t.SetNodeFallback("rate", "x"); },
         [](GeneralReadOptions&) {}, {}, {}, {"line 2", "the node 'b' has 'x' in the attribute 'rate'"}},
        {"a negative rate", [](NetworkTable& t) { t.SetNodeAttribute(2, "rate", "-1e-3"); },
         [](GeneralReadOptions&) {}, {}, {}, {"line 3", "the node 'c'", "-0.001", "0 or more"}},
        {"per length of an attribute",
         [](NetworkTable& t) { t.SetLinkAttribute(0, "km", "20"); t.SetLinkAttribute(1, "km", "0.5"); },
         [](GeneralReadOptions& o) { o.link_rate_per_length = 1e-4; o.length_attribute = "km"; },
         {0.0, 0.0, 0.0}, {2e-3, 5e-5}, {"2 links from --link-rate-per-length 0.0001 times the length in the attribute 'km'"}},
        {"per length, a length below 0", [](NetworkTable& t) { t.SetLinkAttribute(0, "km", "-2"); },
         [](GeneralReadOptions& o) { o.link_rate_per_length = 1e-4; o.length_attribute = "km"; }, {}, {},
         {"line 4", "the length -2", "0 or more"}},
        {"per length of the positions, c has none", [](NetworkTable&) {},
         [](GeneralReadOptions& o) { o.link_rate_per_length = 1e-4; }, {}, {},
         {"line 5", "the link b - c has no length", "no position"}},
        {"per length of the positions, the rest by default", [](NetworkTable&) {},
         [](GeneralReadOptions& o) { o.link_rate_per_length = 1e-4; o.link_rate = 1e-6; o.link_rate_given = true; },
         {0.0, 0.0, 0.0}, {5e-4, 1e-6}, {"1 link from --link-rate-per-length 0.0001 times the distance between the ends' x/y"}},
    };
    // Finish consumes the table through std::move, so each case builds a fresh chain and fresh
    // options.
    for (const RuleCase& c : cases) {
        NetworkTable table = Chain();
        c.fill(table);
        GeneralReadOptions options;
        c.options(options);
        // In the cases named here, an MTBF of 1000, 2000 and 3000 gives rates of 1e-3, 5e-4 and
        // 1/3000; 1e-4 per unit of length times 20 and 0.5 gives 2e-3 and 5e-5; and a to b, from
        // (0, 0) to (3, 4), is 5 long, giving 5e-4.
        if (c.node_rates.empty()) {
            try {
                std::move(table).Finish(options);
                ADD_FAILURE() << c.label << ": accepted";
            } catch (const GeneralNetworkFileError& e) {
                // Every refusal begins with the same prefix, naming the file, before the place and
                // the reason.
                EXPECT_THAT(e.what(), HasSubstr("The network file 'net.file' has an error at ")) << c.label;
                for (const char* part : c.parts) EXPECT_THAT(e.what(), HasSubstr(part)) << c.label;
            }
            continue;
        }
        const GeneralNetwork n = std::move(table).Finish(options);
        std::vector<double> nodes, links;
        for (const GeneralNode& node : n.nodes) nodes.push_back(node.rate);
        for (const GeneralLink& link : n.links) links.push_back(link.rate);
        // The rate vectors are compared exactly, element by element, so each rule's arithmetic
        // must give these very doubles.
        EXPECT_EQ(nodes, c.node_rates) << c.label;
        EXPECT_EQ(links, c.link_rates) << c.label;
        std::string rules;
        for (const std::string& rule : n.rate_rules) rules += rule + "\n";
        for (const char* part : c.parts) EXPECT_THAT(rules, HasSubstr(part)) << c.label;
    }
}

// node_repairs left empty means Finish must throw; parts are then substrings of its message.
struct RepairCase {
    const char* label;
    std::function<void(NetworkTable&)> fill;
    std::function<void(GeneralReadOptions&)> options;
    std::vector<double> node_repairs;  // empty: refused
    std::vector<double> link_repairs;
    std::vector<const char*> parts;  // of the message
};

TEST(NetworkTable, RepairRatesComeFromAnMttrOrTheDefault)
{
    // In the cases named here, an MTTR of 2, 4 and 6 gives repair rates of 0.5, 0.25 and 1/6, and
    // an MTTR of 0.25 gives 4.0. A link_repair_rate that is set without link_repair_rate_given
    // does not fill gaps, so a - b is refused.
    const RepairCase cases[] = {
        {"none named: never repaired", [](NetworkTable& t) { t.SetNodeAttribute(0, "mttr", "4"); },
         [](GeneralReadOptions&) {}, {0.0, 0.0, 0.0}, {0.0, 0.0}, {}},
        {"the defaults", [](NetworkTable&) {},
         [](GeneralReadOptions& o) { o.node_repair_rate = 0.1; o.link_repair_rate = 0.2; },
         {0.1, 0.1, 0.1}, {0.2, 0.2}, {}},
        {"node MTTR, beside an MTBF of the same nodes",
         [](NetworkTable& t) {
             for (int32_t v = 0; v < 3; ++v) {
                 t.SetNodeAttribute(v, "mttr", std::to_string(2 * (v + 1)));
                 t.SetNodeAttribute(v, "mtbf", "1000");
             }
         },
         [](GeneralReadOptions& o) { o.node_mttr_attribute = "mttr"; o.node_mtbf_attribute = "mtbf"; },
         {0.5, 0.25, 1.0 / 6}, {0.0, 0.0}, {}},
        {"link MTTR's gaps filled by a named default",
         [](NetworkTable& t) { t.SetLinkAttribute(1, "t", "0.25"); },
         [](GeneralReadOptions& o) {
             o.link_mttr_attribute = "t";
             o.link_repair_rate = 0.0;
             o.link_repair_rate_given = true;
         },
         {0.0, 0.0, 0.0}, {0.0, 4.0}, {}},
        {"link MTTR missing", [](NetworkTable& t) { t.SetLinkAttribute(1, "t", "3"); },
         [](GeneralReadOptions& o) { o.link_mttr_attribute = "t"; o.link_repair_rate = 0.5; }, {}, {},
         {"line 4", "the link a - b", "no value of the attribute 't' (--link-mttr-attribute)", "--link-repair-rate"}},
        {"node MTTR NaN is no MTTR", [](NetworkTable& t) { t.SetNodeAttribute(0, "mttr", "nan"); },
         [](GeneralReadOptions& o) { o.node_mttr_attribute = "mttr"; }, {}, {},
         {"line 1", "the node 'a' has 'nan' in the attribute 'mttr'", "not a mean time to repair"}},
        {"MTTR of 0", [](NetworkTable& t) { for (int32_t v = 0; v < 3; ++v) t.SetNodeAttribute(v, "m", v ? "1" : "0"); },
         [](GeneralReadOptions& o) { o.node_mttr_attribute = "m"; }, {}, {},
         {"line 1", "the node 'a' has the mean time to repair 0 in the attribute 'm'", "above 0"}},
        {"MTTR infinite", [](NetworkTable& t) { t.SetLinkAttribute(0, "m", "inf"); t.SetLinkAttribute(1, "m", "1"); },
         [](GeneralReadOptions& o) { o.link_mttr_attribute = "m"; }, {}, {},
         {"line 4", "the link a - b"}},
        {"MTTR not a number", [](NetworkTable& t) { t.SetLinkAttribute(0, "m", "a day"); },
         [](GeneralReadOptions& o) { o.link_mttr_attribute = "m"; }, {}, {},
         {"line 4", "'a day' in the attribute 'm'", "such as 24"}},
    };
    for (const RepairCase& c : cases) {
        NetworkTable table = Chain();
        c.fill(table);
        GeneralReadOptions options;
        c.options(options);
        if (c.node_repairs.empty()) {
            try {
                std::move(table).Finish(options);
                ADD_FAILURE() << c.label << ": accepted";
            } catch (const GeneralNetworkFileError& e) {
                EXPECT_THAT(e.what(), HasSubstr("The network file 'net.file' has an error at ")) << c.label;
                for (const char* part : c.parts) EXPECT_THAT(e.what(), HasSubstr(part)) << c.label;
            }
            continue;
        }
        const GeneralNetwork n = std::move(table).Finish(options);
        std::vector<double> nodes, links;
        for (const GeneralNode& node : n.nodes) nodes.push_back(node.repair_rate);
        for (const GeneralLink& link : n.links) links.push_back(link.repair_rate);
        EXPECT_EQ(nodes, c.node_repairs) << c.label;
        EXPECT_EQ(links, c.link_repairs) << c.label;
        // In each case that names an MTBF attribute, every node has 1000, so every failure rate
        // must be 1e-3, which shows that MTTR and MTBF are read side by side.
        if (!options.node_mtbf_attribute.empty()) {
            for (const GeneralNode& node : n.nodes) EXPECT_EQ(node.rate, 1e-3) << c.label;
        }
    }
}

TEST(NetworkTable, PositionsGreatCirclesAndWhatIsLeftOut)
{
    // These place words take the place of "line" in the notes, which say "at node 3".
    NetworkTable table(kName, PlaceWords{"node", "edge"});
    const double places[][2] = {{48.8566, 2.3522}, {51.5074, -0.1278}, {0, 0}};
    for (int32_t v = 0; v < 3; ++v) {
        table.AddNode(std::to_string(v), v + 1);
        table.SetNodeAttribute(v, "Latitude", std::to_string(places[v][0]));
        // Node 2 gets a latitude but no longitude, so its position is left out and a note counts
        // it.
        if (v < 2) table.SetNodeAttribute(v, "Longitude", std::to_string(places[v][1]));
    }
    table.AddLink(0, 1, 1);
    GeneralReadOptions options;
    options.link_rate_per_length = 1.0;
    const GeneralNetwork n = std::move(table).Finish(options);
    EXPECT_EQ(n.coordinates, Coordinates::Geographic);
    // With geographic positions, x holds the longitude and y the latitude.
    EXPECT_EQ(n.nodes[0].x, 2.3522);
    EXPECT_EQ(n.nodes[0].y, 48.8566);
    EXPECT_FALSE(n.nodes[2].x.has_value());
    EXPECT_THAT(n.notes, ElementsAre(HasSubstr("left out the position of 1 node with only one coordinate or one that "
                                               "is not a number, the first the node '2' at node 3")));
    // With a rate of 1 per unit of length, the link's rate is its great-circle length.
    EXPECT_NEAR(n.links[0].rate, 343.5, 0.5) << "Paris to London, in km";
}

TEST(NetworkTable, PositionsThatAllCoincideSayNothing)
{
    NetworkTable table(kName, PlaceWords{});
    for (const char* id : {"a", "b", "c"}) {
        const int32_t v = table.AddNode(id, table.NodeCount() + 1);
        // Lower-case "x" and "y" are also read as positions; all three nodes share the point (0,
        // 0).
        table.SetNodeAttribute(v, "x", "0.0");
        table.SetNodeAttribute(v, "y", "0.0");
    }
    table.AddLink(0, 1, 4);
    GeneralReadOptions options;
    options.link_rate_per_length = 1.0;
    try {
        std::move(table).Finish(options);
        ADD_FAILURE() << "a length of 0 from positions that say nothing";
    } catch (const GeneralNetworkFileError& e) {
        // Positions that all coincide give no length, so a link that needs one is refused, not
        // given a rate of 0.
        EXPECT_THAT(e.what(), HasSubstr("line 4: the link a - b has no length"));
    }
}

TEST(NetworkTable, RefusesDuplicatesAndUnknownEndsAndCountsSelfLoops)
{
    NetworkTable table(kName, PlaceWords{"node", "edge"});
    table.AddNode("a", 1);
    table.AddNode("b", 2);
    // A link from a node to itself is not added and returns -1; the first real link returns index
    // 0.
    EXPECT_EQ(table.AddLink(0, 0, 1), -1);
    EXPECT_EQ(table.AddLink(0, 1, 2), 0);
    EXPECT_EQ(table.AddLink(1, 1, 3), -1);
    // The lambda returns the message of the error thrown, or "accepted" when nothing is thrown.
    const auto message = [&](const std::function<void()>& act) {
        try {
            act();
        } catch (const GeneralNetworkFileError& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    // Ids are checked as they are added, and the message names the place of the first use.
    EXPECT_THAT(message([&] { table.AddNode("a", 7); }), HasSubstr("node 7: the node id 'a' is used twice (first at node 1)"));
    EXPECT_THAT(message([&] { table.AddNode("", 8); }), HasSubstr("node 8: a node has an empty id"));
    EXPECT_THAT(message([&] { table.AddLink("a", "z", 9); }), HasSubstr("edge 9: the link a - z names the node 'z'"));
    // The refusals above left the table usable, so Finish still runs on it.
    const GeneralNetwork n = std::move(table).Finish(GeneralReadOptions{});
    EXPECT_EQ(n.links.size(), 1u);
    // Both self-loops are counted in one note that names the first of them.
    EXPECT_THAT(n.notes, ElementsAre("left out 2 links from a node to itself, the first at edge 1 (node 'a')"));
}

}  // namespace
}  // namespace velmira
