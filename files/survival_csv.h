// The survival curve of a general run as CSV, for a spreadsheet or a script:
// a header row "series,x,y,low,high", one "survival" row per point of the curve
// (y the share of trials still joined after x, low and high its 95 % band)
// and one "reliability" row per time asked for. With the rare-event
// estimates, two columns more (relative_error, estimator), one
// "unreliability" row per time (y = U(t)) and one "mttf" row (y the MTTF
// from the orders). With the availability, one "availability" row per time
// (y = A(t), low and high empty) and the steady state's rows "availability"
// (x empty), "unavailability", "failure_frequency", "mut" and "mdt".
// Numbers carry 17 significant digits and "." whatever the locale.
#pragma once

#include <string>

#include "graph/network_availability.h"
#include "graph/trial_summary.h"
#include "graph/unreliability_estimate.h"

namespace velmira {

std::string SurvivalCsvText(const TrialSummary& summary, const RareEventSummary* rare = nullptr,
                            const NetworkAvailability* availability = nullptr);

// Through ReplaceFile; throws Exception naming the file.
void WriteSurvivalCsv(const std::string& path, const TrialSummary& summary, const RareEventSummary* rare = nullptr,
                      const NetworkAvailability* availability = nullptr);

}  // namespace velmira
