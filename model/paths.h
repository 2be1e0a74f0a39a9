// Path enumeration: every simple path from a start node to an end node of a
// 10-node matrix, depth first, neighbours in ascending order, so the paths come
// out in ascending lexicographic order. The enumeration never writes outside the
// table: it stops at the 145th path and reports the overflow instead.
#pragma once

#include <cstdint>

#include "model/model_state.h"

namespace velmira {

// What an enumeration found: the paths listed and whether a 145th turned up.
struct PathsFound {
    int32_t count;
    bool overflow;
};

// Lists every simple path from start to end of matrix into table, which it
// clears first. After an overflow rows 0 to 143 hold the first 144 paths and
// row 144 is the closing row. A start or end outside 0 to 9 lists nothing.
PathsFound FindPaths(PathTable& table, int32_t start, int32_t end, const Matrix& matrix);

// Rows before the closing row (at most kPathRows), and the nodes of one row
// before its first value outside 0 to 9 (at most kNodeCount). Readers of any
// table use these, so that a corrupt table is never read past its end.
int32_t PathCount(const PathTable& table);
int32_t PathLength(const int32_t* row);

// The failure rate of the path in row taken as a chain: its nodes' rates added
// in order, then one link rate for each step between them.
double PathRate(const int32_t* row, const NetworkDescription& network);

}  // namespace velmira
