// GraphML in the shapes yEd, Gephi and Cytoscape write it (small fixtures
// made by hand after files those tools save): labels, positions and rates
// where each tool keeps them, and nothing from what only draws the graph.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/general_network_file.h"

namespace velmira {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const char* kYed = R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns" xmlns:y="http://www.yworks.com/xml/graphml"
 xmlns:yed="http://www.yworks.com/xml/yed/3">
  <!--Created by yEd 3.22-->
  <key attr.name="Description" attr.type="string" for="graph" id="d0"/>
  <key for="port" id="d1" yfiles.type="portgraphics"/>
  <key attr.name="rate" attr.type="double" for="node" id="d4">
    <default><![CDATA[1.0E-5]]></default>
  </key>
  <key attr.name="description" attr.type="string" for="node" id="d6"/>
  <key for="node" id="d7" yfiles.type="nodegraphics"/>
  <key for="graphml" id="d8" yfiles.type="resources"/>
  <key attr.name="rate" attr.type="double" for="edge" id="d9"/>
  <key for="edge" id="d12" yfiles.type="edgegraphics"/>
  <graph edgedefault="directed" id="G">
    <data key="d0"/>
    <node id="n0">
      <data key="d4"><![CDATA[2.0E-4]]></data>
      <data key="d7">
        <y:ShapeNode>
          <y:Geometry height="30.0" width="40.0" x="100.0" y="200.0"/>
          <y:Fill color="#FFCC00" transparent="false"/>
          <y:NodeLabel alignment="center" autoSizePolicy="content" visible="true" xml:space="preserve">Plant A<y:LabelModel><y:SmartNodeLabelModel distance="4.0"/></y:LabelModel></y:NodeLabel>
          <y:Shape type="rectangle"/>
        </y:ShapeNode>
      </data>
    </node>
    <node id="n1">
      <data key="d7">
        <y:GenericNode configuration="com.yworks.flowchart.process">
          <y:Geometry height="10.0" width="10.0" x="-5.0" y="15.0"/>
          <y:NodeLabel>Depot</y:NodeLabel>
        </y:GenericNode>
      </data>
    </node>
    <edge id="e0" source="n0" target="n1">
      <data key="d9"><![CDATA[3.0E-6]]></data>
      <data key="d12">
        <y:PolyLineEdge>
          <y:Path sx="0.0" sy="0.0" tx="0.0" ty="0.0"/>
          <y:EdgeLabel>fibre</y:EdgeLabel>
          <y:Arrows source="none" target="standard"/>
        </y:PolyLineEdge>
      </data>
    </edge>
  </graph>
  <data key="d8"><y:Resources/></data>
</graphml>
)";

const char* kGephi = R"(<?xml version="1.0" encoding="UTF-8"?><graphml xmlns="http://graphml.graphdrawing.org/xmlns">
<key attr.name="label" attr.type="string" for="node" id="label"/>
<key attr.name="Edge Label" attr.type="string" for="edge" id="edgelabel"/>
<key attr.name="weight" attr.type="double" for="edge" id="weight"/>
<key attr.name="r" attr.type="int" for="node" id="r"/>
<key attr.name="x" attr.type="float" for="node" id="x"/>
<key attr.name="y" attr.type="float" for="node" id="y"/>
<key attr.name="size" attr.type="float" for="node" id="size"/>
<key attr.name="mtbf" attr.type="double" for="edge" id="mtbf"/>
<graph edgedefault="undirected">
<node id="0">
<data key="label">Plant</data>
<data key="size">10.0</data>
<data key="r">153</data>
<data key="x">-41.5</data>
<data key="y">12.25</data>
</node>
<node id="1">
<data key="label">Depot</data>
<data key="x">3.0</data>
<data key="y">0.25</data>
</node>
<edge id="0" source="0" target="1">
<data key="weight">1.0</data>
<data key="mtbf">5000</data>
</edge>
</graph>
</graphml>
)";

// Cytoscape gives a node key and an edge key the same id, and its networks have directions.
const char* kCytoscape = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
    <key id="name" for="graph" attr.name="name" attr.type="string"/>
    <key id="name" for="node" attr.name="name" attr.type="string"/>
    <key id="shared name" for="node" attr.name="shared name" attr.type="string"/>
    <key id="SUID" for="node" attr.name="SUID" attr.type="long"/>
    <key id="selected" for="node" attr.name="selected" attr.type="boolean"/>
    <key id="name" for="edge" attr.name="name" attr.type="string"/>
    <key id="interaction" for="edge" attr.name="interaction" attr.type="string"/>
    <key id="rate" for="edge" attr.name="rate" attr.type="double"/>
    <graph edgedefault="directed">
        <data key="name">Grid</data>
        <node id="52">
            <data key="name">Plant</data>
            <data key="shared name">Plant</data>
            <data key="SUID">52</data>
            <data key="selected">false</data>
        </node>
        <node id="53">
            <data key="name">Depot</data>
            <data key="SUID">53</data>
        </node>
        <edge source="52" target="53">
            <data key="name">Plant (pp) Depot</data>
            <data key="interaction">pp</data>
            <data key="rate">4.0E-6</data>
        </edge>
    </graph>
</graphml>
)";

TEST(GraphMlShapes, YedKeepsLabelsGeometryAndKeyDefaults)
{
    const GeneralNetwork n = ParseGeneralNetwork(kYed, GeneralFormat::GraphMl, GeneralReadOptions{}, "yed.graphml");
    ASSERT_EQ(n.nodes.size(), 2u);
    EXPECT_EQ(n.nodes[0].id, "n0");
    EXPECT_EQ(n.nodes[0].label, "Plant A");
    EXPECT_EQ(n.nodes[1].label, "Depot");
    // The centre of each node's box.
    EXPECT_EQ(n.nodes[0].x, 120.0);
    // n0's box is 40 wide and 30 high with its corner at (100, 200), so the centre is 100 + 40/2 =
    // 120 across and 200 + 30/2 = 215 down.
    EXPECT_EQ(n.nodes[0].y, 215.0);
    // n1's box is 10 by 10 at (-5, 15), so its centre is -5 + 5 = 0 across and 15 + 5 = 20 down,
    // on the next line.
    EXPECT_EQ(n.nodes[1].x, 0.0);
    EXPECT_EQ(n.nodes[1].y, 20.0);
    // n0 has its own d4 value, 2.0E-4, which takes the place of the key's default.
    EXPECT_EQ(n.nodes[0].rate, 2e-4);
    // n1 has no d4 data, so its rate must come from the default inside the d4 key.
    EXPECT_EQ(n.nodes[1].rate, 1e-5) << "the key's default";
    ASSERT_EQ(n.links.size(), 1u);
    // The edge rate comes from d9, the edge's key of the same attribute name 'rate', not from the
    // node key d4.
    EXPECT_EQ(n.links[0].rate, 3e-6);
    // The graph's edgedefault is directed, which yields exactly one note; the port, resource and
    // graphics keys must add no note of their own.
    EXPECT_THAT(n.notes, ElementsAre(HasSubstr("have directions")));
    // Node n1 counts among the 2 nodes although only the key's default gave it a rate.
    EXPECT_THAT(n.rate_rules, ElementsAre("node rates: 2 nodes from the attribute 'rate'",
                                          "link rates: 1 link from the attribute 'rate'"));
}

// Gephi keeps the label, x and y as plain attributes, and its edge has a weight and an mtbf but no
// rate.
TEST(GraphMlShapes, GephiKeepsLabelsPositionsAndAttributes)
{
    GeneralReadOptions options;
    // Naming 'mtbf' as the link attribute turns its value into a rate; at 163, 5000 becomes
    // 1/5000, and the weight 1.0 is not taken as a rate.
    options.link_mtbf_attribute = "mtbf";
    const GeneralNetwork n = ParseGeneralNetwork(kGephi, GeneralFormat::GraphMl, options, "gephi.graphml");
    ASSERT_EQ(n.nodes.size(), 2u);
    // The label 'Plant' and the id '0' are joined as 'Plant (0)'.
    EXPECT_EQ(DisplayName(n.nodes[0]), "Plant (0)");
    // The x and y attributes place the nodes on a plane.
    EXPECT_EQ(n.coordinates, Coordinates::Plane);
    EXPECT_EQ(n.nodes[0].x, -41.5);
    EXPECT_EQ(n.nodes[1].y, 0.25);
    ASSERT_EQ(n.links.size(), 1u);
    EXPECT_EQ(n.links[0].rate, 1.0 / 5000);
    // This graph is undirected, so unlike the yEd and Cytoscape fixtures it gets no note about
    // directions.
    EXPECT_TRUE(n.notes.empty());
}

// A start tag of the element with `count` attributes, the first of them its id
// or its ends.
std::string Tag(const std::string& element, size_t count)
{
    // A node's first attribute is id="b", while an edge spends two on source="a" and target="b",
    // so Tag("node", 3) is <node id="b" a1="1" a2="1"/>.
    std::string tag = "<" + element + (element == "node" ? " id=\"b\"" : " source=\"a\" target=\"b\"");
    // Counting starts after the attributes already written, so the tag holds exactly count
    // attributes.
    for (size_t i = element == "node" ? 1 : 2; i < count; ++i) tag += " a" + std::to_string(i) + "=\"1\"";
    return tag + "/>";
}

std::string Document(const std::string& body)
{
    return "<graphml>\n<graph>\n<node id=\"a\"/>" + body + "\n</graph>\n</graphml>\n";
}

// The limit is 1000 attributes per element: 1000 is read, and 1001 or more is refused with the
// line and the element's name.
TEST(GraphMlShapes, AnElementHoldsAtMostAThousandAttributes)
{
    // The 2000-attribute tag is used only where it is text, inside a comment, a CDATA section or
    // an attribute's value, and each of those documents must still be read; for the value, substr
    // drops the leading '<' and the trailing '/>'.
    const std::string crowded = Tag("node", 2000);
    const struct {
        const char* label;
        std::string text;
        std::vector<const char*> refused;  // none: read
    } cases[] = {
        {"a node of 1000", Document(Tag("node", 1000)), {}},
        {"an edge of 1000", Document("<node id=\"b\"/>" + Tag("edge", 1000)), {}},
        {"a node of 1001", Document(Tag("node", 1001)), {"line 3", "the <node> has more than 1000 attributes"}},
        {"an edge of 1001, on line 4", Document("<node id=\"b\"/>\n" + Tag("edge", 1001)), {"line 4", "<edge>"}},
        {"a node of 200000", Document(Tag("node", 200000)), {"line 3", "<node>", "at most 1000"}},
        {"in a comment", Document("<!-- " + crowded + " --><node id=\"b\"/>"), {}},
        {"in CDATA", Document("<node id=\"b\"><data key=\"d\"><![CDATA[" + crowded + "]]></data></node>"), {}},
        {"in an attribute's value", Document("<node id=\"b\" note='" + crowded.substr(1, crowded.size() - 3) + "'/>"),
         {}},
    };
    for (const auto& c : cases) {
        try {
            // Each accepted document holds node "a" and node "b", hence the two nodes checked
            // below.
            const GeneralNetwork n = ParseGeneralNetwork(c.text, GeneralFormat::GraphMl, GeneralReadOptions{}, "w.graphml");
            EXPECT_TRUE(c.refused.empty()) << c.label << ": read";
            EXPECT_EQ(n.nodes.size(), 2u) << c.label;
        } catch (const GeneralNetworkFileError& e) {
            // A refusal is right only when the case lists parts, and every listed part must appear
            // in the message.
            EXPECT_FALSE(c.refused.empty()) << c.label << ": " << e.what();
            for (const char* part : c.refused) EXPECT_THAT(e.what(), HasSubstr(part)) << c.label;
        }
    }
}

// Thousands of <data> in an element, thousands of keys with defaults times
// thousands of nodes: each value where it belongs.
TEST(GraphMlShapes, ManyValuesAndDefaultsReadEachWhereItBelongs)
{
    // Key r gives every node the rate 3e-4 by default, and keys k0 to k1999 give attribute aK the
    // default K.
    std::string keys = "<key id=\"r\" for=\"node\" attr.name=\"rate\"><default>3e-4</default></key>\n";
    for (int k = 0; k < 2000; ++k)
        keys += "<key id=\"k" + std::to_string(k) + "\" for=\"node\" attr.name=\"a" + std::to_string(k) +
                "\"><default>" + std::to_string(k) + "</default></key>\n";
    std::string data;
    // The 20000 u-keys are declared by no key element, and each carries the text x.
    for (int k = 0; k < 20000; ++k) data += "<data key=\"u" + std::to_string(k) + "\">x</data>";
    // n0 carries all 20000 u-values before its own r value of 1e-4.
    std::string nodes = "<node id=\"n0\">" + data + "<data key=\"r\">1e-4</data></node>\n";
    // Nodes n1 to n1999 carry no data, so they get only the keys' defaults; with n0 that makes
    // 2000 nodes.
    for (int v = 1; v < 2000; ++v) nodes += "<node id=\"n" + std::to_string(v) + "\"/>\n";
    const std::string text = "<graphml>\n" + keys + "<graph>\n" + nodes + "</graph>\n</graphml>\n";
    const struct {
        const char* attribute;
        double first, others;  // the rates of n0 and of the rest; first below 0: refused
    } cases[] = {
        {"rate", 1e-4, 3e-4},  // n0's own, the rest the key's default
        {"a1999", 1999.0, 1999.0},  // the last key's default for every node
        {"u19999", -1.0, 0.0},  // n0's last value, "x", is no rate
    };
    for (const auto& c : cases) {
        GeneralReadOptions options;
        options.node_rate_attribute = c.attribute;
        options.node_rate_attribute_given = true;
        options.node_rate_given = true;
        try {
            const GeneralNetwork n = ParseGeneralNetwork(text, GeneralFormat::GraphMl, options, "many.graphml");
            ASSERT_EQ(n.nodes.size(), 2000u);
            EXPECT_EQ(n.nodes[0].rate, c.first) << c.attribute;
            // ASSERT stops at the first node that differs, so one bad default does not report 1999
            // failures.
            for (size_t v = 1; v < n.nodes.size(); ++v) ASSERT_EQ(n.nodes[v].rate, c.others) << c.attribute << " " << v;
        } catch (const GeneralNetworkFileError& e) {
            // Only the u19999 case, marked by a first rate below zero, may be refused, because its
            // value x is no number and u19999 has no default.
            EXPECT_LT(c.first, 0.0) << c.attribute << ": " << e.what();
            EXPECT_THAT(e.what(), HasSubstr("the node 'n0' has 'x' in the attribute 'u19999'"));
        }
    }
}

TEST(GraphMlShapes, CytoscapeKeysOfOneIdForNodesAndEdges)
{
    // Cytoscape uses the id "name" for a graph key, a node key and an edge key, so each data
    // element must be matched by its element's kind as well.
    const GeneralNetwork n = ParseGeneralNetwork(kCytoscape, GeneralFormat::GraphMl, GeneralReadOptions{}, "c.graphml");
    ASSERT_EQ(n.nodes.size(), 2u);
    // Node labels come from the node-side "name" key, not from the graph's "Grid".
    EXPECT_EQ(DisplayName(n.nodes[0]), "Plant (52)");
    EXPECT_EQ(DisplayName(n.nodes[1]), "Depot (53)");
    // Looking up the label "Depot" finds the second node, index 1.
    EXPECT_EQ(RequireNode(n, "Depot", "end"), 1);
    ASSERT_EQ(n.links.size(), 1u);
    // The edge has no id, and its rate still comes from the edge key 'rate'.
    EXPECT_EQ(n.links[0].rate, 4e-6);
    EXPECT_THAT(n.notes, ElementsAre(HasSubstr("have directions")));
}

}  // namespace
}  // namespace velmira
