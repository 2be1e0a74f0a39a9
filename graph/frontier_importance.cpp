/*
 * Gives importance measures at one time from a FrontierDiagram: Birnbaum per variable in the
 * diagram's order, or every measure with each entry renamed from its element index to the
 * network's element through Elements().
 */
#include "graph/frontier_importance.h"

namespace velmira {

double FrontierBirnbaum(const FrontierDiagram& diagram, double t, std::vector<double>& birnbaum)
{
    // The time is checked before any pass is made.
    CheckMissionTime(t);
    // The passes are local, so every call runs them anew.
    DiagramPasses passes;
    // There is one slot per variable, in the diagram's order.
    birnbaum.resize(diagram.Diagram().rates.size());
    return DiagramBirnbaum(diagram.Diagram(), t, passes, birnbaum.data());
}

GeneralImportanceAtTime FrontierImportanceAt(const FrontierDiagram& diagram, double t, const std::atomic<bool>* stop)
{
    const ImportanceAtTimeOf<int32_t> by_index = DiagramImportanceAt(diagram.Diagram(), t, stop);
    GeneralImportanceAtTime result;
    result.time = by_index.time;
    result.reliability = by_index.reliability;
    result.unreliability = by_index.unreliability;
    result.elements.reserve(by_index.elements.size());
    for (const ImportanceOf<int32_t>& e : by_index.elements) {
        GeneralElementImportance named;
        // e.element is an index into Elements(), which turns it back into the network's node or
        // link.
        named.element = diagram.Elements()[static_cast<size_t>(e.element)];
        named.birnbaum = e.birnbaum;
        named.criticality = e.criticality;
        named.raw = e.raw;
        named.rrw = e.rrw;
        named.reliability_if_works = e.reliability_if_works;
        named.reliability_if_failed = e.reliability_if_failed;
        result.elements.push_back(named);
    }
    return result;
}

}  // namespace velmira
