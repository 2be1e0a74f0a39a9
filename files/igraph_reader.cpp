#include "files/igraph_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <igraph.h>

#include "files/graphml_outline.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

constexpr size_t kMostWarnings = 10;  // distinct ones kept as notes; the rest are counted

// What igraph said during the read in progress on this thread.
struct IgraphSession {
    std::string error;
    std::vector<std::string> warnings;
    int64_t more_warnings = 0;
};

// Thread-local, so that what igraph says on another thread (the network's
// picture lays out through it) never lands in this read.
thread_local IgraphSession* t_session = nullptr;

void OnIgraphError(const char* reason, const char* /*file*/, int /*line*/, igraph_error_t /*error*/)
{
    // igraph calls again on its way out with an empty reason; the first one says what went wrong.
    if (t_session != nullptr && t_session->error.empty() && reason != nullptr) t_session->error = reason;
    IGRAPH_FINALLY_FREE();
}

void OnIgraphWarning(const char* reason, const char* /*file*/, int /*line*/)
{
    if (t_session == nullptr || reason == nullptr) return;
    std::vector<std::string>& seen = t_session->warnings;
    if (std::find(seen.begin(), seen.end(), reason) != seen.end()) return;
    if (seen.size() < kMostWarnings)
        seen.emplace_back(reason);
    else
        ++t_session->more_warnings;
}

// igraph's own error handler aborts the process and its warning handler
// prints; the attribute table is what lets a reader keep ids and rates.
// All three are process-wide, so they are set once, here.
void InstallIgraphHandlers()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        igraph_set_error_handler(OnIgraphError);
        igraph_set_warning_handler(OnIgraphWarning);
        igraph_set_attribute_table(&igraph_cattribute_table);
    });
}

std::mutex& IgraphLock()
{
    static std::mutex lock;
    return lock;
}

template <typename T, void (*Destroy)(T*)>
struct Owned {
    T value;
    bool made = false;
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned()
    {
        if (made) Destroy(&value);
    }
};

struct CloseStream {
    void operator()(FILE* stream) const { std::fclose(stream); }
};

// A GML id or a numeric label as an id: integers in decimal, anything else as it reads back;
// "" for NaN, igraph's value for a node without one.
std::string NumberId(double value)
{
    if (std::isnan(value)) return std::string();
    if (value == std::trunc(value) && std::fabs(value) < 9.007199254740992e15)
        return std::to_string(static_cast<int64_t>(value));
    return FormatRoundTrip(value);
}

class IgraphNetwork {
public:
    IgraphNetwork(const igraph_t& graph, GeneralFormat format, const GraphMlOutline* outline,
                  const GeneralReadOptions& options, const std::string& name)
        : graph_(graph), format_(format), outline_(outline), options_(options), name_(name)
    {
    }

    GeneralNetwork Build()
    {
        const igraph_integer_t nodes = igraph_vcount(&graph_);
        const igraph_integer_t links = igraph_ecount(&graph_);
        if (nodes > INT32_MAX) Fail("has " + std::to_string(nodes) + " nodes; Velmira reads at most 2147483647");
        if (outline_ != nullptr && size_t(nodes) != outline_->node_lines.size())
            Fail("declares " + std::to_string(outline_->node_lines.size()) + " nodes, which igraph read as " +
                 std::to_string(nodes) + "; Velmira cannot tell which is meant");
        ids_ = NodeIds(nodes);
        const std::vector<double> node_rates =
            Rates(IGRAPH_ATTRIBUTE_VERTEX, options_.node_rate_attribute, options_.node_rate);
        const std::vector<double> link_rates =
            Rates(IGRAPH_ATTRIBUTE_EDGE, options_.link_rate_attribute, options_.link_rate);
        GeneralNetworkBuilder builder;
        for (igraph_integer_t v = 0; v < nodes; ++v)
            builder.AddNode(ids_[size_t(v)], node_rates[size_t(v)], NodePlace(v));
        for (igraph_integer_t e = 0; e < links; ++e) {
            const auto [from, to] = Ends(e);
            builder.AddLink(from, to, link_rates[size_t(e)], LinkPlace(e));
        }
        return builder.Finish();
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw GeneralNetworkFileError::In(name_, what); }

    [[noreturn]] void Fail(igraph_error_t status) const
    {
        Fail(std::string("cannot be read: igraph failed (") + igraph_strerror(status) + ")");
    }

    void Check(igraph_error_t status) const
    {
        if (status != IGRAPH_SUCCESS) Fail(status);
    }

    igraph_attribute_type_t TypeOf(igraph_attribute_elemtype_t kind, const std::string& attribute) const
    {
        igraph_attribute_type_t type = IGRAPH_ATTRIBUTE_UNSPECIFIED;
        if (!igraph_cattribute_has_attr(&graph_, kind, attribute.c_str())) return type;
        Check(igraph_cattribute_table.gettype(&graph_, &type, kind, attribute.c_str()));
        return type;
    }

    // An attribute's values, numbers or texts by its type; no values for one the elements lack.
    struct Values {
        igraph_attribute_type_t type = IGRAPH_ATTRIBUTE_UNSPECIFIED;
        std::vector<double> numbers;
        std::vector<std::string> texts;
    };

    Values Read(igraph_attribute_elemtype_t kind, const std::string& attribute) const
    {
        Values values;
        values.type = TypeOf(kind, attribute);
        const char* key = attribute.c_str();
        if (values.type == IGRAPH_ATTRIBUTE_NUMERIC) {
            Owned<igraph_vector_t, igraph_vector_destroy> numbers;
            Check(igraph_vector_init(&numbers.value, 0));
            numbers.made = true;
            Check(kind == IGRAPH_ATTRIBUTE_VERTEX
                      ? igraph_cattribute_VANV(&graph_, key, igraph_vss_all(), &numbers.value)
                      : igraph_cattribute_EANV(&graph_, key, igraph_ess_all(IGRAPH_EDGEORDER_ID), &numbers.value));
            values.numbers.assign(VECTOR(numbers.value), VECTOR(numbers.value) + igraph_vector_size(&numbers.value));
        } else if (values.type == IGRAPH_ATTRIBUTE_STRING) {
            Owned<igraph_strvector_t, igraph_strvector_destroy> texts;
            Check(igraph_strvector_init(&texts.value, 0));
            texts.made = true;
            Check(kind == IGRAPH_ATTRIBUTE_VERTEX
                      ? igraph_cattribute_VASV(&graph_, key, igraph_vss_all(), &texts.value)
                      : igraph_cattribute_EASV(&graph_, key, igraph_ess_all(IGRAPH_EDGEORDER_ID), &texts.value));
            for (igraph_integer_t i = 0; i < igraph_strvector_size(&texts.value); ++i)
                values.texts.emplace_back(igraph_strvector_get(&texts.value, i));
        }
        return values;
    }

    // The attribute as ids: "" where an element has none.
    std::vector<std::string> IdTexts(const std::string& attribute, size_t nodes) const
    {
        Values values = Read(IGRAPH_ATTRIBUTE_VERTEX, attribute);
        std::vector<std::string> texts = std::move(values.texts);
        texts.resize(nodes);
        if (values.type == IGRAPH_ATTRIBUTE_NUMERIC)
            for (size_t v = 0; v < nodes && v < values.numbers.size(); ++v) texts[v] = NumberId(values.numbers[v]);
        return texts;
    }

    std::vector<std::string> NodeIds(igraph_integer_t nodes) const
    {
        const std::vector<std::string> ids = IdTexts("id", size_t(nodes));
        const std::vector<std::string> labels =
            format_ == GeneralFormat::Gml ? IdTexts("label", size_t(nodes)) : std::vector<std::string>(size_t(nodes));
        std::vector<std::string> chosen(static_cast<size_t>(nodes));
        for (size_t v = 0; v < chosen.size(); ++v)
            chosen[v] = !labels[v].empty() ? labels[v] : !ids[v].empty() ? ids[v] : std::to_string(v);
        return chosen;
    }

    // NaN, the number igraph gives an element without one, and an empty text are absent.
    std::vector<double> Rates(igraph_attribute_elemtype_t kind, const std::string& attribute, double absent) const
    {
        const bool nodes = kind == IGRAPH_ATTRIBUTE_VERTEX;
        const auto place = [&](size_t i) {
            return nodes ? NodePlace(igraph_integer_t(i)) : LinkPlace(igraph_integer_t(i));
        };
        const auto describe = [&](size_t i) {
            return nodes ? NodeText(igraph_integer_t(i)) : LinkText(igraph_integer_t(i));
        };
        const size_t count = size_t(nodes ? igraph_vcount(&graph_) : igraph_ecount(&graph_));
        const Values values = Read(kind, attribute);
        if (values.type == IGRAPH_ATTRIBUTE_BOOLEAN && count > 0)
            Fail("has an error at " + place(0) + ": " + describe(0) + " has its rate in the attribute '" + attribute +
                 "', which holds true or false; a rate is a number");
        std::vector<double> rates(count, absent);
        for (size_t i = 0; i < count && i < values.numbers.size(); ++i)
            if (!std::isnan(values.numbers[i])) rates[i] = values.numbers[i];
        for (size_t i = 0; i < count && i < values.texts.size(); ++i) {
            if (values.texts[i].empty()) continue;
            const std::optional<double> rate = ParseDouble(values.texts[i], ".");
            if (!rate)
                Fail("has an error at " + place(i) + ": " + describe(i) + " has the rate '" + values.texts[i] +
                     "' in the attribute '" + attribute + "', which is not a number such as 2e-4");
            rates[i] = *rate;
        }
        return rates;
    }

    std::string NodeText(igraph_integer_t v) const { return "the node '" + ids_[size_t(v)] + "'"; }

    bool OutlineHasEdges() const
    {
        return outline_ != nullptr && outline_->edges.size() == size_t(igraph_ecount(&graph_));
    }

    // A link's ends as the document names them where it can tell: igraph
    // keeps an undirected edge's ends in an order of its own.
    std::pair<int32_t, int32_t> Ends(igraph_integer_t e) const
    {
        const auto from = static_cast<int32_t>(IGRAPH_FROM(&graph_, e));
        const auto to = static_cast<int32_t>(IGRAPH_TO(&graph_, e));
        const bool swapped = OutlineHasEdges() && outline_->edges[size_t(e)].source == ids_[size_t(to)] &&
                             outline_->edges[size_t(e)].target == ids_[size_t(from)];
        return swapped ? std::pair{to, from} : std::pair{from, to};
    }

    std::string LinkText(igraph_integer_t e) const
    {
        const auto [from, to] = Ends(e);
        return "the link " + ids_[size_t(from)] + " - " + ids_[size_t(to)];
    }

    std::string NodePlace(igraph_integer_t v) const
    {
        if (outline_ != nullptr) return "line " + std::to_string(outline_->node_lines.at(ids_[size_t(v)]));
        return "node " + std::to_string(v + 1);
    }

    std::string LinkPlace(igraph_integer_t e) const
    {
        if (OutlineHasEdges()) return "line " + std::to_string(outline_->edges[size_t(e)].line);
        return "edge " + std::to_string(e + 1);
    }

    const igraph_t& graph_;
    GeneralFormat format_;
    const GraphMlOutline* outline_;
    const GeneralReadOptions& options_;
    const std::string& name_;
    std::vector<std::string> ids_;
};

void AddNotes(GeneralNetwork& network, const IgraphSession& session, bool directed, int64_t graphs)
{
    if (directed) network.notes.push_back("the file's links have directions; each was read as joining both ways");
    if (graphs > 1)
        network.notes.push_back("the file holds " + std::to_string(graphs) + " graphs; only the first was read");
    for (const std::string& warning : session.warnings) network.notes.push_back("igraph warned: " + warning);
    if (session.more_warnings > 0)
        network.notes.push_back("igraph gave " + std::to_string(session.more_warnings) + " more warnings");
}

GeneralNetwork ReadThroughIgraph(std::string_view bytes, GeneralFormat format, const GraphMlOutline* outline,
                                 const GeneralReadOptions& options, const std::string& name)
{
    const bool graphml = format == GeneralFormat::GraphMl;
    if (bytes.empty()) throw GeneralNetworkFileError::In(name, "is empty");
    InstallIgraphHandlers();
    const std::lock_guard<std::mutex> one_at_a_time(IgraphLock());
    IgraphSession session;
    t_session = &session;
    const struct Leave {
        ~Leave() { t_session = nullptr; }
    } leave;
    // A stream opened "r" never writes to its buffer, so the bytes may stand behind it.
    const std::unique_ptr<FILE, CloseStream> stream(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r"));
    if (!stream) throw GeneralNetworkFileError::In(name, std::string("cannot be read: ") + std::strerror(errno));
    const XmlMessagesKept quiet;
    Owned<igraph_t, igraph_destroy> graph;
    const igraph_error_t status = graphml ? igraph_read_graph_graphml(&graph.value, stream.get(), 0)
                                          : igraph_read_graph_gml(&graph.value, stream.get());
    if (status != IGRAPH_SUCCESS)
        throw GeneralNetworkFileError::In(name, std::string("is not valid ") + (graphml ? "GraphML" : "GML") + ": " +
                                                    (session.error.empty() ? igraph_strerror(status) : session.error));
    graph.made = true;
    GeneralNetwork network = IgraphNetwork(graph.value, format, outline, options, name).Build();
    const bool directed = (igraph_is_directed(&graph.value) && igraph_ecount(&graph.value) > 0) ||
                          (outline != nullptr && outline->directed_edges > 0);
    AddNotes(network, session, directed, outline != nullptr ? outline->graphs : 1);
    return network;
}

}  // namespace

GeneralNetwork ParseGraphMl(std::string_view bytes, const GeneralReadOptions& options, const std::string& name)
{
    if (bytes.empty()) throw GeneralNetworkFileError::In(name, "is empty");
    const GraphMlOutline outline = OutlineGraphMl(bytes, name);
    return ReadThroughIgraph(bytes, GeneralFormat::GraphMl, &outline, options, name);
}

GeneralNetwork ParseGml(std::string_view bytes, const GeneralReadOptions& options, const std::string& name)
{
    return ReadThroughIgraph(bytes, GeneralFormat::Gml, nullptr, options, name);
}

}  // namespace velmira
