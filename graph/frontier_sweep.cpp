#include "graph/frontier_sweep.h"

#include <algorithm>
#include <utility>

namespace velmira {

namespace {

class SweepPlanner {
public:
    SweepPlanner(const GeneralNetwork& network, std::vector<SweepStep::Role> roles, const std::vector<int32_t>& order)
        : network_(network), roles_(std::move(roles)), order_(order), last_(network.nodes.size(), -1),
          seen_(network.nodes.size(), false), position_(network.nodes.size(), -1)
    {
        incident_.resize(network.nodes.size());
        for (size_t k = 0; k < order.size(); ++k) {
            const GeneralLink& link = network.links[static_cast<size_t>(order[k])];
            last_[static_cast<size_t>(link.from)] = last_[static_cast<size_t>(link.to)] = static_cast<int32_t>(k);
            incident_[static_cast<size_t>(link.from)].push_back({static_cast<int32_t>(k), link.to});
            incident_[static_cast<size_t>(link.to)].push_back({static_cast<int32_t>(k), link.from});
        }
    }

    FrontierSweep Plan()
    {
        for (size_t k = 0; k < order_.size(); ++k) {
            at_ = static_cast<int32_t>(k);
            const GeneralLink& link = network_.links[static_cast<size_t>(order_[k])];
            for (int32_t node : {link.from, link.to}) Enter(node);
            sweep_.width = std::max(sweep_.width, static_cast<int32_t>(frontier_.size()));
            LinkStep(order_[k], link);
            for (int32_t node : {link.from, link.to})
                if (last_[static_cast<size_t>(node)] == static_cast<int32_t>(k)) Leave(node);
        }
        return std::move(sweep_);
    }

private:
    // The node's place in the frontier, or -1.
    int32_t Position(int32_t node) const { return position_[static_cast<size_t>(node)]; }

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
        sweep_.exits_at.push_back(static_cast<int64_t>(sweep_.exits.size()));
        for (int32_t node : frontier_) {
            PositionExits exits;
            for (const Incident& i : incident_[static_cast<size_t>(node)]) {
                if (i.at < at_) continue;
                const int32_t p = Position(i.other);
                if (p >= 0) {
                    exits.frontier |= uint64_t{1} << p;
                } else if (exits.future_count == 0) {
                    exits.future = i.other;
                    exits.future_count = 1;
                } else if (exits.future != i.other) {
                    exits.future_count = 2;
                }
            }
            sweep_.exits.push_back(exits);
        }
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
    }

    void LinkStep(int32_t index, const GeneralLink& link)
    {
        SweepStep step{SweepStep::Kind::Link};
        step.directed = link.directed;
        step.a = Position(link.from);
        step.b = Position(link.to);
        Add(step, {ElementKind::Link, index}, link.rate);
    }

    void Leave(int32_t node)
    {
        SweepStep step{SweepStep::Kind::Leave};
        step.a = Position(node);
        sweep_.steps.push_back(step);
        frontier_.erase(frontier_.begin() + step.a);
        position_[static_cast<size_t>(node)] = -1;
        for (size_t p = static_cast<size_t>(step.a); p < frontier_.size(); ++p)
            position_[static_cast<size_t>(frontier_[p])] = static_cast<int32_t>(p);
    }

    struct Incident {
        int32_t at;     // the link's place in the order
        int32_t other;  // its other end
    };

    const GeneralNetwork& network_;
    const std::vector<SweepStep::Role> roles_;  // per node
    int32_t terminals_left_ = static_cast<int32_t>(std::count(roles_.begin(), roles_.end(), SweepStep::Role::Terminal));
    std::vector<std::vector<Incident>> incident_;  // per node, in the order of its links
    int32_t at_ = 0;
    const std::vector<int32_t>& order_;
    std::vector<int32_t> last_;  // per node, the place in order_ of its last link
    std::vector<bool> seen_;
    std::vector<int32_t> frontier_;
    std::vector<int32_t> position_;  // per node, its place in frontier_ or -1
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
