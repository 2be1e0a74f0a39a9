// Networks of any size for the tests and benchmarks of the frontier diagram:
// grids, ladders, cycles, complete graphs, the dodecahedron and a planar
// graph with random diagonals, every element at a rate the caller gives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graph/general_network.h"

namespace velmira {

inline GeneralNetwork NodesOnly(int32_t count, double node_rate)
{
    GeneralNetwork network;
    for (int32_t v = 0; v < count; ++v) network.nodes.push_back({"n" + std::to_string(v), node_rate, {}, {}, {}});
    return network;
}

inline void AddLink(GeneralNetwork& network, int32_t from, int32_t to, double rate, bool directed = false)
{
    network.links.push_back({from, to, rate, directed});
}

// rows x columns nodes, node (r, c) at index r * columns + c, links between
// horizontal and vertical neighbours; corner to corner is 0 to the last.
inline GeneralNetwork Grid(int32_t rows, int32_t columns, double node_rate, double link_rate)
{
    GeneralNetwork network = NodesOnly(rows * columns, node_rate);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t v = r * columns + c;
            if (c + 1 < columns) AddLink(network, v, v + 1, link_rate);
            if (r + 1 < rows) AddLink(network, v, v + columns, link_rate);
        }
    return network;
}

// K_n: every pair of n nodes linked once.
inline GeneralNetwork Complete(int32_t n, double node_rate, double link_rate)
{
    GeneralNetwork network = NodesOnly(n, node_rate);
    for (int32_t a = 0; a < n; ++a)
        for (int32_t b = a + 1; b < n; ++b) AddLink(network, a, b, link_rate);
    return network;
}

// The cycle 0 - 1 - ... - (n - 1) - 0.
inline GeneralNetwork Cycle(int32_t n, double node_rate, double link_rate)
{
    GeneralNetwork network = NodesOnly(n, node_rate);
    for (int32_t v = 0; v < n; ++v) AddLink(network, v, (v + 1) % n, link_rate);
    return network;
}

// The dodecahedron as the generalised Petersen graph GP(10, 2): an outer
// 10-cycle 0..9, spokes i - (10 + i), and inner links (10 + i) - (10 + (i + 2) % 10).
// Node 5 is at the greatest distance from node 0 (5 steps).
inline GeneralNetwork Dodecahedron(double node_rate, double link_rate)
{
    GeneralNetwork network = NodesOnly(20, node_rate);
    for (int32_t i = 0; i < 10; ++i) {
        AddLink(network, i, (i + 1) % 10, link_rate);
        AddLink(network, i, 10 + i, link_rate);
        AddLink(network, 10 + i, 10 + (i + 2) % 10, link_rate);
    }
    return network;
}

// A planar network of rows x columns nodes: the grid, then one diagonal in
// each of diagonals cells drawn at random (either way across the cell).
inline GeneralNetwork GridWithDiagonals(int32_t rows, int32_t columns, int32_t diagonals, uint32_t seed,
                                        double node_rate, double link_rate)
{
    GeneralNetwork network = Grid(rows, columns, node_rate, link_rate);
    std::vector<int32_t> cells;
    for (int32_t cell = 0; cell < (rows - 1) * (columns - 1); ++cell) cells.push_back(cell);
    std::mt19937 rng(seed);
    std::shuffle(cells.begin(), cells.end(), rng);
    cells.resize(static_cast<size_t>(std::min<int32_t>(diagonals, static_cast<int32_t>(cells.size()))));
    for (int32_t cell : cells) {
        const int32_t v = cell / (columns - 1) * columns + cell % (columns - 1);
        if (rng() % 2)
            AddLink(network, v, v + columns + 1, link_rate);
        else
            AddLink(network, v + 1, v + columns, link_rate);
    }
    return network;
}

// Every link a - b a chain of k links through k - 1 new nodes at node_rate.
inline GeneralNetwork Subdivided(const GeneralNetwork& network, int32_t k, double node_rate)
{
    GeneralNetwork out = network;
    out.links.clear();
    for (const GeneralLink& link : network.links) {
        int32_t from = link.from;
        for (int32_t i = 1; i < k; ++i) {
            const int32_t middle = static_cast<int32_t>(out.nodes.size());
            out.nodes.push_back({"m" + std::to_string(middle), node_rate, {}, {}, {}});
            AddLink(out, from, middle, link.rate);
            from = middle;
        }
        AddLink(out, from, link.to, link.rate);
    }
    return out;
}

}  // namespace velmira
