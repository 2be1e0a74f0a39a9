/*
 * Mirrors the link matrix as one neighbour bit mask per node, thins it as nodes and links fail,
 * and searches it breadth first for a start-to-end path. The path found is stored as successors
 * and a node set, which BrokenBy reads.
 */
#include "model/reachability.h"

namespace velmira {

namespace {

uint16_t Bit(int32_t v) { return static_cast<uint16_t>(1u << v); }

}  // namespace

void LinkMasks::Build(const Matrix& matrix)
{
    for (int32_t u = 0; u < kNodeCount; ++u) {
        out[u] = 0;
        for (int32_t v = 0; v < kNodeCount; ++v)
            if (matrix[u][v] == 1) out[u] = static_cast<uint16_t>(out[u] | Bit(v));
    }
}

void LinkMasks::Remove(const Element& e)
{
    if (e.kind == ElementKind::Node) {
        out[e.node_a] = 0;
        // Clearing the bit in every row also drops all links into the failed node.
        for (uint16_t& row : out) row = static_cast<uint16_t>(row & ~Bit(e.node_a));
    } else {
        out[e.node_a] = static_cast<uint16_t>(out[e.node_a] & ~Bit(e.node_b));
        out[e.node_b] = static_cast<uint16_t>(out[e.node_b] & ~Bit(e.node_a));
    }
}

bool WitnessPath::Find(const LinkMasks& links, int32_t start, int32_t end)
{
    nodes = 0;
    for (int8_t& n : next) n = -1;
    if (start == end) return false;
    int8_t parent[kNodeCount];
    int8_t queue[kNodeCount];
    int32_t head = 0, tail = 0;
    uint16_t seen = Bit(start);
    queue[tail++] = static_cast<int8_t>(start);
    while (head < tail && !(seen & Bit(end))) {
        const int32_t u = queue[head++];
        // fresh holds the unseen neighbours of u; fresh &= fresh - 1 drops its lowest bit, so
        // neighbours are queued lowest number first.
        for (uint32_t fresh = links.out[u] & ~seen & 0x3ffu; fresh != 0; fresh &= fresh - 1) {
            const int32_t v = __builtin_ctz(fresh);
            parent[v] = static_cast<int8_t>(u);
            seen = static_cast<uint16_t>(seen | Bit(v));
            queue[tail++] = static_cast<int8_t>(v);
        }
    }
    if (!(seen & Bit(end))) return false;
    // Walks parents back from end, writing each step as a successor of its parent.
    for (int32_t v = end; v != start; v = parent[v]) {
        next[parent[v]] = static_cast<int8_t>(v);
        nodes = static_cast<uint16_t>(nodes | Bit(v));
    }
    nodes = static_cast<uint16_t>(nodes | Bit(start));
    return true;
}

bool WitnessPath::BrokenBy(const Element& e) const
{
    if (e.kind == ElementKind::Node) return (nodes & Bit(e.node_a)) != 0;
    return next[e.node_a] == e.node_b || next[e.node_b] == e.node_a;
}

}  // namespace velmira
