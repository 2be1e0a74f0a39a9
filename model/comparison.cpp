/*
 * Fills a Comparison in two steps: CompareTrials copies the run's line x values and its trial
 * statistics, then AddExact evaluates the exact engine at those same x values, so AddExact must
 * follow CompareTrials, as Compare does.
 */
#include "model/comparison.h"

#include <algorithm>

namespace velmira {

void CompareTrials(const ModelState& state, SimulationWorkspace& work, const double* line_x, int32_t count,
                   Comparison& comparison)
{
    comparison.has_exact = false;
    comparison.has_interval = ConfidenceInterval95(work.trial_time, state.ntests, state.Tc, comparison.tc_ci95);
    // A negative count gives no points, and values beyond kMaxLinePoints are dropped, so the fixed
    // arrays are never overrun.
    comparison.count = std::clamp(count, 0, kMaxLinePoints);
    std::copy(line_x, line_x + comparison.count, comparison.x);
    SurvivalCurve(work.trial_time, state.ntests, work.sorted_time, comparison.x, comparison.count,
                  comparison.survival);
}

void AddExact(const ExactReliability& exact, Comparison& comparison)
{
    comparison.exact_mttf = exact.Mttf();
    for (int32_t i = 0; i < comparison.count; ++i) {
        // A negative x is evaluated as 0.
        const double t = std::max(comparison.x[i], 0.0);
        comparison.exact[i] = exact.Reliability(t);
        comparison.unreliability[i] = exact.Unreliability(t);
    }
    comparison.has_exact = true;
}

void Compare(const ExactReliability& exact, const ModelState& state, SimulationWorkspace& work,
             const double* line_x, int32_t count, Comparison& comparison)
{
    CompareTrials(state, work, line_x, count, comparison);
    AddExact(exact, comparison);
}

}  // namespace velmira
