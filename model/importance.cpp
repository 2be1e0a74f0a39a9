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

using Node = ExactReliability::Node;

void CheckTime(double t)
{
    if (!(t >= 0.0) || !std::isfinite(t))
        throw Exception("The mission time of the importance measures is " + std::to_string(t) +
                        "; it must be a finite time of 0 or more");
}

// x / y for the ratios of the measures, documented for y = 0.
double Ratio(double x, double y)
{
    if (y > 0.0) return x / y;
    return x > 0.0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
}

// The values of every node, bottom up, with the constants' values given:
// (0, 1) gives R, (1, 0) gives 1 - R summed from the failure side.
void UpwardPass(const std::vector<Node>& nodes, const double* works, const double* fails, double failed_value,
                double working_value, std::vector<double>& values)
{
    values.resize(nodes.size() + ExactReliability::kFirstNode);
    values[ExactReliability::kFailedNode] = failed_value;
    values[ExactReliability::kWorkingNode] = working_value;
    double* v = values.data();
    const Node* n = nodes.data();
    const size_t count = nodes.size();
    for (size_t k = 0; k < count; ++k)
        v[k + ExactReliability::kFirstNode] = fails[n[k].variable] * v[n[k].low] + works[n[k].variable] * v[n[k].high];
}

void Survivals(const ExactReliability& exact, double t, double* works, double* fails)
{
    const std::vector<double>& rates = exact.Rates();
    for (size_t v = 0; v < rates.size(); ++v) {
        works[v] = std::exp(-rates[v] * t);
        fails[v] = -std::expm1(-rates[v] * t);
    }
}

double BirnbaumWith(const ExactReliability& exact, const double* works, const double* fails,
                    std::vector<double>& values, std::vector<double>& reach, double* birnbaum)
{
    const std::vector<Node>& nodes = exact.Nodes();
    const size_t variables = exact.Rates().size();
    std::fill(birnbaum, birnbaum + variables, 0.0);
    UpwardPass(nodes, works, fails, 0.0, 1.0, values);
    const int32_t root = exact.RootNode();
    if (root < ExactReliability::kFirstNode) return values[root];

    // The probability that the walk from the root, each element drawn at its
    // survival, comes to each node. A node's variable matters only where the
    // walk meets one of its nodes; on an arc that skips variables they are
    // not decided there, and the function below does not depend on them.
    reach.assign(values.size(), 0.0);
    reach[root] = 1.0;
    const double* v = values.data();
    double* r = reach.data();
    for (size_t k = nodes.size(); k-- > 0;) {
        const size_t id = k + ExactReliability::kFirstNode;
        const Node& n = nodes[k];
        if (r[id] == 0.0) continue;
        birnbaum[n.variable] += r[id] * (v[n.high] - v[n.low]);
        r[n.low] += r[id] * fails[n.variable];
        r[n.high] += r[id] * works[n.variable];
    }
    return values[root];
}

// What the integrals of one element need at a point t, for every variable:
// R(t | works) and t p I_B(t). The quadratures of all elements sample at
// the same points when they share a scale, so each point is computed once.
class PointCache {
public:
    explicit PointCache(const ExactReliability& exact)
        : exact_(exact), variables_(exact.Rates().size()), works_(variables_), fails_(variables_)
    {
    }

    const double* At(double t)
    {
        const auto found = index_.find(t);
        if (found != index_.end()) return &store_[found->second];
        const size_t at = store_.size();
        store_.resize(at + 2 * variables_);
        Survivals(exact_, t, works_.data(), fails_.data());
        double* out = &store_[at];
        const double r = BirnbaumWith(exact_, works_.data(), fails_.data(), values_, reach_, out + variables_);
        for (size_t v = 0; v < variables_; ++v) {
            const double birnbaum = out[variables_ + v];
            out[v] = std::min(1.0, r + fails_[v] * birnbaum);
            out[variables_ + v] = t * works_[v] * birnbaum;
        }
        index_.emplace(t, at);
        return out;
    }

private:
    const ExactReliability& exact_;
    const size_t variables_;
    std::vector<double> works_, fails_, values_, reach_;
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

double BirnbaumOfVariables(const ExactReliability& exact, double t, std::vector<double>& values,
                           std::vector<double>& reach, double* birnbaum)
{
    CheckTime(t);
    double works[kMaxElements];
    double fails[kMaxElements];
    Survivals(exact, t, works, fails);
    return BirnbaumWith(exact, works, fails, values, reach, birnbaum);
}

ImportanceAtTime ImportanceAt(const ExactReliability& exact, double t)
{
    CheckTime(t);
    double works[kMaxElements];
    double fails[kMaxElements];
    double birnbaum[kMaxElements];
    Survivals(exact, t, works, fails);
    std::vector<double> values, reach;
    ImportanceAtTime result;
    result.time = t;
    result.reliability = BirnbaumWith(exact, works, fails, values, reach, birnbaum);
    UpwardPass(exact.Nodes(), works, fails, 1.0, 0.0, values);
    result.unreliability = values[exact.RootNode()];

    const std::vector<int32_t>& element_of = exact.VariableElements();
    result.elements.resize(element_of.size());
    for (size_t v = 0; v < element_of.size(); ++v) {
        const double b = birnbaum[v];
        const double r = result.reliability, q = result.unreliability;
        ElementImportance& e = result.elements[element_of[v]];
        e.element = element_of[v];
        e.birnbaum = b;
        e.reliability_if_works = std::min(1.0, r + fails[v] * b);
        e.reliability_if_failed = std::max(0.0, r - works[v] * b);
        // The unreliabilities from q, not from 1 - R, so that they keep their digits near R = 1.
        const double q_works = std::max(0.0, q - fails[v] * b);
        const double q_failed = std::min(1.0, q + works[v] * b);
        e.criticality = Ratio(b * fails[v], q);
        e.raw = Ratio(q_failed, q);
        e.rrw = Ratio(q, q_works);
    }
    return result;
}

std::vector<MttfSensitivity> MttfSensitivities(const ExactReliability& exact)
{
    const std::vector<double>& rates = exact.Rates();
    const std::vector<int32_t>& element_of = exact.VariableElements();
    const size_t variables = rates.size();
    std::vector<bool> decided(variables, false);
    for (const Node& n : exact.Nodes()) decided[n.variable] = true;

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
