// Edge lists in CSV, as spreadsheets, Gephi, Cytoscape and networkx write them:
// one link a row, fields separated by commas, semicolons or tabs (found from
// the first row), quoted as RFC 4180 quotes them. A header row names the
// columns: one of source, from, u, src or node1 and one of target, to, v, dst or
// node2 (any letter case, in any order) give the ends; every other column is a
// link attribute by its name. Without a header the columns are FROM, TO and
// an optional rate (the attribute "rate"). Nodes are made as links name them.
// In a file separated by semicolons or tabs an attribute written with a
// decimal comma ("0,001") is the number it would be with a point.
//
// For general_network_file.cpp; raises GeneralNetworkFileError naming the line
// (counted as the file counts them, a newline inside quotes too).
#pragma once

#include <string>
#include <string_view>

#include "files/general_network_file.h"

namespace velmira {

GeneralNetwork ParseCsvEdgeList(std::string_view bytes, const GeneralReadOptions& options, const std::string& name);

}  // namespace velmira
