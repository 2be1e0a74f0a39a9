// How much each element of a run's system matters to its reliability: the
// Birnbaum, criticality, achievement-worth (RAW) and reduction-worth (RRW)
// measures at a mission time, and each element's effect on the MTTF, read
// from the exact engine's decision diagram. Results follow the run's element list.
#pragma once

#include <cstdint>
#include <vector>

#include "model/exact_reliability.h"

namespace velmira {

// One element at one mission time t; p = e^(-rate t) is its survival.
// A ratio whose denominator is 0 (R(t) = 1 to the last bit, as at t = 0) is
// +infinity over a positive numerator and NaN over 0; neither is finite.
struct ElementImportance {
    int32_t element;               // index in ExactReliability::Elements()
    double birnbaum;               // R(t | works) - R(t | failed) = dR / dp
    double criticality;            // birnbaum (1 - p) / (1 - R(t))
    double raw;                    // (1 - R(t | failed)) / (1 - R(t))
    double rrw;                    // (1 - R(t)) / (1 - R(t | works))
    double reliability_if_works;   // R(t | works)
    double reliability_if_failed;  // R(t | failed)
};

struct ImportanceAtTime {
    double time;
    double reliability;    // R(t)
    double unreliability;  // 1 - R(t), summed on its own so it keeps its digits when R(t) is near 1
    std::vector<ElementImportance> elements;  // in the order of Elements()
};

// All measures at t >= 0, from one upward and one downward pass over the
// diagram (and one more for 1 - R(t)). Throws Exception for a t that is
// negative or not finite.
ImportanceAtTime ImportanceAt(const ExactReliability& exact, double t);

// The Birnbaum measure of every variable (the diagram's order) at t, into
// birnbaum (Rates().size() values); returns R(t). The two passes use values
// and reach, resized to the diagram's nodes, so that a caller looping over
// t allocates once.
double BirnbaumOfVariables(const ExactReliability& exact, double t, std::vector<double>& values,
                           std::vector<double>& reach, double* birnbaum);

// The error the derivative of the MTTF is given within, relative to MTTF^2
// + |the derivative|. Its integrand holds I_B, a difference of two
// probabilities that for an element of little weight agree in nearly all
// their digits: its own size would be a tolerance below its rounding noise.
constexpr double kMttfDerivativeTolerance = 1e-6;

// An element's effect on the mean time to failure. A value the quadrature
// cannot give within its tolerance is NaN.
struct MttfSensitivity {
    int32_t element;         // index in ExactReliability::Elements()
    double mttf_if_perfect;  // the integral of R(t | works): the MTTF were the element never to fail
    double dmttf_drate;      // d MTTF / d rate = - integral of t e^(-rate t) I_B(t) dt, <= 0
};

// Both integrals for every element, in the order of Elements(), by the
// checked quadrature of the MTTF (MeanTimeToFailure): the MTTF if perfect
// within kMttfTolerance, the derivative within kMttfDerivativeTolerance (of MTTF^2 + |it|).
// An element no minimal path needs has the system's MTTF and a derivative of 0.
std::vector<MttfSensitivity> MttfSensitivities(const ExactReliability& exact);

}  // namespace velmira
