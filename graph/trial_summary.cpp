/*
 * Summarize turns the trials' times to failure into a TrialSummary. It checks the input, then
 * takes the mean in trial order with its interval and the shortest and longest time. A sorted copy
 * of the times then gives the survival share at evenly spaced points from 0 to Tmax and at the
 * asked times. SurvivalAt turns each share back into a count of trials to give its 95 % interval.
 */
#include "graph/trial_summary.h"

#include <algorithm>
#include <cmath>

#include "core/exception.h"
#include "core/refusal_text.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

std::vector<SurvivalPoint> SurvivalAt(const std::vector<double>& sorted, const std::vector<double>& x)
{
    const int64_t n = static_cast<int64_t>(sorted.size());
    std::vector<double> share(x.size());
    SurvivalOfSorted(sorted.data(), n, x.data(), static_cast<int32_t>(x.size()), share.data());
    std::vector<SurvivalPoint> points;
    points.reserve(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        // The share is a count over n, so the count comes back exactly.
        const int64_t alive = std::llround(share[i] * static_cast<double>(n));
        points.push_back(SurvivalPoint{x[i], share[i], ProportionInterval95(alive, n)});
    }
    return points;
}

}  // namespace

TrialSummary Summarize(const std::vector<double>& times, const std::vector<double>& at_times, int32_t curve_points)
{
    // The mean below divides by the count, so an empty run is refused before any work.
    if (times.empty()) throw Exception("no trial was finished, so there is nothing to summarise; run at least one");
    for (double t : at_times)
        if (!std::isfinite(t) || t < 0.0)
            throw Exception(TimeRefusal("The time at which R(t) is asked for", t));
    TrialSummary s;
    s.trials = static_cast<int64_t>(times.size());
    double sum = 0.0;
    for (double t : times) sum = sum + t;
    s.Tc = sum / static_cast<double>(s.trials);
    s.has_interval = ConfidenceInterval95(times.data(), s.trials, s.Tc, s.Tc_ci95);
    const auto [low, high] = std::minmax_element(times.begin(), times.end());
    s.Tmin = *low;
    s.Tmax = *high;

    // SurvivalAt reads shares from sorted times, so a copy is sorted, leaving the caller's times
    // in trial order.
    std::vector<double> sorted(times);
    std::sort(sorted.begin(), sorted.end());
    // At least two points, so the spacing below never divides by zero.
    std::vector<double> x(static_cast<size_t>(std::max(curve_points, 2)));
    // With 3 points and Tmax 8, x is 0, 4 and 8.
    for (size_t i = 0; i < x.size(); ++i) x[i] = s.Tmax * static_cast<double>(i) / static_cast<double>(x.size() - 1);
    s.survival = SurvivalAt(sorted, x);
    s.at_times = SurvivalAt(sorted, at_times);
    return s;
}

}  // namespace velmira
