// Each element's effect on the mean time to failure of a system given by its
// decision diagram: the MTTF were the element never to fail, and the MTTF's
// derivative by the element's failure rate, both by the checked quadrature
// of the MTTF. Both exact engines' diagrams are read the same way.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/decision_diagram.h"

namespace velmira {

// The error the derivative of the MTTF is given within, relative to MTTF^2
// + |the derivative|. Its integrand holds I_B, a difference of two
// probabilities that for an element of little weight agree in nearly all
// their digits: its own size would be a tolerance below its rounding noise.
constexpr double kMttfDerivativeTolerance = 1e-6;

// An element's effect on the mean time to failure. A value the quadrature
// cannot give within its tolerance is NaN.
struct MttfEffect {
    int32_t element;         // index in the engine's element list
    double mttf_if_perfect;  // the integral of R(t | works): the MTTF were the element never to fail
    double dmttf_drate;      // d MTTF / d rate = - integral of t e^(-rate t) I_B(t) dt, <= 0
};

// What the integrals ask of the engine: the total rate of the path whose
// elements fail least, given each variable's rate (1 / it is a time scale
// the quadrature starts from), and an element's name for the messages.
struct MttfEffectsSystem {
    std::function<double(const std::vector<double>& variable_rates)> least_path_rate;
    std::function<std::string(int32_t element)> name;
    const std::atomic<bool>* stop = nullptr;  // set, it ends the work with DiagramStopped
};

// Both integrals for every element of the diagram's list, in its order: the
// MTTF if perfect within kMttfTolerance, the derivative within
// kMttfDerivativeTolerance (of MTTF^2 + |it|). An element the diagram never
// decides has the system's MTTF (mttf) and a derivative of 0.
std::vector<MttfEffect> DiagramMttfEffects(const DecisionDiagram& diagram, double mttf, const MttfEffectsSystem& system);

}  // namespace velmira
