// The importance measures of every original element of a network from the
// diagram of its reduction (graph/network_reduction.h): an element that a
// reduced variable stands for in part has, by the chain rule, the variable's
// Birnbaum measure times the derivative of the compound's survival in its
// own, and its other measures by the closed forms of core/decision_diagram.h.
#pragma once

#include "graph/frontier_diagram.h"
#include "graph/frontier_importance.h"
#include "graph/network_reduction.h"

namespace velmira {

// The measures at t >= 0 of the elements of original (the network reduced),
// in the order FrontierDiagram::Elements() lists them on it; reduced is the
// diagram of reduction.network between its start and end, with the
// compounds' survivals set. One dropped has a Birnbaum measure of 0. Throws
// Exception for a t negative or not finite, DiagramStopped once stop (when
// given) is set (DiagramImportanceAt).
GeneralImportanceAtTime ReducedImportanceAt(const FrontierDiagram& reduced, const NetworkReduction& reduction,
                                            const GeneralNetwork& original, double t,
                                            const std::atomic<bool>* stop = nullptr);

}  // namespace velmira
