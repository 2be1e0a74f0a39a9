// Writes the result of a general run as text for a person or as one JSON
// object for a program. JSON keys are those of the ten-node report where they
// mean the same ("statistics" with "Tc", "Tmin", "Tmax"; "Tc_ci95"; "survival"
// as [[x, S(x)], ...]; "exact" with "MTTF", "curve" and "unreliability");
// doubles carry 17 significant digits. With times, "unreliability" lists U(t)
// from the estimator of smallest error for the work, and "MTTF_estimate" the
// MTTF from the orders of failure, beside the trials' Tc.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "document/network_exact.h"
#include "graph/general_network.h"
#include "graph/network_availability.h"
#include "graph/network_reduction.h"
#include "graph/repair_summary.h"
#include "graph/trial_summary.h"
#include "graph/unreliability_estimate.h"

namespace velmira {

struct GeneralReport {
    std::string network;  // the file, or "built-in"
    std::string start;  // ids
    std::string end;
    std::vector<std::string> terminals;  // more than two: the run joins them all (start and end unused)
    std::string start_label;  // "" for none
    std::string end_label;
    std::vector<std::string> rate_rules;  // which rule set how many rates
    int64_t node_count = -1;  // -1 where not known (a merge without --network)
    int64_t link_count = -1;
    uint32_t seed = 0;
    int64_t asked = 0;  // the trials asked for
    std::vector<double> times;  // where R(t) is given
    const TrialSummary* summary = nullptr;
    bool partial = false;  // Ctrl+C stopped the trials or a stage after them, or kept one from beginning
    std::vector<std::string> notes;  // the network's, then what Ctrl+C stopped
    const RareEventSummary* rare = nullptr;  // U(t) at the times, from the estimator chosen
    const NetworkExact* exact = nullptr;  // with --exact or --importance, when the engine gave it; its
                                          // unreliability added (AddUnreliability)
    std::string exact_note;               // why it did not
    const ReductionCounts* reduction = nullptr;  // what the network was reduced to, where it was
    const NetworkAvailability* availability = nullptr;  // with --availability, when the engine gave it
    const GeneralNetwork* elements_of = nullptr;        // the availability's network, for its elements' names
    bool availability_elements = false;                 // each element's part too (with --importance)
    std::string availability_note;                      // why there is no availability
    const RepairSummary* repair = nullptr;  // the trials with repair, with --availability and --times
    std::string repair_note;                // why there are none
};

void WriteGeneralText(std::ostream& out, const GeneralReport& report);
void WriteGeneralJson(std::ostream& out, const GeneralReport& report);

}  // namespace velmira
