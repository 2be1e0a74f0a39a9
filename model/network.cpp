/*
 * Supplies the built-in network: a symmetric 10-node adjacency matrix, a failure rate for each
 * node, and one failure rate shared by every link.
 */
#include "model/network.h"

namespace velmira {

namespace {

constexpr NetworkDescription kDefaultNetwork = {
    {
        {0, 1, 0, 0, 1, 0, 0, 1, 0, 0},
        {1, 0, 1, 0, 0, 0, 1, 1, 0, 0},
        {0, 1, 0, 1, 0, 0, 1, 0, 0, 0},
        {0, 0, 1, 0, 1, 0, 1, 0, 0, 1},
        {1, 0, 0, 1, 0, 1, 0, 0, 0, 0},
        {0, 0, 0, 0, 1, 0, 1, 0, 0, 1},
        {0, 1, 1, 1, 0, 1, 0, 0, 1, 0},
        {1, 1, 0, 0, 0, 0, 0, 0, 1, 0},
        {0, 0, 0, 0, 0, 0, 1, 1, 0, 1},
        {0, 0, 0, 1, 0, 1, 0, 0, 1, 0},
    },
    {6.77718e-05, 6.64203e-05, 7.14221e-05, 7.27992e-05, 8.6483e-05, 6.0123e-05, 8.45783e-05,
     5.78592e-05, 6.51966e-05, 3.72877e-05},
    2e-07,
};

}  // namespace

// Returns a copy, so each caller can edit its own network without changing the constant.
NetworkDescription DefaultNetwork() { return kDefaultNetwork; }

}  // namespace velmira
