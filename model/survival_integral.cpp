/*
 * Integrates survival(s * scale) over s from 0 to infinity and multiplies by scale, since dt =
 * scale ds; 1e-9 is the quadrature tolerance.
 */
#include "model/survival_integral.h"

#include <boost/math/quadrature/exp_sinh.hpp>

namespace velmira {

double MeanTimeToFailure(const std::function<double(double)>& survival, double scale, const std::string&)
{
    boost::math::quadrature::exp_sinh<double> integrator;
    const auto integrand = [&](double s) { return survival(s * scale); };
    return integrator.integrate(integrand, 1e-9) * scale;
}

}  // namespace velmira
