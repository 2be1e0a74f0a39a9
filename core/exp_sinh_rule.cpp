#include "core/exp_sinh_rule.h"

#include <cmath>

namespace velmira {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

double Abscissa(double t) { return std::exp(kHalfPi * std::sinh(t)); }
double Weight(double t) { return kHalfPi * std::cosh(t) * Abscissa(t); }

// A bound on the term at t: the weight times 1 on the left, times 2^-x on
// the right of x = 1.
double TermBound(double t)
{
    const double x = Abscissa(t);
    if (x < 1.0) return Weight(t);
    return std::exp(std::log(kHalfPi * std::cosh(t)) + kHalfPi * std::sinh(t) - x * std::log(2.0));
}

}  // namespace

// The bounds fall off double exponentially away from t = 0: the first t in
// steps of 1/64 past which they stay below the negligible term.
ExpSinhRange SurvivalRange()
{
    constexpr double kStep = 1.0 / 64;
    ExpSinhRange range{0.0, 0.0};
    while (TermBound(range.left) >= kExpSinhNegligible) range.left -= kStep;
    while (TermBound(range.right) >= kExpSinhNegligible) range.right += kStep;
    return range;
}

ExpSinhPoints ExpSinhLevel(int level, const ExpSinhRange& range)
{
    ExpSinhPoints points;
    const double h = std::ldexp(1.0, -level);
    // Level 0 takes every integer multiple of 1, a later level the odd multiples of h.
    const double step = level == 0 ? 1.0 : 2.0 * h;
    const double first = level == 0 ? 0.0 : h;
    for (double t = first; t <= range.right; t += step) {
        points.x.push_back(Abscissa(t));
        points.weight.push_back(Weight(t));
    }
    for (double t = first - step; t >= range.left; t -= step) {
        points.x.push_back(Abscissa(t));
        points.weight.push_back(Weight(t));
    }
    return points;
}

double ExpSinhIntegral(const std::vector<double>& sums, int last)
{
    double total = 0.0;
    for (int l = 0; l <= last; ++l) total += sums[static_cast<size_t>(l)];
    return std::ldexp(total, -last);
}

}  // namespace velmira
