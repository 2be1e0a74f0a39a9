#include "graph/unreliability_estimate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/exception.h"

namespace velmira {

std::string EstimatorName(Estimator estimator)
{
    switch (estimator) {
    case Estimator::Best: return "best";
    case Estimator::Crude: return "crude";
    case Estimator::Permutation: return "permutation";
    case Estimator::Turnip: return "turnip";
    }
    return "best";
}

Estimator ParseEstimator(const std::string& text)
{
    for (Estimator e : {Estimator::Best, Estimator::Crude, Estimator::Permutation, Estimator::Turnip})
        if (text == EstimatorName(e)) return e;
    throw Exception("The estimator '" + text + "' is not known; allowed are best, crude, permutation and turnip",
                    ErrorCategory::Usage);
}

namespace {

// Mean and 95 % interval of column `column` of rows of `stride` values, summed in row order.
UnreliabilityEstimate OfSamples(const std::vector<double>& values, size_t stride, size_t column, int64_t n,
                                double work, Estimator estimator)
{
    UnreliabilityEstimate e;
    e.estimator = estimator;
    e.work = work;
    double sum = 0.0;
    for (int64_t i = 0; i < n; ++i) sum += values[size_t(i) * stride + column];
    const double mean = n > 0 ? sum / double(n) : 0.0;
    double squares = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const double d = values[size_t(i) * stride + column] - mean;
        squares += d * d;
    }
    const double variance = n > 1 ? squares / double(n - 1) : 0.0;
    const double half = 1.959963984540054 * std::sqrt(variance / double(std::max<int64_t>(n, 1)));
    e.U = mean;
    e.ci95 = {std::max(0.0, mean - half), std::min(1.0, mean + half)};
    e.relative_error = mean > 0.0 ? half / mean : std::numeric_limits<double>::infinity();
    e.relative_variance = mean > 0.0 ? variance / (mean * mean) : std::numeric_limits<double>::infinity();
    return e;
}

UnreliabilityEstimate OfTrials(const std::vector<double>& times, int64_t n, double t, double work)
{
    UnreliabilityEstimate e;
    e.estimator = Estimator::Crude;
    e.work = work;
    int64_t failed = 0;
    for (int64_t i = 0; i < n; ++i) failed += times[size_t(i)] <= t ? 1 : 0;
    const double share = n > 0 ? double(failed) / double(n) : 0.0;
    e.U = share;
    e.ci95 = ProportionInterval95(failed, n);
    e.relative_error = share > 0.0 ? (e.ci95.high - e.ci95.low) / 2.0 / share : std::numeric_limits<double>::infinity();
    e.relative_variance = share > 0.0 ? (1.0 - share) / share : std::numeric_limits<double>::infinity();
    return e;
}

// An interval wider than this share of U says the estimator has not yet
// seen the failures that matter: its own variance is then no guide (on the
// 20 x 20 grid the permutation estimate's sample variance looks small while
// its mean is 10^20 times too low).
constexpr double kTrustedRelativeError = 0.25;

// Among the estimates to be trusted, the smallest relative variance times
// work; else the crude share, whose interval holds however few failures the
// trials saw (on the 100 x 100 grid the permutation estimate gives U(1) near
// 6E-12 with an interval up to 2E-11, where an end node failing alone makes
// U at least 1E-5).
size_t Best(const std::vector<UnreliabilityEstimate>& all)
{
    size_t best = 0;
    double least = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < all.size(); ++k) {
        const double cost = all[k].relative_variance * all[k].work;
        if (all[k].U > 0.0 && all[k].relative_error <= kTrustedRelativeError && cost < least) {
            least = cost;
            best = k;
        }
    }
    return best;
}

MeanTimeEstimate MeanOf(const std::vector<double>& values, int64_t n)
{
    const UnreliabilityEstimate e = OfSamples(values, 1, 0, n, 0.0, Estimator::Permutation);
    const double half = e.U * (std::isfinite(e.relative_error) ? e.relative_error : 0.0);
    return {e.U, {e.U - half, e.U + half}, Estimator::Permutation};
}

// The trials' own mean and interval, as their summary gives Tc.
MeanTimeEstimate TrialMeanOf(const std::vector<double>& times, int64_t n)
{
    double sum = 0.0;
    for (int64_t i = 0; i < n; ++i) sum = sum + times[size_t(i)];
    MeanTimeEstimate m;
    m.estimator = Estimator::Crude;
    m.mean = n > 0 ? sum / static_cast<double>(n) : 0.0;
    m.ci95 = {m.mean, m.mean};
    ConfidenceInterval95(times.data(), n, m.mean, m.ci95);
    return m;
}

}  // namespace

RareEventSummary SummarizeRareEvents(const std::vector<double>& trial_times, const RareEventSamples& samples,
                                     Estimator forced)
{
    // A run stopped in its samples pairs them with as many of the trials.
    const int64_t n = std::min(samples.range.count, static_cast<int64_t>(trial_times.size()));
    if (forced == Estimator::Turnip && samples.turnip.empty())
        throw Exception("The turnip needs links that go both ways; this network has directed links: choose crude "
                        "or permutation",
                        ErrorCategory::Usage);
    if (forced == Estimator::Permutation && !samples.has_permutation)
        throw Exception("The permutation estimate was not run with these samples; run them with it, or choose "
                        "crude or turnip",
                        ErrorCategory::Usage);
    RareEventSummary summary;
    summary.samples = n;
    const size_t per = samples.times.size();
    const double scale = 1.0 / double(std::max<int64_t>(samples.range.count, 1));  // the work is the run's
    for (size_t i = 0; i < per; ++i) {
        std::vector<UnreliabilityEstimate> all;
        all.push_back(OfTrials(trial_times, n, samples.times[i], double(samples.trial_work) * scale));
        if (samples.has_permutation)
            all.push_back(OfSamples(samples.permutation, per, i, n, double(samples.permutation_work) * scale,
                                    Estimator::Permutation));
        if (!samples.turnip.empty())
            all.push_back(OfSamples(samples.turnip, per, i, n, double(samples.turnip_work) * scale / double(per),
                                    Estimator::Turnip));
        for (UnreliabilityEstimate& e : all) e.time = samples.times[i];
        size_t pick = Best(all);
        if (forced != Estimator::Best)
            for (size_t k = 0; k < all.size(); ++k)
                if (all[k].estimator == forced) pick = k;
        summary.chosen.push_back(all[pick]);
        summary.all.push_back(std::move(all));
    }
    // Without the orders' means, the trials' own times.
    const bool orders = samples.has_orders && static_cast<int64_t>(samples.mean_time.size()) >= n;
    summary.mttf = orders ? MeanOf(samples.mean_time, n) : TrialMeanOf(trial_times, n);
    return summary;
}

}  // namespace velmira
