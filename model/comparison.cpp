#include "model/comparison.h"

#include <algorithm>

namespace velmira {

void Compare(const ExactReliability& exact, const ModelState& state, SimulationWorkspace& work,
             const double* line_x, int32_t count, Comparison& comparison)
{
    comparison.exact_mttf = exact.Mttf();
    comparison.has_interval = ConfidenceInterval95(work.trial_time, state.ntests, state.Tc, comparison.tc_ci95);
    comparison.count = std::clamp(count, 0, kMaxLinePoints);
    std::copy(line_x, line_x + comparison.count, comparison.x);
    for (int32_t i = 0; i < comparison.count; ++i) comparison.exact[i] = exact.Reliability(std::max(line_x[i], 0.0));
    SurvivalCurve(work.trial_time, state.ntests, work.sorted_time, comparison.x, comparison.count,
                  comparison.survival);
}

}  // namespace velmira
