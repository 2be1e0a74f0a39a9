/*
 * Builds a FrontierDiagram from either a two-terminal or a K-terminal plan and answers
 * reliability, unreliability and MTTF by handing the built diagram to the passes of
 * core/decision_diagram.h. Both constructors meet in Build, which takes the plan's fields, counts
 * the sweep's tables on a fresh BudgetMeter, lists the elements that can fail, then builds the
 * reduced diagram and records what the construction cost.
 */
#include "graph/frontier_diagram.h"

#include <utility>

#include "graph/frontier_builder.h"
#include "graph/frontier_plan.h"

namespace velmira {

FrontierDiagram::FrontierDiagram(const GeneralNetwork& network, int32_t start, int32_t end,
                                 const FrontierBudget& budget, FrontierOrder order)
{
    Build(network, PlanFrontier(network, start, end, order), budget);
}

FrontierDiagram::FrontierDiagram(const GeneralNetwork& network, const std::vector<int32_t>& terminals,
                                 const FrontierBudget& budget, FrontierOrder order)
{
    Build(network, PlanTerminalFrontier(network, terminals, order), budget);
}

void FrontierDiagram::Build(const GeneralNetwork& network, FrontierPlan plan, const FrontierBudget& budget)
{
    between_ = std::move(plan.between);
    least_path_rate_ = plan.least_path_rate;
    sweep_ = std::move(plan.sweep);

    BudgetMeter meter(budget, between_);
    // The sweep's own tables count against the byte budget, so the peak covers them as well as the
    // builder's tables.
    meter.Hold(SweepBytes(sweep_));
    // This needs sweep_ already moved in, since it maps the sweep's variables.
    ListElements(network);
    diagram_.rates = sweep_.rates;
    // A terminal plan is built with the K-terminal state; any other uses partitions, or
    // reachability when directed.
    diagram_.root = plan.terminals ? BuildTerminalDiagram(sweep_, meter, between_, diagram_.nodes)
                                   : BuildFrontierDiagram(sweep_, plan.directed, meter, between_, diagram_.nodes);
    // These measurements are recorded only when the build did not throw.
    sweep_nodes_ = meter.Nodes();
    build_bytes_ = meter.PeakBytes();
    build_seconds_ = meter.Seconds();
}

void FrontierDiagram::ListElements(const GeneralNetwork& network)
{
    // An element of rate 0 keeps -1 here, since only elements with a rate above 0 enter elements_.
    std::vector<int32_t> node_element(network.nodes.size(), -1), link_element(network.links.size(), -1);
    // Nodes are listed before links, each by index, giving the order Elements() promises.
    for (size_t v = 0; v < network.nodes.size(); ++v)
        if (network.nodes[v].rate > 0.0) {
            node_element[v] = static_cast<int32_t>(elements_.size());
            elements_.push_back({ElementKind::Node, static_cast<int32_t>(v)});
        }
    for (size_t i = 0; i < network.links.size(); ++i)
        if (network.links[i].rate > 0.0) {
            link_element[i] = static_cast<int32_t>(elements_.size());
            elements_.push_back({ElementKind::Link, static_cast<int32_t>(i)});
        }
    diagram_.element_count = static_cast<int32_t>(elements_.size());
    // Each sweep variable gets the index of its element in elements_, in the sweep's order.
    for (const GeneralElement& e : sweep_.variables)
        diagram_.variable_element.push_back(e.kind == ElementKind::Node ? node_element[static_cast<size_t>(e.index)]
                                                                : link_element[static_cast<size_t>(e.index)]);
}

double FrontierDiagram::Reliability(double t, std::vector<double>& values, const std::atomic<bool>* stop) const
{
    return DiagramReliability(diagram_, t, values, stop);
}

double FrontierDiagram::Unreliability(double t, std::vector<double>& values, const std::atomic<bool>* stop) const
{
    return DiagramUnreliability(diagram_, t, values, stop);
}

double FrontierDiagram::Reliability(double t) const
{
    // A fresh values vector is made on each call, so this form maps its pages anew every time.
    std::vector<double> values;
    return Reliability(t, values);
}

double FrontierDiagram::Mttf(const std::atomic<bool>* stop) const
{
    // between_ is passed for the messages and least_path_rate_ for the time scale.
    return DiagramMttf(diagram_, least_path_rate_, between_, stop);
}

}  // namespace velmira
