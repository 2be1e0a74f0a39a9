// Links that join the same two nodes (the same way, where they go one way)
// taken into one, for the analyses whose cost grows with the links between
// two nodes rather than with the pairs of nodes: a set of parallel links
// works while one of its links works. The nodes stay as they are, numbered
// as before; only the links are renumbered.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/general_network.h"

namespace velmira {

struct ParallelLinks {
    bool merged = false;  // false: no two links join the same nodes, and network is empty
    // The nodes as they are and one link for each set of parallel links, in
    // the order of each set's first link; its rate the least of theirs, a
    // rate whose exponential the set's survival never falls below.
    GeneralNetwork network;
    // The links of network's link m are links[first[m] .. first[m + 1]),
    // indices into the original network's links in their order.
    std::vector<int32_t> first;
    std::vector<int32_t> links;
};

// In time linear in the network's size.
ParallelLinks MergeParallelLinks(const GeneralNetwork& network);

}  // namespace velmira
