// The Monte Carlo trials of a run. Every trial starts from the intact network
// and lets the elements on the paths fail one by one at exponential intervals
// until no path joins the two nodes; with repair on, an event whose repair time
// is shorter than its interval does no damage. Nothing is allocated.
#pragma once

#include <cstdint>

#include "model/elements.h"
#include "model/model_state.h"
#include "model/network.h"

namespace velmira {

// How a trial decides after each event whether a path is left. Both give the
// same random draws and bit-identical results; Reachability is a search over
// neighbour bit masks, Enumeration lists every path again into path_table (the
// reference behaviour, kept for tests and benchmarks: on dense networks it costs
// a full enumeration per event).
enum class PathCheck { Reachability, Enumeration };

// Runs ntests trials between jstart and jend, leaving Tc, Tmax, Tmin, Trep and
// Kr in state. Expects state.path_backup to hold the paths of the intact network.
// On return work_connectivity equals network.connectivity and path_table equals
// path_backup. Throws Exception for ntests outside 1 to kMaxTests, nodes outside
// 0 to 9, more than kMaxElements elements, or a total rate that rounding drives
// to 0 while a path is left (the interval would be infinite).
void Simulate(ModelState& state, const NetworkDescription& network, int32_t jstart, int32_t jend, int32_t ntests,
              PathCheck check = PathCheck::Reachability);

// Events simulated since the process started, for measurements.
uint64_t SimulatedEventCount();

// Chooses the failing element by cycling through elements[0 .. count - 1], each
// tested against its own fresh draw, removes it from matrix, subtracts its rate
// from total and sets that rate to 0. Returns the index of the failed element,
// or -1 for a count outside 1 to kMaxElements.
int32_t FailElement(Matrix& matrix, Element* elements, double& total, int32_t count);

}  // namespace velmira
