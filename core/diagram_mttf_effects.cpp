#include "core/diagram_mttf_effects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/diagram_stopped.h"
#include "core/exact_limit_error.h"
#include "core/survival_integral.h"

namespace velmira {

namespace {

// What the integrals of one element need at a point t, for every variable:
// R(t | works) and t p I_B(t). The quadratures of all elements sample at
// the same points when they share a scale, so each point is computed once.
class PointCache {
public:
    PointCache(const DecisionDiagram& diagram, const std::atomic<bool>* stop)
        : diagram_(diagram), variables_(diagram.rates.size()), stop_(stop)
    {
    }

    const double* At(double t)
    {
        const auto found = index_.find(t);
        if (found != index_.end()) return &store_[found->second];
        ThrowIfStopped(stop_, "The effects on the mean time to failure were stopped while they were integrated");
        const size_t at = store_.size();
        store_.resize(at + 2 * variables_);
        double* out = &store_[at];
        const double r = DiagramBirnbaum(diagram_, t, passes_, out + variables_);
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
    const DecisionDiagram& diagram_;
    const size_t variables_;
    const std::atomic<bool>* stop_;
    DiagramPasses passes_;
    std::vector<double> store_;
    std::unordered_map<double, size_t> index_;
};

// The quadrature at the system's scale first, where the points are shared;
// a curve it cannot resolve there gets its own (own_scale() is asked for
// only then), 1 / the slowest path rate it has; NaN if neither gives the
// tolerance.
template <typename Curve, typename Scale>
double Integral(Curve curve, double shared_scale, Scale own_scale, const std::string& what, double tolerance)
{
    try {
        return MeanTimeToFailure(curve, shared_scale, what, tolerance);
    } catch (const ExactLimitError&) {
    }
    const double own = own_scale();
    if (own != shared_scale) {
        try {
            return MeanTimeToFailure(curve, own, what, tolerance);
        } catch (const ExactLimitError&) {
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

std::vector<MttfEffect> DiagramMttfEffects(const DecisionDiagram& diagram, double mttf, const MttfEffectsSystem& system)
{
    const std::vector<double>& rates = diagram.rates;
    const size_t variables = rates.size();
    std::vector<bool> decided(variables, false);
    for (const DiagramNode& n : diagram.nodes) decided[size_t(n.variable)] = true;

    std::vector<MttfEffect> result(size_t(diagram.element_count));
    for (int32_t e = 0; e < diagram.element_count; ++e) result[size_t(e)] = MttfEffect{e, mttf, 0.0};
    const double shared_scale = 1.0 / system.least_path_rate(rates);
    PointCache cache(diagram, system.stop);
    std::vector<double> perfect = rates;
    for (size_t v = 0; v < variables; ++v) {
        if (!decided[v]) continue;  // the system does not depend on it
        const int32_t element = diagram.variable_element[v];
        const std::string name = system.name(element);
        MttfEffect& s = result[size_t(element)];
        const auto own_scale = [&] {
            perfect[v] = 0.0;
            const double scale = 1.0 / system.least_path_rate(perfect);
            perfect[v] = rates[v];
            return scale;
        };
        s.mttf_if_perfect = Integral([&](double t) { return cache.At(t)[v]; }, shared_scale, own_scale,
                                     "with " + name + " never failing", kMttfTolerance);
        // d R / d rate = I_B d p / d rate = -t p I_B, integrated over t. For an
        // element of little weight that integrand is rounding noise, which no
        // relative tolerance resolves: a known curve of integral MTTF^2 (what
        // an element in series with all else has) is added and taken off
        // again, so that the tolerance counts against MTTF^2 + |the value|.
        const double lift = mttf * mttf;
        const double lifted = Integral(
            [&](double t) { return cache.At(t)[variables + v] + lift / shared_scale * std::exp(-t / shared_scale); },
            shared_scale, own_scale, "as the rate of " + name + " changes", kMttfDerivativeTolerance);
        s.dmttf_drate = std::min(0.0, lift - lifted);
    }
    return result;
}

}  // namespace velmira
