/*
 * Finds the path of least summed failure rate between two nodes by Dijkstra's rule. RatedArcs
 * folds each node's rate into the arcs that enter it, so a path costs the start node's rate plus,
 * per step, the link's rate and the reached node's. A separate depth-first search decides joined.
 * LeastTerminalRate takes the largest of these least rates from the first terminal to each other
 * one, and PathText quotes a path's ids.
 */
#include "graph/least_rate_path.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

#include "core/printable_text.h"

namespace velmira {

namespace {

struct RatedArc {
    int32_t to;
    double rate;  // the link's and the node's it leads to
};

std::vector<std::vector<RatedArc>> RatedArcs(const GeneralNetwork& network)
{
    std::vector<std::vector<RatedArc>> arcs(network.nodes.size());
    for (const GeneralLink& link : network.links) {
        // A link of rate 0.1 into a node of rate 0.2 gives an arc costing 0.3.
        const auto rate_to = [&](int32_t node) { return link.rate + network.nodes[static_cast<size_t>(node)].rate; };
        arcs[static_cast<size_t>(link.from)].push_back({link.to, rate_to(link.to)});
        if (!link.directed) arcs[static_cast<size_t>(link.to)].push_back({link.from, rate_to(link.from)});
    }
    return arcs;
}

// Whether end can be reached from start along the arcs.
bool Reachable(const std::vector<std::vector<RatedArc>>& arcs, int32_t start, int32_t end)
{
    std::vector<bool> seen(arcs.size(), false);
    std::vector<int32_t> stack{start};
    seen[static_cast<size_t>(start)] = true;
    while (!stack.empty()) {
        const int32_t u = stack.back();
        stack.pop_back();
        if (u == end) return true;
        for (const RatedArc& arc : arcs[static_cast<size_t>(u)])
            if (!seen[static_cast<size_t>(arc.to)]) seen[static_cast<size_t>(arc.to)] = true, stack.push_back(arc.to);
    }
    return false;
}

}  // namespace

LeastRatePath FindLeastRatePath(const GeneralNetwork& network, int32_t start, int32_t end)
{
    const std::vector<std::vector<RatedArc>> arcs = RatedArcs(network);
    LeastRatePath path;
    // Reachability is found apart from the rates because a sum of large finite rates can reach
    // infinity, and then rate alone cannot tell a joined pair from one that is not.
    path.joined = Reachable(arcs, start, end);
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<double> rate(network.nodes.size(), infinity);
    std::vector<int32_t> previous(network.nodes.size(), -1);
    using Entry = std::pair<double, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    // The start node's rate seeds its distance; when start equals end, the path is that single
    // node at that rate.
    rate[static_cast<size_t>(start)] = network.nodes[static_cast<size_t>(start)].rate;
    queue.push({rate[static_cast<size_t>(start)], start});
    while (!queue.empty()) {
        const auto [at, u] = queue.top();
        queue.pop();
        // A node can be queued several times; an entry worse than the node's current best is stale
        // and skipped.
        if (at > rate[static_cast<size_t>(u)]) continue;
        for (const RatedArc& arc : arcs[static_cast<size_t>(u)])
            if (at + arc.rate < rate[static_cast<size_t>(arc.to)]) {
                rate[static_cast<size_t>(arc.to)] = at + arc.rate;
                previous[static_cast<size_t>(arc.to)] = u;
                queue.push({at + arc.rate, arc.to});
            }
    }
    path.rate = rate[static_cast<size_t>(end)];
    if (path.rate < infinity) {
        // Follows previous back from end and stops once start is pushed.
        for (int32_t v = end; v >= 0; v = v == start ? -1 : previous[static_cast<size_t>(v)]) path.nodes.push_back(v);
        std::reverse(path.nodes.begin(), path.nodes.end());
    }
    return path;
}

double LeastTerminalRate(const GeneralNetwork& network, const std::vector<int32_t>& terminals)
{
    // Starting from 0, one terminal or none gives 0.
    double rate = 0.0;
    for (size_t i = 1; i < terminals.size(); ++i)
        rate = std::max(rate, FindLeastRatePath(network, terminals[0], terminals[i]).rate);
    return rate;
}

std::string PathText(const GeneralNetwork& network, const LeastRatePath& path)
{
    std::string text;
    for (int32_t v : path.nodes)
        text += (text.empty() ? "'" : " '") + ShortText(network.nodes[static_cast<size_t>(v)].id) + "'";
    return text;
}

}  // namespace velmira
