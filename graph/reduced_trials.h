// The Monte Carlo trials of a general network run on its reduction
// (graph/network_reduction.h): each trial draws every original element's
// lifetime from its own place in the stream, as RunTrials does on the whole
// network, folds them into the reduced elements' and searches the smaller
// network, so that every trial's time to failure is the unreduced one bit
// for bit, whatever the threads or the split into parts.
#pragma once

#include <cstdint>

#include "graph/general_monte_carlo.h"
#include "graph/network_reduction.h"

namespace velmira {

// As RunTrials between the reduction's start and end; reduction.reduced must
// hold. The caller checks the unreduced network with
// CheckRunnable first, so that a refusal names it as it was read.
TrialTimes RunReducedTrials(const NetworkReduction& reduction, uint32_t seed, TrialRange range,
                            const MonteCarloControl& control = {});

}  // namespace velmira
