// How much each element of a network matters to its two-terminal reliability
// at a mission time: the Birnbaum, criticality, achievement-worth (RAW) and
// reduction-worth (RRW) measures, read from a frontier diagram by the passes
// of core/decision_diagram.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/decision_diagram.h"
#include "graph/frontier_diagram.h"

namespace velmira {

// The measures of core/decision_diagram.h, each element named as the network does.
using GeneralElementImportance = ImportanceOf<GeneralElement>;
// Its elements follow FrontierDiagram::Elements(): every element that can
// fail; one the system does not depend on has a Birnbaum measure of 0.
using GeneralImportanceAtTime = ImportanceAtTimeOf<GeneralElement>;

// All measures at t >= 0. Throws Exception for a t negative or not finite,
// DiagramStopped once stop (when given) is set (DiagramImportanceAt).
GeneralImportanceAtTime FrontierImportanceAt(const FrontierDiagram& diagram, double t,
                                             const std::atomic<bool>* stop = nullptr);

// The Birnbaum measure of every variable (in the diagram's order) at t, into
// birnbaum (resized to Diagram().rates.size()); returns R(t). Throws as above.
double FrontierBirnbaum(const FrontierDiagram& diagram, double t, std::vector<double>& birnbaum);

}  // namespace velmira
