// Velmira's JSON version 2 network format, read and written (the rules are in
// files/general_network_file.h). For general_network_file.cpp, which names
// the file and checks the options; raises GeneralNetworkFileError for a bad
// document and lets the builder's Exception through for a bad element.
#pragma once

#include <string>
#include <string_view>

#include "files/general_network_file.h"

namespace velmira {

GeneralNetwork ParseGeneralJson(std::string_view bytes, const GeneralReadOptions& options, const std::string& name);

std::string GeneralJsonText(const GeneralNetwork& network, const std::string& path);

// Whether the bytes are a JSON object with a "format" field: a network file of
// version 2 or later, never a ten-node file.
bool IsVersionTwoJson(std::string_view bytes);

bool IsTenNodeJson(std::string_view bytes);

}  // namespace velmira
