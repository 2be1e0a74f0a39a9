// The mean time to failure as the integral over [0, inf) of a survival curve,
// by exp-sinh quadrature, for the exact engine. A value comes only with the
// rule's own error estimate below kMttfTolerance of it; otherwise a refusal.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace velmira {

// The relative error the exact mean time to failure is promised within.
constexpr double kMttfTolerance = 1e-9;

// The integral of survival(t) over t >= 0, the curve sampled at t = s * scale:
// a scale near the mean time puts the bulk of the integral near s = 1, where
// the rule's points are dense. Throws Exception when the rule's estimate of
// its relative error, after all its levels, is still above kMttfTolerance
// (an ExactLimitError of Limit::Accuracy);
// system names the curve's system in the message, e.g. "between node 0 and node 8".
// Another positive integrand may be given a tolerance of its own.
double MeanTimeToFailure(const std::function<double(double)>& survival, double scale, const std::string& system,
                         double tolerance = kMttfTolerance);

// A survival curve evaluated at several times at once: values[i] = R(times[i])
// for i < count.
using SurvivalBlock = std::function<void(const double* times, size_t count, double* values)>;

// MeanTimeToFailure's integral, the same double, for a curve that costs less
// a time when evaluated at several times together. The rule's points are
// known before it asks for them (row after row, each row in increasing
// order), so where it asks for a point not yet evaluated, that point and the
// next ones it would ask for, up to block_size of them, are evaluated in one
// call; those past where it stops are evaluated and not used. Every value
// the rule sees is survival's at s * scale, as MeanTimeToFailure's are.
double MeanTimeToFailureInBlocks(const SurvivalBlock& survival, size_t block_size, double scale,
                                 const std::string& system, double tolerance = kMttfTolerance);

}  // namespace velmira
