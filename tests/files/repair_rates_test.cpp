// Repair rates as the readers take them: 1 / an MTTR attribute in every
// format that carries attributes, "repair_rate" in JSON version 2, the
// defaults for the rest; and JSON written with a repair rate only where there
// is one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "files/general_network_file.h"
#include "text/number_grammar.h"

namespace velmira {
namespace {

using ::testing::HasSubstr;

// A node goes by its label, or by its id where the label is empty, so chains from formats that
// give labels ("a", "b", "c" in GML and Pajek) and from formats that key nodes by id compare under
// the same names.
std::string NameOf(const GeneralNode& node) { return node.label.empty() ? node.id : node.label; }

// Pairs an element's name with its repair rate so gtest can compare whole vectors at once and
// print the mismatch through the operators below.
struct NamedRepair {
    std::string name;
    double repair_rate;
    // Rates are compared exactly; the expected values are either copied from the text or are 1 /
    // MTTR for MTTRs of 4, 8, 2 and 0.5, whose reciprocals are exact doubles.
    bool operator==(const NamedRepair& o) const { return name == o.name && repair_rate == o.repair_rate; }
};

// Used by gtest to print a failed comparison, e.g. "b @ 0.125".
std::ostream& operator<<(std::ostream& out, const NamedRepair& r) { return out << r.name << " @ " << r.repair_rate; }

std::vector<NamedRepair> NodeRepairs(const GeneralNetwork& n)
{
    std::vector<NamedRepair> repairs;
    // Keeps the order of n.nodes, so each expected vector must list the nodes in that order.
    for (const GeneralNode& node : n.nodes) repairs.push_back({NameOf(node), node.repair_rate});
    return repairs;
}

// A link by its ends' names in the order a - b or b - c, whichever way the reader keeps them.
std::vector<NamedRepair> LinkRepairs(const GeneralNetwork& n)
{
    std::vector<NamedRepair> repairs;
    for (const GeneralLink& link : n.links) {
        // from and to are indices into n.nodes; at() throws instead of reading past the end if one
        // is out of range.
        std::string a = NameOf(n.nodes.at(size_t(link.from)));
        std::string b = NameOf(n.nodes.at(size_t(link.to)));
        // With the smaller name first, a link stored as b -> a still reads "a - b", so no test
        // depends on which end the reader keeps as from.
        if (b < a) std::swap(a, b);
        repairs.push_back({a + " - " + b, link.repair_rate});
    }
    return repairs;
}

// The chain a - b - c with MTTRs of 4 and 8 hours on a and b (c has none)
// and of 2 and 0.5 on the links, where the format has node attributes;
// failure rates are left to the defaults.
struct FormatCase {
    const char* name;
    GeneralFormat format;
    const char* text;
    // False where the format has no node attributes: a and b's MTTRs are then absent from the text
    // and every node takes the default.
    bool node_attributes;
};

// The CSV case uses semicolons and a decimal comma, and the tests expect its "0,5" to be read as
// an MTTR of 0.5, giving a repair rate of 2.
const FormatCase kChains[] = {
    {"chain.graphml", GeneralFormat::GraphMl, R"(<?xml version="1.0" encoding="UTF-8"?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns">
  <key id="d0" for="node" attr.name="mttr" attr.type="double"/>
  <key id="d1" for="edge" attr.name="mttr" attr.type="double"/>
  <graph edgedefault="undirected">
    <node id="a"><data key="d0">4</data></node>
    <node id="b"><data key="d0">8.0</data></node>
    <node id="c"/>
    <edge source="a" target="b"><data key="d1">2</data></edge>
    <edge source="b" target="c"><data key="d1">0.5</data></edge>
  </graph>
</graphml>
)",
     true},
    {"chain.gml", GeneralFormat::Gml,
     "graph [\n  node [ id 0 label \"a\" mttr 4 ]\n  node [ id 1 label \"b\" mttr 8.0 ]\n  node [ id 2 label \"c\" ]\n"
     "  edge [ source 0 target 1 mttr 2 ]\n  edge [ source 1 target 2 mttr 0.5 ]\n]\n",
     true},
    {"chain.net", GeneralFormat::Pajek,
     "*Vertices 3\n1 \"a\" 0.1 0.2 ellipse mttr 4\n2 \"b\" mttr 8.0\n3 \"c\"\n*Edges\n1 2 1.0 mttr 2\n2 3 1.0 mttr 0.5\n",
     true},
    {"chain.edges", GeneralFormat::EdgeList, "a b {'rate': 1e-06, 'mttr': 2.0}\nb c {'mttr': 0.5}\n", false},
    {"chain.csv", GeneralFormat::Csv, "Source;Target;mttr\na;b;2\nb;c;0,5\n", false},
};

GeneralReadOptions MttrOptions()
{
    GeneralReadOptions options;
    options.node_mttr_attribute = "mttr";
    options.link_mttr_attribute = "mttr";
    options.node_repair_rate = 0.25;  // for c, and every node of a format without node attributes
    // Marks the 0.25 default as named; as the test at 127 shows, only then does a node without an
    // MTTR, like c, take it instead of raising an error.
    options.node_repair_rate_given = true;
    return options;
}

TEST(RepairRates, ComeFromTheMttrAttributeOfEachFormat)
{
    for (const FormatCase& c : kChains) {
        // The last argument is the file name the reader puts in its error messages.
        const GeneralNetwork n = ParseGeneralNetwork(c.text, c.format, MttrOptions(), c.name);
        // Worked through: a's MTTR 4 gives 1 / 4 = 0.25, b's 8.0 gives 0.125 and c falls to the
        // default 0.25; without node attributes all three take 0.25. The links give 1 / 2 = 0.5
        // and 1 / 0.5 = 2.0.
        const std::vector<NamedRepair> nodes =
            c.node_attributes ? std::vector<NamedRepair>{{"a", 0.25}, {"b", 0.125}, {"c", 0.25}}
                              : std::vector<NamedRepair>{{"a", 0.25}, {"b", 0.25}, {"c", 0.25}};
        EXPECT_EQ(NodeRepairs(n), nodes) << c.name;
        EXPECT_EQ(LinkRepairs(n), (std::vector<NamedRepair>{{"a - b", 0.5}, {"b - c", 2.0}})) << c.name;
        // Reading MTTRs must leave node failure rates at 0.
        for (const GeneralNode& node : n.nodes) EXPECT_EQ(node.rate, 0.0) << c.name << ": " << node.id;
    }
}

TEST(RepairRates, WithoutAnAttributeEveryElementGetsTheDefault)
{
    for (const FormatCase& c : kChains) {
        // With no MTTR attribute named, the mttr values in the texts are not used and each element
        // takes these defaults.
        GeneralReadOptions options;
        options.node_repair_rate = 0.1;
        options.link_repair_rate = 0.03;
        const GeneralNetwork n = ParseGeneralNetwork(c.text, c.format, options, c.name);
        EXPECT_EQ(NodeRepairs(n), (std::vector<NamedRepair>{{"a", 0.1}, {"b", 0.1}, {"c", 0.1}})) << c.name;
        EXPECT_EQ(LinkRepairs(n), (std::vector<NamedRepair>{{"a - b", 0.03}, {"b - c", 0.03}})) << c.name;

        // With default options an element with no repair rate of its own gets 0.
        const GeneralNetwork plain = ParseGeneralNetwork(c.text, c.format, GeneralReadOptions{}, c.name);
        for (const GeneralNode& node : plain.nodes) EXPECT_EQ(node.repair_rate, 0.0) << c.name;
        for (const GeneralLink& link : plain.links) EXPECT_EQ(link.repair_rate, 0.0) << c.name;
    }
}

TEST(RepairRates, AMissingMttrIsAnErrorUnlessTheDefaultIsNamed)
{
    for (const FormatCase& c : kChains) {
        // Only these formats carry node attributes, so only in them does c lack an MTTR that a and
        // b have.
        if (!c.node_attributes) continue;
        GeneralReadOptions options = MttrOptions();
        // The 0.25 default is still set but no longer named, so c's missing MTTR must raise an
        // error that names the attribute, its option and --node-repair-rate.
        options.node_repair_rate_given = false;
        try {
            ParseGeneralNetwork(c.text, c.format, options, c.name);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const GeneralNetworkFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr("the node '"));
            EXPECT_THAT(e.what(), HasSubstr("no value of the attribute 'mttr' (--node-mttr-attribute)")) << c.name;
            EXPECT_THAT(e.what(), HasSubstr("--node-repair-rate")) << c.name;
        }
    }
    // A named attribute no link has, as from a misspelt name.
    GeneralReadOptions misspelt;
    // Only a link attribute is named, with a spelling no GML edge has, so the first edge fails;
    // the message counts it as edge 1 and names its ends by the GML ids 0 and 1.
    misspelt.link_mttr_attribute = "MTTR";
    try {
        ParseGeneralNetwork(kChains[1].text, GeneralFormat::Gml, misspelt, "chain.gml");
        ADD_FAILURE() << "accepted";
    } catch (const GeneralNetworkFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr("edge 1: the link 0 - 1 has no value of the attribute 'MTTR'"));
    }
}

// JSON version 2

const char* kJson = R"({"format": "velmira-network", "version": 2,
 "nodes": [{"id": "a", "rate": 1e-4, "repair_rate": 0.25}, {"id": "b", "repair_rate": 0}, {"id": "c"}],
 "links": [{"from": "a", "to": "b", "rate": 2e-6, "repair_rate": 0.5}, {"from": "b", "to": "c"},
           {"from": "c", "to": "c", "repair_rate": 3}]})";

// Worked through kJson: a keeps its 0.25, b keeps its explicit 0 (a given 0 is not replaced by the
// default) and c takes 0.01; a - b keeps 0.5 and b - c takes 0.02.
TEST(RepairRates, JsonGivesAnElementsOwnOrTheDefault)
{
    GeneralReadOptions options;
    options.node_repair_rate = 0.01;
    options.link_repair_rate = 0.02;
    const GeneralNetwork n = ParseGeneralNetwork(kJson, GeneralFormat::Json, options, "chain.json");
    EXPECT_EQ(NodeRepairs(n), (std::vector<NamedRepair>{{"a", 0.25}, {"b", 0.0}, {"c", 0.01}}));
    // The self-loop c - c is left out, its repair rate with it.
    EXPECT_EQ(LinkRepairs(n), (std::vector<NamedRepair>{{"a - b", 0.5}, {"b - c", 0.02}}));
    // Failure rates are read alongside repair rates from the same objects.
    EXPECT_EQ(n.nodes[0].rate, 1e-4);
    EXPECT_EQ(n.links[0].rate, 2e-6);
}

// Two nodes and a link, with repair rates where repaired is true.
GeneralNetwork Pair(bool repaired)
{
    GeneralNetwork n;
    // Node b has no position and an empty label, so its JSON object carries only id and rate.
    n.nodes = {GeneralNode{"a", 1e-4, 0.5, 1.0, "A"}, GeneralNode{"b", 0.0, std::nullopt, std::nullopt, ""}};
    n.links = {GeneralLink{0, 1, 2e-6, false}};
    if (repaired) {
        // 1/24 is not exact in binary, which shows in the written text below as
        // 0.041666666666666664.
        n.nodes[0].repair_rate = 1.0 / 24.0;
        n.links[0].repair_rate = 0.125;
    }
    return n;
}

TEST(RepairRates, JsonIsWrittenWithARepairRateOnlyWhereThereIsOne)
{
    // The text of a network without repair, as it was written before elements had repair rates.
    const std::string without =
        "{\n  \"format\": \"velmira-network\",\n  \"version\": 2,\n  \"nodes\": [\n"
        "    {\"id\": \"a\", \"label\": \"A\", \"rate\": 0.0001, \"x\": 0.5, \"y\": 1},\n"
        "    {\"id\": \"b\", \"rate\": 0}\n  ],\n  \"links\": [\n"
        "    {\"from\": \"a\", \"to\": \"b\", \"rate\": 1.9999999999999999e-06}\n  ]\n}\n";
    // Numbers are written with enough digits to read back as the same double, which is why 2e-6
    // appears as 1.9999999999999999e-06.
    EXPECT_EQ(GeneralNetworkJson(Pair(false), "pair.json"), without);

    // The repair_rate key comes after rate and before x and y; b, having none, gets no such key.
    const std::string with = GeneralNetworkJson(Pair(true), "pair.json");
    EXPECT_EQ(with,
              "{\n  \"format\": \"velmira-network\",\n  \"version\": 2,\n  \"nodes\": [\n"
              "    {\"id\": \"a\", \"label\": \"A\", \"rate\": 0.0001, \"repair_rate\": 0.041666666666666664, "
              "\"x\": 0.5, \"y\": 1},\n"
              "    {\"id\": \"b\", \"rate\": 0}\n  ],\n  \"links\": [\n"
              "    {\"from\": \"a\", \"to\": \"b\", \"rate\": 1.9999999999999999e-06, \"repair_rate\": 0.125}\n  ]\n}\n");
    // Read back with default options, each written repair_rate counts as the element's own, so the
    // rates match Pair(true) exactly.
    const GeneralNetwork back = ParseGeneralNetwork(with, GeneralFormat::Json, GeneralReadOptions{}, "pair.json");
    EXPECT_EQ(NodeRepairs(back), NodeRepairs(Pair(true)));
    EXPECT_EQ(LinkRepairs(back), LinkRepairs(Pair(true)));
    // A second write of what was read gives the same text, so writing and reading are stable
    // together.
    EXPECT_EQ(GeneralNetworkJson(back, "again.json"), with);
}

TEST(RepairRates, RefusedWhereNotAFiniteNumberOfZeroOrMore)
{
    const struct {
        const char* label;
        GeneralFormat format;
        const char* text;
        std::vector<const char*> parts;
        // Only the case "MTTR of 0" sets this; all other cases name the attribute for links.
        bool of_nodes = false;  // the MTTR attribute named for nodes, else for links
    } cases[] = {
        {"JSON, a node's below 0", GeneralFormat::Json,
         R"({"format": "velmira-network", "version": 2, "nodes": [{"id": "a"}, {"id": "b", "repair_rate": -1}],
             "links": []})",
         {"nodes[1]: node 'b' has the repair rate -1", "0 or more"}},
        {"JSON, a link's not a number", GeneralFormat::Json,
         R"({"format": "velmira-network", "version": 2, "nodes": [{"id": "a"}, {"id": "b"}],
             "links": [{"from": "a", "to": "b", "repair_rate": "daily"}]})",
         {"links[0].repair_rate = \"daily\", not a number"}},
        {"JSON, misspelt", GeneralFormat::Json,
         R"({"format": "velmira-network", "version": 2, "nodes": [{"id": "a", "repair": 1}], "links": []})",
         {"unknown key \"repair\" in nodes[0]", "repair_rate"}},
        {"MTTR of 0", GeneralFormat::Gml, "graph [ node [ id 0 mttr 0 ] ]",
         {"node 1: the node '0' has the mean time to repair 0", "above 0"}, true},
        {"MTTR below 0", GeneralFormat::EdgeList, "a b {'mttr': -3}\n",
         {"line 1: the link a - b has the mean time to repair -3", "above 0"}},
        {"MTTR NaN, not taken for no value", GeneralFormat::Csv, "from,to,mttr\na,b,NaN\n",
         {"line 2: the link a - b has 'NaN' in the attribute 'mttr'", "not a mean time to repair"}},
        {"MTTR not a number", GeneralFormat::Csv, "from,to,mttr\na,b,soon\n",
         {"line 2", "'soon' in the attribute 'mttr'", "not a mean time to repair"}},
        {"MTTR so small that its rate is infinite", GeneralFormat::Pajek, "*Vertices 2\n*Edges\n1 2 1 mttr 1e-320\n",
         {"line 3", "the repair rate inf from 1 / the attribute 'mttr'"}},
    };
    // Each case must throw GeneralNetworkFileError; a return is a failure. Repair rates of 0 are
    // allowed, but an MTTR must be above 0, since 1 / 0 has no finite rate.
    for (const auto& c : cases) {
        GeneralReadOptions options;
        (c.of_nodes ? options.node_mttr_attribute : options.link_mttr_attribute) = "mttr";
        try {
            ParseGeneralNetwork(c.text, c.format, options, "bad.file");
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const GeneralNetworkFileError& e) {
            // Every message opens with the file name passed to the reader.
            EXPECT_THAT(e.what(), HasSubstr("The network file 'bad.file' ")) << c.label;
            for (const char* part : c.parts) EXPECT_THAT(e.what(), HasSubstr(part)) << c.label;
        }
    }
}

// A bad default is a fault in the options, not the file, so it is caught as the base Exception and
// must carry ErrorCategory::Usage.
TEST(RepairRates, DefaultsThatCannotBeRepairRatesAreUsageErrors)
{
    // Each of a negative, an infinite and a NaN default is tried for nodes and for links in turn.
    for (const double bad : {-0.5, std::numeric_limits<double>::infinity(), std::nan("")}) {
        for (const bool node : {true, false}) {
            GeneralReadOptions options;
            (node ? options.node_repair_rate : options.link_repair_rate) = bad;
            try {
                // The one link a - b has no repair rate of its own, so both its nodes and the link
                // would take the defaults.
                ParseGeneralNetwork("a b\n", GeneralFormat::EdgeList, options, "a.edges");
                ADD_FAILURE() << bad << " was accepted";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Category(), ErrorCategory::Usage) << bad;
                EXPECT_THAT(e.what(), HasSubstr(node ? "a node without a repair rate of its own"
                                                     : "a link without a repair rate of its own"));
                // FormatRoundTrip prints the bad value the same way the message does, so the
                // expected text is built from it.
                EXPECT_THAT(e.what(), HasSubstr("the repair rate " + FormatRoundTrip(bad))) << bad;
            }
        }
    }
}

// The writer checks rates before writing, so it never produces a file its own reader would refuse.
TEST(RepairRates, JsonRefusesToWriteWhatCannotBeRead)
{
    for (const double bad : {-0.5, std::nan("")}) {
        GeneralNetwork n = Pair(false);
        // A negative or NaN repair rate on the one link must stop the write with a message naming
        // links[0].
        n.links[0].repair_rate = bad;
        try {
            GeneralNetworkJson(n, "out.json");
            ADD_FAILURE() << bad << " was written";
        } catch (const GeneralNetworkFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr("the repair rate of links[0] is " + FormatRoundTrip(bad)));
        }
    }
}

}  // namespace
}  // namespace velmira
