// The path from one node to another whose elements fail at the least total
// rate: the start node's rate, then each link's and the node's it leads to,
// directed links taken from -> to only. It bounds the system's survival from
// below (e^(-rate t)) and tells whether the two nodes are joined at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph/general_network.h"

namespace velmira {

struct LeastRatePath {
    bool joined = false;         // some path of the intact network joins them
    double rate = 0.0;           // its total rate; +infinity when not joined or past the largest double
    std::vector<int32_t> nodes;  // the path, start first; empty when rate is not finite
};

// Dijkstra's rule over the nodes; expects start, end and every link's ends to
// be nodes and every rate finite and 0 or more.
LeastRatePath FindLeastRatePath(const GeneralNetwork& network, int32_t start, int32_t end);

// For K terminals: the terminals stay joined no longer than the first and
// any other, so the largest of the least path rates from the first to each
// other one (with two, the pair's). Expects what FindLeastRatePath does.
double LeastTerminalRate(const GeneralNetwork& network, const std::vector<int32_t>& terminals);

// The path's nodes by id, as "'a' 'b' 'c'", for messages.
std::string PathText(const GeneralNetwork& network, const LeastRatePath& path);

}  // namespace velmira
