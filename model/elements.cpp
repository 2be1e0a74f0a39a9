/*
 * Builds and counts a run's elements. ScanPathNodes walks every path of the table once and flags
 * each node at its first sight. BuildElementList and CountElements both use that walk for the
 * nodes, then scan the lower triangle of the connectivity matrix for links whose two ends were
 * flagged. BuildElementList flags into state and lists records, while CountElements flags into a
 * local array and only counts.
 */
#include "model/elements.h"

#include "model/paths.h"

namespace velmira {

namespace {

// Marks every node on the paths of table in used; calls take(u) at each first sight.
template <typename Take>
void ScanPathNodes(const PathTable& table, int32_t (&used)[kNodeCount], Take take)
{
    const int32_t rows = PathCount(table);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t length = PathLength(table[r]);
        for (int32_t s = 0; s < length; ++s) {
            const int32_t u = table[r][s];
            if (used[u] == 0) {
                used[u] = 1;
                take(u);
            }
        }
    }
}

}  // namespace

int32_t BuildElementList(ModelState& state, const NetworkDescription& network, int32_t& link_count,
                         ElementList& list)
{
    int32_t count = 0;
    ScanPathNodes(state.path_table, state.node_used, [&](int32_t u) {
        // Past kMaxElements, a node is still flagged in node_used but not listed.
        if (count >= kMaxElements) return;
        Element& node = list[count++];  // node_b stays as the caller cleared it
        node.kind = ElementKind::Node;
        node.node_a = u;
        node.rate = network.jfr[u];
    });

    link_count = 0;
    // Since k < j, each pair is read once, at connectivity[j][k].
    for (int32_t j = 1; j < kNodeCount; ++j) {
        for (int32_t k = 0; k < j; ++k) {
            if (network.connectivity[j][k] != 1 || state.node_used[j] != 1 || state.node_used[k] != 1 ||
                state.link_taken[j][k] != 0 || count >= kMaxElements)
                continue;
            list[count++] = Element{ElementKind::Link, j, k, network.frtie};
            ++link_count;
            state.link_taken[j][k] = 1;
        }
    }
    return count;
}

std::string ElementName(const Element& e)
{
    if (e.kind == ElementKind::Node) return "node " + std::to_string(e.node_a);
    return "link " + std::to_string(e.node_a) + "-" + std::to_string(e.node_b);
}

int32_t CountElements(const PathTable& table, const NetworkDescription& network)
{
    int32_t used[kNodeCount] = {};
    int32_t count = 0;
    // Unlike BuildElementList, this keeps counting past kMaxElements, so the two differ only when
    // the list would overflow.
    ScanPathNodes(table, used, [&](int32_t) { ++count; });
    for (int32_t j = 1; j < kNodeCount; ++j)
        for (int32_t k = 0; k < j; ++k)
            if (network.connectivity[j][k] == 1 && used[j] == 1 && used[k] == 1) ++count;
    return count;
}

}  // namespace velmira
