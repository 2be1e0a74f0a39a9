// Where the ten nodes of a network stand in its picture: a Kamada–Kawai layout
// (files/igraph_layout.h) of the links either direction of the matrix gives,
// scaled into the unit square. The same network always gets the same picture.
#pragma once

#include <array>

#include "model/network.h"

namespace velmira {

struct NodePosition {
    double x;  // 0 to 1, left to right
    double y;  // 0 to 1, top to bottom
};

using NetworkLayout = std::array<NodePosition, kNodeCount>;

// Throws Exception should the layout library fail (out of memory).
NetworkLayout LayoutNetwork(const NetworkDescription& network);

}  // namespace velmira
