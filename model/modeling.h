// One modeling run: the paths between the two nodes of the intact network, the
// trials and their statistics, then the chart series. Everything a run reads
// and writes is in its arguments; the model keeps no state of its own.
//
//   in:      state's parameters (jstart, jend, ntests, nbars, repair_speed,
//            recovery), the network, the generator, the options
//   out:     state's results (Tc, Tmax, Tmin, Trep, Kr) and working tables
//            (path_table, path_backup, node_used, link_taken, histogram, ...),
//            the chart through sink, the counts returned, every trial's times
//            in workspace.trials
//   scratch: workspace, reused from run to run
//
// The run computes into workspace and commits to state only when it succeeds:
// a run that throws leaves state and the chart exactly as they were (only the
// generator has moved on).
#pragma once

#include <cstdint>

#include "model/chart_series.h"
#include "model/model_state.h"
#include "model/network.h"
#include "model/random.h"
#include "model/simulation.h"

namespace velmira {

// What a run uses besides its results; allocate it once (it is large) and
// hand it to every run.
struct RunWorkspace {
    ModelState scratch;  // the run works here until it succeeds
    SimulationWorkspace trials;
};

// What a successful run found, beside the statistics in state.
struct RunSummary {
    int32_t path_count;
    int32_t element_count;  // nodes and links
    int32_t link_count;
    uint64_t event_count;
};

// Runs with the parameters already in state. Throws Exception, before any trial
// and before the chart is touched, for: ntests outside 1 to 20000, nbars outside
// 1 to 499, a node outside 0 to 9, equal start and end nodes, a rate (node, link
// or repair) that is not a finite number above 0 or rates whose total is not
// finite, no path or more than 144 paths between the nodes, more than 45 elements,
// a path whose nodes and links fail at a total rate below kMinPathRate. During
// the trials it throws when rounding drives the total rate to 0 (see Simulate).
RunSummary RunModeling(ModelState& state, const NetworkDescription& network, Random& random, RunWorkspace& workspace,
                       ChartSink& sink, const RunOptions& options = {});

}  // namespace velmira
