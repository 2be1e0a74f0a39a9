// The mean time to failure as the integral over [0, inf) of a survival curve,
// by exp-sinh quadrature, for the exact engine.
#pragma once

#include <functional>
#include <string>

namespace velmira {

// The integral of survival(t) over t >= 0, the curve sampled at t = s * scale:
// a scale near the mean time puts the bulk of the integral near s = 1, where
// the rule's points are dense. system names the curve's system in messages,
// e.g. "between node 0 and node 8".
double MeanTimeToFailure(const std::function<double(double)>& survival, double scale, const std::string& system);

}  // namespace velmira
