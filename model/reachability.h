// The fast answer to "is any path from start to end left?" during a trial. The
// working links are kept as neighbour bit masks; a witness path is remembered,
// and only a failure that breaks it calls for a new search. A simple path from
// start to end exists exactly when end is reachable from start over the links.
#pragma once

#include <cstdint>

#include "model/elements.h"
#include "model/network.h"

namespace velmira {

// Bit v of out[u] is set while the link u -> v works (matrix entry [u][v] is 1).
struct LinkMasks {
    uint16_t out[kNodeCount];

    void Build(const Matrix& matrix);
    // Removes what a failure of e removes from the matrix: a node's row and
    // column, or both directions of a link.
    void Remove(const Element& e);
};

// One working path from start to end, as the successor of each node on it.
struct WitnessPath {
    uint16_t nodes;              // bit u for each node on the path
    int8_t next[kNodeCount];     // next[u]: the node after u on the path, or -1

    // Searches breadth first; returns false, leaving no path, when end cannot be
    // reached (always for start == end).
    bool Find(const LinkMasks& links, int32_t start, int32_t end);
    // Whether a failure of e can have cut this path.
    bool BrokenBy(const Element& e) const;
};

}  // namespace velmira
