/*
 * Checks a GraphML document with libxml2's streaming reader before another reader parses it.
 * Outliner walks the elements in document order, and Visit acts on each by its depth, keeping the
 * names of the current depth-1 and depth-2 elements so that only the first top-level graph's nodes
 * and edges are recorded with their lines. KeepFirstError stores the first XML error in error_ and
 * stops the loop, while kept_ gathers whatever libxml2 sends to its generic handler for as long as
 * the Outliner lives. After the pass, every edge end is checked against the declared node ids, and
 * each problem throws GeneralNetworkFileError naming the document.
 */
#include "files/graphml_outline.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

namespace velmira {

namespace {

// Bounds a kept generic message and sizes the buffer for each formatted piece, which vsnprintf
// cuts to 299 characters plus its terminator.
constexpr size_t kLongestMessage = 300;

// Before any thread parses, as the library asks; the readers use no other global state.
void InitialiseXml()
{
    static std::once_flag initialised;
    std::call_once(initialised, xmlInitParser);
}

struct FreeReader {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// The document's first error, for the message; unasked, libxml2 would print it.
struct XmlError {
    std::string message;
    int64_t line = 0;
};

void KeepFirstError(void* context, xmlErrorPtr error)
{
    auto* first = static_cast<XmlError*>(context);
    // Warnings pass through, and once a message is held, later errors are dropped, so the message
    // and line always belong to the same first error.
    if (error == nullptr || error->level < XML_ERR_ERROR || !first->message.empty()) return;
    first->message = error->message != nullptr ? error->message : "malformed XML";
    // Trailing newlines and spaces come off because the message is set in the middle of a longer
    // sentence.
    while (!first->message.empty() && (first->message.back() == '\n' || first->message.back() == ' '))
        first->message.pop_back();
    first->line = error->line;
}

std::optional<std::string> Attribute(xmlTextReaderPtr reader, const char* name)
{
    xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

class Outliner {
public:
    explicit Outliner(const std::string& name) : name_(name) {}

    GraphMlOutline Outline(std::string_view bytes)
    {
        // xmlReaderForMemory takes an int length, so a larger size would not survive the cast
        // below.
        if (bytes.size() > size_t(INT_MAX)) Fail("is longer than the XML reader's 2 GiB");
        const std::unique_ptr<xmlTextReader, FreeReader> reader(xmlReaderForMemory(
            bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_BIG_LINES));
        if (!reader) Fail("cannot be read: the XML reader has no memory");
        xmlTextReaderSetStructuredErrorHandler(reader.get(), KeepFirstError, &error_);
        int status = 0;
        while ((status = xmlTextReaderRead(reader.get())) == 1 && error_.message.empty()) Visit(reader.get());
        if (status < 0 || !error_.message.empty())
            Fail("is not well-formed XML" + (error_.line > 0 ? " at line " + std::to_string(error_.line) : "") + ": " +
                 (!error_.message.empty()  ? error_.message
                  : !kept_.First().empty() ? kept_.First()
                                           : std::string("the XML reader stopped")) +
                 " (GraphML is XML with a <graphml> root element)");
        if (outline_.graphs == 0) Fail("holds no <graph>; a GraphML document has one within <graphml>");
        CheckEdges();
        // Moving out is possible because each Outliner is a temporary used for a single Outline
        // call.
        return std::move(outline_);
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw GeneralNetworkFileError::In(name_, what); }
    [[noreturn]] void Fail(int64_t line, const std::string& what) const
    {
        Fail("has an error at line " + std::to_string(line) + ": " + what);
    }

    void Visit(xmlTextReaderPtr reader)
    {
        const int type = xmlTextReaderNodeType(reader);
        if (type == XML_READER_TYPE_DOCUMENT_TYPE)
            Fail("has a document type declaration (<!DOCTYPE ...>), which GraphML does not use; remove it");
        if (type != XML_READER_TYPE_ELEMENT) return;
        const int depth = xmlTextReaderDepth(reader);
        const std::string element = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
        const int64_t line = xmlGetLineNo(xmlTextReaderCurrentNode(reader));
        if (depth == 0 && element != "graphml")
            Fail("is not GraphML: its root element is <" + element + ">, not <graphml>");
        if (depth == 1) {
            outer_ = element;
            // Every top-level graph is counted, but in_first_graph below holds only while the
            // count is 1, so elements of a second graph (count 2) are passed over.
            if (element == "graph") ++outline_.graphs;
            if (element == "key") CheckKey(reader, line);
        }
        const bool in_first_graph = outer_ == "graph" && outline_.graphs == 1;
        if (depth == 2 && in_first_graph) {
            inner_ = element;
            if (element == "node") AddNode(reader, line);
            if (element == "edge") AddEdge(reader, line);
            if (element == "hyperedge")
                Fail(line, "a <hyperedge> joins any number of nodes; Velmira reads edges between two nodes");
        }
        // inner_ still names the depth-2 parent here, because a depth-3 element is read after its
        // parent's start tag.
        if (depth == 3 && in_first_graph && element == "graph" && (inner_ == "node" || inner_ == "edge"))
            Fail(line, "the <" + inner_ + "> holds a graph of its own; Velmira reads one flat graph");
    }

    // igraph keeps the ids in a node attribute "id", and a key of that name would take their place.
    void CheckKey(xmlTextReaderPtr reader, int64_t line) const
    {
        // A key without "for" applies to every kind, nodes included.
        const std::string applies_to = Attribute(reader, "for").value_or("all");
        // An absent attr.name is an empty optional and compares unequal to "id".
        if (Attribute(reader, "attr.name") == std::string("id") && (applies_to == "node" || applies_to == "all"))
            Fail(line, "the key '" + Attribute(reader, "id").value_or("") +
                           "' names a node attribute \"id\", which would hide the node ids; rename it");
    }

    void AddNode(xmlTextReaderPtr reader, int64_t line)
    {
        const std::optional<std::string> id = Attribute(reader, "id");
        if (!id) Fail(line, "a <node> has no id; every node needs one");
        // emplace leaves the first entry in place on a duplicate, so the message can cite the line
        // of the id's first use.
        const auto [it, added] = outline_.node_lines.emplace(*id, line);
        if (!added)
            Fail(line, "the node id '" + *id + "' is used twice (first at line " + std::to_string(it->second) +
                           "); ids must be unique");
    }

    void AddEdge(xmlTextReaderPtr reader, int64_t line)
    {
        std::optional<std::string> source = Attribute(reader, "source");
        std::optional<std::string> target = Attribute(reader, "target");
        if (!source || !target) Fail(line, "an <edge> needs both a source and a target");
        // Only an explicit directed="true" is counted; the graph's edgedefault is not read here.
        if (Attribute(reader, "directed") == std::string("true")) ++outline_.directed_edges;
        outline_.edges.push_back(GraphMlEdge{std::move(*source), std::move(*target), line});
    }

    // Edges may come before the nodes they name, so they are checked at the end.
    void CheckEdges() const
    {
        for (const GraphMlEdge& edge : outline_.edges)
            for (const std::string* end : {&edge.source, &edge.target})
                if (outline_.node_lines.count(*end) == 0)
                    Fail(edge.line, "the edge " + edge.source + " - " + edge.target + " names the node '" + *end +
                                        "', which the graph does not declare");
    }

    // Only a reference is held, so the caller's name must outlive the Outliner, as it does for the
    // single call in OutlineGraphMl.
    const std::string& name_;
    XmlMessagesKept kept_;
    XmlError error_;
    GraphMlOutline outline_;
    std::string outer_;  // the element at depth 1 being read
    std::string inner_;  // the same at depth 2
};

}  // namespace

XmlMessagesKept::XmlMessagesKept()
{
    InitialiseXml();
    // The previous handler is saved so the destructor can put it back. Nested instances therefore
    // restore their handlers in reverse order.
    previous_context_ = xmlGenericErrorContext;
    previous_handler_ = xmlGenericError;
    xmlSetGenericErrorFunc(this, &XmlMessagesKept::Keep);
}

XmlMessagesKept::~XmlMessagesKept() { xmlSetGenericErrorFunc(previous_context_, previous_handler_); }

void XmlMessagesKept::Keep(void* context, const char* format, ...)
{
    auto* kept = static_cast<XmlMessagesKept*>(context);
    // Once a whole message is held, every later piece is ignored.
    if (kept->whole_) return;
    char piece[kLongestMessage];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    kept->first_ += piece;
    const size_t end = kept->first_.find('\n');
    if (end != std::string::npos || kept->first_.size() >= kLongestMessage) {
        // With "cannot convert\nmore", end is 14 and the text is cut to 14 characters. With no
        // newline, end is npos, so a 310-character accumulation is cut to 300.
        kept->first_.resize(std::min({end, kept->first_.size(), kLongestMessage}));
        kept->whole_ = true;
    }
}

GraphMlOutline OutlineGraphMl(std::string_view bytes, const std::string& name) { return Outliner(name).Outline(bytes); }

}  // namespace velmira
