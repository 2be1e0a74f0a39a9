// Writes one finished run as text for a person or as one JSON object for a
// program, with its paths when asked. JSON doubles carry 17 significant
// digits, so they read back to the same double; a value that is not finite is
// written as null; strings are escaped fully. Without a
// comparison and with the default chooser, the output is that of every
// earlier version, byte for byte.
#pragma once

#include <cstdint>
#include <ostream>

#include "model/model_state.h"
#include "model/chart_series_value.h"
#include "model/comparison.h"
#include "model/importance_findings.h"
#include "model/modeling.h"

namespace velmira {

struct RunReport {
    const ModelState& state;
    const ChartSeriesValue& chart;
    uint32_t seed;
    RunSummary summary;
    ElementChooser chooser = ElementChooser::ListOrder;  // named only when not the default
    const Comparison* comparison = nullptr;              // with --exact: the exact values beside the run's
    const ImportanceFindings* importance = nullptr;      // with --importance
};

void WriteTextReport(std::ostream& out, const RunReport& report, bool with_paths);
void WriteJsonReport(std::ostream& out, const RunReport& report, bool with_paths);

}  // namespace velmira
