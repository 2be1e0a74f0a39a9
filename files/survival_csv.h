// The survival curve of a general run as CSV, for a spreadsheet or a script:
// a header row "series,x,y,low,high", one "survival" row per point of the curve
// (y the share of trials still joined after x, low and high its 95 % band)
// and one "reliability" row per time asked for. Numbers carry 17 significant
// digits and "." whatever the locale.
#pragma once

#include <string>

#include "graph/trial_summary.h"

namespace velmira {

std::string SurvivalCsvText(const TrialSummary& summary);

// Through ReplaceFile; throws Exception naming the file.
void WriteSurvivalCsv(const std::string& path, const TrialSummary& summary);

}  // namespace velmira
