/*
 * Turns a built frontier diagram, its reduced form or a forward sweep into the NetworkExact a
 * report reads. Both diagram paths share CurveOf for the MTTF, the diagram size and R(t), then add
 * importance with its names and rates when asked. The sweep path fills R, U and the MTTF from one
 * evaluation. AddUnreliability is a separate later pass over the same diagram.
 */
#include "document/network_exact.h"

#include "graph/reduced_importance.h"

namespace velmira {

std::string ElementName(const GeneralNetwork& network, const GeneralElement& element)
{
    // A node element's index points into network.nodes; any other kind is taken as a link, named
    // by its two end nodes' display names.
    if (element.kind == ElementKind::Node) return DisplayName(network.nodes[size_t(element.index)]);
    const GeneralLink& link = network.links[size_t(element.index)];
    return "link " + DisplayName(network.nodes[size_t(link.from)]) + " - " + DisplayName(network.nodes[size_t(link.to)]);
}

double ElementRate(const GeneralNetwork& network, const GeneralElement& element)
{
    return element.kind == ElementKind::Node ? network.nodes[size_t(element.index)].rate
                                             : network.links[size_t(element.index)].rate;
}

namespace {

// The names and rates a report shows beside each element of the measures.
void NameElements(const GeneralNetwork& network, NetworkExact& exact)
{
    // Appended in the importance's own order, so element_names[i] and element_rates[i] describe
    // importance->elements[i].
    for (const GeneralElementImportance& e : exact.importance->elements) {
        exact.element_names.push_back(ElementName(network, e.element));
        exact.element_rates.push_back(ElementRate(network, e.element));
    }
}

NetworkExact CurveOf(const FrontierDiagram& diagram, const std::vector<double>& x, const std::atomic<bool>* stop,
                     std::optional<double> mttf)
{
    NetworkExact exact;
    // The MTTF comes first because the importance time defaults to it; a given mttf skips the
    // integral.
    exact.mttf = mttf ? *mttf : diagram.Mttf(stop);
    exact.diagram_size = diagram.DiagramSize();
    std::vector<double> values;
    for (double t : x) exact.curve.emplace_back(t, diagram.Reliability(t, values, stop));
    return exact;
}

}  // namespace

NetworkExact ExactOf(const FrontierDiagram& diagram, const GeneralNetwork& network, const std::vector<double>& x,
                     bool with_importance, std::optional<double> importance_at, const std::atomic<bool>* stop,
                     std::optional<double> mttf)
{
    NetworkExact exact = CurveOf(diagram, x, stop, mttf);
    if (!with_importance) return exact;
    // Without importance_at the measures are taken at the MTTF: for an MTTF of 1200, at t = 1200.
    exact.importance = FrontierImportanceAt(diagram, importance_at.value_or(exact.mttf), stop);
    NameElements(network, exact);
    return exact;
}

NetworkExact ReducedExactOf(const FrontierDiagram& reduced, const NetworkReduction& reduction,
                            const GeneralNetwork& network, const std::vector<double>& x, bool with_importance,
                            std::optional<double> importance_at, const std::atomic<bool>* stop,
                            std::optional<double> mttf)
{
    NetworkExact exact = CurveOf(reduced, x, stop, mttf);
    if (!with_importance) return exact;
    exact.importance = ReducedImportanceAt(reduced, reduction, network, importance_at.value_or(exact.mttf), stop);
    NameElements(network, exact);
    return exact;
}

NetworkExact SweptExactOf(ForwardSweep& sweep, const std::vector<double>& x)
{
    const SweptExact swept = sweep.Evaluate(x, true);
    NetworkExact exact;
    exact.mttf = swept.mttf;
    // The sweep's R and U arrays are indexed like x, so each time gets its own pair; diagram_size
    // is left at 0.
    for (size_t i = 0; i < x.size(); ++i) {
        exact.curve.emplace_back(x[i], swept.reliability[i]);
        exact.unreliability.emplace_back(x[i], swept.unreliability[i]);
    }
    exact.engine = NetworkExact::Engine::Sweep;
    exact.sweep_states = sweep.States();
    return exact;
}

void AddUnreliability(const FrontierDiagram& diagram, NetworkExact& exact, const std::atomic<bool>* stop)
{
    // Cleared first, so a second call replaces the points instead of appending another set.
    exact.unreliability.clear();
    std::vector<double> values;
    for (const auto& point : exact.curve)
        exact.unreliability.emplace_back(point.first, diagram.Unreliability(point.first, values, stop));
}

}  // namespace velmira
