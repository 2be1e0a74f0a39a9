/*
 * Turns a finished run into the rare-event estimators' inputs and reads their answer: the times of
 * the U(t) view, whether the turnip runs, and which view opens first.
 */
#include "ui/rare_event_view.h"

#include <algorithm>
#include <cmath>

namespace velmira {

namespace {

constexpr int kDecades = 4;
constexpr int kPerDecade = 10;

}  // namespace

std::vector<double> UnreliabilityTimes(const std::vector<double>& trial_times, std::optional<double> mission)
{
    double horizon = mission.value_or(0.0);
    // The negated test also sends a NaN mission to the trials' horizon.
    if (!(horizon > 0.0)) {
        if (trial_times.empty()) return {};
        std::vector<double> sorted = trial_times;
        // Picks the element at index 0.1·(n−1), truncated: with 11 trials index 1, the
        // second-shortest failure time, which nth_element puts in place.
        const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(kHorizonShare * double(sorted.size() - 1));
        std::nth_element(sorted.begin(), at, sorted.end());
        horizon = *at;
    }
    if (!(horizon > 0.0) || !std::isfinite(horizon)) return {};
    std::vector<double> times;
    // i from −40 to 0 gives 41 times, horizon·10^(−4) up to the horizon, ten per decade.
    for (int i = -kDecades * kPerDecade; i <= 0; ++i) times.push_back(horizon * std::pow(10.0, double(i) / kPerDecade));
    times.back() = horizon;  // the mission time itself, not its rounding
    return times;
}

RareEventOptions RareOptionsFor(const GeneralNetwork& network)
{
    RareEventOptions options;
    // Nodes and links together, at most 100 elements.
    options.turnip = int64_t(network.nodes.size() + network.links.size()) <= kTurnipMostElements;
    return options;
}

bool OpensInUnreliability(const std::vector<UnreliabilityEstimate>& estimates, bool mission)
{
    return mission && !estimates.empty() &&
           std::all_of(estimates.begin(), estimates.end(), [](const UnreliabilityEstimate& e) { return e.U < 0.5; });
}

}  // namespace velmira
