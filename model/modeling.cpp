/*
 * Validates a run's parameters, then finds the paths and simulates on a scratch copy of the state.
 * The state is committed and the chart drawn only after both steps succeed.
 */
#include "model/modeling.h"

#include "model/refusals.h"

namespace velmira {

namespace {

void CheckRunParameters(const ModelState& state, const NetworkDescription& network)
{
    CheckNodeNumber("The start node", state.jstart);
    CheckNodeNumber("The end node", state.jend);
    CheckTrialCount(state.ntests);
    CheckBarCount(state.nbars);
    CheckRates(network);
    CheckRepairSpeed(state.repair_speed);
    CheckDistinctNodes(state.jstart, state.jend);
}

}  // namespace

RunSummary RunModeling(ModelState& state, const NetworkDescription& network, Random& random, RunWorkspace& workspace,
                       ChartSink& sink, const RunOptions& options)
{
    // Checking first means a refused run touches neither the state, the workspace nor the chart.
    CheckRunParameters(state, network);
    ModelState& run = workspace.scratch;
    run = state;
    const int32_t path_count = FindServablePaths(run.path_table, network, run.jstart, run.jend);
    run.path_backup = run.path_table;
    Simulate(run, network, run.jstart, run.jend, run.ntests, random, workspace.trials, options);
    // The state is committed only here. If FindServablePaths or Simulate throws, state keeps its
    // previous values.
    state = run;
    BuildChartSeries(state, network, sink);
    return {path_count, workspace.trials.element_count, workspace.trials.link_count, workspace.trials.event_count};
}

}  // namespace velmira
