// What the network window asks of the rare-event estimators after its trials
// and how it reads their answer: the times of the U(t) view, whether the
// turnip is worth its cost on the network, and which view a run opens in.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "graph/general_network.h"
#include "graph/rare_event_run.h"
#include "graph/unreliability_estimate.h"

namespace velmira {

// The turnip draws every element again at each of the view's times and sums
// a long chain of births for each: for 10^4 trials on eight threads it took
// about a second on the 24 elements of the example network, five on a 5 x 5
// grid (65 elements) and eleven on a 6 x 6 one (96), growing faster than the
// elements do; the permutation estimate alone took a tenth of a second there.
constexpr int64_t kTurnipMostElements = 100;

// Without a mission time the view ends where one trial in ten has failed:
// past that the failure is no longer rare, the trials' own share is
// accurate, and the permutation's sums grow long on big networks.
constexpr double kHorizonShare = 0.1;

// Ten times a decade over the four decades up to the horizon: the mission
// time where one is asked for (above 0), else the time by which a share of
// kHorizonShare of the trials has failed. None without trials.
std::vector<double> UnreliabilityTimes(const std::vector<double>& trial_times, std::optional<double> mission);

RareEventOptions RareOptionsFor(const GeneralNetwork& network);

// Whether a run opens in the U(t) view: a mission time was asked for and,
// up to it, the failure is the rarer outcome (U < 1/2 at every time).
bool OpensInUnreliability(const std::vector<UnreliabilityEstimate>& estimates, bool mission);

}  // namespace velmira
