// Path enumeration: every simple path from a start node to an end node of a
// 10-node matrix, depth first, neighbours in ascending order, so the paths come
// out in ascending lexicographic order. The enumeration never writes outside the
// table: it stops at the 145th path and reports the overflow instead.
#pragma once

#include <cstdint>

#include "model/model_state.h"

namespace velmira {

// The smallest column c with from_column <= c < n and matrix[node * n + c] == 1,
// or -1 when there is none (also for a node outside 0 .. n - 1).
int32_t NextNeighbour(int32_t node, int32_t from_column, const int32_t* matrix, int32_t n);

// The process-wide enumeration state, set up afresh by every call with reset.
struct PathEnumeration {
    int32_t path_row;            // the row being filled; afterwards the number of paths
    int32_t path_depth;          // nodes on the current partial path
    int32_t on_path[kNodeCount]; // 1 for each node on the current partial path
    bool overflow;               // a 145th path turned up; the search gave up
};
const PathEnumeration& PathEnumerationState();

// Appends node to the current path and enumerates every continuation that ends
// at end, filling state.path_table. With reset nonzero the table and the
// enumeration state are cleared first. Returns node + 1. A node outside 0 to 9
// appends nothing. After an overflow rows 0 to 143 hold the first 144 paths and
// row 144 is the closing row.
int32_t FindPaths(ModelState& state, int32_t node, int32_t end, const Matrix& matrix, int32_t reset);

// Rows before the closing row (at most kPathRows), and the nodes of one row
// before its first value outside 0 to 9 (at most kNodeCount). Readers of any
// table use these, so that a corrupt table is never read past its end.
int32_t PathCount(const PathTable& table);
int32_t PathLength(const int32_t* row);

// The failure rate of the path in row taken as a chain: its nodes' rates added
// in order, then one link rate for each step between them.
double PathRate(const int32_t* row, const NetworkDescription& network);

}  // namespace velmira
