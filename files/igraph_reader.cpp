/*
 * Reads GML through igraph. GmlForIgraph first prepares the text, which is handed to igraph
 * through an in-memory FILE. The graph igraph builds is then copied into a NetworkTable: nodes
 * with ids and labels, links in igraph's edge order, then every node and edge attribute as text.
 * All igraph work runs inside one IgraphCall. When parsing fails, the reason recorded by that call
 * gives the message. The call's warnings become the table's notes, along with one for a directed
 * file. The table is finished with the read options only after the call has closed.
 */
#include "files/igraph_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <igraph.h>

#include "core/printable_text.h"
#include "files/gml_for_igraph.h"
#include "files/igraph_bridge.h"
#include "files/network_table.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

// Deleter for the unique_ptr around the memory stream, so the stream is closed on every way out of
// ParseGml.
struct CloseStream {
    void operator()(FILE* stream) const { std::fclose(stream); }
};

// A GML id or a numeric label as an id: integers in decimal, anything else as it reads back;
// "" for NaN, igraph's value for a node without one.
std::string NumberId(double value)
{
    // An empty result makes Fill fall back to the node's index.
    if (std::isnan(value)) return std::string();
    // Whole values below 2^53 in size convert to int64_t exactly: 7.0 gives "7", while 2.5 or 1e20
    // go to FormatRoundTrip.
    if (value == std::trunc(value) && std::fabs(value) < 9.007199254740992e15)
        return std::to_string(static_cast<int64_t>(value));
    return FormatRoundTrip(value);
}

// The graph igraph read, as a table: the GML ids as ids, the label (or
// igraph's own "name") as the label, every other attribute as text.
class IgraphTable {
public:
    // Holds references only, so the graph, table and name must outlive it; ParseGml uses it as a
    // temporary.
    IgraphTable(const igraph_t& graph, NetworkTable& table, const std::string& name)
        : graph_(graph), table_(table), name_(name)
    {
    }

    // Nodes come first because labels, links and attributes all address nodes by index. rows_ is
    // filled before Attributes, which places edge values through it. The second argument to
    // AddNode and AddLink is the one-based place, v + 1 or e + 1.
    void Fill()
    {
        const igraph_integer_t nodes = igraph_vcount(&graph_);
        const igraph_integer_t links = igraph_ecount(&graph_);
        // Indices are cast to int32_t below, so a larger node count is refused here.
        if (nodes > INT32_MAX) Fail("has " + std::to_string(nodes) + " nodes; Velmira reads at most 2147483647");
        std::vector<std::string> ids = Texts(IGRAPH_ATTRIBUTE_VERTEX, "id", size_t(nodes));
        for (size_t v = 0; v < ids.size(); ++v)
            table_.AddNode(ids[v].empty() ? std::to_string(v) : ids[v], int64_t(v) + 1);
        const std::vector<std::string> labels = Texts(IGRAPH_ATTRIBUTE_VERTEX, "label", size_t(nodes));
        const std::vector<std::string> names = Texts(IGRAPH_ATTRIBUTE_VERTEX, "name", size_t(nodes));
        // Both vectors have one entry per node, so names[v] is always in range. The label wins,
        // and igraph's "name" is used only where the label is empty.
        for (size_t v = 0; v < labels.size(); ++v)
            table_.SetLabel(int32_t(v), !labels[v].empty() ? labels[v] : names[v]);
        // igraph keeps no order of an undirected edge's ends; the node first in the file comes first.
        const bool directed = igraph_is_directed(&graph_);
        for (igraph_integer_t e = 0; e < links; ++e) {
            auto from = static_cast<int32_t>(IGRAPH_FROM(&graph_, e));
            auto to = static_cast<int32_t>(IGRAPH_TO(&graph_, e));
            // Undirected ends are ordered by index: an edge held as 5 and 2 is added as 2 then 5.
            if (!directed && to < from) std::swap(from, to);
            rows_.push_back(table_.AddLink(from, to, int64_t(e) + 1));
        }
        Attributes();
    }

private:
    // Marked noreturn so that every branch calling it needs no return after.
    [[noreturn]] void Fail(const std::string& what) const { throw GeneralNetworkFileError::In(name_, what); }

    void Check(igraph_error_t status) const
    {
        if (status != IGRAPH_SUCCESS)
            Fail(std::string("cannot be read: igraph failed (") + igraph_strerror(status) + ")");
    }

    // Existence is checked first, so a missing attribute yields IGRAPH_ATTRIBUTE_UNSPECIFIED
    // without asking the table for its type.
    igraph_attribute_type_t TypeOf(igraph_attribute_elemtype_t kind, const std::string& attribute) const
    {
        igraph_attribute_type_t type = IGRAPH_ATTRIBUTE_UNSPECIFIED;
        if (!igraph_cattribute_has_attr(&graph_, kind, attribute.c_str())) return type;
        Check(igraph_cattribute_table.gettype(&graph_, &type, kind, attribute.c_str()));
        return type;
    }

    // An attribute's values as text, "" where an element has none.
    std::vector<std::string> Texts(igraph_attribute_elemtype_t kind, const std::string& attribute, size_t count) const
    {
        // Sized up front, so callers can index every element even when the type matches no branch
        // or igraph returns fewer values; each loop stops at whichever of count and igraph's size
        // is smaller.
        std::vector<std::string> texts(count);
        const igraph_attribute_type_t type = TypeOf(kind, attribute);
        const char* key = attribute.c_str();
        const bool vertex = kind == IGRAPH_ATTRIBUTE_VERTEX;
        // Each branch starts from an empty vector and lets the igraph query resize it to the
        // selection.
        if (type == IGRAPH_ATTRIBUTE_NUMERIC) {
            Owned<igraph_vector_t, igraph_vector_destroy> numbers;
            Check(igraph_vector_init(&numbers.value, 0));
            numbers.made = true;
            Check(vertex ? igraph_cattribute_VANV(&graph_, key, igraph_vss_all(), &numbers.value)
                         : igraph_cattribute_EANV(&graph_, key, igraph_ess_all(IGRAPH_EDGEORDER_ID), &numbers.value));
            for (size_t i = 0; i < count && i < size_t(igraph_vector_size(&numbers.value)); ++i)
                texts[i] = NumberId(VECTOR(numbers.value)[i]);
        } else if (type == IGRAPH_ATTRIBUTE_STRING) {
            Owned<igraph_strvector_t, igraph_strvector_destroy> strings;
            Check(igraph_strvector_init(&strings.value, 0));
            strings.made = true;
            Check(vertex ? igraph_cattribute_VASV(&graph_, key, igraph_vss_all(), &strings.value)
                         : igraph_cattribute_EASV(&graph_, key, igraph_ess_all(IGRAPH_EDGEORDER_ID), &strings.value));
            for (size_t i = 0; i < count && i < size_t(igraph_strvector_size(&strings.value)); ++i)
                texts[i] = igraph_strvector_get(&strings.value, igraph_integer_t(i));
        } else if (type == IGRAPH_ATTRIBUTE_BOOLEAN) {
            Owned<igraph_vector_bool_t, igraph_vector_bool_destroy> flags;
            Check(igraph_vector_bool_init(&flags.value, 0));
            flags.made = true;
            Check(vertex ? igraph_cattribute_VABV(&graph_, key, igraph_vss_all(), &flags.value)
                         : igraph_cattribute_EABV(&graph_, key, igraph_ess_all(IGRAPH_EDGEORDER_ID), &flags.value));
            for (size_t i = 0; i < count && i < size_t(igraph_vector_bool_size(&flags.value)); ++i)
                texts[i] = VECTOR(flags.value)[i] ? "true" : "false";
        }
        return texts;
    }

    // igraph_cattribute_list fills graph, node and edge lists in one call, so all six containers
    // are needed even though only one list is kept. Graph-level attributes are dropped, and any
    // kind other than vertex returns the edge names.
    std::vector<std::string> Names(igraph_attribute_elemtype_t kind) const
    {
        Owned<igraph_strvector_t, igraph_strvector_destroy> graph_names, node_names, link_names;
        for (auto* names : {&graph_names, &node_names, &link_names}) {
            Check(igraph_strvector_init(&names->value, 0));
            names->made = true;
        }
        Owned<igraph_vector_int_t, igraph_vector_int_destroy> graph_types, node_types, link_types;
        for (auto* types : {&graph_types, &node_types, &link_types}) {
            Check(igraph_vector_int_init(&types->value, 0));
            types->made = true;
        }
        Check(igraph_cattribute_list(&graph_, &graph_names.value, &graph_types.value, &node_names.value,
                                     &node_types.value, &link_names.value, &link_types.value));
        const igraph_strvector_t& names = kind == IGRAPH_ATTRIBUTE_VERTEX ? node_names.value : link_names.value;
        std::vector<std::string> listed;
        for (igraph_integer_t i = 0; i < igraph_strvector_size(&names); ++i)
            listed.emplace_back(igraph_strvector_get(&names, i));
        return listed;
    }

    // Empty texts are skipped, so an element igraph holds no value for gets no attribute. Edge
    // values are counted by rows_, which has one entry per igraph edge in edge-id order.
    void Attributes()
    {
        const size_t nodes = size_t(igraph_vcount(&graph_));
        for (const std::string& attribute : Names(IGRAPH_ATTRIBUTE_VERTEX)) {
            std::vector<std::string> texts = Texts(IGRAPH_ATTRIBUTE_VERTEX, attribute, nodes);
            for (size_t v = 0; v < nodes; ++v)
                if (!texts[v].empty()) table_.SetNodeAttribute(int32_t(v), attribute, std::move(texts[v]));
        }
        for (const std::string& attribute : Names(IGRAPH_ATTRIBUTE_EDGE)) {
            std::vector<std::string> texts = Texts(IGRAPH_ATTRIBUTE_EDGE, attribute, rows_.size());
            for (size_t e = 0; e < rows_.size(); ++e)
                if (!texts[e].empty()) table_.SetLinkAttribute(rows_[e], attribute, std::move(texts[e]));
        }
    }

    const igraph_t& graph_;
    NetworkTable& table_;
    const std::string& name_;
    std::vector<int64_t> rows_;  // each igraph edge's row in the table, -1 for a self-loop
};

// The caller passes directed as true only for a directed graph with at least one edge. Each kept
// warning is shortened to kLibraryMessageCharacters, and the uncounted rest are summed in one
// note.
void AddNotes(NetworkTable& table, const IgraphCall& call, bool directed)
{
    if (directed) table.Note("the file's links have directions; each was read as joining both ways");
    for (const std::string& warning : call.Warnings())
        table.Note("igraph warned: " + ShortText(warning, kLibraryMessageCharacters));
    if (call.MoreWarnings() > 0) table.Note("igraph gave " + std::to_string(call.MoreWarnings()) + " more warnings");
}

}  // namespace

GeneralNetwork ParseGml(std::string_view bytes, const GeneralReadOptions& options, const std::string& name)
{
    NetworkTable table(name, PlaceWords{"node", "edge"});
    {
        // Opened first, so that the graph is freed while this thread still has igraph to itself.
        const IgraphCall call;
        // fmemopen reads text's buffer in place. Because text is declared before the stream, it
        // outlives it.
        std::string text = GmlForIgraph(bytes);
        const std::unique_ptr<FILE, CloseStream> stream(fmemopen(text.data(), text.size(), "r"));
        // fmemopen reports its failure through errno, which supplies the reason.
        if (!stream) throw GeneralNetworkFileError::In(name, std::string("cannot be read: ") + std::strerror(errno));
        Owned<igraph_t, igraph_destroy> graph;
        const igraph_error_t status = igraph_read_graph_gml(&graph.value, stream.get());
        // The message prefers the reason the call recorded over igraph's text for the status code.
        if (status != IGRAPH_SUCCESS)
            throw GeneralNetworkFileError::In(
                name, "is not valid GML: " + ShortText(call.Error().empty() ? std::string(igraph_strerror(status))
                                                                             : call.Error(),
                                                       kLibraryMessageCharacters));
        // Set only after a successful read, so a failed read never destroys the graph.
        graph.made = true;
        IgraphTable(graph.value, table, name).Fill();
        AddNotes(table, call, igraph_is_directed(&graph.value) && igraph_ecount(&graph.value) > 0);
    }
    // Finished after the block, so igraph's turn is already released; Finish takes the table as an
    // rvalue.
    return std::move(table).Finish(options);
}

}  // namespace velmira
