#include "graph/frontier_diagram.h"

#include <cmath>

#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "core/refusal_text.h"
#include "graph/frontier_builder.h"
#include "graph/frontier_states.h"
#include "graph/least_rate_path.h"

namespace velmira {

namespace {

// "0 to 4", or what to do about a network of no nodes.
std::string Allowed(const GeneralNetwork& network)
{
    if (network.nodes.empty()) return "the network has no nodes: add some";
    return "allowed are 0 to " + std::to_string(network.nodes.size() - 1);
}

void CheckEnd(const GeneralNetwork& network, int32_t node, const char* role)
{
    if (node >= 0 && static_cast<size_t>(node) < network.nodes.size()) return;
    throw Exception(std::string("The ") + role + " node " + std::to_string(node) + " is not a node of the network; " +
                    Allowed(network));
}

void CheckElements(const GeneralNetwork& network)
{
    for (const GeneralNode& node : network.nodes) CheckFailureRate(node.rate, "node '" + node.id + "'", "The network");
    for (size_t i = 0; i < network.links.size(); ++i) {
        const GeneralLink& link = network.links[i];
        for (int32_t end : {link.from, link.to})
            if (end < 0 || static_cast<size_t>(end) >= network.nodes.size())
                throw Exception("Link " + std::to_string(i) + " joins the node " + std::to_string(end) +
                                ", which the network does not have; " + Allowed(network));
        CheckFailureRate(link.rate, "the link " + std::to_string(i), "The network");
    }
}

// Refuses a system with no path, one that never fails, and one whose
// least path rate is past the largest double; returns that rate.
double CheckServable(const GeneralNetwork& network, int32_t start, int32_t end, const std::string& between)
{
    const std::string pair = RefusalPair(network, start, end);
    const LeastRatePath path = FindLeastRatePath(network, start, end);
    if (!path.joined) throw Exception(NoPathRefusal(pair));
    if (path.rate == 0.0) throw Exception(NeverFailsRefusal(PathText(network, path), pair));
    if (!std::isfinite(path.rate))
        throw Exception("The failure rates along every path " + between +
                        " add up to more than the largest number the analysis can hold; use rates below 1E300");
    return path.rate;
}

// What the sweep's plan holds for as long as the diagram lives.
int64_t SweepBytes(const FrontierSweep& sweep)
{
    return static_cast<int64_t>(sweep.steps.capacity() * sizeof(SweepStep) +
                                sweep.exits.capacity() * sizeof(PositionExits) +
                                sweep.decision_steps.capacity() * (2 * sizeof(int32_t) + sizeof(double) +
                                                                   sizeof(GeneralElement) + sizeof(int64_t)));
}

void CheckWidth(int32_t width, const std::string& between)
{
    if (width <= kMaxFrontierWidth) return;
    throw ExactLimitError(ExactLimitError::Limit::Width, kMaxFrontierWidth,
                          "The diagram " + between + " would hold " + std::to_string(width) +
                              " nodes in its frontier at once; the exact analysis holds at most " +
                              std::to_string(kMaxFrontierWidth) +
                              ": use the Monte Carlo analysis (--trials) for this network instead");
}

}  // namespace

FrontierDiagram::FrontierDiagram(const GeneralNetwork& network, int32_t start, int32_t end,
                                 const FrontierBudget& budget, FrontierOrder order)
{
    CheckEnd(network, start, "start");
    CheckEnd(network, end, "end");
    if (start == end)
        throw Exception(SameNodesRefusal(RefusalName(network, start)));
    CheckElements(network);
    between_ = "between " + RefusalName(network, start) + " and " + RefusalName(network, end);
    least_path_rate_ = CheckServable(network, start, end, between_);

    BudgetMeter meter(budget, between_);
    const std::vector<int32_t> links = LinkOrder(network, start, order);
    CheckWidth(velmira::FrontierWidth(network, links), between_);
    sweep_ = PlanSweep(network, start, end, links);
    meter.Hold(SweepBytes(sweep_));
    ListElements(network);
    diagram_.rates = sweep_.rates;
    diagram_.root = BuildFrontierDiagram(sweep_, network.HasDirectedLinks(), meter, between_, diagram_.nodes);
    sweep_nodes_ = meter.Nodes();
    build_bytes_ = meter.PeakBytes();
    build_seconds_ = meter.Seconds();
}

void FrontierDiagram::ListElements(const GeneralNetwork& network)
{
    std::vector<int32_t> node_element(network.nodes.size(), -1), link_element(network.links.size(), -1);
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
    for (const GeneralElement& e : sweep_.variables)
        diagram_.variable_element.push_back(e.kind == ElementKind::Node ? node_element[static_cast<size_t>(e.index)]
                                                                : link_element[static_cast<size_t>(e.index)]);
}

double FrontierDiagram::Reliability(double t, std::vector<double>& values) const
{
    return DiagramReliability(diagram_, t, values);
}

double FrontierDiagram::Unreliability(double t, std::vector<double>& values) const
{
    return DiagramUnreliability(diagram_, t, values);
}

double FrontierDiagram::Reliability(double t) const
{
    std::vector<double> values;
    return Reliability(t, values);
}

double FrontierDiagram::Mttf(const std::atomic<bool>* stop) const
{
    return DiagramMttf(diagram_, least_path_rate_, between_, stop);
}

}  // namespace velmira
