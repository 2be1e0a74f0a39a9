// Links that join the same two nodes (the same way, where they go one way)
// taken into one, for the analyses whose cost grows with the links between
// two nodes rather than with the pairs of nodes: a set of parallel links
// works while one of its links works. Links a caller leaves out (those on no
// path between two nodes) go first, and the nodes left without a link with
// them; the nodes kept keep their order.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/general_network.h"

namespace velmira {

struct ParallelLinks {
    bool merged = false;  // false: every link is kept and no two join the same nodes; network is empty
    // The nodes kept, in their order, and one link for each set of parallel
    // links, in the order of each set's first link; its rate the least of
    // theirs, a rate whose exponential the set's survival never falls below.
    GeneralNetwork network;
    std::vector<int32_t> node_of;  // per node of network, the original node
    std::vector<int32_t> renamed;  // per original node, its node in network, or -1
    // The links of network's link m are links[first[m] .. first[m + 1]),
    // indices into the original network's links in their order.
    std::vector<int32_t> first;
    std::vector<int32_t> links;
};

// kept, when given, says per link whether it stays (ReducedLinksOnPaths);
// empty: every link does. In time linear in the network's size.
ParallelLinks MergeParallelLinks(const GeneralNetwork& network, const std::vector<char>& kept = {});

}  // namespace velmira
