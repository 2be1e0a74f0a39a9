// The order in which a frontier diagram meets the links of a network. The
// diagram holds one state per way the frontier (the nodes met that still have
// links to come) can be joined, so its size grows with the frontier's width:
// both orders here keep it narrow. Only the links of the start node's part of
// the network are ordered (self-loops left out): no other link can join start to end.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/general_network.h"

namespace velmira {

enum class FrontierOrder {
    // The nodes numbered breadth first from the start node, each link met
    // when its later node is, with that node's links in the order of their
    // earlier ends. On a grid from a corner the frontier is one anti-diagonal
    // and the next, at most n + 1 nodes for n x n.
    BreadthFirst,
    // The next link is the one that adds the fewest nodes to the frontier
    // less the nodes it closes (whose last link it is), ties going to the
    // link of the node longest in the frontier. Where breadth first meets
    // many nodes before their common neighbour (two hubs joined through many
    // middle nodes), it takes each middle node on to the far hub at once.
    Greedy,
    // Whichever of the two keeps the frontier narrower (see FrontierWidth).
    Narrowest,
    // The links of start's part in the network's own order, for a caller
    // that knows a better one (and for measuring how much the order matters).
    AsGiven,
};

// The links of start's part of the network in the given order, as indices
// into network.links. Expects start and every link's ends to be nodes.
std::vector<int32_t> LinkOrder(const GeneralNetwork& network, int32_t start, FrontierOrder order);

// The most nodes the frontier holds at once when the links come in order,
// counting a node from its first link up to and including its last.
int32_t FrontierWidth(const GeneralNetwork& network, const std::vector<int32_t>& order);

}  // namespace velmira
