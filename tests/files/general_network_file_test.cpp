/*
 * Checks how general network files are read and written: ParseGeneralNetwork turns JSON, GraphML,
 * GML, edge-list, CSV or Pajek text into a GeneralNetwork of nodes, links, rates, positions and
 * notes, and GeneralNetworkJson and WriteGeneralNetworkFile write the JSON form back. Shared texts
 * (the ring in four formats, OneLink, Awkward) go through the parser, and helpers reduce the
 * result to comparable values: Nodes in file order, Links sorted by end names, ExpectBitForBit for
 * exact doubles. Refusal tests catch GeneralNetworkFileError and look for the file name, the place
 * and the offending value in its message. The ScratchFolder tests cover paths, extensions, size
 * limits and kinds of file, and one test runs reads on several threads at once.
 */
#include "files/general_network_file.h"
#include "files/network_file.h"
#include "tests/files/scratch_folder.h"
#include "text/number_grammar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace velmira;

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// How the tests name a node: its label where it has one (GML files name
// their nodes by number and label them), else its id.
std::string NameOf(const GeneralNode& node) { return node.label.empty() ? node.id : node.label; }

// A link by its ends' names, the smaller first: igraph keeps an undirected
// edge's ends in an order of its own.
struct SeenLink {
    // The end whose name sorts first; Links swaps the two ends to keep this true.
    std::string a;
    std::string b;
    // Compared exactly, with no tolerance, so every rate must read back as the very double the
    // expectation writes.
    double rate;
    // Orders by a, then b, then rate, so sorting gives one order whatever order the file held its
    // links in; two parallel links between the same ends stay apart when their rates differ.
    bool operator<(const SeenLink& o) const { return std::tie(a, b, rate) < std::tie(o.a, o.b, o.rate); }
    // Needed by ElementsAre and by comparing two Links vectors with EXPECT_EQ; equal only when
    // names and rate all match.
    bool operator==(const SeenLink& o) const { return a == o.a && b == o.b && rate == o.rate; }
};

// Lets gmock print a SeenLink when a match fails, for example "depot - plant @ 5e-06" at the
// stream's default precision.
std::ostream& operator<<(std::ostream& out, const SeenLink& link)
{
    return out << link.a << " - " << link.b << " @ " << link.rate;
}

// Reduces a network's links to SeenLinks named by their ends and sorted, so a comparison ignores
// both the order of the links and the order of each link's ends.
std::vector<SeenLink> Links(const GeneralNetwork& network)
{
    std::vector<SeenLink> links;
    for (const GeneralLink& link : network.links) {
        // Every file read by these tests should give undirected links; a directed one is a test
        // failure but is still listed, so the comparison below still runs.
        EXPECT_FALSE(link.directed);
        // at() throws std::out_of_range when a link holds an index past the node list, rather than
        // reading outside it.
        std::string a = NameOf(network.nodes.at(size_t(link.from)));
        std::string b = NameOf(network.nodes.at(size_t(link.to)));
        // A link plant to depot becomes {"depot", "plant"}, since "depot" sorts first.
        if (b < a) std::swap(a, b);
        links.push_back(SeenLink{a, b, link.rate});
    }
    std::sort(links.begin(), links.end());
    return links;
}

using IdRate = std::pair<std::string, double>;

// Unlike Links, keeps the nodes in the network's order, because every format must keep the file's
// node order.
std::vector<IdRate> Nodes(const GeneralNetwork& network)
{
    std::vector<IdRate> nodes;
    for (const GeneralNode& node : network.nodes) nodes.emplace_back(NameOf(node), node.rate);
    return nodes;
}

// The same network four times over: plant, switch, depot and yard in a ring
// with the chord plant - depot; depot's rate is an explicit 0.
const char* kJson = R"({"format": "velmira-network", "version": 2,
 "nodes": [{"id": "plant", "rate": 1e-4}, {"id": "switch", "rate": 2.5e-4}, {"id": "depot", "rate": 0},
           {"id": "yard", "rate": 3e-4}],
 "links": [{"from": "plant", "to": "switch", "rate": 1e-6}, {"from": "switch", "to": "depot", "rate": 2e-6},
           {"from": "depot", "to": "yard", "rate": 3e-6}, {"from": "yard", "to": "plant", "rate": 4e-6},
           {"from": "plant", "to": "depot", "rate": 5e-6}]})";

// Lines 1 to 5; a document's body starts on line 6.
const char* kGraphMlHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns">
  <key id="nr" for="node" attr.name="rate" attr.type="double"/>
  <key id="lr" for="edge" attr.name="rate" attr.type="double"/>
  <graph edgedefault="undirected">
)";

std::string GraphMl(const std::string& body) { return kGraphMlHead + body + "  </graph>\n</graphml>\n"; }

// Nodes are named by their GraphML ids, and the edges refer to those ids.
const std::string kGraphMl = GraphMl(R"(    <node id="plant"><data key="nr">1e-4</data></node>
    <node id="switch"><data key="nr">2.5e-4</data></node>
    <node id="depot"><data key="nr">0</data></node>
    <node id="yard"><data key="nr">3e-4</data></node>
    <edge source="plant" target="switch"><data key="lr">1e-6</data></edge>
    <edge source="switch" target="depot"><data key="lr">2e-6</data></edge>
    <edge source="depot" target="yard"><data key="lr">3e-6</data></edge>
    <edge source="yard" target="plant"><data key="lr">4e-6</data></edge>
    <edge source="plant" target="depot"><data key="lr">5e-6</data></edge>
)");

// Wraps a body in "graph [ ... ]"; the body starts on the document's second line.
std::string Gml(const std::string& body) { return "graph [\n" + body + "]\n"; }

// GML numbers its nodes 1 to 4 and gives the names as labels, so NameOf yields plant, switch,
// depot and yard; the edges refer to the numbers.
const std::string kGml = Gml(R"(  node [ id 1 label "plant" rate 1e-4 ]
  node [ id 2 label "switch" rate 2.5e-4 ]
  node [ id 3 label "depot" rate 0 ]
  node [ id 4 label "yard" rate 3e-4 ]
  edge [ source 1 target 2 rate 1e-6 ]
  edge [ source 2 target 3 rate 2e-6 ]
  edge [ source 3 target 4 rate 3e-6 ]
  edge [ source 4 target 1 rate 4e-6 ]
  edge [ source 1 target 3 rate 5e-6 ]
)");

// Lines "node ID RATE" give node rates and must come before any link names the node; every other
// line is FROM TO RATE.
const char* kEdgeList = "node plant 1e-4\nnode switch 2.5e-4\nnode depot 0\nnode yard 3e-4\n"
                        "plant switch 1e-6\nswitch depot 2e-6\ndepot yard 3e-6\nyard plant 4e-6\nplant depot 5e-6\n";

// name is both the file name handed to the parser and the label printed beside a failed check.
struct FormatCase {
    const char* name;
    GeneralFormat format;
    std::string text;
};

// A function-local static is built once, on the first call. The kGraphMl and kGml it copies are
// defined earlier in this same source, so they are already initialized by then.
const std::vector<FormatCase>& SameNetworkInEachFormat()
{
    static const std::vector<FormatCase> cases = {
        {"ring.json", GeneralFormat::Json, kJson},
        {"ring.graphml", GeneralFormat::GraphMl, kGraphMl},
        {"ring.gml", GeneralFormat::Gml, kGml},
        {"ring.edges", GeneralFormat::EdgeList, kEdgeList},
    };
    return cases;
}

// The ring read from each format must give the same nodes, links, rates and notes; only the order
// of a link's ends may differ, and only in GML.
TEST(GeneralNetworkFormats, EachReadsTheSameNodesLinksAndRates)
{
    for (const FormatCase& c : SameNetworkInEachFormat()) {
        // Default options; every element of the ring has a rate of its own, so no default is used.
        const GeneralNetwork n = ParseGeneralNetwork(c.text, c.format, GeneralReadOptions{}, c.name);
        // Depot's explicit 0 must read as 0.0 in every format, not be taken as a missing rate.
        EXPECT_THAT(Nodes(n), ElementsAre(IdRate{"plant", 1e-4}, IdRate{"switch", 2.5e-4},
                                          IdRate{"depot", 0.0}, IdRate{"yard", 3e-4}))
            << c.name;
        // In sorted order: "depot" sorts before "plant", so plant - depot appears as depot - plant
        // and comes first.
        EXPECT_THAT(Links(n), ElementsAre(SeenLink{"depot", "plant", 5e-6}, SeenLink{"depot", "switch", 2e-6},
                                          SeenLink{"depot", "yard", 3e-6}, SeenLink{"plant", "switch", 1e-6},
                                          SeenLink{"plant", "yard", 4e-6}))
            << c.name;
        EXPECT_THAT(n.notes, IsEmpty()) << c.name;
        // All but GML keep a link's ends as written: igraph's order is its own, and only
        // GraphML's own check sees the document's.
        if (c.format == GeneralFormat::Gml) continue;
        // Ends as indexes into the nodes: plant 0, switch 1, depot 2, yard 3, so yard - plant must
        // stay {3, 0}, as written, and not be swapped.
        std::vector<std::pair<int32_t, int32_t>> ends;
        for (const GeneralLink& link : n.links) ends.emplace_back(link.from, link.to);
        EXPECT_THAT(ends, ElementsAre(std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 0}, std::pair{0, 2}))
            << c.name;
    }
}

// In each format, a node or link with no rate takes node_rate or link_rate from the options, and
// an explicit rate is kept.
TEST(GeneralNetworkFormats, ElementsWithoutARateGetTheDefaultOfTheOptions)
{
    // In each: plant has a rate of its own, switch has none; the first link has one, the second none.
    const FormatCase cases[] = {
        {"d.json", GeneralFormat::Json,
         R"({"format": "velmira-network", "version": 2, "nodes": [{"id": "plant", "rate": 1e-4}, {"id": "switch"},
            {"id": "depot", "rate": 2e-4}], "links": [{"from": "plant", "to": "switch", "rate": 1e-6},
            {"from": "switch", "to": "depot"}]})"},
        {"d.graphml", GeneralFormat::GraphMl,
         GraphMl("<node id=\"plant\"><data key=\"nr\">1e-4</data></node><node id=\"switch\"/>\n"
                 "<node id=\"depot\"><data key=\"nr\">2e-4</data></node>\n"
                 "<edge source=\"plant\" target=\"switch\"><data key=\"lr\">1e-6</data></edge>\n"
                 "<edge source=\"switch\" target=\"depot\"/>\n")},
        {"d.gml", GeneralFormat::Gml,
         Gml("node [ id 0 label \"plant\" rate 1e-4 ] node [ id 1 label \"switch\" ] node [ id 2 label \"depot\" rate 2e-4 ]\n"
             "edge [ source 0 target 1 rate 1e-6 ] edge [ source 1 target 2 ]\n")},
        {"d.edges", GeneralFormat::EdgeList, "node plant 1e-4\nnode depot 2e-4\nplant switch 1e-6\nswitch depot\n"},
    };
    // Values that appear nowhere in the files, so a rate taken from the defaults can be told from
    // one read from the text.
    GeneralReadOptions options;
    options.node_rate = 7e-5;
    options.link_rate = 8e-7;
    for (const FormatCase& c : cases) {
        const GeneralNetwork n = ParseGeneralNetwork(c.text, c.format, options, c.name);
        // In the edge list, switch has no node line and first appears in a link, so the node order
        // differs from the other formats; RequireNode finds each node by name instead of by
        // position.
        ASSERT_EQ(n.nodes.size(), 3u) << c.name;
        const int32_t plant = RequireNode(n, "plant", "start"), sw = RequireNode(n, "switch", "start"),
                      depot = RequireNode(n, "depot", "start");
        // RequireNode's results index the nodes below, so a negative one stops the case before it
        // is used.
        ASSERT_GE(std::min({plant, sw, depot}), 0) << c.name;
        EXPECT_EQ(n.nodes[size_t(plant)].rate, 1e-4) << c.name;
        // Switch has no rate of its own, so it takes the node default 7e-5.
        EXPECT_EQ(n.nodes[size_t(sw)].rate, 7e-5) << c.name;
        EXPECT_EQ(n.nodes[size_t(depot)].rate, 2e-4) << c.name;
        // The second link, switch - depot, has no rate and takes the link default 8e-7; it sorts
        // first because "depot" is before "plant".
        EXPECT_THAT(Links(n), ElementsAre(SeenLink{"depot", "switch", 8e-7}, SeenLink{"plant", "switch", 1e-6})) << c.name;
    }
}

TEST(GeneralNetworkFormats, GraphMlAndGmlTakeRatesFromTheNamedAttributesOfAnyType)
{
    // "rate" is there too, with other values, so that reading the wrong attribute shows.
    const FormatCase cases[] = {
        {"a.graphml", GeneralFormat::GraphMl,
         R"(<?xml version="1.0"?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns">
  <key id="r" for="all" attr.name="rate" attr.type="double"/>
  <key id="l" for="node" attr.name="lambda" attr.type="string"/>
  <key id="m" for="edge" attr.name="mu" attr.type="float"/>
  <graph edgedefault="undirected">
    <node id="a"><data key="r">9</data><data key="l"> 2e-4 </data></node>
    <node id="b"><data key="r">9</data><data key="l">3e-4</data></node>
    <edge source="a" target="b"><data key="r">9</data><data key="m">0.5</data></edge>
  </graph>
</graphml>)"},
        {"a.gml", GeneralFormat::Gml,
         Gml("node [ id 0 label \"a\" rate 9 lambda \"2e-4\" ] node [ id 1 label \"b\" rate 9 lambda 3e-4 ]\n"
             "edge [ source 0 target 1 rate 9 mu 0.5 ]\n")},
    };
    // The rates must come from lambda and mu, whatever type their keys declare: a string with
    // spaces around it (" 2e-4 "), a float, or in GML a quoted text beside a number. The attribute
    // "rate", here 9 everywhere, must be ignored.
    GeneralReadOptions options;
    options.node_rate_attribute = "lambda";
    options.link_rate_attribute = "mu";
    for (const FormatCase& c : cases) {
        const GeneralNetwork n = ParseGeneralNetwork(c.text, c.format, options, c.name);
        EXPECT_THAT(Nodes(n), ElementsAre(IdRate{"a", 2e-4}, IdRate{"b", 3e-4}))
            << c.name;
        EXPECT_THAT(Links(n), ElementsAre(SeenLink{"a", "b", 0.5})) << c.name;
    }
}

// Each node's id comes from the file's own identifier (the GML id number, the GraphML id
// attribute), even where data attributes named id or name exist; labels are kept apart and may
// repeat.
TEST(GeneralNetworkFormats, NodesAreNamedByTheFilesIdentifiersAndLabelledByTheirLabels)
{
    // Tools write attributes named id, label and name; none of them replaces a node's identifier,
    // and labels may repeat.
    const FormatCase cases[] = {
        {"ids.gml", GeneralFormat::Gml,
         Gml("node [ id 10 label \"plant\" ] node [ id 20 label \"None\" ] node [ id 30 label \"None\" name \"x\" ]\n"
             "edge [ source 10 target 20 ] edge [ source 20 target 30 ]\n")},
        {"ids.graphml", GeneralFormat::GraphMl,
         R"(<graphml><key id="d0" for="node" attr.name="label" attr.type="string"/>
<key id="d1" for="node" attr.name="id" attr.type="string"/><key id="d2" for="node" attr.name="name"/>
<graph><node id="10"><data key="d1">x10</data><data key="d0">plant</data><data key="d2">n</data></node>
<node id="20"><data key="d0">None</data></node><node id="30"><data key="d2">x</data><data key="d0">None</data></node>
<edge source="10" target="20"/><edge source="20" target="30"/></graph></graphml>)"},
    };
    for (const FormatCase& c : cases) {
        const GeneralNetwork n = ParseGeneralNetwork(c.text, c.format, GeneralReadOptions{}, c.name);
        ASSERT_EQ(n.nodes.size(), 3u) << c.name;
        // The node's id is "10", not the "x10" held by the GraphML data named id.
        EXPECT_EQ(n.nodes[0].id, "10") << c.name;
        EXPECT_EQ(n.nodes[0].label, "plant") << c.name;
        EXPECT_EQ(n.nodes[2].id, "30") << c.name;
        EXPECT_EQ(n.nodes[2].label, "None") << c.name;
        // A node with a label is shown as the label followed by its id in parentheses.
        EXPECT_EQ(DisplayName(n.nodes[0]), "plant (10)") << c.name;
        // RequireNode finds a node by its id; the node with id "20" is the second one, at index 1.
        EXPECT_EQ(RequireNode(n, "20", "start"), 1) << c.name;
        // A label that only one node carries also finds that node.
        EXPECT_EQ(RequireNode(n, "plant", "start"), 0) << c.name;
        try {
            // "None" is the label of two nodes, so it names neither; the error must give the count
            // and both ids.
            RequireNode(n, "None", "end");
            ADD_FAILURE() << c.name << ": a shared label named a node";
        } catch (const Exception& e) {
            EXPECT_THAT(e.what(), HasSubstr("2 nodes carry it as their label (ids 20, 30)")) << c.name;
        }
    }
    // A node without a label of its own is shown by its id alone.
    EXPECT_EQ(DisplayName("7", ""), "7");
    EXPECT_EQ(DisplayName("7", "7"), "7");
}

// A GML file in the shape published collections of backbone networks keep:
// unnamed junctions labelled "None", hyperedge and Internal keys, several
// links between two sites, reals without a digit after the point.
TEST(GeneralNetworkFormats, GmlOfPublishedCollectionsReads)
{
    // Four nodes, two of them labelled "None", and five edges, two of which join nodes 0 and 2.
    // Only the first edge has a rate, written "1.E-05".
    const std::string text = R"(graph [
  DateObtained "3/02/11"
  multigraph 1
  node [ id 0 label "Amsterdam" Country "Netherlands" Longitude 4.88969 Internal 1 Latitude 52.37403 ]
  node [ id 1 label "None" Internal 0 hyperedge 1 ]
  node [ id 2 label "Brussels" Longitude 4.34878 Internal 1 Latitude 50.85045 ]
  node [ id 3 label "None" Internal 0 hyperedge 1 ]
  edge [ source 0 target 1 LinkLabel "10 Gbps" key 0 rate 1.E-05 ]
  edge [ source 1 target 2 key 0 ]
  edge [ source 0 target 2 key 0 ]
  edge [ source 0 target 2 key 1 LinkSpeed "10" ]
  edge [ source 3 target 2 key 0 ]
]
)";
    // The default for the four edges without a rate.
    GeneralReadOptions options;
    options.link_rate = 2e-6;
    const GeneralNetwork n = ParseGeneralNetwork(text, GeneralFormat::Gml, options, "zoo.gml");
    ASSERT_EQ(n.nodes.size(), 4u);
    // Parallel links are kept, not merged.
    EXPECT_EQ(n.links.size(), 5u) << "the two links Amsterdam - Brussels are parallel links";
    EXPECT_EQ(n.nodes[1].label, "None");
    EXPECT_EQ(n.nodes[3].label, "None");
    // With "None" shared by two nodes, the fourth node is found by its id "3".
    EXPECT_EQ(RequireNode(n, "3", "end"), 3);
    // Longitude and Latitude attributes make the coordinates Geographic, with x taken from
    // Longitude.
    EXPECT_EQ(n.coordinates, Coordinates::Geographic);
    EXPECT_EQ(n.nodes[2].x, 4.34878);
    // Node 1 has no Longitude, so it has no position at all.
    EXPECT_FALSE(n.nodes[1].x.has_value());
    // "1.E-05", with no digit after the point, still reads as 1e-5.
    EXPECT_EQ(n.links[0].rate, 1e-5);
    // The second edge has no rate and takes the default 2e-6.
    EXPECT_EQ(n.links[1].rate, 2e-6);
    // The file writes source 3 target 2; the link keeps the lower-numbered node, index 2, as its
    // from end.
    EXPECT_EQ(n.links[4].from, 2) << "an undirected link's ends in the order of their nodes";
    EXPECT_THAT(n.notes, IsEmpty());
}

// JSON ids may be integers, stored as their decimal text, and a link may refer to such a node by
// the integer or by its text.
TEST(GeneralNetworkFormats, JsonTakesIntegerIdsAndPositions)
{
    const GeneralNetwork n = ParseGeneralNetwork(
        R"({"format": "velmira-network", "version": 2, "nodes": [{"id": 7, "x": 0.25, "y": -1}, {"id": "b"},
            {"id": -3}], "links": [{"from": 7, "to": "b"}, {"from": "-3", "to": 7}]})",
        GeneralFormat::Json, GeneralReadOptions{}, "ids.json");
    // No rates are given and the options hold their defaults, so every rate is 0.0; the integer 7
    // becomes the id "7", and -3 becomes "-3".
    EXPECT_THAT(Nodes(n), ElementsAre(IdRate{"7", 0.0}, IdRate{"b", 0.0},
                                      IdRate{"-3", 0.0}));
    EXPECT_EQ(n.nodes[0].x, 0.25);
    // The integer y of -1 reads as the double -1.0.
    EXPECT_EQ(n.nodes[0].y, -1.0);
    // Node b has neither x nor y, so it has no position.
    EXPECT_FALSE(n.nodes[1].x.has_value());
    EXPECT_THAT(Links(n), ElementsAre(SeenLink{"-3", "7", 0.0}, SeenLink{"7", "b", 0.0}));
}

TEST(GeneralNetworkFormats, EdgeListsSkipCommentsBlankLinesAndOddWhiteSpace)
{
    // Leading bytes before the first comment, blank and whitespace-only lines, tabs, CR LF ends, a
    // comment after a rate, and a commented-out link "#c d 9", which must add no node d.
    const std::string text = "\xEF\xBB\xBF# a ring\n\n  a\tb  1e-3 # the first\r\nb c\r\n   \n#c d 9\nc a 2E-3\n"
                             "\xC3\xA9t\xC3\xA9 a\nx,y a";  // ids are any tokens; the last line has no newline
    GeneralReadOptions options;
    options.link_rate = 4e-7;
    options.node_rate = 1e-5;
    const GeneralNetwork n = ParseGeneralNetwork(text, GeneralFormat::EdgeList, options, "ring.txt");
    // Nodes in the order of their first mention; none has a node line, so each takes the default
    // node rate 1e-5.
    EXPECT_THAT(Nodes(n),
                ElementsAre(IdRate{"a", 1e-5}, IdRate{"b", 1e-5},
                            IdRate{"c", 1e-5}, IdRate{"\xC3\xA9t\xC3\xA9", 1e-5},
                            IdRate{"x,y", 1e-5}));
    // Sorted byte by byte, with std::string comparing chars as unsigned: "x,y" starts with 0x78
    // and the other name with 0xC3, so a - "x,y" comes before the link to the accented name.
    EXPECT_THAT(Links(n), ElementsAre(SeenLink{"a", "b", 1e-3}, SeenLink{"a", "c", 2e-3}, SeenLink{"a", "x,y", 4e-7},
                                      SeenLink{"a", "\xC3\xA9t\xC3\xA9", 4e-7}, SeenLink{"b", "c", 4e-7}));
    // The first link, written "a<tab>b", keeps a as from (index 0) and b as to (index 1).
    EXPECT_EQ(n.links[0].from, 0);  // an edge list keeps each link's ends as written
    EXPECT_EQ(n.links[0].to, 1);
}

// Whatever the reader drops or changes is reported as exactly one note, and what it reads is still
// undirected.
TEST(GeneralNetworkFormats, NotesSayWhatWasPassedOver)
{
    // note is a substring that the only note must contain.
    const struct {
        const char* name;
        GeneralFormat format;
        std::string text;
        const char* note;
    } cases[] = {
        {"loop.edges", GeneralFormat::EdgeList, "a b\nb b\n", "itself at line 2 (node 'b')"},
        {"loop.graphml", GeneralFormat::GraphMl, GraphMl("<node id=\"a\"/><node id=\"b\"/>\n<edge source=\"a\" target=\"a\"/>\n"),
         "itself at line 7 (node 'a')"},
        {"directed.graphml", GeneralFormat::GraphMl,
         "<graphml><graph edgedefault=\"directed\"><node id=\"a\"/><node id=\"b\"/><edge source=\"a\" target=\"b\"/>"
         "</graph></graphml>",
         "have directions"},
        {"one-way.graphml", GeneralFormat::GraphMl,
         GraphMl("<node id=\"a\"/><node id=\"b\"/><edge source=\"a\" target=\"b\" directed=\"true\"/>\n"), "have directions"},
        {"two.graphml", GeneralFormat::GraphMl,
         "<graphml><graph edgedefault=\"undirected\"><node id=\"a\"/></graph><graph edgedefault=\"undirected\"/></graphml>",
         "holds 2 graphs; only the first"},
        {"directed.gml", GeneralFormat::Gml, Gml("directed 1 node [ id 0 ] node [ id 1 ] edge [ source 0 target 1 ]\n"),
         "have directions"},
        {"nested.gml", GeneralFormat::Gml, Gml("node [ id 0 graphics [ x 1 y 2 ] ]\n"), "igraph warned: Composite"},
    };
    // Default options each time; the notes come only from the file's content.
    for (const auto& c : cases) {
        const GeneralNetwork n = ParseGeneralNetwork(c.text, c.format, GeneralReadOptions{}, c.name);
        // Exactly one note: the self-loops, directions, extra graphs and nested GML lists each
        // make a single note.
        ASSERT_EQ(n.notes.size(), 1u) << c.name;
        EXPECT_THAT(n.notes[0], HasSubstr(c.note)) << c.name;
        // A file with directed edges still gives undirected links.
        for (const GeneralLink& link : n.links) EXPECT_FALSE(link.directed) << c.name;
    }
}

// parts holds substrings that must all appear in the error message; label only names the case in a
// failure.
struct BadCase {
    const char* label;
    GeneralFormat format;
    std::string text;
    std::vector<const char*> parts;
};

// The default network as text in the ten-node format, which the general JSON reader must refuse by
// saying so ("ten-node network").
const std::string kTenNodeText = NetworkText(DefaultNetwork(), "default.json");

// Builds the top-level object with the right format and version; extra goes in just before the
// closing brace, so it must begin with a comma.
std::string Json(const std::string& nodes, const std::string& links, const std::string& extra = "")
{
    return R"({"format": "velmira-network", "version": 2, "nodes": )" + nodes + R"(, "links": )" + links + extra + "}";
}

// Files that each reader must refuse, each with the parts of the message that name the place and
// the value. GraphML places are document lines, GML places are counted elements ("node 2", "edge
// 2"), and JSON places are paths such as nodes[1].
const std::vector<BadCase>& BadFiles()
{
    // Two valid nodes, a and b, for the cases whose fault lies in a link.
    const std::string ab = R"([{"id": "a"}, {"id": "b"}])";
    // Short names keep the table of cases readable.
    static constexpr GeneralFormat json = GeneralFormat::Json, graphml = GeneralFormat::GraphMl,
                                   gml = GeneralFormat::Gml, edges = GeneralFormat::EdgeList;
    // A function-local static, built on the first call, after kTenNodeText is initialized; two
    // tests share it.
    static const std::vector<BadCase> cases = {
        {"JSON: not JSON", json, "{\"format\": ", {"not valid JSON"}},
        {"JSON: an array", json, "[1]", {"one JSON object"}},
        {"JSON: ten nodes", json, kTenNodeText, {"ten-node network"}},
        {"JSON: no format", json, R"({"version": 2, "nodes": [], "links": []})", {"no \"format\""}},
        {"JSON: other format", json, R"({"format": "pajek", "version": 2})", {"\"pajek\"", "\"velmira-network\""}},
        {"JSON: no version", json, R"({"format": "velmira-network", "nodes": [], "links": []})", {"no \"version\""}},
        {"JSON: version 3", json, R"({"format": "velmira-network", "version": 3, "wires": []})",
         {"version 3", "version 2 only"}},
        {"JSON: version as text", json, R"({"format": "velmira-network", "version": "2"})", {"version \"2\""}},
        {"JSON: unknown key", json, Json("[]", "[]", R"(, "colour": 1)"), {"\"colour\"", "top level", "format, version"}},
        {"JSON: no nodes", json, R"({"format": "velmira-network", "version": 2, "links": []})", {"no \"nodes\""}},
        {"JSON: links not an array", json, Json("[]", "{}"), {"\"links\": {}", "array"}},
        {"JSON: node not an object", json, Json("[{\"id\": \"a\"}, 5]", "[]"), {"nodes[1] = 5", "not an object"}},
        {"JSON: misspelt rate", json, Json(R"([{"id": "a"}, {"id": "b", "rte": 1e-4}])", "[]"),
         {"\"rte\"", "nodes[1]", "id, label, rate, x and y"}},
        {"JSON: directed link", json, Json(ab, R"([{"from": "a", "to": "b", "directed": true}])"),
         {"\"directed\"", "links[0]", "both ways"}},
        {"JSON: no id", json, Json(R"([{"rate": 1}])", "[]"), {"no \"id\" in nodes[0]"}},
        {"JSON: id true", json, Json(R"([{"id": true}])", "[]"), {"nodes[0].id = true", "text or an integer"}},
        {"JSON: id fraction", json, Json(R"([{"id": 1.5}])", "[]"), {"nodes[0].id = 1.5"}},
        {"JSON: rate as text", json, Json(R"([{"id": "a", "rate": "fast"}])", "[]"),
         {"nodes[0].rate = \"fast\"", "not a number"}},
        {"JSON: x alone", json, Json(R"([{"id": "a", "x": 1}])", "[]"), {"nodes[0]", "\"x\" but no \"y\""}},
        {"JSON: y as text", json, Json(R"([{"id": "a", "x": 1, "y": "up"}])", "[]"), {"nodes[0].y = \"up\""}},
        {"JSON: negative rate", json, Json(R"([{"id": "a"}, {"id": "b", "rate": -1e-4}])", "[]"),
         {"nodes[1]", "'b'", "-0.0001", "0 or more"}},
        {"JSON: duplicate id", json, Json(R"([{"id": "a"}, {"id": "b"}, {"id": "a"}])", "[]"),
         {"nodes[2]", "'a'", "used twice"}},
        {"JSON: empty id", json, Json(R"([{"id": ""}])", "[]"), {"nodes[0]", "empty id"}},
        {"JSON: unknown end", json, Json(ab, R"([{"from": "a", "to": "b"}, {"from": "b", "to": "c"}])"),
         {"links[1]", "'c'", "does not have"}},
        {"JSON: link rate", json, Json(ab, R"([{"from": "a", "to": "b", "rate": -2}])"), {"links[0]", "a - b", "-2"}},
        {"JSON: huge rate", json, Json(R"([{"id": "a", "rate": 1e999}])", "[]"), {"not valid JSON", "1e999"}},

        {"GraphML: not XML", graphml, "nodes a b", {"not well-formed XML", "line 1"}},
        {"GraphML: empty", graphml, "", {"is empty"}},
        {"GraphML: cut short", graphml, GraphMl("<node id=\"a\">\n"), {"not well-formed XML"}},
        {"GraphML: other XML", graphml, "<svg><graph/></svg>", {"not GraphML", "<svg>"}},
        {"GraphML: no graph", graphml, "<graphml><key id=\"k\"/></graphml>", {"no <graph>"}},
        {"GraphML: document type", graphml,
         "<?xml version=\"1.0\"?><!DOCTYPE graphml [<!ENTITY x \"y\">]><graphml><graph/></graphml>",
         {"document type declaration"}},
        {"GraphML: duplicate id", graphml, GraphMl("<node id=\"a\"/>\n<node id=\"b\"/>\n<node id=\"a\"/>\n"),
         {"line 8", "'a'", "used twice", "first at line 6"}},
        {"GraphML: no id", graphml, GraphMl("<node/>\n"), {"line 6", "no id"}},
        {"GraphML: unknown end", graphml,
         GraphMl("<edge source=\"a\" target=\"zz\"/>\n<node id=\"a\"/>\n"), {"line 6", "a - zz", "'zz'", "does not declare"}},
        {"GraphML: one end", graphml, GraphMl("<node id=\"a\"/>\n<edge source=\"a\"/>\n"),
         {"line 7", "source and a target"}},
        {"GraphML: hyperedge", graphml,
         GraphMl("<node id=\"a\"/><node id=\"b\"/>\n<hyperedge><endpoint node=\"a\"/><endpoint node=\"b\"/></hyperedge>\n"),
         {"line 7", "hyperedge"}},
        {"GraphML: nested graph", graphml,
         GraphMl("<node id=\"a\">\n<graph edgedefault=\"undirected\"><node id=\"a::b\"/></graph></node>\n"),
         {"line 7", "graph of its own"}},
        {"GraphML: negative rate", graphml,
         GraphMl("<node id=\"a\"/>\n<node id=\"b\"><data key=\"nr\">-1</data></node>\n"), {"line 7", "'b'", "-1"}},
        {"GraphML: link rate not finite", graphml,
         GraphMl("<node id=\"a\"/><node id=\"b\"/>\n<edge source=\"a\" target=\"b\"><data key=\"lr\">INF</data></edge>\n"),
         {"line 7", "the link a - b", "'INF'", "not a number"}},
        {"GraphML: rate as text", graphml,
         "<graphml><key id=\"r\" for=\"node\" attr.name=\"rate\" attr.type=\"string\"/><graph>\n<node id=\"a\"/>\n"
         "<node id=\"b\"><data key=\"r\">fast</data></node></graph></graphml>",
         {"line 3", "the node 'b'", "'fast'", "attribute 'rate'", "not a number"}},
        {"GraphML: rate true or false", graphml,
         "<graphml><key id=\"r\" for=\"edge\" attr.name=\"rate\" attr.type=\"boolean\"/><graph>\n<node id=\"a\"/>"
         "<node id=\"b\"/>\n<edge source=\"a\" target=\"b\"><data key=\"r\">true</data></edge></graph></graphml>",
         {"line 3", "the link", "'true'", "not a number"}},
        {"GraphML: text in a number's key", graphml,
         GraphMl("<node id=\"a\"><data key=\"nr\">fast</data></node>\n"), {"line 6", "'fast'", "not a number"}},

        {"GML: empty", gml, "", {"is empty"}},
        {"GML: syntax", gml, "graph [ node [ id 0 ", {"not valid GML", "line 1"}},
        {"GML: no graph", gml, "creator \"me\"", {"not valid GML", "'graph'"}},
        {"GML: unknown target", gml, Gml("node [ id 0 ]\nedge [ source 0 target 3 ]\n"),
         {"not valid GML", "target", "line 3"}},
        {"GML: duplicate GML id", gml, Gml("node [ id 0 ]\nnode [ id 0 ]\n"), {"not valid GML", "Duplicate"}},
        {"GML: rate as text", gml, Gml("node [ id 0 ] node [ id 1 rate \"fast\" ]\n"),
         {"node 2", "the node '1'", "'fast'"}},
        {"GML: negative link rate", gml,
         Gml("node [ id 0 ] node [ id 1 ] edge [ source 0 target 1 ] edge [ source 1 target 0 rate -3 ]\n"),
         {"edge 2", "-3", "0 or more"}},

        {"edges: four fields", edges, "a b\nb c 1e-4 extra\n", {"line 2", "FROM TO [RATE]", "4 fields"}},
        {"edges: one field", edges, "# none\na\n", {"line 2", "1 field"}},
        {"edges: rate as text", edges, "a b\nb c\nc a fast\n", {"line 3", "'fast'", "not a number"}},
        {"edges: rate with a comma", edges, "a b 1,5\n", {"line 1", "'1,5'"}},
        {"edges: infinite rate", edges, "a b inf\n", {"line 1", "'inf'"}},
        {"edges: negative rate", edges, "a b -2e-4\n", {"line 1", "a - b", "-0.0002"}},
        {"edges: node line too short", edges, "node a\n", {"line 1", "'node ID RATE'", "2 fields"}},
        {"edges: node after its link", edges, "a b\nnode a 1e-4\n", {"line 2", "'a'", "before its first link"}},
        {"edges: node twice", edges, "node a 1e-4\nnode a 1e-4\n", {"line 2", "'a'"}},
        {"edges: negative node rate", edges, "node a -1\n", {"line 1", "'a'", "-1"}},
    };
    // JSON cases come first, then GraphML, GML and edge lists.
    return cases;
}

// Every bad file must be refused with a GeneralNetworkFileError whose message starts with the file
// name and contains every listed part.
TEST(GeneralNetworkFormats, RefuseBadFilesNamingFilePlaceAndValue)
{
    for (const BadCase& c : BadFiles()) {
        try {
            ParseGeneralNetwork(c.text, c.format, GeneralReadOptions{}, "bad.file");
            // Reached only when the parser returns, which means the bad file was accepted.
            ADD_FAILURE() << c.label << " was accepted";
        } catch (const GeneralNetworkFileError& e) {
            // The file name passed to the parser appears quoted in every message.
            EXPECT_THAT(e.what(), HasSubstr("The network file 'bad.file' ")) << c.label;
            for (const char* part : c.parts) EXPECT_THAT(e.what(), HasSubstr(part)) << c.label;
        }
    }
}

// No reader may write to stderr, neither on a refused file nor on a GML file that gives the
// nested-list note; that warning must reach the notes alone.
TEST(GeneralNetworkFormats, LibrariesPrintNothingOfTheirOwn)
{
    testing::internal::CaptureStderr();
    for (const BadCase& c : BadFiles())
        EXPECT_THROW(ParseGeneralNetwork(c.text, c.format, GeneralReadOptions{}, "bad.file"), GeneralNetworkFileError)
            << c.label;
    // The result, which carries one note, is discarded; only what reaches stderr matters here.
    ParseGeneralNetwork(Gml("node [ id 0 graphics [ x 1 ] ]\n"), GeneralFormat::Gml, GeneralReadOptions{}, "w.gml");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Default rates that are negative, infinite or NaN are refused. The only link, "a b", has no rate
// of its own, so the link default would be used.
TEST(GeneralNetworkFormats, RefuseDefaultRatesThatCannotBeRates)
{
    for (const double bad : {-1e-4, std::numeric_limits<double>::infinity(), std::nan("")}) {
        GeneralReadOptions options;
        options.link_rate = bad;
        try {
            ParseGeneralNetwork("a b\n", GeneralFormat::EdgeList, options, "a.edges");
            ADD_FAILURE() << bad << " was accepted";
        } catch (const Exception& e) {
            EXPECT_THAT(e.what(), HasSubstr("a link without a rate of its own")) << bad;
            // The message holds the value as FormatRoundTrip writes it.
            EXPECT_THAT(e.what(), HasSubstr(FormatRoundTrip(bad))) << bad;
        }
    }
}

TEST(GeneralNetworkFormats, IgraphReadsFromManyThreadsAtOnce)
{
    // Debian's igraph keeps its error state in globals: reads must take turns.
    const std::string bad = Gml("node [ id 0 ] edge [ source 0 target 9 ]\n");
    std::vector<std::thread> threads;
    // One counter per thread; each thread writes only its own element, so the counters need no
    // lock.
    std::vector<int> good_reads(4, 0);
    for (size_t t = 0; t < good_reads.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Each thread alternates GraphML and GML, and neighbouring threads start on
                // opposite formats, so both readers run at the same time.
                const bool graphml = (i + t) % 2 == 0;
                const GeneralNetwork n = ParseGeneralNetwork(graphml ? kGraphMl : kGml,
                                                             graphml ? GeneralFormat::GraphMl : GeneralFormat::Gml,
                                                             GeneralReadOptions{}, "ring");
                // A read counts as good only when it gives the whole ring: 4 nodes and 5 links.
                good_reads[t] += n.nodes.size() == 4 && n.links.size() == 5;
                try {
                    // A failing read follows every good one, so error state left behind by one
                    // thread's failure would show up in another thread's read.
                    ParseGeneralNetwork(bad, GeneralFormat::Gml, GeneralReadOptions{}, "bad.gml");
                } catch (const GeneralNetworkFileError&) {
                }
            }
        });
    // Joined before checking, so every count is final.
    for (std::thread& thread : threads) thread.join();
    // All 50 reads on each thread must be good.
    EXPECT_THAT(good_reads, ElementsAre(50, 50, 50, 50));
}

// The bits of a double, so that -0.0 and 0.0 differ.
uint64_t Bits(double value)
{
    // memcpy is the defined way to view a double's bytes as an integer. Besides telling the signed
    // zeros apart, the bits match where == would fail, for a NaN compared with itself.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Eight nodes and nine links whose values are hard to write and read back: a third, the smallest
// subnormal 5e-324, the largest finite double, -0.0 next to 0.0, and 1e16. Ids hold a quote and a
// backslash, Cyrillic, a tab, digits and spaces alone.
GeneralNetwork Awkward()
{
    GeneralNetworkBuilder builder;
    const double rates[] = {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -0.0, 0.0, 6.77718e-05, 1e16};
    const std::string ids[] = {"plant", "quote \" and \\ back", "подстанция", "tab\there", "7", "", "  ", "x"};
    // The sixth id in the table is empty and is given to the builder as "-".
    for (size_t i = 0; i < 8; ++i) builder.AddNode(ids[i].empty() ? "-" : ids[i], rates[i], "node");
    // Only nodes 0 and 3 get positions: node 0 has a -0.0 x, and node 3 an x that needs 17
    // significant digits.
    builder.SetPosition(0, -0.0, 1e-300);
    builder.SetPosition(3, 0.30000000000000004, -2.5);
    // Link i joins node i to node (i + 3) % 8 with rate rates[(i + 5) % 8]. Link 0 joins 0 and 3
    // at 0.0, link 3 joins 3 and 6 at 0.1, and link 7 joins 7 and 2 at -0.0.
    for (int32_t i = 0; i < 8; ++i) builder.AddLink(i, (i + 3) % 8, rates[(i + 5) % 8], "link");
    builder.AddLink(0, 3, 2e-7, "link");  // parallel to link 0
    // Labels with quotes and Cyrillic text exercise escaping in the written labels.
    builder.SetLabel(1, "Grand \"Central\"");
    builder.SetLabel(2, "Подстанция 2");
    return builder.Finish();
}

void ExpectBitForBit(const GeneralNetwork& got, const GeneralNetwork& want)
{
    ASSERT_EQ(got.nodes.size(), want.nodes.size());
    for (size_t i = 0; i < want.nodes.size(); ++i) {
        EXPECT_EQ(got.nodes[i].id, want.nodes[i].id);
        EXPECT_EQ(got.nodes[i].label, want.nodes[i].label);
        EXPECT_EQ(Bits(got.nodes[i].rate), Bits(want.nodes[i].rate)) << want.nodes[i].id;
        // ASSERT, so the dereferences below happen only when both sides have a position.
        ASSERT_EQ(got.nodes[i].x.has_value(), want.nodes[i].x.has_value()) << want.nodes[i].id;
        if (want.nodes[i].x) {
            EXPECT_EQ(Bits(*got.nodes[i].x), Bits(*want.nodes[i].x)) << want.nodes[i].id;
            // y is compared whenever x is present; a node here has a position only when it has
            // both coordinates.
            EXPECT_EQ(Bits(*got.nodes[i].y), Bits(*want.nodes[i].y)) << want.nodes[i].id;
        }
    }
    // Also checks whether positions are geographic or plain.
    EXPECT_EQ(got.coordinates, want.coordinates);
    ASSERT_EQ(got.links.size(), want.links.size());
    for (size_t i = 0; i < want.links.size(); ++i) {
        EXPECT_EQ(got.links[i].from, want.links[i].from) << i;
        EXPECT_EQ(got.links[i].to, want.links[i].to) << i;
        EXPECT_EQ(Bits(got.links[i].rate), Bits(want.links[i].rate)) << i;
        // The written form holds undirected links only, so every link read back must be
        // undirected.
        EXPECT_FALSE(got.links[i].directed);
    }
}

// Awkward's network, written as JSON and parsed again, is the same bit for bit, with plain and
// with geographic coordinates. An empty network survives the same round trip.
TEST(GeneralNetworkJson, ReadsBackBitForBit)
{
    const GeneralNetwork network = Awkward();
    const std::string text = GeneralNetworkJson(network, "out.json");
    ExpectBitForBit(ParseGeneralNetwork(text, GeneralFormat::Json, GeneralReadOptions{}, "out.json"), network);
    EXPECT_THAT(text, HasSubstr("\"rate\": -0.0"));  // JSON's "-0" would read as the integer 0
    // The format and version keys come first, with two-space indenting.
    EXPECT_THAT(text, StartsWith("{\n  \"format\": \"velmira-network\",\n  \"version\": 2,\n"));

    GeneralNetwork geographic = Awkward();
    // Geographic positions are written as longitude and latitude instead of x and y.
    geographic.coordinates = Coordinates::Geographic;
    const std::string placed = GeneralNetworkJson(geographic, "geo.json");
    // The label's quotes are escaped, and the label comes before the rate.
    EXPECT_THAT(placed, HasSubstr("\"label\": \"Grand \\\"Central\\\"\", \"rate\""));
    EXPECT_THAT(placed, HasSubstr("\"longitude\": -0.0, \"latitude\": 1e-300"));
    ExpectBitForBit(ParseGeneralNetwork(placed, GeneralFormat::Json, GeneralReadOptions{}, "geo.json"), geographic);

    // A default GeneralNetwork has no nodes and no links.
    const GeneralNetwork empty;
    const std::string none = GeneralNetworkJson(empty, "none.json");
    const GeneralNetwork back = ParseGeneralNetwork(none, GeneralFormat::Json, GeneralReadOptions{}, "none.json");
    EXPECT_TRUE(back.nodes.empty() && back.links.empty()) << none;
}

// GeneralNetworkJson refuses a network that its JSON form cannot hold, naming the element and the
// value: a directed link, a rate that is not finite, half a position, an id that is not UTF-8, or
// a link to a node that does not exist.
TEST(GeneralNetworkJson, RefusesWhatTheFormatCannotHold)
{
    // Builds a valid two-node, one-link network and then applies change to it, so each case
    // differs from a valid network in one way only.
    const auto network = [](auto change) {
        GeneralNetwork n;
        // The fields in order: id, rate, x, y and label.
        n.nodes = {GeneralNode{"a", 0.0, std::nullopt, std::nullopt, ""}, GeneralNode{"b", 0.0, std::nullopt, std::nullopt, ""}};
        // from, to, rate, directed: one undirected link from a to b at rate 0.
        n.links = {GeneralLink{0, 1, 0.0, false}};
        change(n);
        return n;
    };
    const struct {
        const char* label;
        GeneralNetwork network;
        std::vector<const char*> parts;
    } cases[] = {
        {"directed", network([](GeneralNetwork& n) { n.links[0].directed = true; }), {"links[0]", "one way"}},
        {"infinite rate", network([](GeneralNetwork& n) { n.nodes[1].rate = INFINITY; }), {"nodes[1]", "inf", "finite"}},
        {"NaN link rate", network([](GeneralNetwork& n) { n.links[0].rate = NAN; }), {"links[0]", "nan"}},
        {"half a position", network([](GeneralNetwork& n) { n.nodes[0].x = 1.0; }), {"nodes[0]", "only one"}},
        {"infinite x", network([](GeneralNetwork& n) { n.nodes[0].x = n.nodes[0].y = -INFINITY; }), {"x of nodes[0]", "-inf"}},
        {"not UTF-8", network([](GeneralNetwork& n) { n.nodes[1].id = "b\xFF"; }), {"nodes[1]", "UTF-8"}},
        {"no such node", network([](GeneralNetwork& n) { n.links[0].to = 2; }), {"links[0]", "node 2", "has 2 nodes"}},
    };
    // Each case must be refused before writing, with the output name and every listed part in the
    // message.
    for (const auto& c : cases) {
        try {
            GeneralNetworkJson(c.network, "out.json");
            ADD_FAILURE() << c.label << " was written";
        } catch (const GeneralNetworkFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr("'out.json' cannot be written")) << c.label;
            for (const char* part : c.parts) EXPECT_THAT(e.what(), HasSubstr(part)) << c.label;
        }
    }
}

// IsTenNodeNetworkText says whether a text should go to the ten-node reader. It is true for a JSON
// object with a ten-node key such as "connectivity" or "link_rate" and no "format", even when the
// values are wrong or unknown keys follow.
TEST(GeneralNetworkJson, TellsTenNodeFilesFromGeneralOnes)
{
    EXPECT_TRUE(IsTenNodeNetworkText(kTenNodeText));
    EXPECT_TRUE(IsTenNodeNetworkText("{\"connectivity\": []}"));  // broken, but ReadNetworkFile says how
    EXPECT_TRUE(IsTenNodeNetworkText("{\"link_rate\": 1, \"colour\": 2}"));
    EXPECT_FALSE(IsTenNodeNetworkText(GeneralNetworkJson(Awkward(), "g.json")));
    // The general JSON form, with its "format" key, is never taken for a ten-node file.
    EXPECT_FALSE(IsTenNodeNetworkText(kJson));
    // A "format" key outweighs a ten-node key.
    EXPECT_FALSE(IsTenNodeNetworkText(R"({"format": "velmira-network", "connectivity": []})"));
    EXPECT_FALSE(IsTenNodeNetworkText("{}"));
    EXPECT_FALSE(IsTenNodeNetworkText("[{\"connectivity\": 1}]"));
    // Text that is not complete JSON is not a ten-node file.
    EXPECT_FALSE(IsTenNodeNetworkText("{\"connectivity\": "));
    EXPECT_FALSE(IsTenNodeNetworkText(kEdgeList));
}

// The tests below use the fixture's Path, Put, Contents and Names.
class GeneralNetworkFile : public ScratchFolder {};

// Writing Awkward's network to a file and reading it back gives the same network bit for bit.
TEST_F(GeneralNetworkFile, WritesAndReadsBackThroughTheFile)
{
    const GeneralNetwork network = Awkward();
    WriteGeneralNetworkFile(Path("net.json"), network);
    // The file holds exactly what GeneralNetworkJson returns; the name given to GeneralNetworkJson
    // does not change the text.
    EXPECT_EQ(Contents(Path("net.json")), GeneralNetworkJson(network, "any.json"));
    ExpectBitForBit(ReadGeneralNetworkFile(Path("net.json"), GeneralReadOptions{}), network);
    // The folder holds only the written file and nothing beside it.
    EXPECT_THAT(Names(), ElementsAre("net.json"));
}

// Only a .json name can be written; GraphML, edge-list and names without an extension are refused,
// and nothing is created.
TEST_F(GeneralNetworkFile, WritesJsonFilesOnly)
{
    for (const char* name : {"net.graphml", "net.edges", "net"}) {
        EXPECT_THROW(WriteGeneralNetworkFile(Path(name), Awkward()), GeneralNetworkFileError) << name;
    }
    EXPECT_THAT(Names(), IsEmpty());
}

// Each extension picks its reader. The rows follow the order of SameNetworkInEachFormat (JSON,
// GraphML, GML, edge list), and "" marks a format with no second spelling.
TEST_F(GeneralNetworkFile, ReadsEachFormatByItsExtension)
{
    const char* extensions[][2] = {{"json", ""}, {"graphml", "xml"}, {"gml", "GML"}, {"edges", "txt"}};
    for (size_t i = 0; i < SameNetworkInEachFormat().size(); ++i)
        for (const char* extension : extensions[i]) {
            // Skips the empty entry, which stands for no second extension.
            if (*extension == '\0') continue;
            const std::string path = Path("ring." + std::string(extension));
            // The ring's text in the format that this row's extensions name.
            Put(path, SameNetworkInEachFormat()[i].text);
            const GeneralNetwork n = ReadGeneralNetworkFile(path, GeneralReadOptions{});
            EXPECT_EQ(n.nodes.size(), 4u) << path;
            EXPECT_EQ(n.links.size(), 5u) << path;
        }
}

// The format comes from the last extension of the file's own name, in any case; a dot in a
// folder's name does not count, so "dir.gml/a.JSON" is JSON.
TEST(GeneralNetworkFilePaths, FormatComesFromTheExtensionInAnyCase)
{
    const std::pair<const char*, GeneralFormat> known[] = {
        {"a.json", GeneralFormat::Json},        {"dir.gml/a.JSON", GeneralFormat::Json},
        {"a.graphml", GeneralFormat::GraphMl},  {"a.GraphML", GeneralFormat::GraphMl},
        {"a.xml", GeneralFormat::GraphMl},      {"a.b.gml", GeneralFormat::Gml},
        {"a.edges", GeneralFormat::EdgeList},   {"a.edgelist", GeneralFormat::EdgeList},
        {"a.el", GeneralFormat::EdgeList},      {"a.TXT", GeneralFormat::EdgeList},
        {"a.csv", GeneralFormat::Csv},          {"a.TSV", GeneralFormat::Csv},
        {"a.net", GeneralFormat::Pajek},        {"a.paj", GeneralFormat::Pajek},
    };
    // Each known extension gives its format; CSV and TSV share one reader, and .net and .paj both
    // mean Pajek.
    for (const auto& [path, format] : known) EXPECT_EQ(FormatOfPath(path), format) << path;

    // An unknown last extension is named in the message, as ".bak" in "a.json.bak". A name that is
    // only a dot and an extension (".json") has no extension, and "a." names "'.'".
    const std::pair<const char*, const char*> unknown[] = {
        {"a.xlsx", "the extension '.xlsx'"}, {"a.json.bak", "'.bak'"}, {"network", "no extension"},
        {"dir.json/network", "no extension"}, {".json", "no extension"}, {"a.", "'.'"},
    };
    for (const auto& [path, part] : unknown) {
        try {
            FormatOfPath(path);
            ADD_FAILURE() << path << " has a format";
        } catch (const GeneralNetworkFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr(part)) << path;
            // Every refusal lists the extensions that are known.
            EXPECT_THAT(e.what(), HasSubstr(".json (Velmira's JSON), .graphml or .xml (GraphML), .gml (GML), .edges"));
        }
    }
}

// Files that are missing, folders, pipes and files past the byte limit are refused with a message
// saying why.
TEST_F(GeneralNetworkFile, RefusesFilesItCannotOrShouldNotRead)
{
    // Returns the refusal's message, or "read" when the file was accepted, so a wrong outcome
    // shows in the failed match.
    const auto message = [](const std::string& path, int64_t limit) {
        try {
            ReadGeneralNetworkFile(path, GeneralReadOptions{}, limit);
        } catch (const GeneralNetworkFileError& e) {
            return std::string(e.what());
        }
        return std::string("read");
    };
    // A missing file gives the system's text for ENOENT after the quoted path.
    EXPECT_THAT(message(Path("missing.json"), kMaxGeneralNetworkFileBytes),
                HasSubstr("'" + Path("missing.json") + "' cannot be read: " + std::strerror(ENOENT)));
    // A folder named as a GML file gives the system's text for EISDIR.
    ASSERT_EQ(mkdir(Path("folder.gml").c_str(), 0700), 0);
    EXPECT_THAT(message(Path("folder.gml"), kMaxGeneralNetworkFileBytes), HasSubstr(std::strerror(EISDIR)));
    // A FIFO is refused as not a regular file.
    ASSERT_EQ(mkfifo(Path("pipe.edges").c_str(), 0600), 0);
    EXPECT_THAT(message(Path("pipe.edges"), kMaxGeneralNetworkFileBytes), HasSubstr("not a regular file"));

    Put(Path("small.edges"), "a b 1e-4\nb c\n");  // 13 bytes
    // 13 bytes against a limit of 12 is refused, and the message gives both numbers.
    EXPECT_THAT(message(Path("small.edges"), 12), HasSubstr("is 13 bytes long; a network file may hold at most 12 bytes"));
    // A file exactly at the limit is read, so the limit is inclusive.
    EXPECT_EQ(message(Path("small.edges"), 13), "read");

    // A sparse file: its length is there for fstat to see, its bytes are not written.
    Put(Path("huge.txt"), "");
    // Extends the empty file to one byte past the limit; truncate fails, and the test stops, if
    // the file system will not allow it.
    ASSERT_EQ(truncate(Path("huge.txt").c_str(), kMaxGeneralNetworkFileBytes + 1), 0) << std::strerror(errno);
    // The message gives the size and the limit, kMaxGeneralNetworkFileBytes, as exact byte counts.
    EXPECT_THAT(message(Path("huge.txt"), kMaxGeneralNetworkFileBytes),
                HasSubstr("is 536870913 bytes long; a network file may hold at most 536870912 bytes"));
}

// Hostile files: what no tool writes, but a file may hold all the same.

// A file of the format with two nodes and a link between them whose rate is
// written rate; the first node's id (or, in Pajek, its number) is first.
std::string OneLink(GeneralFormat format, const std::string& rate, std::string first = "")
{
    // An empty first means the default: "1" in Pajek, which numbers its vertices, and "a" in the
    // others.
    if (first.empty()) first = format == GeneralFormat::Pajek ? "1" : "a";
    switch (format) {
    case GeneralFormat::Json:
        return Json("[{\"id\": \"" + first + "\"}, {\"id\": \"b\"}]",
                    "[{\"from\": \"" + first + "\", \"to\": \"b\", \"rate\": " + rate + "}]");
    case GeneralFormat::GraphMl:
        return GraphMl("<node id=\"" + first + "\"/><node id=\"b\"/>\n<edge source=\"" + first +
                       "\" target=\"b\"><data key=\"lr\">" + rate + "</data></edge>\n");
    // GML uses the numbers 0 and 1 and ignores first, so its messages name "the link 0 - 1".
    case GeneralFormat::Gml: return Gml("node [ id 0 ] node [ id 1 ] edge [ source 0 target 1 rate " + rate + " ]\n");
    case GeneralFormat::EdgeList: return first + " b " + rate + "\n";
    // CSV needs a header row naming the source, target and rate columns.
    case GeneralFormat::Csv: return "source,target,rate\n" + first + ",b," + rate + "\n";
    // Pajek lists numbered vertices under *Vertices and gives the rate as a named value on each
    // *Edges line.
    case GeneralFormat::Pajek: return "*Vertices 2\n" + first + " a\n2 b\n*Edges\n" + first + " 2 rate " + rate + "\n";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

// link is how a refusal names the one link of OneLink's file in this format.
struct HostileFormat {
    GeneralFormat format;
    const char* name;
    const char* link;  // how a message names the link
};

// GML names its link by the GML numbers and Pajek by vertex numbers; the others use the ids a and
// b.
const HostileFormat kHostileFormats[] = {
    {GeneralFormat::Json, "JSON", "links[0]"},          {GeneralFormat::GraphMl, "GraphML", "the link a - b"},
    {GeneralFormat::Gml, "GML", "the link 0 - 1"},      {GeneralFormat::EdgeList, "edge list", "the link a - b"},
    {GeneralFormat::Csv, "CSV", "the link a - b"},      {GeneralFormat::Pajek, "Pajek", "the link 1 - 2"},
};

// Returns the refusal's message, or "read" if the text was accepted, so the checks on the message
// fail visibly.
std::string RefusalOf(const std::string& text, GeneralFormat format)
{
    try {
        ParseGeneralNetwork(text, format, GeneralReadOptions{}, "bad.file");
    } catch (const GeneralNetworkFileError& e) {
        return e.what();
    }
    return "read";
}

// NaN, the infinities, 1e-400 (below every subnormal) and 1e999 (past the largest double) are
// refused as link rates in every format.
TEST(HostileNetworkFiles, EveryFormatRefusesARateThatIsNotAFiniteNumber)
{
    for (const HostileFormat& f : kHostileFormats) {
        const bool json = f.format == GeneralFormat::Json;
        for (const char* rate : {"nan", "NaN", "inf", "-inf", "1e-400", "1e999"}) {
            const std::string refusal = RefusalOf(OneLink(f.format, rate), f.format);
            EXPECT_THAT(refusal, HasSubstr("The network file 'bad.file' ")) << f.name << " " << rate;
            // JSON has no nan or inf, and its parser refuses 1e999 itself, so these fail as
            // invalid JSON; 1e-400 parses and reaches the rate check like the other formats.
            if (json && std::string(rate) != "1e-400") {
                EXPECT_THAT(refusal, HasSubstr("is not valid JSON")) << f.name << " " << rate;  // JSON has no such number
                continue;
            }
            EXPECT_THAT(refusal, HasSubstr(f.link)) << f.name << " " << rate;
            // JSON shows the value as written, unquoted; the other formats show it in single
            // quotes.
            EXPECT_THAT(refusal, HasSubstr(json ? std::string(rate) : "'" + std::string(rate) + "'"))
                << f.name << " " << rate;
        }
    }
}

// Subnormal rates are finite numbers and are kept exactly, unlike 1e-400, which is too small for a
// double.
TEST(HostileNetworkFiles, EveryFormatTakesASubnormalRate)
{
    for (const HostileFormat& f : kHostileFormats)
        for (const double rate : {1e-320, 4.9406564584124654e-324}) {
            const GeneralNetwork n =
                ParseGeneralNetwork(OneLink(f.format, FormatRoundTrip(rate)), f.format, GeneralReadOptions{}, "f");
            ASSERT_EQ(n.links.size(), 1u) << f.name;
            // Compared with ==: the very same double, not just a near one.
            EXPECT_EQ(n.links[0].rate, rate) << f.name;
        }
}

TEST(HostileNetworkFiles, GmlKeepsEveryDigitOfANumberBesideAText)
{
    // igraph makes an attribute of texts and numbers all texts, the numbers with 15 digits.
    const GeneralNetwork n = ParseGeneralNetwork(
        Gml("node [ id 0 rate \"1e-4\" ] node [ id 1 rate 6.7771812345678912e-05 ] node [ id 2 ]\n"
            "edge [ source 0 target 1 rate 1.E-05 ] edge [ source 1 target 2 rate \"2e-6\" ]\n"),
        GeneralFormat::Gml, GeneralReadOptions{}, "mixed.gml");
    ASSERT_EQ(n.nodes.size(), 3u);
    // The quoted "1e-4" is read as a number.
    EXPECT_EQ(n.nodes[0].rate, 1e-4);
    // All seventeen digits survive, though the attribute also holds texts.
    EXPECT_EQ(n.nodes[1].rate, 6.7771812345678912e-05);
    // Node 2 has no rate and takes the default node rate, 0.
    EXPECT_EQ(n.nodes[2].rate, 0.0);
    ASSERT_EQ(n.links.size(), 2u);
    // "1.E-05" reads as 1e-5, as in the zoo test.
    EXPECT_EQ(n.links[0].rate, 1e-5);
    EXPECT_EQ(n.links[1].rate, 2e-6);
}

// In every format, a text of nothing, of whitespace alone, of the leading bytes alone, or of those
// bytes and a line end counts as empty.
TEST(HostileNetworkFiles, AnEmptyFileIsRefusedNamingTheFile)
{
    for (const HostileFormat& f : kHostileFormats)
        for (const char* text : {"", " \n\t\r\n", "\xEF\xBB\xBF", "\xEF\xBB\xBF\r\n"})
            EXPECT_THAT(RefusalOf(text, f.format), StartsWith("The network file 'bad.file' is empty"))
                << f.name << " '" << text << "'";
}

// CR and CR LF line ends count lines the same as LF, so each error is still reported at the right
// line, and the same network reads the same whatever ends its lines.
TEST(HostileNetworkFiles, CrAndCrLfEndLinesInEveryFormatOfLines)
{
    const struct {
        const char* name;
        GeneralFormat format;
        // Each case's error lies on the line given by place.
        std::string text;  // LF line ends, and an error where place says
        const char* place;
    } cases[] = {
        {"edge list", GeneralFormat::EdgeList, "# two links\nnode a 1e-4\nnode a 1e-4\n", "line 3"},
        {"CSV, a line break in quotes", GeneralFormat::Csv, "source,target,rate\n\"x\ny\",b,1e-4\nb,c,d,e\n", "line 4"},
        {"Pajek", GeneralFormat::Pajek, "*Vertices 2\n1 a\n1 c\n", "line 3"},
        {"GML", GeneralFormat::Gml, "# made by hand\ngraph [ node [ id 0 ]\nnode [ id 0 ] ]\n", "line 3"},
        {"GraphML", GeneralFormat::GraphMl, "<graphml><graph>\n<node id=\"a\"/>\n<node id=\"a\"/>\n</graph></graphml>\n",
         "line 3"},
    };
    // Replaces each LF with the given end; with "\r\n", a text of n lines ends with n CR LF pairs.
    const auto with_ends = [](std::string text, const char* end) {
        std::string out;
        for (const char c : text) out += c == '\n' ? std::string(end) : std::string(1, c);
        return out;
    };
    for (const auto& c : cases)
        for (const char* end : {"\r", "\r\n"}) {
            const std::string refusal = RefusalOf(with_ends(c.text, end), c.format);
            // end[1] is nonzero only for "\r\n".
            EXPECT_THAT(refusal, HasSubstr(c.place)) << c.name << " " << (end[1] ? "CR LF" : "CR") << ": " << refusal;
        }

    // The same network whatever ends its lines.
    const struct {
        GeneralFormat format;
        std::string text;
    } networks[] = {
        {GeneralFormat::EdgeList, kEdgeList},
        {GeneralFormat::Csv, "source,target,rate\nplant,switch,1e-6\nswitch,depot,2e-6\n"},
        {GeneralFormat::Pajek, "*Vertices 3\n1 plant\n2 switch\n*Edges\n1 2 rate 1e-6\n2 3 rate 2e-6\n"},
        {GeneralFormat::Gml, "# by hand\n" + kGml},
    };
    for (const auto& n : networks) {
        const GeneralNetwork lf = ParseGeneralNetwork(n.text, n.format, GeneralReadOptions{}, "lf");
        // Guards against comparing two empty results and passing on nothing.
        ASSERT_FALSE(lf.links.empty());
        for (const char* end : {"\r", "\r\n"}) {
            const GeneralNetwork other = ParseGeneralNetwork(with_ends(n.text, end), n.format, GeneralReadOptions{}, "cr");
            // Nodes are compared in order and Links sorted, as in the ring test.
            EXPECT_EQ(Nodes(other), Nodes(lf)) << n.text;
            EXPECT_EQ(Links(other), Links(lf)) << n.text;
        }
    }
}

// depth arrays, one in the other.
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(HostileNetworkFiles, JsonNestedPastTheBoundIsRefusedInEveryPlace)
{
    // 100000 levels, far past the bound of 64.
    const std::string deep = Nested(100000);
    std::string objects;
    // 100000 objects, each holding the next under the key "a", with 1 at the centre.
    for (int i = 0; i < 100000; ++i) objects += "{\"a\": ";
    objects += "1" + std::string(100000, '}');
    const struct {
        const char* place;
        std::string text;
    } cases[] = {
        {"at nodes[0][0]", Json(deep, "[]")},
        {"at nodes[1][0]", Json("[{\"id\": \"a\"}, " + deep + "]", "[]")},
        {"at nodes[0].id[0]", Json("[{\"id\": " + deep + "}]", "[]")},
        {"at nodes[0].rate[0]", Json("[{\"id\": \"a\", \"rate\": " + deep + "}]", "[]")},
        {"at nodes[0].label.a.a", Json("[{\"id\": \"a\", \"label\": " + objects + "}]", "[]")},
        {"at links[0][0]", Json("[]", deep)},
        {"at links[0].from[0]", Json("[]", "[{\"from\": " + deep + "}]")},
        {"at colour[0]", Json("[]", "[]", ", \"colour\": " + deep)},
        {"at [0][0]", deep},
    };
    for (const auto& c : cases) {
        const std::string refusal = RefusalOf(c.text, GeneralFormat::Json);
        // The message gives the bound and the path.
        EXPECT_THAT(refusal, HasSubstr("nests arrays and objects more than 64 deep " + std::string(c.place)))
            << c.place;
        // Kept short, though the input is 100000 levels deep.
        EXPECT_LT(refusal.size(), 300u) << c.place;
    }
}

// A key that comes twice in one object is refused, naming the key and the object, at every level:
// in a node, in a link and at the top level.
TEST(HostileNetworkFiles, JsonKeysComeOnceInAnObject)
{
    const struct {
        const char* says;
        std::string text;
    } cases[] = {
        {"the key \"rate\" twice in nodes[1]",
         Json(R"([{"id": "a"}, {"id": "b", "rate": 1e-4, "rate": 0}])", "[]")},
        {"the key \"to\" twice in links[0]",
         Json(R"([{"id": "a"}, {"id": "b"}, {"id": "c"}])", R"([{"from": "a", "to": "b", "to": "c"}])")},
        {"the key \"nodes\" twice in the top level", Json("[]", "[]", R"(, "nodes": [{"id": "x"}])")},
        {"the key \"format\" twice in the top level", Json("[]", "[]", R"(, "format": "velmira-network")")},
    };
    // Each refusal names the repeated key and where it was found.
    for (const auto& c : cases) EXPECT_THAT(RefusalOf(c.text, GeneralFormat::Json), HasSubstr(c.says)) << c.says;
}

TEST(HostileNetworkFiles, AMegabyteValueGivesAShortMessage)
{
    // A mebibyte of '7's, used as a rate, an id, a key, a label or a field, with a trailing "x"
    // where the value must fail to parse.
    const std::string mb(1 << 20, '7');
    const struct {
        GeneralFormat format;
        std::string text;
    } cases[] = {
        {GeneralFormat::Json, OneLink(GeneralFormat::Json, "\"" + mb + "x\"")},
        {GeneralFormat::Json, OneLink(GeneralFormat::Json, "-1", "a" + mb)},
        {GeneralFormat::Json, Json("[{\"id\": \"a\", \"" + mb + "\": 1}]", "[]")},
        {GeneralFormat::GraphMl, OneLink(GeneralFormat::GraphMl, mb + "x")},
        {GeneralFormat::GraphMl, OneLink(GeneralFormat::GraphMl, "-1", "a" + mb)},
        {GeneralFormat::Gml, OneLink(GeneralFormat::Gml, "\"" + mb + "x\"")},
        {GeneralFormat::Gml, Gml("node [ id 0 label \"" + mb + "\" rate -1 ]\n")},
        {GeneralFormat::EdgeList, OneLink(GeneralFormat::EdgeList, mb + "x")},
        {GeneralFormat::EdgeList, OneLink(GeneralFormat::EdgeList, "-1", "a" + mb)},
        {GeneralFormat::EdgeList, "a b {'" + mb + "': x}\n"},
        {GeneralFormat::Csv, OneLink(GeneralFormat::Csv, mb + "x")},
        {GeneralFormat::Csv, OneLink(GeneralFormat::Csv, "-1", "a" + mb)},
        {GeneralFormat::Csv, "a,\"" + mb + "\"x\n"},
        {GeneralFormat::Pajek, OneLink(GeneralFormat::Pajek, mb + "x")},
        {GeneralFormat::Pajek, OneLink(GeneralFormat::Pajek, "-1", "1" + mb)},
        {GeneralFormat::Pajek, "*Vertices 2\n1 \"" + mb + "\n"},
    };
    for (const auto& c : cases) {
        const std::string refusal = RefusalOf(c.text, c.format);
        // Only the first 200 bytes are printed with a failure, so a wrong message of a megabyte
        // stays readable.
        const std::string start = refusal.substr(0, 200);
        EXPECT_THAT(refusal, HasSubstr("The network file 'bad.file' ")) << start;
        // The message cuts the long value short: the '7's break off, followed by the bytes the
        // test names.
        EXPECT_THAT(refusal, HasSubstr("7777\xE2\x80\xA6")) << start;
        // Every message stays under 400 bytes, whichever format and whichever place the long value
        // sits in.
        EXPECT_LT(refusal.size(), 400u) << start;
    }
}

TEST(HostileNetworkFiles, ControlCharactersInAnIdAreEscapedInTheMessage)
{
    // XML 1.0 holds no C0 control but tab and line ends; it holds C1 controls.
    const std::string c0 = "a\x1b[2J\x1b]0;owned\x07";
    // The test names C1 here; split into two literals, so "2J" is not read as more hex digits of
    // the escape.
    const std::string c1 = "a\xC2\x9B" "2J";
    const struct {
        GeneralFormat format;
        std::string text;
        std::string shown;
    } cases[] = {
        {GeneralFormat::Json, OneLink(GeneralFormat::Json, "-1", "a\\u001b[2J\\u001b]0;owned\\u0007"),
         "a\\x1b[2J\\x1b]0;owned\\x07"},
        {GeneralFormat::GraphMl, OneLink(GeneralFormat::GraphMl, "-1", c1), "a\\u009b2J"},
        {GeneralFormat::Gml, Gml("node [ id 0 label \"" + c0 + "\" rate -1 ]\n"), "a\\x1b[2J\\x1b]0;owned\\x07"},
        {GeneralFormat::EdgeList, OneLink(GeneralFormat::EdgeList, "-1", c0), "a\\x1b[2J\\x1b]0;owned\\x07"},
        {GeneralFormat::Csv, OneLink(GeneralFormat::Csv, "-1", c0 + c1), "a\\x1b[2J\\x1b]0;owned\\x07a\\u009b2J"},
        {GeneralFormat::Pajek, "*Vertices 2\n1 a\n2 b\n*Edges\n1 " + c0 + "\n", "a\\x1b[2J\\x1b]0;owned\\x07"},
    };
    for (const auto& c : cases) {
        // The ids hold control bytes, and each rate is -1, which every format refuses.
        const std::string refusal = RefusalOf(c.text, c.format);
        EXPECT_THAT(refusal, HasSubstr(c.shown)) << refusal;
        // None of the raw control bytes may reach the message.
        EXPECT_EQ(refusal.find_first_of("\x1b\x07"), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find("\xC2\x9B"), std::string::npos) << refusal;
    }
}

#ifdef VELMIRA_EXAMPLES_DIR
// Built only when VELMIRA_EXAMPLES_DIR is defined. The example files, JSON, GraphML, GML, edge
// list and Pajek, hold the same ten nodes and fourteen links, and the CSV file gives the same
// rates whether they are read directly or worked out from lengths.
TEST(GeneralNetworkExamples, EveryFormatHoldsTheSameNetwork)
{
    const std::string folder = VELMIRA_EXAMPLES_DIR;
    const GeneralNetwork json = ReadGeneralNetworkFile(folder + "/network.json", GeneralReadOptions{});
    ASSERT_EQ(json.nodes.size(), 10u);
    EXPECT_EQ(json.links.size(), 14u);
    EXPECT_EQ(json.nodes[0].id, "plant");
    // Every example node has both coordinates.
    for (const GeneralNode& node : json.nodes) EXPECT_TRUE(node.x && node.y) << node.id;
    for (const char* name : {"network.graphml", "network.gml", "network.edges", "network.net"}) {
        const GeneralNetwork other = ReadGeneralNetworkFile(folder + "/" + name, GeneralReadOptions{});
        // Every format keeps the nodes in the file's order; igraph may swap a link's ends.
        EXPECT_EQ(Nodes(other), Nodes(json)) << name;
        EXPECT_EQ(Links(other), Links(json)) << name;
        // An example file that needs a note fails here.
        EXPECT_THAT(other.notes, IsEmpty()) << name;
    }
    // The CSV file holds the links, with their lengths beside their rates.
    GeneralReadOptions by_length;
    by_length.link_rate_per_length = 2e-8;
    by_length.length_attribute = "km";
    for (const GeneralReadOptions& options : {GeneralReadOptions{}, by_length}) {
        const GeneralNetwork csv = ReadGeneralNetworkFile(folder + "/network.csv", options);
        // The CSV file holds the links in the JSON file's order, so links are compared by index.
        ASSERT_EQ(csv.links.size(), json.links.size());
        for (size_t e = 0; e < json.links.size(); ++e)
            EXPECT_NEAR(csv.links[e].rate, json.links[e].rate, 1e-9 * json.links[e].rate) << e;
    }
}
#endif

}  // namespace
