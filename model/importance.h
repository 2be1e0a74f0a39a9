// How much each element of a run's system matters to its reliability: the
// Birnbaum, criticality, achievement-worth (RAW) and reduction-worth (RRW)
// measures at a mission time, and each element's effect on the MTTF, read
// from the exact engine's decision diagram. Results follow the run's element list.
#pragma once

#include <cstdint>
#include <vector>

#include "core/decision_diagram.h"
#include "core/diagram_mttf_effects.h"
#include "model/exact_reliability.h"

namespace velmira {

// The measures of core/decision_diagram.h; an element is its index in
// ExactReliability::Elements().
using ElementImportance = ImportanceOf<int32_t>;
using ImportanceAtTime = ImportanceAtTimeOf<int32_t>;

// All measures at t >= 0, from one upward and one downward pass over the
// diagram (and one more for 1 - R(t)). Throws Exception for a t that is
// negative or not finite.
ImportanceAtTime ImportanceAt(const ExactReliability& exact, double t);

// An element's effect on the mean time to failure (core/diagram_mttf_effects.h);
// its element is the index in ExactReliability::Elements().
using MttfSensitivity = MttfEffect;

// Both integrals for every element, in the order of Elements(), by the
// checked quadrature of the MTTF (MeanTimeToFailure): the MTTF if perfect
// within kMttfTolerance, the derivative within kMttfDerivativeTolerance (of MTTF^2 + |it|).
// An element no minimal path needs has the system's MTTF and a derivative of 0.
std::vector<MttfSensitivity> MttfSensitivities(const ExactReliability& exact);

}  // namespace velmira
