// The checks by which the model refuses a run it cannot serve. Each throws an
// Exception whose message names the value that is wrong and what is allowed;
// none of them changes anything.
#pragma once

#include <cstdint>

#include "model/model_state.h"
#include "model/network.h"

namespace velmira {

void CheckNodeNumber(const char* which, int32_t node);
void CheckTrialCount(int32_t ntests);
void CheckBarCount(int32_t nbars);
void CheckRepairSpeed(double repair_speed);
// Every node rate and the link rate finite and above 0, and their total finite.
void CheckRates(const NetworkDescription& network);
void CheckDistinctNodes(int32_t jstart, int32_t jend);
void CheckPathCount(int32_t path_count, bool overflow, int32_t jstart, int32_t jend);
void CheckElementCount(int32_t element_count, int32_t jstart, int32_t jend);

// The smallest failure rate a path may have. While a trial is down to its
// slowest path, intervals of 1E10 or more are drawn again; below this rate more
// than half of all draws would be, and near 3E-15 only the top draw, whose
// interval is negative, would ever be kept.
constexpr double kMinPathRate = 6.931471805599453e-11;  // ln 2 / 1E10
void CheckPathRates(const PathTable& table, const NetworkDescription& network);

// Lists the paths of the intact network between jstart and jend into table and
// refuses them as a run does: no path or more than kMaxPaths, more than
// kMaxElements elements on them, a path slower than kMinPathRate. Returns the
// number of paths. The run and the exact engine both start here, so that they
// refuse the same networks with the same messages.
int32_t FindServablePaths(PathTable& table, const NetworkDescription& network, int32_t jstart, int32_t jend);

}  // namespace velmira
