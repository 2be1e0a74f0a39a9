/*
 * Groups the kept links of a network by their two ends and direction, and builds a smaller network
 * with one link per group. A counting sort first lays the kept links out tail by tail. A pass over
 * those buckets then numbers the sets, because links that share a tail, head and direction meet
 * inside one bucket. Nodes touching a kept link are renumbered in their order, and each set
 * becomes one link, numbered by its first member. A second counting sort lists every set's
 * members, in their original order, under first.
 */
#include "graph/parallel_links.h"

#include <algorithm>

namespace velmira {

ParallelLinks MergeParallelLinks(const GeneralNetwork& network, const std::vector<char>& kept)
{
    const size_t nodes = network.nodes.size(), links = network.links.size();
    // An empty kept keeps every link; otherwise kept needs an entry for every link index.
    const auto keeps = [&](size_t l) { return kept.empty() || kept[l]; };
    // A link's ends as a set names them: from the lower end where it goes both
    // ways, from its tail where it goes one way.
    const auto tail = [&](const GeneralLink& l) { return l.directed ? l.from : std::min(l.from, l.to); };
    const auto head = [&](const GeneralLink& l) { return l.directed ? l.to : std::max(l.from, l.to); };
    // Counts are stored one place ahead, so after the prefix sum by_tail[v] is where tail v's
    // links begin in order and by_tail[nodes] is the number kept.
    std::vector<int32_t> by_tail(nodes + 1, 0), order;
    for (size_t l = 0; l < links; ++l)
        if (keeps(l)) ++by_tail[size_t(tail(network.links[l])) + 1];
    for (size_t v = 1; v <= nodes; ++v) by_tail[v] += by_tail[v - 1];
    order.resize(size_t(by_tail[nodes]));
    std::vector<int32_t> next(by_tail.begin(), by_tail.end() - 1);
    for (size_t l = 0; l < links; ++l)
        if (keeps(l)) order[size_t(next[size_t(tail(network.links[l]))]++)] = static_cast<int32_t>(l);

    // Within a tail's links, the last set met at each head, both ways and one way apart.
    std::vector<int32_t> set_of(links, -1), met_tail[2], met_set[2];
    for (int k = 0; k < 2; ++k) met_tail[k].assign(nodes, -1), met_set[k].assign(nodes, -1);
    int32_t sets = 0;
    for (size_t v = 0; v < nodes; ++v)
        for (int32_t i = by_tail[v]; i < by_tail[v + 1]; ++i) {
            const GeneralLink& l = network.links[size_t(order[size_t(i)])];
            const int k = l.directed ? 1 : 0;
            const size_t h = size_t(head(l));
            // Tails come in increasing order, so met_tail still holding v means an earlier link of
            // this tail reached h the same way; otherwise a new set starts. For example,
            // undirected 2-1, directed 1->2 and undirected 1-2 all have tail 1 and head 2, but the
            // directed one gets its own set: two sets for three links.
            if (met_tail[k][h] != int32_t(v)) met_tail[k][h] = int32_t(v), met_set[k][h] = sets++;
            set_of[size_t(order[size_t(i)])] = met_set[k][h];
        }
    ParallelLinks merged;
    // sets equals links only when every link is kept and no two share a set; then nothing is built
    // and merged stays false.
    if (size_t(sets) == links) return merged;

    // The nodes with a link kept, in their order.
    merged.network.coordinates = network.coordinates;
    merged.renamed.assign(nodes, -1);
    std::vector<char> linked(nodes, 0);
    for (size_t l = 0; l < links; ++l)
        if (keeps(l)) linked[size_t(network.links[l].from)] = linked[size_t(network.links[l].to)] = 1;
    for (size_t v = 0; v < nodes; ++v) {
        if (!linked[v]) continue;
        merged.renamed[v] = static_cast<int32_t>(merged.node_of.size());
        merged.node_of.push_back(static_cast<int32_t>(v));
        merged.network.nodes.push_back(network.nodes[v]);
    }
    // The sets numbered by their first links; each set's links in their order.
    std::vector<int32_t> number(size_t(sets), -1), count;
    for (size_t l = 0; l < links; ++l) {
        if (!keeps(l)) continue;
        int32_t& m = number[size_t(set_of[l])];
        if (m < 0) {
            m = static_cast<int32_t>(merged.network.links.size());
            GeneralLink link = network.links[l];
            link.from = merged.renamed[size_t(link.from)];
            link.to = merged.renamed[size_t(link.to)];
            merged.network.links.push_back(link);
            count.push_back(0);
        }
        GeneralLink& link = merged.network.links[size_t(m)];
        // The first member copies its own rate, so this min leaves it unchanged; later members
        // lower it to the set's least rate.
        link.rate = std::min(link.rate, network.links[l].rate);
        ++count[size_t(m)];
    }
    merged.first.assign(count.size() + 1, 0);
    for (size_t m = 0; m < count.size(); ++m) merged.first[m + 1] = merged.first[m] + count[m];
    merged.links.resize(size_t(merged.first.back()));
    std::vector<int32_t> place(merged.first.begin(), merged.first.end() - 1);
    for (size_t l = 0; l < links; ++l)
        if (keeps(l)) merged.links[size_t(place[size_t(number[size_t(set_of[l])])]++)] = static_cast<int32_t>(l);
    merged.merged = true;
    return merged;
}

}  // namespace velmira
