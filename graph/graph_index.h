// The links of a general network laid out for searching: for every node the
// arcs leaving it, each with its head and its link, in one flat array
// (compressed rows), plus the failure rates of the elements: the nodes, then
// the links, as a trial numbers them. Built once
// before a run; a trial's search only reads it.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/general_network.h"

namespace velmira {

struct Arc {
    int32_t head;  // the node the arc leads to
    int32_t link;  // index into GeneralNetwork::links
};

struct GraphIndex {
    int32_t node_count = 0;
    int32_t link_count = 0;
    std::vector<int64_t> first_arc;  // node_count + 1 entries; the arcs of v are [first_arc[v], first_arc[v + 1])
    std::vector<Arc> arcs;           // an undirected link gives two arcs, a directed one one
    std::vector<double> rates;       // per element: the nodes' rates, then the links'
    bool directed = false;           // whether any link is directed

    // Throws Exception when the network has more nodes or links than an int32_t counts.
    static GraphIndex Of(const GeneralNetwork& network);
};

// Per link, its two ends, of a network whose links all go both ways: each
// link shows twice among the arcs and is kept once, from its lower end, so
// from[l] <= to[l]. from and to hold link_count entries each.
inline void LinkEnds(const GraphIndex& index, int32_t* from, int32_t* to)
{
    for (int32_t u = 0; u < index.node_count; ++u)
        for (int64_t a = index.first_arc[u]; a < index.first_arc[u + 1]; ++a) {
            const Arc arc = index.arcs[static_cast<size_t>(a)];
            if (u <= arc.head) {
                from[arc.link] = u;
                to[arc.link] = arc.head;
            }
        }
}

// Whether a path from start to end exists among the elements keep(element)
// says work (elements numbered nodes first, then links: node_count + link).
// Allocates its own scratch: for checks before a run, not during one.
template <typename Keep>
bool Joined(const GraphIndex& index, int32_t start, int32_t end, Keep keep)
{
    if (!keep(start) || !keep(end)) return false;
    std::vector<char> seen(static_cast<size_t>(index.node_count), 0);
    std::vector<int32_t> stack{start};
    seen[static_cast<size_t>(start)] = 1;
    while (!stack.empty()) {
        const int32_t u = stack.back();
        stack.pop_back();
        if (u == end) return true;
        for (int64_t a = index.first_arc[u]; a < index.first_arc[u + 1]; ++a) {
            const Arc arc = index.arcs[static_cast<size_t>(a)];
            if (seen[static_cast<size_t>(arc.head)] || !keep(index.node_count + arc.link) || !keep(arc.head)) continue;
            seen[static_cast<size_t>(arc.head)] = 1;
            stack.push_back(arc.head);
        }
    }
    return false;
}

}  // namespace velmira
