// The Monte Carlo trials of a run. Every trial starts from the intact network
// and lets the elements on the paths fail one by one at exponential intervals
// until no path joins the two nodes; with repair on, an event whose repair time
// is shorter than its interval does no damage. Everything a run works in lives
// in a SimulationWorkspace the caller owns; nothing is allocated.
#pragma once

#include <cstdint>

#include "model/elements.h"
#include "model/model_state.h"
#include "model/network.h"
#include "model/random.h"
#include "model/reachability.h"

namespace velmira {

// How a trial decides after each event whether a path is left. Both give the
// same random draws and bit-identical results; Reachability is a search over
// neighbour bit masks, Enumeration lists every path again into path_table (the
// reference behaviour, kept for tests and benchmarks: on dense networks it costs
// a full enumeration per event).
enum class PathCheck { Reachability, Enumeration };

// How the failing element of an event is chosen. ListOrder tests the working
// elements in list order, cycling, each against a fresh draw: elements early in
// the list fail more often than their rates say. Proportional takes two draws
// per failure and picks each working element with probability rate / total.
enum class ElementChooser { ListOrder, Proportional };

struct RunOptions {
    PathCheck check = PathCheck::Reachability;
    ElementChooser chooser = ElementChooser::ListOrder;
};

// The storage of a run's trials, reused from run to run. About 500 KB: keep it
// off the stack (a worker thread's stack may be 512 KB in all).
struct SimulationWorkspace {
    ElementList elements;          // the run's element list, intact
    ElementList working;           // the same with this trial's failed rates at 0
    int32_t element_count;
    int32_t link_count;
    double initial_total;
    bool intact_path_left;         // whether a trial has any event at all
    int32_t failed[kMaxElements];  // indices failed in this trial, to restore their rates
    int32_t failed_count;
    LinkMasks intact_links;
    LinkMasks links;
    WitnessPath intact_witness;
    WitnessPath witness;
    double trial_time[kMaxTests];   // each trial's time to failure
    double trial_repair[kMaxTests]; // each trial's longest repair time
    double sorted_time[kMaxTests];  // scratch for the survival curve
    uint64_t event_count;           // events of the last run, for measurements
};

// Runs ntests trials between jstart and jend, leaving Tc, Tmax, Tmin, Trep and
// Kr in state and every trial's times in work. Expects state.path_backup to
// hold the paths of the intact network. On return work_connectivity equals
// network.connectivity and path_table equals path_backup. Throws Exception for
// ntests outside 1 to kMaxTests, nodes outside 0 to 9, more than kMaxElements
// elements, or a total rate that rounding drives to 0 while a path is left (the
// interval would be infinite); state is then left part way through the run.
void Simulate(ModelState& state, const NetworkDescription& network, int32_t jstart, int32_t jend, int32_t ntests,
              Random& random, SimulationWorkspace& work, const RunOptions& options = {});

// Chooses the failing element by cycling through elements[0 .. count - 1], each
// tested against its own fresh draw, removes it from matrix, subtracts its rate
// from total and sets that rate to 0. Returns the index of the failed element,
// or -1 for a count outside 1 to kMaxElements.
int32_t FailElement(Matrix& matrix, Element* elements, double& total, int32_t count, Random& random);

}  // namespace velmira
