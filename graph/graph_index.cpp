/*
 * Builds the compressed-row layout of a GeneralNetwork in three passes: count each node's arcs,
 * turn the counts into start offsets, then place every link's arcs in link order. After that it
 * copies the failure rates, the nodes' and then the links', so an element's number in a trial
 * indexes rates directly.
 */
#include "graph/graph_index.h"

#include <limits>

#include "core/exception.h"

namespace velmira {

GraphIndex GraphIndex::Of(const GeneralNetwork& network)
{
    // Half of int32_t's largest value keeps node_count + link, the element number of a link,
    // within an int32_t.
    constexpr size_t kMost = std::numeric_limits<int32_t>::max() / 2;
    if (network.nodes.size() > kMost || network.links.size() > kMost)
        throw Exception("the network has " + std::to_string(network.nodes.size()) + " nodes and " +
                        std::to_string(network.links.size()) + " links; at most " + std::to_string(kMost) +
                        " of each are allowed");
    GraphIndex index;
    index.node_count = static_cast<int32_t>(network.nodes.size());
    index.link_count = static_cast<int32_t>(network.links.size());
    index.first_arc.assign(network.nodes.size() + 1, 0);
    for (const GeneralLink& link : network.links) {
        // Counts go into slot v + 1 so the prefix sum below leaves first_arc[v] at v's first arc.
        // Links 0-1 and 1-2, both undirected, give counts [0,1,2,1] and then [0,1,3,4].
        ++index.first_arc[static_cast<size_t>(link.from) + 1];
        if (!link.directed) ++index.first_arc[static_cast<size_t>(link.to) + 1];
    }
    for (size_t v = 1; v < index.first_arc.size(); ++v) index.first_arc[v] += index.first_arc[v - 1];
    index.arcs.resize(static_cast<size_t>(index.first_arc.back()));
    // Each node's write position starts at its first arc and advances once per placed arc, so a
    // node's arcs come out in link order.
    std::vector<int64_t> next(index.first_arc.begin(), index.first_arc.end() - 1);
    for (int32_t l = 0; l < index.link_count; ++l) {
        const GeneralLink& link = network.links[static_cast<size_t>(l)];
        index.arcs[static_cast<size_t>(next[static_cast<size_t>(link.from)]++)] = Arc{link.to, l};
        if (!link.directed) index.arcs[static_cast<size_t>(next[static_cast<size_t>(link.to)]++)] = Arc{link.from, l};
    }
    index.rates.reserve(network.nodes.size() + network.links.size());
    for (const GeneralNode& node : network.nodes) index.rates.push_back(node.rate);
    for (const GeneralLink& link : network.links) index.rates.push_back(link.rate);
    index.directed = network.HasDirectedLinks();
    return index;
}

}  // namespace velmira
