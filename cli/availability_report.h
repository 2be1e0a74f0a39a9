// The connection's availability with its elements repaired, as the general
// run reports it: a block of text, or the JSON object "availability" with
// "A", "U", "failure_frequency", "MUT", "MDT", "downtime_per_year" and
// "curve" ([[t, A(t)], ...] at the run's times), and with elements each
// element's availability importance and share of the failures, the most
// important first. Doubles carry 17 significant digits.
#pragma once

#include <ostream>

#include "graph/general_network.h"
#include "graph/network_availability.h"

namespace velmira {

void WriteAvailabilityText(std::ostream& out, const NetworkAvailability& availability, const GeneralNetwork& network,
                           bool with_elements);
// Writes ", \"availability\": {...}" for the run's JSON object.
void WriteAvailabilityJson(std::ostream& out, const NetworkAvailability& availability, const GeneralNetwork& network,
                           bool with_elements);

}  // namespace velmira
