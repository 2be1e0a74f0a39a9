// A finished run and the exact engine side by side: at every x of the run's
// line, the exact R(x) and 1 - R(x) and the share of trials still working; beside Tc, its
// 95 % interval and the exact mean time to failure. The exact values are those
// of the network without repair, whatever the run did.
#pragma once

#include <cstdint>

#include "model/chart_series.h"
#include "model/exact_reliability.h"
#include "model/model_state.h"
#include "model/simulation.h"
#include "model/statistics.h"

namespace velmira {

struct Comparison {
    bool has_exact;     // false until AddExact
    double exact_mttf;
    bool has_interval;  // false for a run of one trial
    Interval tc_ci95;
    int32_t count;      // points below
    double x[kMaxLinePoints];
    double exact[kMaxLinePoints];     // R(x), no repair
    double unreliability[kMaxLinePoints];  // 1 - R(x), summed on its own: its digits kept where R(x) is near 1
    double survival[kMaxLinePoints];  // the share of trials whose time exceeds x
};

// What the trials of the run just made say: state holds its results, work its
// trial times (sorted_time is used as scratch), line_x its line's x values
// (count at most kMaxLinePoints; more are ignored). Leaves the exact part out.
// Allocates nothing.
void CompareTrials(const ModelState& state, SimulationWorkspace& work, const double* line_x, int32_t count,
                   Comparison& comparison);

// Adds the exact curve (R and 1 - R) at the same x values and the exact mean
// time to failure.
void AddExact(const ExactReliability& exact, Comparison& comparison);

// Both of the above.
void Compare(const ExactReliability& exact, const ModelState& state, SimulationWorkspace& work,
             const double* line_x, int32_t count, Comparison& comparison);

}  // namespace velmira
