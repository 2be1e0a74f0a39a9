// Where a frontier sweep repeats itself: a long grid's sweep takes the same
// steps row after row, only the elements' names and rates differ. Levels d
// and d + period of such a sweep expand every state the same way, so the
// forward sweep can reuse one row's transitions (graph/sweep_replay.h).
#pragma once

#include <cstdint>

#include "graph/frontier_sweep.h"

namespace velmira {

// Variables d and d - period have the same shape (their frontier's width,
// the steps up to the next variable, their positions' exits up to the names
// of the nodes not yet met) for every d in [first + period, end). No
// period: period 0.
struct SweepPeriod {
    int32_t period = 0;
    int32_t first = 0;
    int32_t end = 0;
};

// The shortest period whose run of repeated shapes through the middle of the
// sweep spans at least kLeastPeriods periods.
constexpr int32_t kLeastPeriods = 4;
SweepPeriod FindSweepPeriod(const FrontierSweep& sweep);

}  // namespace velmira
