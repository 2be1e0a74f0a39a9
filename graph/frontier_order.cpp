#include "graph/frontier_order.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace velmira {

namespace {

using Incidence = std::vector<std::vector<int32_t>>;

// Per node, the links that touch it in the order of the network's list; a
// self-loop touches nothing, as it joins nothing.
Incidence LinksOfNodes(const GeneralNetwork& network)
{
    Incidence incidence(network.nodes.size());
    for (size_t i = 0; i < network.links.size(); ++i) {
        const GeneralLink& link = network.links[i];
        if (link.from == link.to) continue;
        incidence[static_cast<size_t>(link.from)].push_back(static_cast<int32_t>(i));
        incidence[static_cast<size_t>(link.to)].push_back(static_cast<int32_t>(i));
    }
    return incidence;
}

int32_t OtherEnd(const GeneralLink& link, int32_t node) { return link.from == node ? link.to : link.from; }

std::vector<int32_t> BreadthFirstOrder(const GeneralNetwork& network, int32_t start, const Incidence& incidence)
{
    std::vector<int32_t> number(network.nodes.size(), -1);
    std::vector<int32_t> queue{start};
    number[static_cast<size_t>(start)] = 0;
    for (size_t head = 0; head < queue.size(); ++head)
        for (int32_t link : incidence[static_cast<size_t>(queue[head])]) {
            const int32_t other = OtherEnd(network.links[static_cast<size_t>(link)], queue[head]);
            if (number[static_cast<size_t>(other)] >= 0) continue;
            number[static_cast<size_t>(other)] = static_cast<int32_t>(queue.size());
            queue.push_back(other);
        }
    std::vector<std::tuple<int32_t, int32_t, int32_t>> keyed;  // later end, earlier end, link
    for (size_t i = 0; i < network.links.size(); ++i) {
        const GeneralLink& link = network.links[i];
        const int32_t a = number[static_cast<size_t>(link.from)], b = number[static_cast<size_t>(link.to)];
        if (a >= 0 && link.from != link.to) keyed.emplace_back(std::max(a, b), std::min(a, b), static_cast<int32_t>(i));
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<int32_t> order;
    order.reserve(keyed.size());
    for (const auto& k : keyed) order.push_back(std::get<2>(k));
    return order;
}

// The candidates are kept ordered by (growth, when the link's first end
// entered the frontier, link), so that each step costs a logarithm and the
// order of a dense network does not take the square of its links.
class GreedySweep {
public:
    GreedySweep(const GeneralNetwork& network, int32_t start, const Incidence& incidence)
        : network_(network), incidence_(incidence), remaining_(incidence.size()), entry_(incidence.size(), -1),
          done_(network.links.size(), false), key_(network.links.size(), Key{0, -1, 0})
    {
        for (size_t v = 0; v < incidence.size(); ++v) remaining_[v] = static_cast<int32_t>(incidence[v].size());
        Enter(start);
    }

    std::vector<int32_t> Order()
    {
        std::vector<int32_t> order;
        while (!candidates_.empty()) {
            const int32_t link = std::get<2>(*candidates_.begin());
            order.push_back(link);
            Take(link);
        }
        return order;
    }

private:
    using Key = std::tuple<int32_t, int64_t, int32_t>;  // growth, entry of its first end, link

    // How much the frontier grows with link: ends it adds less ends it closes.
    int32_t Growth(int32_t link) const
    {
        const GeneralLink& l = network_.links[static_cast<size_t>(link)];
        int32_t growth = 0;
        for (int32_t end : {l.from, l.to}) {
            if (entry_[static_cast<size_t>(end)] < 0) ++growth;
            if (remaining_[static_cast<size_t>(end)] == 1) --growth;
        }
        return growth;
    }

    void Update(int32_t link, int64_t entry)
    {
        Key& key = key_[static_cast<size_t>(link)];
        if (std::get<1>(key) >= 0) {
            candidates_.erase(key);
            entry = std::get<1>(key);
        }
        key = Key{Growth(link), entry, link};
        candidates_.insert(key);
    }

    void Enter(int32_t node)
    {
        entry_[static_cast<size_t>(node)] = clock_++;
        for (int32_t link : incidence_[static_cast<size_t>(node)])
            if (!done_[static_cast<size_t>(link)]) Update(link, entry_[static_cast<size_t>(node)]);
    }

    void Take(int32_t link)
    {
        candidates_.erase(key_[static_cast<size_t>(link)]);
        done_[static_cast<size_t>(link)] = true;
        const GeneralLink& l = network_.links[static_cast<size_t>(link)];
        for (int32_t end : {l.from, l.to}) --remaining_[static_cast<size_t>(end)];
        for (int32_t end : {l.from, l.to}) {
            if (entry_[static_cast<size_t>(end)] < 0) Enter(end);
            if (remaining_[static_cast<size_t>(end)] != 1) continue;
            for (int32_t last : incidence_[static_cast<size_t>(end)])
                if (!done_[static_cast<size_t>(last)]) Update(last, entry_[static_cast<size_t>(end)]);
        }
    }

    const GeneralNetwork& network_;
    const Incidence& incidence_;
    std::vector<int32_t> remaining_;  // per node, its links not yet taken
    std::vector<int64_t> entry_;      // per node, when it entered the frontier; -1 before
    std::vector<bool> done_;          // per link
    std::vector<Key> key_;            // per link, its place among the candidates once it is one
    std::set<Key> candidates_;        // the links with an end in the frontier
    int64_t clock_ = 0;
};

// The largest width, then the sum of the widths at every link: of two orders
// equally wide at their worst, the one that is wide less often holds fewer states.
std::pair<int32_t, int64_t> WidthProfile(const GeneralNetwork& network, const std::vector<int32_t>& order)
{
    std::vector<int32_t> remaining(network.nodes.size(), 0);
    for (int32_t link : order) {
        ++remaining[static_cast<size_t>(network.links[static_cast<size_t>(link)].from)];
        ++remaining[static_cast<size_t>(network.links[static_cast<size_t>(link)].to)];
    }
    std::vector<bool> seen(network.nodes.size(), false);
    int32_t width = 0, widest = 0;
    int64_t sum = 0;
    for (int32_t link : order) {
        const GeneralLink& l = network.links[static_cast<size_t>(link)];
        for (int32_t end : {l.from, l.to})
            if (!seen[static_cast<size_t>(end)]) seen[static_cast<size_t>(end)] = true, ++width;
        widest = std::max(widest, width);
        sum += width;
        for (int32_t end : {l.from, l.to})
            if (--remaining[static_cast<size_t>(end)] == 0) --width;
    }
    return {widest, sum};
}

}  // namespace

std::vector<int32_t> LinkOrder(const GeneralNetwork& network, int32_t start, FrontierOrder order)
{
    const Incidence incidence = LinksOfNodes(network);
    if (order == FrontierOrder::BreadthFirst) return BreadthFirstOrder(network, start, incidence);
    if (order == FrontierOrder::AsGiven) {
        std::vector<int32_t> links = BreadthFirstOrder(network, start, incidence);
        std::sort(links.begin(), links.end());
        return links;
    }
    if (order == FrontierOrder::Greedy) return GreedySweep(network, start, incidence).Order();
    std::vector<int32_t> breadth = BreadthFirstOrder(network, start, incidence);
    std::vector<int32_t> greedy = GreedySweep(network, start, incidence).Order();
    return WidthProfile(network, greedy) < WidthProfile(network, breadth) ? greedy : breadth;
}

int32_t FrontierWidth(const GeneralNetwork& network, const std::vector<int32_t>& order)
{
    return WidthProfile(network, order).first;
}

}  // namespace velmira
