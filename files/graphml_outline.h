// What the GraphML reader checks before igraph reads a document, since igraph
// makes a node of an edge's unknown end, merges nodes of the same id and
// passes over hyperedges and nested graphs without a word: the node ids and
// the edges of the first top-level graph, with their lines, through libxml2.
// Raises GeneralNetworkFileError naming the line; loads no external entity.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/general_network_file.h"

namespace velmira {

struct GraphMlEdge {
    std::string source;
    std::string target;
    int64_t line;
};

struct GraphMlOutline {
    std::unordered_map<std::string, int64_t> node_lines;  // every node id of the graph, unique
    std::vector<GraphMlEdge> edges;                       // in the document's order
    int64_t directed_edges = 0;                           // edges with directed="true"
    int64_t graphs = 0;                                   // top-level graphs; igraph reads the first
};

// libxml2 prints some errors (a document in an encoding it cannot convert, for
// one) through its generic handler, whatever handler a reader has. While one of
// these lives, libxml2 on this thread, igraph's GraphML parse included, keeps
// the first such message here instead; the handler is the thread's own, so
// other threads are untouched.
class XmlMessagesKept {
public:
    XmlMessagesKept();
    ~XmlMessagesKept();
    XmlMessagesKept(const XmlMessagesKept&) = delete;
    XmlMessagesKept& operator=(const XmlMessagesKept&) = delete;
    const std::string& First() const { return first_; }

private:
    static void Keep(void* context, const char* format, ...);
    void* previous_context_;
    void (*previous_handler_)(void*, const char*, ...);
    std::string first_;
    bool whole_ = false;  // libxml2 writes a message in pieces, up to a newline
};

// Throws unless the bytes are well-formed XML with a <graphml> root and a
// first <graph> whose node ids are unique and whose edges name them.
GraphMlOutline OutlineGraphMl(std::string_view bytes, const std::string& name);

}  // namespace velmira
