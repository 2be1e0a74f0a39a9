#include "chart/network_layout.h"

#include <algorithm>
#include <string>
#include <vector>

#include <igraph.h>

#include "core/exception.h"

namespace velmira {

namespace {

// Frees an igraph object on every way out.
template <typename T, void (*Destroy)(T*)>
struct Owned {
    T value;
    bool made = false;
    ~Owned()
    {
        if (made) Destroy(&value);
    }
};

void Check(igraph_error_t status, const char* step)
{
    if (status != IGRAPH_SUCCESS)
        throw Exception(std::string("The network's picture cannot be laid out: ") + step + " failed (" +
                        igraph_strerror(status) + ")");
}

std::vector<igraph_integer_t> LinkEnds(const NetworkDescription& network)
{
    std::vector<igraph_integer_t> ends;
    for (int32_t a = 0; a < kNodeCount; ++a)
        for (int32_t b = 0; b < a; ++b)
            if (network.connectivity[a][b] == 1 || network.connectivity[b][a] == 1) {
                ends.push_back(a);
                ends.push_back(b);
            }
    return ends;
}

}  // namespace

NetworkLayout LayoutNetwork(const NetworkDescription& network)
{
    // The library's handler would abort the process; its errors are ours to report.
    const igraph_error_handler_t* previous = igraph_set_error_handler(igraph_error_handler_ignore);
    struct Restore {
        const igraph_error_handler_t* handler;
        ~Restore() { igraph_set_error_handler(handler); }
    } restore{previous};

    const std::vector<igraph_integer_t> ends = LinkEnds(network);
    igraph_vector_int_t edges;
    igraph_vector_int_view(&edges, ends.data(), static_cast<igraph_integer_t>(ends.size()));
    Owned<igraph_t, igraph_destroy> graph;
    Check(igraph_create(&graph.value, &edges, kNodeCount, IGRAPH_UNDIRECTED), "making the graph");
    graph.made = true;
    Owned<igraph_matrix_t, igraph_matrix_destroy> positions;
    Check(igraph_matrix_init(&positions.value, kNodeCount, 2), "making room for the positions");
    positions.made = true;
    // Without a seed the layout starts from a circle: the same network, the same picture.
    Check(igraph_layout_kamada_kawai(&graph.value, &positions.value, false, 50 * kNodeCount, 0.0, kNodeCount, nullptr,
                                     nullptr, nullptr, nullptr, nullptr),
          "the Kamada-Kawai layout");

    double low[2] = {MATRIX(positions.value, 0, 0), MATRIX(positions.value, 0, 1)};
    double high[2] = {low[0], low[1]};
    for (int32_t n = 0; n < kNodeCount; ++n)
        for (int c = 0; c < 2; ++c) {
            low[c] = std::min(low[c], MATRIX(positions.value, n, c));
            high[c] = std::max(high[c], MATRIX(positions.value, n, c));
        }
    // One scale for both axes, so that the picture keeps the layout's shape.
    const double span = std::max({high[0] - low[0], high[1] - low[1], 1e-12});
    NetworkLayout layout{};
    for (int32_t n = 0; n < kNodeCount; ++n) {
        layout[n].x = 0.5 + (MATRIX(positions.value, n, 0) - (low[0] + high[0]) / 2) / span;
        layout[n].y = 0.5 + (MATRIX(positions.value, n, 1) - (low[1] + high[1]) / 2) / span;
    }
    return layout;
}

}  // namespace velmira
