// GML read through igraph (the rules are in files/general_network_file.h).
// For general_network_file.cpp; raises GeneralNetworkFileError naming the
// element ("node 3", "edge 5"). Nothing igraph says reaches stderr:
// its errors become the message, its warnings the network's notes. Reads take
// turns with every other use of igraph (files/igraph_bridge.h).
#pragma once

#include <string>
#include <string_view>

#include "files/general_network_file.h"

namespace velmira {

GeneralNetwork ParseGml(std::string_view bytes, const GeneralReadOptions& options, const std::string& name);

}  // namespace velmira
