#include "graph/frontier_sweep.h"

#include <algorithm>
#include <utility>

namespace velmira {

namespace {

// The exits of each frontier position are kept up to date as the sweep goes,
// per pair of nodes (however many links join them) rather than per link, so
// that a node of many links, or many links between two nodes, costs a step
// per pair and per position at each variable, not one per link still to come.
class SweepPlanner {
public:
    SweepPlanner(const GeneralNetwork& network, std::vector<SweepStep::Role> roles, const std::vector<int32_t>& order)
        : network_(network), roles_(std::move(roles)), order_(order), last_(network.nodes.size(), -1),
          seen_(network.nodes.size(), false), position_(network.nodes.size(), -1), neighbours_(network.nodes.size()),
          pair_of_(order.size(), -1), exits_(network.nodes.size())
    {
        std::vector<std::vector<std::pair<int32_t, int32_t>>> incident(network.nodes.size());  // place, other end
        for (size_t k = 0; k < order.size(); ++k) {
            const GeneralLink& link = network.links[static_cast<size_t>(order[k])];
            last_[static_cast<size_t>(link.from)] = last_[static_cast<size_t>(link.to)] = static_cast<int32_t>(k);
            incident[static_cast<size_t>(std::min(link.from, link.to))].push_back(
                {static_cast<int32_t>(k), std::max(link.from, link.to)});
        }
        // Each pair named once, from its lower end: the pair a node last met as the other end is still open.
        std::vector<int32_t> met_by(network.nodes.size(), -1), met_pair(network.nodes.size(), -1);
        for (int32_t u = 0; u < static_cast<int32_t>(incident.size()); ++u)
            for (const auto& [k, w] : incident[static_cast<size_t>(u)]) {
                if (met_by[static_cast<size_t>(w)] != u) {
                    met_by[static_cast<size_t>(w)] = u;
                    met_pair[static_cast<size_t>(w)] = static_cast<int32_t>(pair_left_.size());
                    neighbours_[static_cast<size_t>(u)].push_back({w, met_pair[static_cast<size_t>(w)]});
                    neighbours_[static_cast<size_t>(w)].push_back({u, met_pair[static_cast<size_t>(w)]});
                    pair_left_.push_back(0);
                }
                pair_of_[static_cast<size_t>(k)] = met_pair[static_cast<size_t>(w)];
                ++pair_left_[static_cast<size_t>(met_pair[static_cast<size_t>(w)])];
            }
    }

    FrontierSweep Plan()
    {
        for (size_t k = 0; k < order_.size(); ++k) {
            const GeneralLink& link = network_.links[static_cast<size_t>(order_[k])];
            for (int32_t node : {link.from, link.to}) Enter(node);
            sweep_.width = std::max(sweep_.width, static_cast<int32_t>(frontier_.size()));
            LinkStep(order_[k], link);
            Pass(k, link);
            for (int32_t node : {link.from, link.to})
                if (last_[static_cast<size_t>(node)] == static_cast<int32_t>(k)) Leave(node);
        }
        return std::move(sweep_);
    }

private:
    // The node's place in the frontier, or -1.
    int32_t Position(int32_t node) const { return position_[static_cast<size_t>(node)]; }
    static uint64_t Bit(int32_t position) { return position < kMaxSettledWidth ? uint64_t{1} << position : 0; }

    void Add(SweepStep step, GeneralElement element, double rate)
    {
        step.decides = rate > 0.0;
        if (step.decides) {
            sweep_.decision_steps.push_back(static_cast<int32_t>(sweep_.steps.size()));
            sweep_.variables.push_back(element);
            sweep_.rates.push_back(rate);
            sweep_.widths.push_back(static_cast<int32_t>(frontier_.size()));
            RecordExits();
        }
        sweep_.steps.push_back(step);
    }

    // The links from the current one on are still to come, the current one included.
    void RecordExits()
    {
        if (frontier_.size() > static_cast<size_t>(kMaxSettledWidth)) {
            sweep_.exits_at.push_back(-1);
            return;
        }
        if (stale_) Resettle();
        sweep_.exits_at.push_back(static_cast<int64_t>(sweep_.exits.size()));
        for (int32_t node : frontier_) {
            const Exits& e = exits_[static_cast<size_t>(node)];
            PositionExits exits;
            exits.frontier = e.frontier;
            exits.future_count = static_cast<int32_t>(std::min<int64_t>(e.future_count, 2));
            if (e.future_count == 1) exits.future = static_cast<int32_t>(e.future_sum);
            sweep_.exits.push_back(exits);
        }
    }

    // Each pair with links still to come: its other end's bit where it is in
    // the frontier, else counted among the nodes not yet met.
    void Arrive(int32_t node)
    {
        const int32_t p = Position(node);
        Exits& own = exits_[static_cast<size_t>(node)];
        for (const Neighbour& n : neighbours_[static_cast<size_t>(node)]) {
            if (pair_left_[static_cast<size_t>(n.pair)] == 0) continue;
            const int32_t q = Position(n.node);
            if (q < 0) {
                ++own.future_count;
                own.future_sum += n.node;
                continue;
            }
            own.frontier |= Bit(q);
            Exits& other = exits_[static_cast<size_t>(n.node)];
            other.frontier |= Bit(p);
            --other.future_count;
            other.future_sum -= node;
        }
    }

    // The frontier's bits, once it was wider than they reach.
    void Resettle()
    {
        for (int32_t node : frontier_) {
            uint64_t bits = 0;
            for (const Neighbour& n : neighbours_[static_cast<size_t>(node)])
                if (pair_left_[static_cast<size_t>(n.pair)] > 0 && Position(n.node) >= 0) bits |= Bit(Position(n.node));
            exits_[static_cast<size_t>(node)].frontier = bits;
        }
        stale_ = false;
    }

    // Link k is done: its pair leaves its ends' exits once no link of it is to come.
    void Pass(size_t k, const GeneralLink& link)
    {
        if (--pair_left_[static_cast<size_t>(pair_of_[k])] > 0) return;
        exits_[static_cast<size_t>(link.from)].frontier &= ~Bit(Position(link.to));
        exits_[static_cast<size_t>(link.to)].frontier &= ~Bit(Position(link.from));
    }

    void Enter(int32_t node)
    {
        if (seen_[static_cast<size_t>(node)]) return;
        seen_[static_cast<size_t>(node)] = true;
        SweepStep step{SweepStep::Kind::Enter};
        step.role = roles_[static_cast<size_t>(node)];
        if (step.role == SweepStep::Role::Terminal) step.b = --terminals_left_;
        Add(step, {ElementKind::Node, node}, network_.nodes[static_cast<size_t>(node)].rate);
        position_[static_cast<size_t>(node)] = static_cast<int32_t>(frontier_.size());
        frontier_.push_back(node);
        if (frontier_.size() > static_cast<size_t>(kMaxSettledWidth)) stale_ = true;
        Arrive(node);
    }

    void LinkStep(int32_t index, const GeneralLink& link)
    {
        SweepStep step{SweepStep::Kind::Link};
        step.directed = link.directed;
        step.a = Position(link.from);
        step.b = Position(link.to);
        Add(step, {ElementKind::Link, index}, link.rate);
    }

    // The positions after the leaving one move down by one, in every node's bits too.
    void Leave(int32_t node)
    {
        SweepStep step{SweepStep::Kind::Leave};
        step.a = Position(node);
        sweep_.steps.push_back(step);
        frontier_.erase(frontier_.begin() + step.a);
        position_[static_cast<size_t>(node)] = -1;
        const uint64_t below = Bit(step.a) - 1;
        for (size_t p = 0; p < frontier_.size(); ++p) {
            uint64_t& bits = exits_[static_cast<size_t>(frontier_[p])].frontier;
            if (step.a < kMaxSettledWidth) bits = (bits & below) | ((bits >> 1) & ~below);
            if (p >= static_cast<size_t>(step.a)) position_[static_cast<size_t>(frontier_[p])] = static_cast<int32_t>(p);
        }
    }

    struct Neighbour {
        int32_t node;
        int32_t pair;
    };
    // A frontier node's links still to come, by pair: the frontier positions
    // they lead to, and how many nodes not yet met (their ids summed, which
    // names the one where there is one).
    struct Exits {
        uint64_t frontier = 0;
        int64_t future_count = 0;
        int64_t future_sum = 0;
    };

    const GeneralNetwork& network_;
    const std::vector<SweepStep::Role> roles_;  // per node
    int32_t terminals_left_ = static_cast<int32_t>(std::count(roles_.begin(), roles_.end(), SweepStep::Role::Terminal));
    const std::vector<int32_t>& order_;
    std::vector<int32_t> last_;  // per node, the place in order_ of its last link
    std::vector<bool> seen_;
    std::vector<int32_t> frontier_;
    std::vector<int32_t> position_;  // per node, its place in frontier_ or -1
    std::vector<std::vector<Neighbour>> neighbours_;  // per node, every other end of its links once
    std::vector<int32_t> pair_of_;    // per place in order_, its pair of ends
    std::vector<int32_t> pair_left_;  // per pair, its links still to come
    std::vector<Exits> exits_;        // per node in the frontier
    bool stale_ = false;              // the frontier was wider than the bits: they are made again
    FrontierSweep sweep_;
};

}  // namespace

FrontierSweep PlanSweep(const GeneralNetwork& network, int32_t start, int32_t end, const std::vector<int32_t>& order)
{
    std::vector<SweepStep::Role> roles(network.nodes.size(), SweepStep::Role::Other);
    // As ever, a start that is also the end enters as the start.
    roles[static_cast<size_t>(end)] = SweepStep::Role::End;
    roles[static_cast<size_t>(start)] = SweepStep::Role::Start;
    return SweepPlanner(network, std::move(roles), order).Plan();
}

FrontierSweep PlanTerminalSweep(const GeneralNetwork& network, const std::vector<int32_t>& terminals,
                                const std::vector<int32_t>& order)
{
    std::vector<SweepStep::Role> roles(network.nodes.size(), SweepStep::Role::Other);
    for (const int32_t v : terminals) roles[static_cast<size_t>(v)] = SweepStep::Role::Terminal;
    return SweepPlanner(network, std::move(roles), order).Plan();
}

}  // namespace velmira
