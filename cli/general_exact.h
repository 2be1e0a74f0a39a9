// The exact engine beside a general run: the frontier diagram's mean time to
// failure and R(t), and with importance asked for each element's measures at
// a mission time, for velmira-cli --exact and --importance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graph/frontier_importance.h"
#include "graph/general_network.h"

namespace velmira {

struct GeneralExact {
    double mttf = 0.0;
    std::vector<std::pair<double, double>> curve;  // [x, R(x)]
    std::optional<GeneralImportanceAtTime> importance;
    std::vector<std::string> element_names;  // per importance element: a node's id, or "link FROM - TO"
    std::vector<double> element_rates;
    int64_t diagram_size = 0;
};

// x: where R is given. importance_at: the mission time of the measures (none:
// the exact MTTF) when with_importance. Throws ExactLimitError past the
// diagram's budget, Exception for what no analysis takes.
GeneralExact ExactOf(const GeneralNetwork& network, int32_t start, int32_t end, const std::vector<double>& x,
                     bool with_importance, std::optional<double> importance_at);

}  // namespace velmira
