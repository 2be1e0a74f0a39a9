// The connection's availability with its elements repaired, as the general
// run reports it: a block of text, or the JSON object "availability" with
// "A", "U", "failure_frequency", "MUT", "MDT", "downtime_per_year" and
// "curve" ([[t, A(t)], ...] at the run's times), and with elements each
// element's availability importance and share of the failures, the most
// important first; and what the trials with repair found: "availability_trials"
// with "trials", "horizon", "MTTFF" (the mean time to the first failure, with
// repair) and "interval_availability" and "A" (at the horizon), each with its
// 95 % interval. Doubles carry 17 significant digits.
#pragma once

#include <ostream>

#include "graph/general_network.h"
#include "graph/network_availability.h"
#include "graph/repair_summary.h"

namespace velmira {

void WriteAvailabilityText(std::ostream& out, const NetworkAvailability& availability, const GeneralNetwork& network,
                           bool with_elements);
// Writes ", \"availability\": {...}" for the run's JSON object.
void WriteAvailabilityJson(std::ostream& out, const NetworkAvailability& availability, const GeneralNetwork& network,
                           bool with_elements);

void WriteRepairText(std::ostream& out, const RepairSummary& repair);
// Writes ", \"availability_trials\": {...}".
void WriteRepairJson(std::ostream& out, const RepairSummary& repair);

}  // namespace velmira
