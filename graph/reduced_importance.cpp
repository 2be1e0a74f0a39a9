#include "graph/reduced_importance.h"

#include <cmath>
#include <vector>

namespace velmira {

namespace {

// The derivative of a compound's survival in one part's, works(part works) -
// works(part failed), from whichever pair is the smaller: as the diagram
// takes a node's share of the Birnbaum measure.
double PartDerivative(const SurvivalPair& failed, const SurvivalPair& works)
{
    if (failed.fails < works.works) return failed.fails - works.fails;
    return works.works - failed.works;
}

// 1 - R(t | the variable works), taken back from its RRW (1 - R over it).
double FailingIfWorks(double q, double rrw)
{
    if (q == 0.0 || std::isinf(rrw)) return 0.0;
    return q / rrw;
}

// The position of each original element (trial numbering) in the list of
// elements that can fail, nodes then links; -1 for those that cannot.
std::vector<int32_t> ListPositions(const GeneralNetwork& original, std::vector<GeneralElement>& listed)
{
    std::vector<int32_t> at(original.nodes.size() + original.links.size(), -1);
    for (size_t v = 0; v < original.nodes.size(); ++v)
        if (original.nodes[v].rate > 0.0) {
            at[v] = static_cast<int32_t>(listed.size());
            listed.push_back({ElementKind::Node, static_cast<int32_t>(v)});
        }
    for (size_t l = 0; l < original.links.size(); ++l)
        if (original.links[l].rate > 0.0) {
            at[original.nodes.size() + l] = static_cast<int32_t>(listed.size());
            listed.push_back({ElementKind::Link, static_cast<int32_t>(l)});
        }
    return at;
}

GeneralElementImportance Named(const ImportanceOf<int32_t>& m, const GeneralElement& element)
{
    return GeneralElementImportance{element,  m.birnbaum, m.criticality, m.raw, m.rrw, m.reliability_if_works,
                                    m.reliability_if_failed};
}

}  // namespace

GeneralImportanceAtTime ReducedImportanceAt(const FrontierDiagram& reduced, const NetworkReduction& reduction,
                                            const GeneralNetwork& original, double t, const std::atomic<bool>* stop)
{
    const ImportanceAtTimeOf<int32_t> by_variable = DiagramImportanceAt(reduced.Diagram(), t, stop);
    const double r = by_variable.reliability, q = by_variable.unreliability;
    std::vector<GeneralElement> listed;
    const std::vector<int32_t> position = ListPositions(original, listed);

    GeneralImportanceAtTime result;
    result.time = t;
    result.reliability = r;
    result.unreliability = q;
    result.elements.reserve(listed.size());
    for (size_t i = 0; i < listed.size(); ++i)
        result.elements.push_back(Named(ElementMeasures(int32_t(i), 0.0, q, 1.0, 0.0, r, q), listed[i]));

    const int32_t reduced_nodes = static_cast<int32_t>(reduction.network.nodes.size());
    for (const ImportanceOf<int32_t>& m : by_variable.elements) {
        const GeneralElement& e = reduced.Elements()[size_t(m.element)];
        const ReducedElement& compound =
            reduction.elements[size_t(e.kind == ElementKind::Node ? e.index : reduced_nodes + e.index)];
        const double q_works = FailingIfWorks(q, m.rrw);
        const std::vector<PinnedSurvival> pinned = PinnedSurvivalsAt(compound.survival, t);
        for (size_t k = 0; k < compound.parts.size(); ++k) {
            const int32_t at = position[size_t(compound.parts[k])];
            if (at < 0) continue;
            const SurvivalPair& works = pinned[k].works;
            const SurvivalPair& failed = pinned[k].failed;
            const double rate = compound.survival.part_rates[k];
            const double b = m.birnbaum * PartDerivative(failed, works);
            // 1 - R(t | part works) = 1 - R(t | variable works) + B (1 - works(part works)): positive terms only.
            const double summed = q_works + m.birnbaum * works.fails;
            const ImportanceOf<int32_t> measures =
                ElementMeasures(at, b, summed, std::exp(-rate * t), -std::expm1(-rate * t), r, q);
            result.elements[size_t(at)] = Named(measures, listed[size_t(at)]);
        }
    }
    return result;
}

}  // namespace velmira
