// One modeling run: the paths between the two nodes of the intact network, the
// trials and their statistics, then the chart series. A run the model cannot
// serve is refused before any trial, leaving statistics and chart untouched.
#pragma once

#include "model/chart_series.h"
#include "model/model_state.h"
#include "model/network.h"
#include "model/simulation.h"

namespace velmira {

// Runs with the parameters already in state. Throws Exception, before any trial
// and before the chart is touched, for: ntests outside 1 to 20000, nbars outside
// 1 to 499, a node outside 0 to 9, equal start and end nodes, a rate (node, link
// or repair) that is not a finite number above 0 or rates whose total is not
// finite, no path or more than 144 paths between the nodes, more than 45 elements,
// a path whose nodes and links fail at a total rate below kMinPathRate.
void RunModeling(ModelState& state, const NetworkDescription& network, ChartSink& sink,
                 PathCheck check = PathCheck::Reachability);

// The refusal checks of RunModeling that need no enumeration.
void CheckRunParameters(const ModelState& state, const NetworkDescription& network);

}  // namespace velmira
