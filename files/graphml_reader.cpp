#include "files/graphml_reader.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include "core/printable_text.h"
#include "files/network_table.h"
#include "files/text_lines.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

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
    if (error == nullptr || error->level < XML_ERR_ERROR || !first->message.empty()) return;
    first->message = error->message != nullptr ? error->message : "malformed XML";
    while (!first->message.empty() && (first->message.back() == '\n' || first->message.back() == ' '))
        first->message.pop_back();
    first->line = error->line;
}


// A key as the document declares it: the name its values go under, and the
// value of an element that has no <data> of it.
struct Key {
    std::string name;
    bool graphics = false;  // yEd's nodegraphics: a label and a geometry inside
    bool drawing = false;   // yEd's other graphics and resources, which say nothing of the network
    std::string fallback;
};

struct PendingEdge {
    std::string source;
    std::string target;
    int64_t line;
    std::vector<std::pair<std::string, std::string>> data;  // attribute, value
};

std::string TextOf(xmlNodePtr node)
{
    xmlChar* text = xmlNodeGetContent(node);
    if (text == nullptr) return std::string();
    std::string content(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return content;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<std::string> NodeAttribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

xmlNodePtr FindElement(xmlNodePtr node, const char* local_name)
{
    for (xmlNodePtr child = node != nullptr ? node->children : nullptr; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(local_name)) == 0) return child;
        if (xmlNodePtr found = FindElement(child, local_name)) return found;
    }
    return nullptr;
}

// libxml2 checks each attribute of a start tag against all before it, so a
// tag of n attributes takes time n squared (200 000 of them, 2.3 MB, take
// minutes). GraphML's elements have a few; past this bound a tag is refused
// before libxml2 sees it.
constexpr size_t kMostAttributes = 1000;

struct CrowdedTag {
    std::string element;
    size_t at;  // the byte of its "<"
};

// One pass over the document: the first start tag with more than
// kMostAttributes attributes. Comments, CDATA and processing instructions are
// passed over; at a document type declaration, or anything malformed, the
// pass stops and leaves the document to libxml2.
std::optional<CrowdedTag> FirstCrowdedTag(std::string_view xml)
{
    const auto skip_to = [&xml](size_t from, std::string_view end) {
        const size_t found = xml.find(end, from);
        return found == std::string_view::npos ? xml.size() : found + end.size();
    };
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t at = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(at);
        if (rest.substr(0, 4) == "<!--") {
            at = skip_to(at + 4, "-->");
        } else if (rest.substr(0, 9) == "<![CDATA[") {
            at = skip_to(at + 9, "]]>");
        } else if (rest.substr(0, 2) == "<!") {
            return std::nullopt;
        } else if (rest.substr(0, 2) == "<?") {
            at = skip_to(at + 2, "?>");
        } else if (rest.substr(0, 2) == "</") {
            at = skip_to(at + 2, ">");
        } else {
            const size_t tag = at++;
            while (at < xml.size() && !is_space(xml[at]) && xml[at] != '/' && xml[at] != '>') ++at;
            const std::string_view element = xml.substr(tag + 1, at - tag - 1);
            for (size_t count = 0;; ++count) {
                while (at < xml.size() && is_space(xml[at])) ++at;
                if (at >= xml.size()) return std::nullopt;
                if (xml[at] == '/' || xml[at] == '>') break;
                if (count == kMostAttributes) return CrowdedTag{ShortText(element), tag};
                const size_t equals = xml.find('=', at);
                if (equals == std::string_view::npos) return std::nullopt;
                at = equals + 1;
                while (at < xml.size() && is_space(xml[at])) ++at;
                if (at >= xml.size() || (xml[at] != '"' && xml[at] != '\'')) return std::nullopt;
                const size_t close = xml.find(xml[at], at + 1);
                if (close == std::string_view::npos) return std::nullopt;
                at = close + 1;
            }
        }
    }
    return std::nullopt;
}

// XML takes a CR alone for a line end, as LF, and libxml2 reads it so, but
// counts its lines at LF only: with each lone CR made LF, which changes
// nothing else of the document, its line numbers are the file's.
std::string_view WithLoneCrsAsLf(std::string_view bytes, std::string& copy)
{
    size_t cr = bytes.find('\r');
    while (cr != std::string_view::npos && LineBreakLength(bytes, cr) == 2) cr = bytes.find('\r', cr + 2);
    if (cr == std::string_view::npos) return bytes;
    copy.assign(bytes);
    for (size_t at = cr; at < copy.size(); ++at)
        if (copy[at] == '\r' && (at + 1 == copy.size() || copy[at + 1] != '\n')) copy[at] = '\n';
    return copy;
}

class GraphMlReader {
public:
    GraphMlReader(const GeneralReadOptions& options, const std::string& name)
        : options_(options), name_(name), table_(name, PlaceWords{"line", "line"})
    {
    }

    GeneralNetwork Read(std::string_view file)
    {
        std::string copy;
        const std::string_view bytes = WithLoneCrsAsLf(file, copy);
        if (bytes.size() > size_t(INT_MAX)) Fail("is longer than the XML reader's 2 GiB");
        if (const std::optional<CrowdedTag> crowded = FirstCrowdedTag(bytes))
            Fail(int64_t(CountLineBreaks(bytes.substr(0, crowded->at))) + 1,
                 "the <" + crowded->element + "> has more than " + std::to_string(kMostAttributes) +
                     " attributes; GraphML's elements have a few, and Velmira reads at most " +
                     std::to_string(kMostAttributes) + " on one");
        const std::unique_ptr<xmlTextReader, FreeReader> reader(xmlReaderForMemory(
            bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_BIG_LINES));
        if (!reader) Fail("cannot be read: the XML reader has no memory");
        xmlTextReaderSetStructuredErrorHandler(reader.get(), KeepFirstError, &error_);
        int status = 1;
        while (status == 1 && error_.message.empty()) {
            status = xmlTextReaderRead(reader.get());
            while (status == 1 && error_.message.empty() && Visit(reader.get())) status = xmlTextReaderNext(reader.get());
        }
        if (status < 0 || !error_.message.empty())
            Fail("is not well-formed XML" + (error_.line > 0 ? " at line " + std::to_string(error_.line) : "") + ": " +
                 ShortText(!error_.message.empty()  ? error_.message
                           : !kept_.First().empty() ? kept_.First()
                                                    : std::string("the XML reader stopped"),
                           kLibraryMessageCharacters) +
                 " (GraphML is XML with a <graphml> root element)");
        if (graphs_ == 0) Fail("holds no <graph>; a GraphML document has one within <graphml>");
        AddEdges();
        Defaults();
        if (directed_) table_.Note("the file's links have directions; each was read as joining both ways");
        if (graphs_ > 1) table_.Note("the file holds " + std::to_string(graphs_) + " graphs; only the first was read");
        return std::move(table_).Finish(options_);
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw GeneralNetworkFileError::In(name_, what); }
    [[noreturn]] void Fail(int64_t line, const std::string& what) const
    {
        Fail("has an error at line " + std::to_string(line) + ": " + what);
    }

    static std::optional<std::string> Attribute(xmlTextReaderPtr reader, const char* name)
    {
        xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
        if (value == nullptr) return std::nullopt;
        std::string text(reinterpret_cast<const char*>(value));
        xmlFree(value);
        return text;
    }

    // True when the element's subtree was read whole here, so the caller goes on past it.
    bool Visit(xmlTextReaderPtr reader)
    {
        const int type = xmlTextReaderNodeType(reader);
        if (type == XML_READER_TYPE_DOCUMENT_TYPE)
            Fail("has a document type declaration (<!DOCTYPE ...>), which GraphML does not use; remove it");
        if (type != XML_READER_TYPE_ELEMENT) return false;
        const int depth = xmlTextReaderDepth(reader);
        const std::string element = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
        const int64_t line = xmlGetLineNo(xmlTextReaderCurrentNode(reader));
        if (depth == 0 && element != "graphml")
            Fail("is not GraphML: its root element is <" + ShortText(element) + ">, not <graphml>");
        if (depth == 1) {
            outer_ = element;
            if (element == "key") return ReadKey(reader);
            if (element == "graph" && ++graphs_ == 1)
                directed_default_ = Attribute(reader, "edgedefault") == std::string("directed");
        }
        const bool in_first_graph = outer_ == "graph" && graphs_ == 1;
        if (depth == 2 && in_first_graph) {
            inner_ = element;
            if (element == "node") AddNode(reader, line);
            if (element == "edge") AddEdge(reader, line);
            if (element == "hyperedge")
                Fail(line, "a <hyperedge> joins any number of nodes; Velmira reads edges between two nodes");
        }
        if (depth == 3 && in_first_graph && (inner_ == "node" || inner_ == "edge")) {
            if (element == "graph") Fail(line, "the <" + inner_ + "> holds a graph of its own; Velmira reads one flat graph");
            if (element == "data") return ReadData(reader, line);
        }
        return false;
    }

    // Keys of nodes and of edges are apart: some tools give a node key and an edge key the same id.
    bool ReadKey(xmlTextReaderPtr reader)
    {
        Key key;
        const std::string id = Attribute(reader, "id").value_or("");
        const std::string applies_to = Attribute(reader, "for").value_or("all");
        key.name = Attribute(reader, "attr.name").value_or(id);
        const std::optional<std::string> yfiles = Attribute(reader, "yfiles.type");
        key.graphics = yfiles == std::string("nodegraphics");
        key.drawing = yfiles && !key.graphics;
        const xmlNodePtr expanded = xmlTextReaderExpand(reader);
        if (const xmlNodePtr fallback = FindElement(expanded, "default")) key.fallback = Trimmed(TextOf(fallback));
        if (applies_to == "node" || applies_to == "all") node_keys_[id] = key;
        if (applies_to == "edge" || applies_to == "all") link_keys_[id] = key;
        if (applies_to != "node" && applies_to != "edge" && applies_to != "all") other_keys_.insert(id);
        return true;
    }

    void AddNode(xmlTextReaderPtr reader, int64_t line)
    {
        const std::optional<std::string> id = Attribute(reader, "id");
        if (!id) Fail(line, "a <node> has no id; every node needs one");
        node_ = table_.AddNode(*id, line);
        in_edge_ = false;
    }

    void AddEdge(xmlTextReaderPtr reader, int64_t line)
    {
        std::optional<std::string> source = Attribute(reader, "source");
        std::optional<std::string> target = Attribute(reader, "target");
        if (!source || !target) Fail(line, "an <edge> needs both a source and a target");
        const std::optional<std::string> directed = Attribute(reader, "directed");
        directed_ = directed_ || (directed ? *directed == "true" : directed_default_);
        edges_.push_back(PendingEdge{std::move(*source), std::move(*target), line, {}});
        in_edge_ = true;
    }

    bool ReadData(xmlTextReaderPtr reader, int64_t line)
    {
        const std::string id = Attribute(reader, "key").value_or("");
        const std::map<std::string, Key>& keys = in_edge_ ? link_keys_ : node_keys_;
        const auto key = keys.find(id);
        const xmlNodePtr data = xmlTextReaderExpand(reader);
        if (data == nullptr) return false;
        if (key == keys.end()) {
            // An undeclared key still says something; its values go under its id.
            const bool declared = node_keys_.count(id) > 0 || link_keys_.count(id) > 0 || other_keys_.count(id) > 0;
            if (!declared) Store(id, Trimmed(TextOf(data)));
            return true;
        }
        if (key->second.graphics && !in_edge_) {
            Graphics(data, line);
            return true;
        }
        if (key->second.drawing) return true;
        Store(key->second.name, Trimmed(TextOf(data)));
        return true;
    }

    void Store(const std::string& attribute, std::string value)
    {
        if (in_edge_) {
            edges_.back().data.emplace_back(attribute, std::move(value));
            return;
        }
        if (attribute == "label" || (attribute == "name" && !labelled_from_label_.count(node_))) {
            if (attribute == "label") labelled_from_label_.insert(node_);
            table_.SetLabel(node_, value);
        }
        table_.SetNodeAttribute(node_, attribute, std::move(value));
    }

    // yEd's node graphics: the label's text, and the centre of the node's box.
    void Graphics(xmlNodePtr data, int64_t line)
    {
        if (const xmlNodePtr label = FindElement(data, "NodeLabel")) {
            const std::string text = Trimmed(TextOf(label));
            if (!text.empty() && !labelled_from_label_.count(node_)) table_.SetLabel(node_, text);
        }
        const xmlNodePtr geometry = FindElement(data, "Geometry");
        if (geometry == nullptr) return;
        const auto number = [&](const char* name) -> double {
            const std::optional<std::string> text = NodeAttribute(geometry, name);
            const std::optional<double> value = text ? ParseDouble(*text, ".") : std::nullopt;
            if (!value) Fail(line, std::string("the node's geometry has no number as its ") + name);
            return *value;
        };
        table_.SetNodeAttribute(node_, "x", FormatRoundTrip(number("x") + number("width") / 2));
        table_.SetNodeAttribute(node_, "y", FormatRoundTrip(number("y") + number("height") / 2));
    }

    // Edges may come before the nodes they name, so they are added at the end.
    void AddEdges()
    {
        for (PendingEdge& edge : edges_) {
            for (const std::string* end : {&edge.source, &edge.target})
                if (table_.Find(*end) < 0)
                    Fail(edge.line, "the edge " + ShortText(edge.source) + " - " + ShortText(edge.target) +
                                        " names the node '" + ShortText(*end) +
                                        "', which the graph does not declare");
            const int64_t link = table_.AddLink(edge.source, edge.target, edge.line);
            for (auto& [attribute, value] : edge.data) table_.SetLinkAttribute(link, attribute, std::move(value));
        }
    }

    // A key's <default> stands for every element of its kind without a value
    // of its own: kept once a key, since thousands of keys with defaults
    // times thousands of nodes would be billions of values.
    void Defaults()
    {
        for (const auto& [id, key] : node_keys_)
            if (!key.fallback.empty() && !key.graphics && !key.drawing) table_.SetNodeFallback(key.name, key.fallback);
        for (const auto& [id, key] : link_keys_)
            if (!key.fallback.empty() && !key.drawing) table_.SetLinkFallback(key.name, key.fallback);
    }

    const GeneralReadOptions& options_;
    const std::string& name_;
    XmlMessagesKept kept_;
    XmlError error_;
    NetworkTable table_;
    std::map<std::string, Key> node_keys_;
    std::map<std::string, Key> link_keys_;
    std::set<std::string> other_keys_;  // for the graph, ports and the rest
    std::vector<PendingEdge> edges_;
    std::set<int32_t> labelled_from_label_;
    int64_t graphs_ = 0;
    bool directed_default_ = false;
    bool directed_ = false;
    int32_t node_ = -1;
    bool in_edge_ = false;
    std::string outer_;  // the element at depth 1 being read
    std::string inner_;  // the same at depth 2
};

}  // namespace

XmlMessagesKept::XmlMessagesKept()
{
    InitialiseXml();
    previous_context_ = xmlGenericErrorContext;
    previous_handler_ = xmlGenericError;
    xmlSetGenericErrorFunc(this, &XmlMessagesKept::Keep);
}

XmlMessagesKept::~XmlMessagesKept() { xmlSetGenericErrorFunc(previous_context_, previous_handler_); }

void XmlMessagesKept::Keep(void* context, const char* format, ...)
{
    auto* kept = static_cast<XmlMessagesKept*>(context);
    if (kept->whole_) return;
    char piece[kLongestMessage];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    kept->first_ += piece;
    const size_t end = kept->first_.find('\n');
    if (end != std::string::npos || kept->first_.size() >= kLongestMessage) {
        kept->first_.resize(std::min({end, kept->first_.size(), kLongestMessage}));
        kept->whole_ = true;
    }
}

GeneralNetwork ParseGraphMl(std::string_view bytes, const GeneralReadOptions& options, const std::string& name)
{
    return GraphMlReader(options, name).Read(bytes);
}

}  // namespace velmira
