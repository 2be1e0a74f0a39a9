// The edge list format, read: one link a line, "FROM TO [RATE]" or
// networkx's "FROM TO {'rate': 2e-4, 'km': 40}" (a Python dict of the link's
// attributes), and "node ID RATE" lines for nodes with rates of their own (the
// rules are in files/general_network_file.h). For general_network_file.cpp;
// raises GeneralNetworkFileError naming the line.
#pragma once

#include <string>
#include <string_view>

#include "files/general_network_file.h"

namespace velmira {

GeneralNetwork ParseEdgeList(std::string_view bytes, const GeneralReadOptions& options, const std::string& name);

}  // namespace velmira
