// Networks and an independent path enumeration shared by the model tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "model/model_state.h"
#include "model/network.h"

namespace velmira {

using Path = std::vector<int32_t>;

// A network with no links and the default rates.
inline NetworkDescription EmptyNetwork()
{
    NetworkDescription n = DefaultNetwork();
    std::memset(n.connectivity, 0, sizeof n.connectivity);
    return n;
}

// The number of undirected links of a symmetric matrix, read from the lower triangle.
inline int32_t CountLowerTriangleLinks(const Matrix& matrix)
{
    int32_t links = 0;
    for (int32_t j = 1; j < kNodeCount; ++j)
        for (int32_t k = 0; k < j; ++k)
            if (matrix[j][k] == 1) ++links;
    return links;
}

inline void Link(NetworkDescription& n, int32_t a, int32_t b)
{
    n.connectivity[a][b] = 1;
    n.connectivity[b][a] = 1;
}

// Every pair of nodes linked: far more than 144 paths between any two nodes.
inline NetworkDescription CompleteNetwork()
{
    NetworkDescription n = EmptyNetwork();
    for (int32_t a = 0; a < kNodeCount; ++a)
        for (int32_t b = 0; b < kNodeCount; ++b)
            if (a != b) n.connectivity[a][b] = 1;
    return n;
}

// Node 2 dwarfs the rest: once it fails, total - 1e17 is 0 although the direct
// link 0-1 still works, and every interval would be infinite.
inline NetworkDescription LopsidedTriangle()
{
    NetworkDescription n = EmptyNetwork();
    Link(n, 0, 1);
    Link(n, 0, 2);
    Link(n, 1, 2);
    n.jfr[2] = 1e17;
    return n;
}

// One path 0 1 2 ... 9 (links point upward one step), yet every lower-triangle
// entry is 1: 10 nodes and 45 links on the paths, 55 elements.
inline NetworkDescription OnePathManyLinks()
{
    NetworkDescription n = EmptyNetwork();
    for (int32_t j = 1; j < kNodeCount; ++j)
        for (int32_t k = 0; k < j; ++k) n.connectivity[j][k] = 1;
    for (int32_t i = 0; i + 1 < kNodeCount; ++i) n.connectivity[i][i + 1] = 1;
    return n;
}

// A random matrix with the given share of entries 1; the rest mixes 0, 2 and -1
// so that only exact ones count, and nothing forces symmetry.
inline NetworkDescription RandomNetwork(std::mt19937& rng, double link_share)
{
    NetworkDescription n = DefaultNetwork();
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int32_t others[] = {0, 0, 0, 2, -1};
    for (auto& row : n.connectivity)
        for (int32_t& entry : row) entry = unit(rng) < link_share ? 1 : others[rng() % 5];
    for (double& rate : n.jfr) rate = 1e-5 * (1.0 + 9.0 * unit(rng));
    n.frtie = 1e-7 * (1.0 + 9.0 * unit(rng));
    return n;
}

// Simple paths from start to end in ascending lexicographic order, found by a
// plain recursive search that shares nothing with the model's enumeration.
inline std::vector<Path> ReferencePaths(const Matrix& m, int32_t start, int32_t end)
{
    std::vector<Path> paths;
    Path current{start};
    std::vector<bool> on(kNodeCount, false);
    on[start] = true;
    std::function<void(int32_t)> walk = [&](int32_t u) {
        for (int32_t v = 0; v < kNodeCount; ++v) {
            if (m[u][v] != 1 || on[v]) continue;
            current.push_back(v);
            if (v == end) {
                paths.push_back(current);
            } else {
                on[v] = true;
                walk(v);
                on[v] = false;
            }
            current.pop_back();
        }
    };
    if (start != end) walk(start);
    return paths;
}

inline Path RowPath(const PathTable& table, int32_t r)
{
    Path p;
    for (int32_t s = 0; s < kNodeCount && table[r][s] != -1; ++s) p.push_back(table[r][s]);
    return p;
}

inline bool RowIsEmpty(const PathTable& table, int32_t r)
{
    for (int32_t s = 0; s < kNodeCount; ++s)
        if (table[r][s] != -1) return false;
    return true;
}

inline bool SameTable(const PathTable& a, const PathTable& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool SameMatrix(const Matrix& a, const Matrix& b) { return std::memcmp(a, b, sizeof(Matrix)) == 0; }

// The largest decision diagram found among networks with 144 paths from node 0
// to node 9 (a random search over matrices, asymmetric ones included): 45
// elements, 9982 decisions. The default rates.
inline NetworkDescription WorstAcceptedNetwork()
{
    NetworkDescription n = DefaultNetwork();
    const int32_t rows[kNodeCount][kNodeCount] = {
        {0, 1, 0, 0, 0, 0, 0, 0, 0, 1},
        {1, 0, 0, 0, 0, 1, 0, 1, 0, 1},
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {1, 0, 1, 0, 1, 1, 0, 0, 0, 1},
        {1, 0, 1, 1, 0, 0, 0, 1, 0, 1},
        {0, 1, 1, 1, 1, 0, 1, 0, 1, 0},
        {1, 1, 1, 0, 1, 1, 0, 1, 0, 1},
        {1, 1, 0, 0, 1, 0, 1, 0, 1, 1},
        {1, 1, 1, 0, 1, 1, 1, 1, 0, 0},
        {1, 1, 1, 1, 1, 0, 1, 1, 1, 0},
    };
    std::memcpy(n.connectivity, rows, sizeof rows);
    return n;
}

// Climbed from the network above by toggling one or two entries at a time,
// keeping a change that left the diagram at least 97 % as large and the
// network one a run accepts: 144 paths from node 0 to node 9 again, and a
// diagram 8 times as large. The default rates.
constexpr int32_t kClimbedNetworkDecisions = 84387;
inline NetworkDescription ClimbedNetwork()
{
    NetworkDescription n = DefaultNetwork();
    const int32_t rows[kNodeCount][kNodeCount] = {
        {0, 1, 1, 1, 1, 0, 1, 1, 0, 0},
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 1},
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {1, 0, 1, 1, 0, 1, 0, 0, 0, 1},
        {0, 1, 1, 1, 1, 0, 1, 1, 1, 0},
        {1, 0, 1, 1, 0, 1, 0, 0, 0, 1},
        {1, 1, 1, 1, 1, 1, 0, 0, 0, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, 0, 1},
        {0, 1, 1, 1, 1, 0, 1, 1, 1, 0},
    };
    std::memcpy(n.connectivity, rows, sizeof rows);
    return n;
}

// The climbed network without the arc 1 -> 9: a run accepts it, yet its
// diagram would keep 4208 values at a time, past what an evaluation holds.
inline NetworkDescription TooWideDiagramNetwork()
{
    NetworkDescription n = ClimbedNetwork();
    n.connectivity[1][9] = 0;
    return n;
}

}  // namespace velmira
