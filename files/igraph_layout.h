// The Kamada–Kawai layout of a graph, by igraph inside an IgraphCall: plain
// numbers in and out, and the same graph and options give the same numbers on
// any thread, whatever else uses igraph meanwhile. Qt-free; chart/ draws them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/exception.h"

namespace velmira {

struct LayoutPoint {
    double x;
    double y;
};

struct KamadaKawaiOptions {
    int64_t iterations = 0;      // igraph's maxiter
    double epsilon = 0.0;        // stop once no node would move more; 0 runs every iteration
    double spring_constant = 0;  // igraph's kkconst; igraph suggests the node count
    std::vector<LayoutPoint> start;  // each node's starting place; none: igraph's circle
};

// igraph refused the graph or the options, or failed (out of memory).
class IgraphLayoutError : public Exception {
public:
    IgraphLayoutError(std::string step, std::string status, std::string said);
    const std::string& Step() const { return step_; }      // what was being done: "making the graph"...
    const std::string& Status() const { return status_; }  // igraph's text for its error code
    const std::string& Said() const { return said_; }      // igraph's own reason, "" if it gave none

private:
    std::string step_;
    std::string status_;
    std::string said_;
};

// The nodes are 0 to nodes - 1, the edges undirected pairs of them. One point
// per node, in igraph's coordinates: neither scaled nor centred. Throws
// IgraphLayoutError for an edge's end that is no node (igraph would quietly
// add the node), a start of another size than the nodes, negative iterations.
std::vector<LayoutPoint> KamadaKawaiLayout(int64_t nodes, const std::vector<std::pair<int64_t, int64_t>>& edges,
                                           const KamadaKawaiOptions& options);

}  // namespace velmira
