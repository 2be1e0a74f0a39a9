// The ten-node network seen as a network of any size, so that the analyses of
// general networks run on the built-in network and on ten-node files too.
#pragma once

#include "graph/general_network.h"
#include "model/network.h"

namespace velmira {

// The ten-node network as a general one, with nodes "0" to "9", so that both
// analyses see the same system between any two nodes: a pair listed both ways
// is one link at the link rate; an arc listed only from the higher to the
// lower node is a directed link at that rate; an arc listed only from the
// lower to the higher node is a directed link that never fails (rate 0), as
// the ten-node run counts links from the matrix's lower triangle only.
GeneralNetwork FromTenNodeNetwork(const NetworkDescription& network);

}  // namespace velmira
