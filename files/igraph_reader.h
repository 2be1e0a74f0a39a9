// GraphML and GML read through igraph (the rules are in
// files/general_network_file.h). For general_network_file.cpp; raises
// GeneralNetworkFileError naming the line or element, and lets the builder's
// Exception through for a bad element. Nothing igraph says reaches stderr:
// its errors become the message, its warnings the network's notes. Reads run
// one at a time, since Debian's igraph keeps its error state in globals.
#pragma once

#include <string>
#include <string_view>

#include "files/general_network_file.h"

namespace velmira {

GeneralNetwork ParseGraphMl(std::string_view bytes, const GeneralReadOptions& options, const std::string& name);

GeneralNetwork ParseGml(std::string_view bytes, const GeneralReadOptions& options, const std::string& name);

}  // namespace velmira
