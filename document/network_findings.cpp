/*
 * Gathers the importance analysis of one frontier diagram: the cut sets at t, each element's name
 * and rate, its measures at t and, for diagrams with few enough variables, its effect on the MTTF.
 * The MTTF effects call back into LeastPathRate, which briefly writes trial rates onto a private
 * copy of the network to find its least terminal rate, then restores them.
 */
#include "document/network_findings.h"

#include "core/diagram_stopped.h"
#include "graph/least_rate_path.h"

namespace velmira {

namespace {

std::string NameOf(const GeneralNetwork& network, const GeneralElement& e)
{
    if (e.kind == ElementKind::Node) return DisplayName(network.nodes[size_t(e.index)]);
    const GeneralLink& link = network.links[size_t(e.index)];
    // Unlike ElementName, a link here has no "link" prefix and its ends are joined by an en dash.
    return DisplayName(network.nodes[size_t(link.from)]) + " – " + DisplayName(network.nodes[size_t(link.to)]);
}

double RateOf(const GeneralNetwork& network, const GeneralElement& e)
{
    return e.kind == ElementKind::Node ? network.nodes[size_t(e.index)].rate : network.links[size_t(e.index)].rate;
}

// The least terminal rate of the network with each variable's rate as
// given: the time scale the MTTF's quadratures start from.
double LeastPathRate(const FrontierDiagram& diagram, GeneralNetwork& network, const std::vector<int32_t>& terminals,
                     const std::vector<double>& rates)
{
    // Variable v stands for diagram.Elements()[element_of[v]]; rate returns a reference into
    // network, so it both reads and overwrites that element's rate.
    const std::vector<int32_t>& element_of = diagram.Diagram().variable_element;
    const auto rate = [&network](const GeneralElement& e) -> double& {
        return e.kind == ElementKind::Node ? network.nodes[size_t(e.index)].rate : network.links[size_t(e.index)].rate;
    };
    std::vector<double> kept(rates.size());
    for (size_t v = 0; v < rates.size(); ++v) {
        double& r = rate(diagram.Elements()[size_t(element_of[v])]);
        kept[v] = r;
        r = rates[v];
    }
    const double least = LeastTerminalRate(network, terminals);
    // Restored so the next call, on the same scratch copy, starts from the network's own rates.
    for (size_t v = 0; v < rates.size(); ++v) rate(diagram.Elements()[size_t(element_of[v])]) = kept[v];
    return least;
}

}  // namespace

NetworkFindings FindNetworkImportance(const FrontierDiagram& diagram, const GeneralNetwork& network,
                                      const std::vector<int32_t>& terminals, double mttf, double t,
                                      int32_t cut_order, const std::atomic<bool>* stop)
{
    NetworkFindings f;
    // The cut sets first: they refuse a bad order or time before the integrals.
    f.cut_sets = DiagramCutSets(diagram.Diagram(), cut_order, t);
    // Names and rates follow Elements() order, matching at.elements and the index system.name
    // receives.
    f.elements = diagram.Elements();
    for (const GeneralElement& e : f.elements) {
        f.names.push_back(NameOf(network, e));
        f.rates.push_back(RateOf(network, e));
    }
    f.mttf = mttf;
    f.at = FrontierImportanceAt(diagram, t);
    if (diagram.Diagram().rates.size() <= kMostMttfEffectVariables) {
        // A copy, because LeastPathRate writes rates while network stays const.
        GeneralNetwork scratch = network;
        MttfEffectsSystem system;
        system.least_path_rate = [&](const std::vector<double>& rates) {
            // Checked before each least-rate evaluation, so a set stop ends the MTTF effects with
            // DiagramStopped.
            ThrowIfStopped(stop, "The importance analysis was stopped");
            return LeastPathRate(diagram, scratch, terminals, rates);
        };
        system.name = [&f](int32_t element) { return f.names[size_t(element)]; };
        system.stop = stop;
        f.mttf_effects = DiagramMttfEffects(diagram.Diagram(), mttf, system);
    }
    return f;
}

}  // namespace velmira
