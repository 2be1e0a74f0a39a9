#include "model/modeling.h"

#include "model/elements.h"
#include "model/paths.h"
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
    CheckRunParameters(state, network);
    ModelState& run = workspace.scratch;
    run = state;
    const PathsFound found = FindPaths(run.path_table, run.jstart, run.jend, network.connectivity);
    CheckPathCount(found.count, found.overflow, run.jstart, run.jend);
    run.path_backup = run.path_table;
    const int32_t element_count = CountElements(run.path_backup, network);
    CheckElementCount(element_count, run.jstart, run.jend);
    CheckPathRates(run.path_backup, network);
    Simulate(run, network, run.jstart, run.jend, run.ntests, random, workspace.trials, options);
    state = run;
    BuildChartSeries(state, network, sink);
    return {found.count, workspace.trials.element_count, workspace.trials.link_count, workspace.trials.event_count};
}

}  // namespace velmira
