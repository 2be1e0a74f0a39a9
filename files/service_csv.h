// The service a source gives its consumers as CSV, for a spreadsheet or a
// script: a header row "series,consumer,x,y,low,high", one "expected_joined"
// row per mission time (y = E[N(t)], low and high its 95 % interval, empty
// for one trial), one "joined" row per consumer and time (y its share of
// trials joined, with Wilson's interval), and where given "exact" rows (y a
// consumer's exact R(t)) and "exact_expected_joined" rows. Numbers carry 17
// significant digits and "." whatever the locale.
#pragma once

#include <string>
#include <vector>

#include "graph/service_summary.h"

namespace velmira {

// consumers: the ids, in the summary's order. exact: per consumer its R at
// the times, empty for one without; exact_expected: empty for none.
std::string ServiceCsvText(const ServiceSummary& summary, const std::vector<std::string>& consumers,
                           const std::vector<std::vector<double>>& exact = {},
                           const std::vector<double>& exact_expected = {});

// Through ReplaceFile; throws CsvFileError naming the file.
void WriteServiceCsv(const std::string& path, const ServiceSummary& summary,
                     const std::vector<std::string>& consumers, const std::vector<std::vector<double>>& exact = {},
                     const std::vector<double>& exact_expected = {});

}  // namespace velmira
