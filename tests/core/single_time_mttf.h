// The MTTF of a decision diagram as the rule was first fed: one pass over
// the diagram a time, for the tests that hold the block passes to it bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "core/decision_diagram.h"
#include "core/survival_integral.h"

namespace velmira {

inline double SingleTimeMttf(const DecisionDiagram& diagram, double least_path_rate)
{
    std::vector<double> values;
    double scale = 1.0 / least_path_rate;
    for (int32_t doubling = 0; doubling < 64 && DiagramReliability(diagram, scale, values) > 0.5; ++doubling)
        scale *= 2.0;
    return MeanTimeToFailure([&](double t) { return DiagramReliability(diagram, t, values); }, scale, "test");
}

}  // namespace velmira
