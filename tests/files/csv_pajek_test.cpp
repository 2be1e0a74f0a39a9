// The readers of CSV edge lists and Pajek files, and the attributes networkx
// writes after an edge list's two ids.
#include "files/general_network_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace velmira;

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A link by its ends' ids as the file gives them, in the file's order.
struct Link {
    // The end's id as the file spells it, taken from the node's id rather than its index, so that
    // expectations can be written as they appear in the text.
    std::string from;
    std::string to;
    // Compared with exact equality in operator==, so an expected rate must equal the read double
    // bit for bit, not merely come close to it.
    double rate;
    // std::tie compares the three members in order, which is what EXPECT_EQ and the ElementsAre
    // matchers use on Links.
    bool operator==(const Link& o) const { return std::tie(from, to, rate) == std::tie(o.from, o.to, o.rate); }
};

// Lets gtest print a Link in a failure message as "from - to @ rate" instead of a dump of its
// bytes.
std::ostream& operator<<(std::ostream& out, const Link& link)
{
    return out << link.from << " - " << link.to << " @ " << link.rate;
}

// Turns the parsed links, which hold node indices, into Links by looking each index up in
// network.nodes. at() throws std::out_of_range for an index past the node list, so a bad index
// fails the test instead of reading past the vector.
std::vector<Link> Links(const GeneralNetwork& network)
{
    std::vector<Link> links;
    for (const GeneralLink& link : network.links)
        links.push_back(Link{network.nodes.at(size_t(link.from)).id, network.nodes.at(size_t(link.to)).id, link.rate});
    return links;
}

// Node ids in the network's order. The expected lists in the cases give them in order of first
// appearance, the source end before the target end; Pajek gives them as 1 to N.
std::vector<std::string> Ids(const GeneralNetwork& network)
{
    std::vector<std::string> ids;
    for (const GeneralNode& node : network.nodes) ids.push_back(node.id);
    return ids;
}

// The default link rate, so that a link whose rate the reader lost shows.
constexpr double kDefault = 5e-7;

// Options every test starts from. Only link_rate is set, to kDefault, so a link that got no rate
// from the file shows as 5e-7.
GeneralReadOptions Defaults()
{
    GeneralReadOptions options;
    options.link_rate = kDefault;
    return options;
}

// Names the attribute whose value is a link's rate and marks it as given. The EdgeListAttributes
// tests show that a link lacking that attribute is then refused.
GeneralReadOptions LinkRateFrom(const char* attribute)
{
    GeneralReadOptions options = Defaults();
    options.link_rate_attribute = attribute;
    options.link_rate_attribute_given = true;
    return options;
}

// Parses text, expecting a GeneralNetworkFileError, and returns its message. When parsing succeeds
// it returns the word "read", so a test that expects an error fails showing "read" instead of
// passing. Any other exception type escapes to gtest.
std::string ErrorOf(const std::string& text, GeneralFormat format, const GeneralReadOptions& options = Defaults())
{
    try {
        // The parsed network is dropped, since only whether and how the call throws matters.
        // "bad.file" is the name that ExpectRefused looks for in the message.
        ParseGeneralNetwork(text, format, options, "bad.file");
    } catch (const GeneralNetworkFileError& e) {
        return e.what();
    }
    return "read";
}

// One file that must parse: a label for failure messages, the text and options, and the ids and
// links expected, in order.
struct ReadCase {
    const char* label;
    std::string text;
    GeneralReadOptions options;
    std::vector<std::string> ids;
    std::vector<Link> links;
};

// Parses c.text in the given format under the name "good.file". A throw from the parser fails the
// test as an uncaught exception, not as a mismatch.
void ExpectReads(const ReadCase& c, GeneralFormat format)
{
    const GeneralNetwork n = ParseGeneralNetwork(c.text, format, c.options, "good.file");
    // The ids are compared as whole vectors, so both order and count must match.
    EXPECT_EQ(Ids(n), c.ids) << c.label;
    EXPECT_THAT(Links(n), ElementsAreArray(c.links)) << c.label;
}

// One file that must be refused. Its parts are substrings the message must hold, such as the line
// number and the offending token.
struct BadCase {
    const char* label;
    std::string text;
    std::vector<const char*> parts;
};

// Checks that the message starts with the common prefix naming "bad.file" and a place, then that
// each part appears somewhere in it; the order of the parts is not checked. A file that parses
// gives "read", which fails the prefix check.
void ExpectRefused(const BadCase& c, GeneralFormat format)
{
    const std::string message = ErrorOf(c.text, format);
    EXPECT_THAT(message, HasSubstr("The network file 'bad.file' has an error at ")) << c.label;
    for (const char* part : c.parts) EXPECT_THAT(message, HasSubstr(part)) << c.label;
}

// CSV

TEST(CsvEdgeList, ReadsEachSeparatorQuotingAndHeader)
{
    // A column is read as an MTBF through link_mtbf_attribute. The case that uses it expects 8760
    // to become a rate of 1.0 / 8760.0.
    GeneralReadOptions mtbf = Defaults();
    mtbf.link_mtbf_attribute = "MTBF";
    // A header is recognised only when it names both ends: source/target, from/to, u/v or src/dst,
    // in any letter case and any column order. "from,weight" lacks an end, so it is read as data.
    // A row without a third field gets kDefault.
    const ReadCase cases[] = {
        {"networkx, no header", "0,1,3e-06\n1,2\n2,3,1e-06\n", Defaults(), {"0", "1", "2", "3"},
         {{"0", "1", 3e-6}, {"1", "2", kDefault}, {"2", "3", 1e-6}}},
        {"semicolons, decimal comma", "a;b;0,001\r\nb;c;2e-4\r\n", Defaults(), {"a", "b", "c"},
         {{"a", "b", 0.001}, {"b", "c", 2e-4}}},
        {"tabs, decimal comma, spaces kept in ids", "a b\tc\t0,5\nc\td\n", Defaults(), {"a b", "c", "d"},
         {{"a b", "c", 0.5}, {"c", "d", kDefault}}},
        {"commas in ids of a semicolon file stay", "source;target;rate;note\nx,1;y;1,5e-3;\n", Defaults(),
         {"x,1", "y"}, {{"x,1", "y", 1.5e-3}}},
        {"quotes hold separators, quotes and newlines", "\"New York, NY\",\"the \"\"hub\"\"\",1e-4\n\"two\nlines\",b\n",
         Defaults(), {"New York, NY", "the \"hub\"", "two\nlines", "b"},
         {{"New York, NY", "the \"hub\"", 1e-4}, {"two\nlines", "b", kDefault}}},
        {"unquoted fields trimmed, quoted kept", "  a  ,  \" b \"  , 2e-4 \n", Defaults(), {"a", " b "},
         {{"a", " b ", 2e-4}}},
        {"header in any order", "rate,Target,SOURCE\n1e-4,b,a\n2e-4,c,b\n", Defaults(), {"a", "b", "c"},
         {{"a", "b", 1e-4}, {"b", "c", 2e-4}}},
        {"header's other names", "u;v;rate\nx;y;3e-4\n", Defaults(), {"x", "y"}, {{"x", "y", 3e-4}}},
        {"Gephi's header", "Source,Target,Type,Id,Label,Weight\na,b,Undirected,0,,1.5\nb,c,Undirected,1,,2\n",
         LinkRateFrom("Weight"), {"a", "b", "c"}, {{"a", "b", 1.5}, {"b", "c", 2.0}}},
        {"byte order mark, blank rows, an MTBF column", "\xEF\xBB\xBF\n From ; To ; MTBF\n\n;;\n x ; y ; 8760\n",
         mtbf, {"x", "y"}, {{"x", "y", 1.0 / 8760.0}}},
        {"a short row keeps the rest absent", "src,dst,rate,length\na,b\nb,c,4e-4\n", Defaults(), {"a", "b", "c"},
         {{"a", "b", kDefault}, {"b", "c", 4e-4}}},
        {"a header without both ends is a row", "from,weight\nto,1e-4\n", Defaults(), {"from", "weight", "to", "1e-4"},
         {{"from", "weight", kDefault}, {"to", "1e-4", kDefault}}},
        {"only a header", "source,target,rate\n", Defaults(), {}, {}},
    };
    // The separator is never passed to the reader; it is found in the text. The cases show that a
    // comma inside a number is a decimal point only when the separator is not a comma.
    for (const ReadCase& c : cases) ExpectReads(c, GeneralFormat::Csv);
}

TEST(CsvEdgeList, ReadsEveryOtherColumnAsAnAttribute)
{
    // A tab-separated file whose header is node1/node2 with two extra columns. lambda and km are
    // read as attributes under those names, with decimal commas: 2,5e-4 and 12,5.
    const std::string text = "node1\tnode2\tlambda\tkm\nA\tB\t2,5e-4\t12,5\n";
    EXPECT_THAT(Links(ParseGeneralNetwork(text, GeneralFormat::Csv, LinkRateFrom("lambda"), "a.tsv")),
                ElementsAre(Link{"A", "B", 2.5e-4}));
    // The rate becomes link_rate_per_length times the km attribute: 1e-5 × 12.5 = 1.25e-4.
    GeneralReadOptions by_length = Defaults();
    by_length.link_rate_per_length = 1e-5;
    by_length.length_attribute = "km";
    EXPECT_THAT(Links(ParseGeneralNetwork(text, GeneralFormat::Csv, by_length, "a.tsv")),
                ElementsAre(Link{"A", "B", 1e-5 * 12.5}));
}

// A Type column of Directed, or a directed column holding true in any letter case, makes the
// reader add a note. Every link still comes back with directed false.
TEST(CsvEdgeList, NotesLinksWithDirectionsOnce)
{
    const struct {
        const char* text;
        bool directed;
    } cases[] = {
        {"Source,Target,Type\na,b,Directed\nb,c,Directed\n", true},
        {"source,target,directed\na,b,false\nb,c,True\nc,a,true\n", true},
        {"Source,Target,Type\na,b,Undirected\n", false},
        {"source,target,directed\na,b,false\n", false},
        {"a,b,Directed\n", false},  // without a header the third column is the rate
    };
    for (const auto& c : cases) {
        GeneralReadOptions options = Defaults();
        options.link_rate_attribute = "none";  // the third column of the last case is no rate then
        const GeneralNetwork n = ParseGeneralNetwork(c.text, GeneralFormat::Csv, options, "d.csv");
        // The note must match this text exactly. Counting it checks that it was added once, not
        // once per directed link: the second case has two directed links and still expects one.
        const auto said = std::count(n.notes.begin(), n.notes.end(),
                                     "the file's links have directions; each was read as joining both ways");
        EXPECT_EQ(said, c.directed ? 1 : 0) << c.text;
        for (const GeneralLink& link : n.links) EXPECT_FALSE(link.directed) << c.text;
    }
}

TEST(CsvEdgeList, RefusesBadRowsNamingTheLine)
{
    // A header fixes the number of columns, so a longer row is refused naming the header's line.
    // Without a header a row may have two or three fields, and four is refused with a hint about a
    // header.
    const BadCase cases[] = {
        {"no separator", "a b 1e-4\nb c\n", {"line 1", "no separator", ".edges"}},
        {"no separator after blank lines", "\n \r\n\"New York\" b\n", {"line 3", "no separator"}},
        {"headerless row too long", "a,b\nb,c,1e-4,7\n", {"line 2", "4 fields", "header"}},
        {"one field", "a,b\n\nc\n", {"line 3", "1 field", "FROM and TO"}},
        {"more fields than the header", "source,target\na,b\nb,c,d\n", {"line 3", "3 fields", "2 columns", "line 1"}},
        {"no target value", "weight;source;target\n1;a\n", {"line 2", "2 fields", "'target'"}},
        {"quote never closed", "a,b\nb,\"c\n\nd\n", {"line 2", "no closing"}},
        {"text after a closing quote", "a,b\n\"b\"c,d\n", {"line 2", "\"b\"", "'c'"}},
        {"lines count quoted newlines", "\"a\nb\",c\n\"d\",\"e\n\",f,g,h\n", {"line 3", "5 fields"}},
        {"rate not a number", "a,b\nb,c,fast\n", {"line 2", "'fast'", "not a number"}},
        {"decimal comma in a comma file", "a,b,\"0,5\"\n", {"line 1", "'0,5'", "not a number"}},
        {"negative rate", "a;b;-0,5\n", {"line 1", "a - b", "-0.5"}},
        {"empty id", "source,target\na,\n", {"line 2", "empty id"}},
        {"a column named twice", "source,target,w,rate,w\n", {"line 1", "'w' twice", "columns 3 and 5"}},
    };
    for (const BadCase& c : cases) ExpectRefused(c, GeneralFormat::Csv);
}

// Pajek

// As networkx 2.8's write_pajek writes a graph whose nodes have positions
// and one edge a string attribute "rate".
const char* kNetworkxPajek = "*vertices 3\n"
                             "1 \"Amsterdam NL\" 0.1 0.2 ellipse\n"
                             "2 b 0.0 0.0 ellipse\n"
                             "3 c 0.0 0.0 ellipse\n"
                             "*edges\n"
                             "1 2 3.0\n"
                             "2 3 1.0 rate 3e-6\n";

// Vertices are the ids "1" to N whether listed or not; a vertex line only adds a label and a
// position. In the networkx file, the number after a link's ends is a weight, not a rate, unless
// "weight" is named as the rate attribute.
TEST(Pajek, ReadsVerticesLinksAndAttributes)
{
    GeneralReadOptions node_rates = Defaults();
    node_rates.node_rate_attribute = "r";
    // In *Edgeslist a line is a vertex followed by its neighbours, so "1 2 3 4" gives three links.
    // A line holding only "4" gives none, and blank lines are skipped.
    const ReadCase cases[] = {
        {"networkx", kNetworkxPajek, Defaults(), {"1", "2", "3"}, {{"1", "2", kDefault}, {"2", "3", 3e-6}}},
        {"networkx, the values as rates", kNetworkxPajek, LinkRateFrom("weight"), {"1", "2", "3"},
         {{"1", "2", 3.0}, {"2", "3", 1.0}}},
        {"igraph", "*Vertices 3\n*Edges\n1 2\n2 3\n1 2\n", Defaults(), {"1", "2", "3"},
         {{"1", "2", kDefault}, {"2", "3", kDefault}, {"1", "2", kDefault}}},
        {"vertices not listed exist", "*Vertices 5\n4 \"d\"\n*Edges\n4 2\n", Defaults(), {"1", "2", "3", "4", "5"},
         {{"4", "2", kDefault}}},
        {"vertices listed in any order", "*Vertices 3\n3 c\n1 a\n*Edges\n3 1 2\n", LinkRateFrom("weight"),
         {"1", "2", "3"}, {{"3", "1", 2.0}}},
        {"lists", "*Vertices 4\n*Edgeslist\n1 2 3 4\n\n2 3\n4\n", Defaults(), {"1", "2", "3", "4"},
         {{"1", "2", kDefault}, {"1", "3", kDefault}, {"1", "4", kDefault}, {"2", "3", kDefault}}},
        {"comments, letter case, CRLF, two modes, pairs",
         "*Network grid\r\n% made by hand\r\n*VERTICES 2 1\r\n  1 \"a b\" 0.5 0.25 0.0 Box ic Red\r\n2 b\r\n"
         "*EDGES\r\n1 2 2.5 c Blue rate 3e-6 \r\n",
         Defaults(), {"1", "2"}, {{"1", "2", 3e-6}}},
        {"a pair without the value", "*Vertices 2\n*Edges\n1 2 rate 4e-6\n", Defaults(), {"1", "2"},
         {{"1", "2", 4e-6}}},
        {"no vertices", "*Vertices 0\n*Edges\n", Defaults(), {}, {}},
        {"a network named in words, two modes", "*Network the grid of 2024\n*Vertices 3 2\n*Edges\n1 3\n", Defaults(),
         {"1", "2", "3"}, {{"1", "3", kDefault}}},
    };
    for (const ReadCase& c : cases) ExpectReads(c, GeneralFormat::Pajek);
}

// The label, x and y come from the vertex line after the id. kNetworkxPajek's positions make the
// network's coordinates Plane.
TEST(Pajek, GivesLabelsPositionsAndNodeAttributes)
{
    GeneralReadOptions options = Defaults();
    options.node_rate_attribute = "lambda";
    const GeneralNetwork n = ParseGeneralNetwork(kNetworkxPajek, GeneralFormat::Pajek, options, "nx.net");
    ASSERT_EQ(n.nodes.size(), 3u);
    EXPECT_EQ(n.nodes[0].label, "Amsterdam NL");
    EXPECT_EQ(n.nodes[1].label, "b");
    EXPECT_EQ(n.nodes[0].x, 0.1);
    EXPECT_EQ(n.nodes[0].y, 0.2);
    EXPECT_EQ(n.nodes[2].x, 0.0);
    EXPECT_EQ(n.coordinates, Coordinates::Plane);

    // networkx writes a node's string attributes as pairs after the shape.
    const GeneralNetwork pairs = ParseGeneralNetwork(
        "*Vertices 4\n1 \"x y\" 3 4 0 ellipse lambda 2e-4 colour \"dark red\"\n2 \"b\" lambda 1e-4\n3\n"
        "4 d 5 6 7 lambda 3e-4\n",
        GeneralFormat::Pajek, options, "pairs.net");
    // After a label, up to three numbers are x, y and z, and a shape may follow. Key-value pairs
    // after them are attributes, so lambda gives the node rate. Vertex 2 has no numbers and so no
    // x; vertex 3 has no label and gets an empty one.
    ASSERT_EQ(pairs.nodes.size(), 4u);
    EXPECT_EQ(pairs.nodes[0].label, "x y");
    EXPECT_EQ(pairs.nodes[0].rate, 2e-4);
    EXPECT_EQ(pairs.nodes[0].x, 3.0);
    EXPECT_EQ(pairs.nodes[0].y, 4.0);
    EXPECT_EQ(pairs.nodes[1].rate, 1e-4);
    EXPECT_FALSE(pairs.nodes[1].x.has_value());
    EXPECT_EQ(pairs.nodes[2].label, "");
    EXPECT_EQ(pairs.nodes[3].rate, 3e-4);  // after x, y and z
    EXPECT_EQ(pairs.nodes[3].y, 6.0);
}

TEST(Pajek, DeclaresMoreVerticesInALargerFile)
{
    // A small file may declare 100000 vertices it does not list; a larger one one per byte.
    const std::string comment = "%" + std::string(150000, ' ') + "\n";
    const GeneralNetwork n = ParseGeneralNetwork("*Vertices 150000\n" + comment + "*Edges\n1 150000\n",
                                                 GeneralFormat::Pajek, Defaults(), "large.net");
    // The vertices that are never listed are still made, so the last id is the declared count
    // written as text.
    ASSERT_EQ(n.nodes.size(), 150000u);
    EXPECT_EQ(n.nodes.back().id, "150000");
    EXPECT_THAT(Links(n), ElementsAre(Link{"1", "150000", kDefault}));
    EXPECT_THAT(ErrorOf("*Vertices 150000\n*Edges\n", GeneralFormat::Pajek), HasSubstr("at most 100000"));
}

// Any *Arcs or *arcslist section adds the one note, even when mixed with *Edges. In *arcslist, "2
// 1 3" makes two links, so the second case totals three.
TEST(Pajek, NotesArcsOnce)
{
    const struct {
        const char* text;
        bool directed;
        size_t links;
    } cases[] = {
        {"*Vertices 3\n*Arcs\n1 2\n2 3\n", true, 2},
        {"*Vertices 3\n*Edges\n1 2\n*arcslist\n2 1 3\n", true, 3},
        {"*Vertices 3\n*Edges\n1 2\n*Edgeslist\n2 3\n", false, 2},
    };
    for (const auto& c : cases) {
        const GeneralNetwork n = ParseGeneralNetwork(c.text, GeneralFormat::Pajek, Defaults(), "arcs.net");
        const auto said = std::count(n.notes.begin(), n.notes.end(),
                                     "the file's links have directions; each was read as joining both ways");
        EXPECT_EQ(said, c.directed ? 1 : 0) << c.text;
        EXPECT_EQ(n.links.size(), c.links) << c.text;
        for (const GeneralLink& link : n.links) EXPECT_FALSE(link.directed) << c.text;
    }
}

// Only *Network, *Vertices and the link sections are read. A vertex is a whole number from 1 to N,
// N is bounded by the file's size, and lines are counted from 1, as in the CSV tests.
TEST(Pajek, RefusesWhatItDoesNotReadNamingTheLine)
{
    const BadCase cases[] = {
        {"a matrix", "*Vertices 2\n*Matrix\n0 1\n1 0\n", {"line 2", "*Matrix", "*Edges, *Arcs, *Edgeslist"}},
        {"another section", "*Vertices 2\n*Edges\n1 2\n*Partition p\n", {"line 4", "*Partition"}},
        {"a vertex above N", "*Vertices 3\n*Edges\n1 2\n1 4\n", {"line 4", "'4'", "from 1 to 3"}},
        {"vertex 0 in a list", "*Vertices 3\n*Arcslist\n1 2 0\n", {"line 3", "'0'", "from 1 to 3"}},
        {"a vertex not a whole number", "*Vertices 3\n*Edges\n1.0 2\n", {"line 3", "'1.0'"}},
        {"a vertex line above N", "*Vertices 2\n1 a\n3 c\n", {"line 3", "'3'", "from 1 to 2"}},
        {"a line before *Vertices", "*Network n\n1 2\n", {"line 2", "before *Vertices"}},
        {"links before *Vertices", "% none\n*Edges\n", {"line 2", "*Edges", "before *Vertices"}},
        {"a vertex twice", "*Vertices 2\n1 a\n2 b\n1 c\n", {"line 4", "vertex 1", "twice", "line 2"}},
        {"two *Vertices", "*Vertices 2\n*Edges\n*Vertices 2\n", {"line 3", "second *Vertices", "line 1"}},
        {"a second network", "*Network a\n*Vertices 1\n*Network b\n", {"line 3", "one network"}},
        {"a count not a number", "*Vertices many\n", {"line 1", "'many'", "whole numbers"}},
        {"no count", "*Vertices\n", {"line 1", "nothing"}},
        {"too many vertices for the file", "*Vertices 200000\n", {"line 1", "200000", "at most 100000"}},
        {"words after *Vertices N", "*Vertices 5 junk\n", {"line 1", "'junk' after the number of vertices"}},
        {"words after *Vertices N M", "*Vertices 5 2 x\n", {"line 1", "'x' after", "two modes"}},
        {"a first mode past N", "*Vertices 2 3\n*Edges\n", {"line 1", "'3' after"}},
        {"words after *Edges", "*Vertices 2\n*Edges :2 \"friends\"\n", {"line 2", "':2' after its keyword"}},
        {"words after *Arcslist", "*Vertices 2\n1 a\n*Arcslist x\n1 2\n", {"line 3", "*Arcslist", "'x'"}},
        {"a name never closed", "*Vertices 2\n1 \"a b\n", {"line 2", "\"a b", "no closing"}},
        {"a key without a value", "*Vertices 2\n*Edges\n1 2 1.0 c\n", {"line 3", "'c'", "without a value"}},
        {"a link line of one field", "*Vertices 2\n*Edges\n2\n", {"line 3", "1 field"}},
        {"a rate from a pair that is no rate", "*Vertices 2\n*Edges\n\n1 2 rate -1\n", {"line 4", "1 - 2", "-1"}},
    };
    for (const BadCase& c : cases) ExpectRefused(c, GeneralFormat::Pajek);
}

// Edge lists with networkx's attributes

TEST(EdgeListAttributes, ReadsNetworkxDicts)
{
    // networkx-style dicts: single- or double-quoted keys, escapes, True and None, spaces and a
    // trailing comma, and a # comment after the dict. The key "rate" is read without being named,
    // so the links 1 - 2 ({}) and 3 - 0 (None) get kDefault.
    const std::string text = "0 1 {'rate': 3e-06, 'length': 577.0}\n"
                             "1 2 {}\n"
                             "2 3 {\"rate\": 1e-05, 'name': 'O\\'Hare #1', 'up': True}  # a comment\n"
                             "3 0 { 'rate' : None , 'length' : 10 , }\n";
    EXPECT_THAT(Links(ParseGeneralNetwork(text, GeneralFormat::EdgeList, Defaults(), "nx.edgelist")),
                ElementsAre(Link{"0", "1", 3e-6}, Link{"1", "2", kDefault}, Link{"2", "3", 1e-5},
                            Link{"3", "0", kDefault}));

    // Rates from length: 577.0 × 1e-8 = 5.77e-6, and 10 × 1e-8 = 1e-7, with an integer length
    // accepted too. The links 1 - 2 and 2 - 3 have no length and get kDefault.
    GeneralReadOptions by_length = Defaults();
    by_length.link_rate_per_length = 1e-8;
    by_length.length_attribute = "length";
    by_length.link_rate_given = true;  // for the links without a length
    EXPECT_THAT(Links(ParseGeneralNetwork(text, GeneralFormat::EdgeList, by_length, "nx.edgelist")),
                ElementsAre(Link{"0", "1", 1e-8 * 577.0}, Link{"1", "2", kDefault}, Link{"2", "3", kDefault},
                            Link{"3", "0", 1e-8 * 10}));

    // None is no value: a rate attribute that must be there is missing.
    EXPECT_THAT(ErrorOf(text, GeneralFormat::EdgeList, LinkRateFrom("rate")),
                HasSubstr("line 2: the link 1 - 2 has no value of the attribute 'rate'"));
    // A one-link file shows that a None alone is enough for the refusal.
    EXPECT_THAT(ErrorOf("0 1 {'rate': None}\n", GeneralFormat::EdgeList, LinkRateFrom("rate")),
                HasSubstr("line 1: the link 0 - 1 has no value of the attribute 'rate'"));
}

// Naming "name" as the rate attribute sends each decoded text into the error message. The expected
// values are how the reader shows that text: a tab is printed as \t, and False is kept as the
// word.
TEST(EdgeListAttributes, DecodesTextsAsPythonWritesThem)
{
    // A text is no rate, so the message shows what the reader made of it.
    const struct {
        const char* dict;
        const char* value;
    } cases[] = {
        {"{'name': 'O\\'Hare #1'}", "'O'Hare #1'"},
        {"{'name': \"it's\"}", "'it's'"},
        {"{'name': 'caf\\xe9 \\u0432 \\U0001F600 \\\\ \\t.'}", "'caf\xC3\xA9 \xD0\xB2 \xF0\x9F\x98\x80 \\ \\t.'"},  // the tab shown escaped
        {"{'name': 'Zürich'}", "'Zürich'"},
        {"{'name': False}", "'False'"},
    };
    for (const auto& c : cases)
        EXPECT_THAT(ErrorOf(std::string("a b ") + c.dict + "\n", GeneralFormat::EdgeList, LinkRateFrom("name")),
                    HasSubstr("line 1: the link a - b has " + std::string(c.value) + " in the attribute 'name'"))
            << c.dict;
}

TEST(EdgeListAttributes, RefusesMalformedDictsNamingTheLine)
{
    const BadCase cases[] = {
        {"no colon", "a b\nb c {'rate' 1}\n", {"line 2", "no ':'", "'rate'"}},
        {"a key without quotes", "a b {rate: 1}\n", {"line 1", "a key is a text in quotes"}},
        {"a list value", "a b {'rate': [1]}\n", {"line 1", "'[1]'", "allowed are numbers"}},
        {"a bare word", "a b {'kind': fibre}\n", {"line 1", "'fibre'"}},
        {"never closed", "a b {'rate': 1\nb c\n", {"line 1", "no closing '}'"}},
        {"no comma", "a b {'rate': 1 'length': 2}\n", {"line 1", "separated by ','"}},
        {"text after it", "a b {'rate': 1} 2\n", {"line 1", "goes on after"}},
        {"a text never closed", "a b {'name': 'x}\n", {"line 1", "no closing quote"}},
        {"an unknown escape", "a b {'name': '\\q'}\n", {"line 1", "'\\q'"}},
        {"a short escape", "a b {'name': '\\u12'}\n", {"line 1", "'\\u'"}},
        {"a rate and a dict", "a b 1e-4 {'rate': 1}\n", {"line 1", "FROM TO [RATE]", "5 fields"}},
        {"a bad rate in the dict", "a b {'rate': -1}\n", {"line 1", "a - b", "-1"}},
    };
    for (const BadCase& c : cases) ExpectRefused(c, GeneralFormat::EdgeList);
}

}  // namespace
