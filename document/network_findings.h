// What the importance analysis of a general run finds at a mission time, in
// one piece for the views: every element that can fail with its name and
// rate, its measures, its effect on the MTTF, and the minimal cut sets up to
// an order, all read from the frontier diagram of the pair or of K terminals.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/diagram_cut_sets.h"
#include "core/diagram_mttf_effects.h"
#include "graph/frontier_diagram.h"
#include "graph/frontier_importance.h"
#include "graph/general_network.h"

namespace velmira {

// Past this many variables the MTTF's effects are not worked out: their
// quadratures keep two values per variable at each of some hundred points.
constexpr size_t kMostMttfEffectVariables = 20000;

struct NetworkFindings {
    std::vector<GeneralElement> elements;  // FrontierDiagram::Elements(); the indices below point into it
    std::vector<std::string> names;        // a node's display name, a link's as "FROM – TO"
    std::vector<double> rates;
    double mttf = 0.0;                     // the system's exact MTTF
    GeneralImportanceAtTime at;            // at.elements[i] is elements[i]
    std::vector<MttfEffect> mttf_effects;  // [i] is elements[i]; empty past kMostMttfEffectVariables
    CutSets cut_sets;                      // at the same time
};

// The findings at t >= 0 with the cut sets up to cut_order (1 to the number
// of elements), for the diagram of network that keeps terminals joined (the
// start and the end, or K of them), whose MTTF is mttf. A cut set is then a
// minimal set of elements whose failure splits the terminals. Throws
// Exception for a bad t or order, DiagramStopped once stop (when given) is set.
NetworkFindings FindNetworkImportance(const FrontierDiagram& diagram, const GeneralNetwork& network,
                                      const std::vector<int32_t>& terminals, double mttf, double t,
                                      int32_t cut_order, const std::atomic<bool>* stop = nullptr);

}  // namespace velmira
