// The edge list format, read: one link a line, "FROM TO [RATE]", and "node ID
// RATE" lines for nodes with rates of their own (the rules are in
// files/general_network_file.h). For general_network_file.cpp; raises
// GeneralNetworkFileError naming the line, and lets the builder's Exception
// through for a bad element.
#pragma once

#include <string>
#include <string_view>

#include "files/general_network_file.h"

namespace velmira {

GeneralNetwork ParseEdgeList(std::string_view bytes, const GeneralReadOptions& options, const std::string& name);

}  // namespace velmira
