/*
 * Builds a general network from the ten-node description: first one node per index with its rate,
 * then one link per connected pair, with the link's kind chosen from both triangles of the
 * connectivity matrix.
 */
#include "document/ten_node_as_general.h"

#include <string>

namespace velmira {

GeneralNetwork FromTenNodeNetwork(const NetworkDescription& network)
{
    GeneralNetworkBuilder builder;
    for (int32_t v = 0; v < kNodeCount; ++v) builder.AddNode(std::to_string(v), network.jfr[v], "node " + std::to_string(v));
    // Each unordered pair is visited once, with hi above lo, so a pair listed both ways yields a
    // single link.
    for (int32_t hi = 1; hi < kNodeCount; ++hi)
        for (int32_t lo = 0; lo < hi; ++lo) {
            const bool down = network.connectivity[hi][lo] == 1;
            const bool up = network.connectivity[lo][hi] == 1;
            const std::string where = "the entries " + std::to_string(hi) + "-" + std::to_string(lo);
            if (down && up)
                builder.AddLink(hi, lo, network.frtie, where);
            else if (down)
                builder.AddLink(hi, lo, network.frtie, where, true);
            else if (up)
                builder.AddLink(lo, hi, 0.0, where, true);
        }
    return builder.Finish();
}

}  // namespace velmira
