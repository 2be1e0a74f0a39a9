#include "model/importance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "core/survival_integral.h"

namespace velmira {

namespace {


// What the integrals of one element need at a point t, for every variable:
// R(t | works) and t p I_B(t). The quadratures of all elements sample at
// the same points when they share a scale, so each point is computed once.
class PointCache {
public:
    explicit PointCache(const ExactReliability& exact) : exact_(exact), variables_(exact.Diagram().rates.size()) {}

    const double* At(double t)
    {
        const auto found = index_.find(t);
        if (found != index_.end()) return &store_[found->second];
        const size_t at = store_.size();
        store_.resize(at + 2 * variables_);
        double* out = &store_[at];
        const double r = DiagramBirnbaum(exact_.Diagram(), t, passes_, out + variables_);
        const Survivals& s = passes_.at;
        for (size_t v = 0; v < variables_; ++v) {
            const double birnbaum = out[variables_ + v];
            out[v] = std::min(1.0, r + s.fails[v] * birnbaum);
            out[variables_ + v] = t * s.works[v] * birnbaum;
        }
        index_.emplace(t, at);
        return out;
    }

private:
    const ExactReliability& exact_;
    const size_t variables_;
    DiagramPasses passes_;
    std::vector<double> store_;
    std::unordered_map<double, size_t> index_;
};

// The quadrature at the system's scale first, where the points are shared;
// a curve it cannot resolve there gets its own, 1 / the slowest path rate it
// has; NaN if neither gives the tolerance.
template <typename Curve>
double Integral(Curve curve, double shared_scale, double own_scale, const std::string& what, double tolerance)
{
    try {
        return MeanTimeToFailure(curve, shared_scale, what, tolerance);
    } catch (const ExactLimitError&) {
    }
    if (own_scale != shared_scale) {
        try {
            return MeanTimeToFailure(curve, own_scale, what, tolerance);
        } catch (const ExactLimitError&) {
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

ImportanceAtTime ImportanceAt(const ExactReliability& exact, double t)
{
    return DiagramImportanceAt(exact.Diagram(), t);
}

std::vector<MttfSensitivity> MttfSensitivities(const ExactReliability& exact)
{
    const std::vector<double>& rates = exact.Diagram().rates;
    const std::vector<int32_t>& element_of = exact.Diagram().variable_element;
    const size_t variables = rates.size();
    std::vector<bool> decided(variables, false);
    for (const DiagramNode& n : exact.Diagram().nodes) decided[n.variable] = true;

    const double shared_scale = 1.0 / exact.SlowestPathRate(rates.data());
    PointCache cache(exact);
    std::vector<MttfSensitivity> result(variables);
    std::vector<double> perfect = rates;
    for (size_t v = 0; v < variables; ++v) {
        const std::string name = ElementName(exact.Elements()[element_of[v]]);
        MttfSensitivity& s = result[element_of[v]];
        s.element = element_of[v];
        if (!decided[v]) {  // the system does not depend on it
            s.mttf_if_perfect = exact.Mttf();
            s.dmttf_drate = 0.0;
            continue;
        }
        perfect[v] = 0.0;
        const double own_scale = 1.0 / exact.SlowestPathRate(perfect.data());
        perfect[v] = rates[v];
        s.mttf_if_perfect = Integral([&](double t) { return cache.At(t)[v]; }, shared_scale, own_scale,
                                     "with " + name + " never failing", kMttfTolerance);
        // d R / d rate = I_B d p / d rate = -t p I_B, integrated over t. For an
        // element of little weight that integrand is rounding noise, which no
        // relative tolerance resolves: a known curve of integral MTTF^2 (what
        // an element in series with all else has) is added and taken off
        // again, so that the tolerance counts against MTTF^2 + |the value|.
        const double lift = exact.Mttf() * exact.Mttf();
        const double lifted = Integral(
            [&](double t) { return cache.At(t)[variables + v] + lift / shared_scale * std::exp(-t / shared_scale); },
            shared_scale, own_scale, "as the rate of " + name + " changes", kMttfDerivativeTolerance);
        s.dmttf_drate = std::min(0.0, lift - lifted);
    }
    return result;
}

}  // namespace velmira
