// The network being modelled: which of the ten nodes are linked, the failure rate
// of every node and the one failure rate shared by all links, plus the limits of
// the model. The caller owns its network: the window keeps the one last
// applied, the command-line tool the one it read.
#pragma once

#include <cstdint>

namespace velmira {

constexpr int32_t kNodeCount = 10;     // nodes 0 to 9
constexpr int32_t kMaxPaths = 144;     // paths the table can hold between two nodes
constexpr int32_t kPathRows = 145;     // the paths and a closing row
constexpr int32_t kMaxElements = 45;   // elements (nodes and links) of one run
constexpr int32_t kMaxTests = 20000;   // trials of one run
constexpr int32_t kMaxBars = 499;      // histogram bars of one run
constexpr int32_t kHeightCount = 500;  // samples kept; a run may take nbars + 1

using Matrix = int32_t[kNodeCount][kNodeCount];

inline bool IsNode(int32_t v) { return v >= 0 && v < kNodeCount; }

struct NetworkDescription {
    // Entry [u][v] equal to 1 is a link from u to v; every other value is none.
    int32_t connectivity[kNodeCount][kNodeCount];
    double jfr[kNodeCount];  // failure rate of each node
    double frtie;            // failure rate of every link
};

// The built-in network: 17 symmetric links, zero diagonal.
NetworkDescription DefaultNetwork();


}  // namespace velmira
