#include "core/survival_integral.h"

#include <cstdio>

#include <boost/math/quadrature/exp_sinh.hpp>

#include "core/exact_limit_error.h"

namespace velmira {

namespace {

std::string Scientific(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*E", decimals, value);
    return text;
}

}  // namespace

// The rule stops at the first level that changes the sum by at most the
// tolerance of the sum of |f| (here the sum itself, a survival curve being
// positive), and reports that change as its error. On a smooth curve, as a
// network's sum of exponentials is, each level roughly squares the error of
// the one before, so the value returned is far closer than the estimate; a
// curve the rule cannot resolve runs out of levels with the estimate above.
double MeanTimeToFailure(const std::function<double(double)>& survival, double scale, const std::string& system,
                         double tolerance)
{
    boost::math::quadrature::exp_sinh<double> integrator;
    const auto integrand = [&](double s) { return survival(s * scale); };
    double error = 0.0, l1 = 0.0;
    size_t levels = 0;
    const double integral = integrator.integrate(integrand, tolerance, &error, &l1, &levels);
    if (!(error <= tolerance * l1))
        throw ExactLimitError(ExactLimitError::Limit::Accuracy, tolerance,
                              "The mean time to failure " + system +
                                  " cannot be integrated closely enough: the quadrature's relative error estimate is " +
                                  Scientific(error / l1, 1) + " after " + std::to_string(levels) +
                                  " levels; a value is given only below " + Scientific(tolerance, 0));
    return integral * scale;
}

}  // namespace velmira
