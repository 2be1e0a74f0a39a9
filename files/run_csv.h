// A run's chart series as CSV, for a spreadsheet or a script: a header row,
// then one row per point with the series it belongs to ("line", "bar", and with
// a comparison "exact" (R), "unreliability" (1 - R, summed on its own) and
// "survival"), its x and y, and a bar's label. With
// importance findings each element adds a row per measure (series
// "birnbaum", "criticality", "raw", "rrw", "mttf_if_perfect", "dmttf_drate";
// x the mission time, the label the element's name) and each cut set a row
// "cut_set" (x its order, y its probability, the label its elements joined
// by " + "). Numbers
// carry 17 significant digits and "." whatever the locale, so each reads back
// to the same double.
#pragma once

#include <string>

#include "core/exception.h"
#include "model/chart_series_value.h"
#include "model/comparison.h"
#include "model/importance_findings.h"

namespace velmira {

class CsvFileError : public CategoryError<ErrorCategory::Io> {
public:
    using CategoryError::CategoryError;
};

// comparison may be null; a comparison without its exact part gives no "exact" rows.
std::string RunCsvText(const ChartSeriesValue& chart, const Comparison* comparison,
                       const ImportanceFindings* importance = nullptr);

// Writes RunCsvText to path as a whole or not at all; throws CsvFileError naming the file.
void WriteRunCsv(const std::string& path, const ChartSeriesValue& chart, const Comparison* comparison,
                 const ImportanceFindings* importance = nullptr);

}  // namespace velmira
