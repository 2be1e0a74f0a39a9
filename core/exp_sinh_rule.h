// The exp-sinh rule on [0, inf) as points fixed before the integrand is
// evaluated, level by level, so that one pass of an engine can evaluate a
// survival curve at all the points of several levels at once. Level 0 steps
// by h = 1 in t, level l adds the odd multiples of 2^-l; x = exp(pi/2 sinh t).
#pragma once

#include <vector>

namespace velmira {

struct ExpSinhPoints {
    std::vector<double> x;       // the abscissas of the level's new points
    std::vector<double> weight;  // (pi/2) cosh t exp(pi/2 sinh t) at each, without the step h
};

// The range of t outside of which the terms of a survival curve S are below
// kExpSinhNegligible: on the left the weight bounds the term (S <= 1); on
// the right S(x) <= 2^-x for x >= 1, which holds for the curve measured in
// units of a time m at which it is 1/2 or less (a coherent system of
// exponential elements ages increasingly on average, IFRA, so
// S(k m) <= S(m)^k <= 2^-k for k >= 1).
struct ExpSinhRange {
    double left, right;
};
constexpr double kExpSinhNegligible = 1e-20;
ExpSinhRange SurvivalRange();

// The new points of level (0 to kExpSinhLevels - 1) within range.
ExpSinhPoints ExpSinhLevel(int level, const ExpSinhRange& range);
constexpr int kExpSinhLevels = 10;

// The rule's integral after levels 0 to last, from the sums of weight *
// S(x) over each level's new points (sums[l] for level l).
double ExpSinhIntegral(const std::vector<double>& sums, int last);

}  // namespace velmira
