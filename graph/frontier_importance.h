// How much each element of a network matters to its two-terminal reliability
// at a mission time: the Birnbaum, criticality, achievement-worth (RAW) and
// reduction-worth (RRW) measures, read from a frontier diagram by one upward
// and one downward pass, with the formulas of model/importance.h.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/frontier_diagram.h"

namespace velmira {

// One element at one mission time t; p = e^(-rate t) is its survival. A
// ratio over 0 (R(t) = 1 to the last bit, as at t = 0) is +infinity over a
// positive numerator and NaN over 0.
struct GeneralElementImportance {
    GeneralElement element;
    double birnbaum;               // R(t | works) - R(t | failed) = dR / dp
    double criticality;            // birnbaum (1 - p) / (1 - R(t))
    double raw;                    // (1 - R(t | failed)) / (1 - R(t))
    double rrw;                    // (1 - R(t)) / (1 - R(t | works))
    double reliability_if_works;   // R(t | works)
    double reliability_if_failed;  // R(t | failed)
};

struct GeneralImportanceAtTime {
    double time;
    double reliability;    // R(t)
    double unreliability;  // 1 - R(t), summed on its own so it keeps its digits when R(t) is near 1
    // In the order of FrontierDiagram::Elements(): every element that can
    // fail; one the system does not depend on has a Birnbaum measure of 0.
    std::vector<GeneralElementImportance> elements;
};

// All measures at t >= 0. Throws Exception for a t negative or not finite.
GeneralImportanceAtTime FrontierImportanceAt(const FrontierDiagram& diagram, double t);

// The Birnbaum measure of every variable (in the diagram's order) at t, into
// birnbaum (resized to Rates().size()); returns R(t). Throws as above.
double FrontierBirnbaum(const FrontierDiagram& diagram, double t, std::vector<double>& birnbaum);

}  // namespace velmira
