/*
 * Builds the frontier diagram on the reduced network and, only where the reduction holds
 * compounds, gives it every variable's survival in the diagram's own variable order.
 */
#include "graph/reduced_diagram.h"

#include <vector>

namespace velmira {

std::unique_ptr<FrontierDiagram> BuildReducedDiagram(const NetworkReduction& reduction, const FrontierBudget& budget)
{
    auto diagram = std::make_unique<FrontierDiagram>(reduction.network, reduction.start, reduction.end, budget);
    if (!reduction.HasCompounds()) return diagram;
    const int32_t nodes = static_cast<int32_t>(reduction.network.nodes.size());
    std::vector<int32_t> elements;
    // Reduced elements are numbered nodes first, then links after the node count.
    for (const GeneralElement& e : diagram->VariableOrder())
        elements.push_back(e.kind == ElementKind::Node ? e.index : nodes + e.index);
    diagram->SetCompoundSurvivals(VariableSurvivals(reduction, elements));
    return diagram;
}

}  // namespace velmira
