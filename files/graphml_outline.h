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

// Throws unless the bytes are well-formed XML with a <graphml> root and a
// first <graph> whose node ids are unique and whose edges name them.
GraphMlOutline OutlineGraphMl(std::string_view bytes, const std::string& name);

}  // namespace velmira
