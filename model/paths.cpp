#include "model/paths.h"

#include <algorithm>

namespace velmira {

namespace {

// The state of one enumeration: the table being filled and the partial path.
struct Enumeration {
    PathTable& table;
    int32_t end;
    const Matrix& matrix;
    int32_t path_row = 0;            // the row being filled; afterwards the number of paths
    int32_t path_depth = 0;          // nodes on the current partial path
    int32_t on_path[kNodeCount] = {};  // 1 for each node on the current partial path
    bool overflow = false;           // a 145th path turned up; the search gave up
};

// The smallest column c >= from_column with matrix[node][c] == 1, or -1.
int32_t NextNeighbour(int32_t node, int32_t from_column, const Matrix& matrix)
{
    for (int32_t column = std::max(from_column, 0); column < kNodeCount; ++column)
        if (matrix[node][column] == 1) return column;
    return -1;
}

// Records the completed path ending at end and opens the next row with the
// current partial path. Returns false when the table has no room for it.
bool RecordPath(Enumeration& e)
{
    if (e.path_row >= kMaxPaths) {
        e.overflow = true;
        return false;
    }
    int32_t* completed = e.table[e.path_row];
    completed[e.path_depth] = e.end;
    ++e.path_row;
    std::copy(completed, completed + e.path_depth, e.table[e.path_row]);
    return true;
}

// Appends node to the current path and lists every continuation that ends at
// the end node. Returns node + 1, the column from which its caller goes on.
int32_t Extend(Enumeration& e, int32_t node)
{
    if (e.path_depth >= kNodeCount) return node + 1;
    e.table[e.path_row][e.path_depth] = node;
    ++e.path_depth;
    e.on_path[node] = 1;

    int32_t column = 0;
    for (;;) {
        const int32_t v = e.overflow ? -1 : NextNeighbour(node, column, e.matrix);
        if (v == -1) break;
        if (e.on_path[v] == 1) {
            ++column;
        } else if (v == e.end) {
            if (!RecordPath(e)) break;
            column = e.end + 1;
        } else {
            column = Extend(e, v);
        }
    }

    e.on_path[node] = 0;
    --e.path_depth;
    e.table[e.path_row][e.path_depth] = -1;
    return node + 1;
}

}  // namespace

PathsFound FindPaths(PathTable& table, int32_t start, int32_t end, const Matrix& matrix)
{
    std::fill(&table.row[0][0], &table.row[0][0] + kPathRows * kNodeCount, -1);
    Enumeration e{table, end, matrix};
    if (IsNode(start) && IsNode(end)) Extend(e, start);
    return {e.path_row, e.overflow};
}

int32_t PathCount(const PathTable& table)
{
    int32_t rows = 0;
    while (rows < kPathRows && IsNode(table[rows][0])) ++rows;
    return rows;
}

int32_t PathLength(const int32_t* row)
{
    int32_t length = 0;
    while (length < kNodeCount && IsNode(row[length])) ++length;
    return length;
}

double PathRate(const int32_t* row, const NetworkDescription& network)
{
    const int32_t length = PathLength(row);
    double rate = 0.0;
    for (int32_t s = 0; s < length; ++s) rate = network.jfr[row[s]] + rate;
    return (length - 1) * network.frtie + rate;
}

}  // namespace velmira
