#include "model/modeling.h"

#include "model/elements.h"
#include "model/paths.h"
#include "model/refusals.h"

namespace velmira {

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

void RunModeling(ModelState& state, const NetworkDescription& network, ChartSink& sink, PathCheck check)
{
    CheckRunParameters(state, network);
    FindPaths(state, state.jstart, state.jend, network.connectivity, 1);
    const PathEnumeration& found = PathEnumerationState();
    CheckPathCount(found.path_row, found.overflow, state.jstart, state.jend);
    state.path_backup = state.path_table;
    CheckElementCount(CountElements(state.path_backup, network), state.jstart, state.jend);
    CheckPathRates(state.path_backup, network);
    Simulate(state, network, state.jstart, state.jend, state.ntests, check);
    BuildChartSeries(state, network, sink);
}

}  // namespace velmira
