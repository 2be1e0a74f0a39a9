// A run's chart series as CSV, for a spreadsheet or a script: a header row,
// then one row per point with the series it belongs to ("line", "bar", and with
// a comparison "exact" and "survival"), its x and y, and a bar's label. Numbers
// carry 17 significant digits and "." whatever the locale, so each reads back
// to the same double.
#pragma once

#include <string>

#include "model/comparison.h"
#include "model/exception.h"
#include "model/recording_chart_sink.h"

namespace velmira {

class CsvFileError : public Exception {
public:
    using Exception::Exception;
};

// comparison may be null; a comparison without its exact part gives no "exact" rows.
std::string RunCsvText(const RecordingChartSink& chart, const Comparison* comparison);

// Writes RunCsvText to path as a whole or not at all; throws CsvFileError naming the file.
void WriteRunCsv(const std::string& path, const RecordingChartSink& chart, const Comparison* comparison);

}  // namespace velmira
