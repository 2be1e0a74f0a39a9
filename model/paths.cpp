#include "model/paths.h"

#include <algorithm>

namespace velmira {

namespace {

PathEnumeration enumeration;

void ResetEnumeration(ModelState& state)
{
    enumeration.path_row = 0;
    enumeration.path_depth = 0;
    enumeration.overflow = false;
    std::fill(&state.path_table.row[0][0], &state.path_table.row[0][0] + kPathRows * kNodeCount, -1);
    std::fill(enumeration.on_path, enumeration.on_path + kNodeCount, 0);
}

// Records the completed path ending at end and opens the next row with the
// current partial path. Returns false when the table has no room for it.
bool RecordPath(ModelState& state, int32_t end)
{
    PathEnumeration& e = enumeration;
    if (e.path_row >= kMaxPaths) {
        e.overflow = true;
        return false;
    }
    int32_t* completed = state.path_table[e.path_row];
    completed[e.path_depth] = end;
    ++e.path_row;
    std::copy(completed, completed + e.path_depth, state.path_table[e.path_row]);
    return true;
}

}  // namespace

int32_t NextNeighbour(int32_t node, int32_t from_column, const int32_t* matrix, int32_t n)
{
    if (node < 0 || node >= n) return -1;
    for (int32_t column = std::max(from_column, 0); column < n; ++column)
        if (matrix[node * n + column] == 1) return column;
    return -1;
}

const PathEnumeration& PathEnumerationState() { return enumeration; }

int32_t FindPaths(ModelState& state, int32_t node, int32_t end, const Matrix& matrix, int32_t reset)
{
    PathEnumeration& e = enumeration;
    if (reset != 0) ResetEnumeration(state);
    if (!IsNode(node) || e.path_depth >= kNodeCount) return node + 1;

    state.path_table[e.path_row][e.path_depth] = node;
    ++e.path_depth;
    e.on_path[node] = 1;

    int32_t column = 0;
    for (;;) {
        const int32_t v = e.overflow ? -1 : NextNeighbour(node, column, &matrix[0][0], kNodeCount);
        if (v == -1) break;
        if (e.on_path[v] == 1) {
            ++column;
        } else if (v == end) {
            if (!RecordPath(state, end)) break;
            column = end + 1;
        } else {
            column = FindPaths(state, v, end, matrix, 0);
        }
    }

    e.on_path[node] = 0;
    --e.path_depth;
    state.path_table[e.path_row][e.path_depth] = -1;
    return node + 1;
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
