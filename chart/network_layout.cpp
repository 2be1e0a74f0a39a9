/*
 * Places the network's nodes for its picture. The links are read from the connectivity matrix and
 * laid out by Kamada-Kawai. The positions are then scaled by one factor and centred on (0.5, 0.5),
 * so every node falls within the unit square.
 */
#include "chart/network_layout.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/exception.h"
#include "files/igraph_layout.h"

namespace velmira {

namespace {

// A pair is linked when either direction is marked 1; each unordered pair appears once, as (a, b)
// with a greater than b.
std::vector<std::pair<int64_t, int64_t>> Links(const NetworkDescription& network)
{
    std::vector<std::pair<int64_t, int64_t>> links;
    for (int32_t a = 0; a < kNodeCount; ++a)
        for (int32_t b = 0; b < a; ++b)
            if (network.connectivity[a][b] == 1 || network.connectivity[b][a] == 1) links.emplace_back(a, b);
    return links;
}

}  // namespace

NetworkLayout LayoutNetwork(const NetworkDescription& network)
{
    KamadaKawaiOptions options;
    options.iterations = 50 * kNodeCount;
    options.epsilon = 0.0;
    options.spring_constant = kNodeCount;
    // No start: the layout begins from igraph's circle, so the same network gets the same picture.
    std::vector<LayoutPoint> positions;
    try {
        positions = KamadaKawaiLayout(kNodeCount, Links(network), options);
    } catch (const IgraphLayoutError& e) {
        // The layout failure is rethrown as a general Exception that names the failed step and its
        // status.
        throw Exception("The network's picture cannot be laid out: " + e.Step() + " failed (" + e.Status() + ")");
    }

    double low[2] = {positions[0].x, positions[0].y};
    double high[2] = {low[0], low[1]};
    for (int32_t n = 0; n < kNodeCount; ++n) {
        const double at[2] = {positions[n].x, positions[n].y};
        for (int c = 0; c < 2; ++c) {
            low[c] = std::min(low[c], at[c]);
            high[c] = std::max(high[c], at[c]);
        }
    }
    // One scale for both axes, so that the picture keeps the layout's shape.
    const double span = std::max({high[0] - low[0], high[1] - low[1], 1e-12});
    NetworkLayout layout{};
    for (int32_t n = 0; n < kNodeCount; ++n) {
        // With spans of 4 across and 2 down, the span is 4: x fills 0 to 1, and y fills 0.25 to
        // 0.75.
        layout[n].x = 0.5 + (positions[n].x - (low[0] + high[0]) / 2) / span;
        layout[n].y = 0.5 + (positions[n].y - (low[1] + high[1]) / 2) / span;
    }
    return layout;
}

}  // namespace velmira
