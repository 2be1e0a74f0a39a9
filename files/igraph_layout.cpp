/*
 * Lays out a graph with igraph's Kamada–Kawai method. The edge list is first checked and flattened
 * into one array of ends. Inside a single IgraphCall, that array becomes an igraph graph and a
 * two-column position matrix is made, filled with the starting places when there are any. Once the
 * layout has run, the matrix rows are copied back out as points. Every igraph status passes
 * through Check, which raises IgraphLayoutError naming the step. The Owned wrappers free the graph
 * and the matrix on every way out once they are made.
 */
#include "files/igraph_layout.h"

#include <igraph.h>

#include "files/igraph_bridge.h"

namespace velmira {

namespace {

void Check(igraph_error_t status, const char* step, const IgraphCall& call)
{
    // Any status but success throws, and the message takes igraph's recorded reason from the call
    // when it has one.
    if (status != IGRAPH_SUCCESS) throw IgraphLayoutError(step, igraph_strerror(status), call.Error());
}

}  // namespace

// The text in brackets is said when igraph gave a reason and status otherwise: an empty said with
// step "making the graph" yields "... making the graph failed (<status text>)".
IgraphLayoutError::IgraphLayoutError(std::string step, std::string status, std::string said)
    : Exception("igraph could not lay out the graph: " + step + " failed (" + (said.empty() ? status : said) + ")"),
      step_(std::move(step)),
      status_(std::move(status)),
      said_(std::move(said))
{
}

std::vector<LayoutPoint> KamadaKawaiLayout(int64_t nodes, const std::vector<std::pair<int64_t, int64_t>>& edges,
                                           const KamadaKawaiOptions& options)
{
    std::vector<igraph_integer_t> ends;
    ends.reserve(2 * edges.size());
    for (const auto& [from, to] : edges) {
        // Ends are checked before the IgraphCall opens, so a bad edge throws without taking
        // igraph's turn. Each earlier edge pushed two ends, so ends.size() / 2 is this edge's
        // index: the third edge naming node 5 in a 4-node graph reports "edge 2 names node 5; the
        // graph has 4 nodes, from 0".
        for (const int64_t end : {from, to})
            if (end < 0 || end >= nodes)
                throw IgraphLayoutError("making the graph", igraph_strerror(IGRAPH_EINVVID),
                                        "edge " + std::to_string(ends.size() / 2) + " names node " +
                                            std::to_string(end) + "; the graph has " + std::to_string(nodes) +
                                            " nodes, from 0");
        ends.push_back(from);
        ends.push_back(to);
    }
    const bool seeded = !options.start.empty();

    // Declared before the Owned objects, so they are destroyed first, while this thread still
    // holds igraph.
    const IgraphCall call;
    igraph_vector_int_t edge_view;
    // The view borrows ends' storage without copying it, so ends must stay unchanged until
    // igraph_create has read it.
    igraph_vector_int_view(&edge_view, ends.data(), static_cast<igraph_integer_t>(ends.size()));
    Owned<igraph_t, igraph_destroy> graph;
    Check(igraph_create(&graph.value, &edge_view, nodes, IGRAPH_UNDIRECTED), "making the graph", call);
    graph.made = true;
    // Unseeded, igraph sizes the matrix itself; seeded, it refuses one that does not fit the graph.
    const auto rows = static_cast<igraph_integer_t>(seeded ? options.start.size() : size_t(nodes));
    Owned<igraph_matrix_t, igraph_matrix_destroy> positions;
    Check(igraph_matrix_init(&positions.value, rows, 2), "making room for the positions", call);
    positions.made = true;
    // Runs only when seeded, and rows is then options.start.size(), so every index into start is
    // in range.
    for (igraph_integer_t n = 0; seeded && n < rows; ++n) {
        MATRIX(positions.value, n, 0) = options.start[size_t(n)].x;
        MATRIX(positions.value, n, 1) = options.start[size_t(n)].y;
    }
    // The trailing null arguments leave the edges unweighted and the coordinates unbounded.
    Check(igraph_layout_kamada_kawai(&graph.value, &positions.value, seeded, options.iterations, options.epsilon,
                                     options.spring_constant, nullptr, nullptr, nullptr, nullptr, nullptr),
          "the Kamada-Kawai layout", call);

    // The point count comes from the matrix igraph left, not from nodes.
    std::vector<LayoutPoint> points(size_t(igraph_matrix_nrow(&positions.value)));
    for (size_t n = 0; n < points.size(); ++n)
        points[n] = {MATRIX(positions.value, igraph_integer_t(n), 0), MATRIX(positions.value, igraph_integer_t(n), 1)};
    return points;
}

}  // namespace velmira
