#include "core/survival_integral.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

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

// The rule stops at the first level that changes the sum by at most the
// tolerance of the sum of |f| (here the sum itself, a survival curve being
// positive), and reports that change as its error. On a smooth curve, as a
// network's sum of exponentials is, each level roughly squares the error of
// the one before, so the value returned is far closer than the estimate; a
// curve the rule cannot resolve runs out of levels with the estimate above.
template <typename Integrand>
double CheckedIntegral(const Integrand& integrand, double scale, const std::string& system, double tolerance)
{
    boost::math::quadrature::exp_sinh<double> integrator;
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

// Every point of the rule in the order it asks for them when no level is
// close enough and no row ends early, and each point's place in that order.
struct RulePoints {
    std::vector<double> order;
    std::unordered_map<double, uint32_t> place;
};

// Read from the rule itself, so that its points are its own to the last bit:
// for 1 / x each term |f| w is about cosh of the rule's argument, never near
// the rounding of the sum that ends a row early, and a tolerance below 0 is
// never met, so every row is asked for in full.
const RulePoints& ExpSinhPoints()
{
    static const RulePoints points = [] {
        RulePoints p;
        boost::math::quadrature::exp_sinh<double> integrator;
        integrator.integrate(
            [&p](double x) {
                p.order.push_back(x);
                return 1.0 / x;
            },
            -1.0);
        p.place.reserve(p.order.size());
        for (size_t i = 0; i < p.order.size(); ++i) p.place.emplace(p.order[i], static_cast<uint32_t>(i));
        return p;
    }();
    return points;
}

// The integrand the rule is given: each point's value from a block that
// began at the first point not yet evaluated. A point outside the rule's
// known order (another version of it) is evaluated on its own.
class BlockFeeder {
public:
    BlockFeeder(const SurvivalBlock& survival, size_t block_size, double scale)
        : points_(ExpSinhPoints()),
          survival_(survival),
          block_size_(std::max<size_t>(1, block_size)),
          scale_(scale),
          values_(points_.order.size()),
          known_(points_.order.size(), 0),
          times_(block_size_),
          block_values_(block_size_),
          block_places_(block_size_)
    {
    }

    double operator()(double s)
    {
        size_t at = next_;
        if (at >= points_.order.size() || points_.order[at] != s) {
            const auto found = points_.place.find(s);
            if (found == points_.place.end()) {
                const double t = s * scale_;
                double value = 0.0;
                survival_(&t, 1, &value);
                return value;
            }
            at = found->second;
        }
        next_ = at + 1;
        if (!known_[at]) Evaluate(at);
        return values_[at];
    }

private:
    void Evaluate(size_t from)
    {
        size_t count = 0;
        for (size_t i = from; i < points_.order.size() && count < block_size_; ++i) {
            if (known_[i]) continue;
            times_[count] = points_.order[i] * scale_;
            block_places_[count++] = i;
        }
        survival_(times_.data(), count, block_values_.data());
        for (size_t k = 0; k < count; ++k) {
            values_[block_places_[k]] = block_values_[k];
            known_[block_places_[k]] = 1;
        }
    }

    const RulePoints& points_;
    const SurvivalBlock& survival_;
    const size_t block_size_;
    const double scale_;
    std::vector<double> values_;
    std::vector<char> known_;
    std::vector<double> times_, block_values_;
    std::vector<size_t> block_places_;
    size_t next_ = 0;
};

}  // namespace

double MeanTimeToFailure(const std::function<double(double)>& survival, double scale, const std::string& system,
                         double tolerance)
{
    return CheckedIntegral([&](double s) { return survival(s * scale); }, scale, system, tolerance);
}

double MeanTimeToFailureInBlocks(const SurvivalBlock& survival, size_t block_size, double scale,
                                 const std::string& system, double tolerance)
{
    BlockFeeder feeder(survival, block_size, scale);
    return CheckedIntegral([&](double s) { return feeder(s); }, scale, system, tolerance);
}

}  // namespace velmira
