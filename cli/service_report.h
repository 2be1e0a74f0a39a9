// Writes the result of a service run as text for a person or as one JSON
// object for a program: the parameters and the trials as the general run's
// report gives them, then "service" with the source, the times, the expected
// number of consumers joined and its 95 % interval, and per consumer its
// share of trials joined (with Wilson's interval) and, with --exact, its
// exact R(t) or why there is none. Doubles carry 17 significant digits.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "document/service_run.h"
#include "graph/service_summary.h"

namespace velmira {

struct ServiceReport {
    std::string network;  // the file, or "built-in"
    std::string source;   // ids
    std::string source_label;  // "" for none
    std::vector<std::string> consumers;
    int64_t apart = 0;  // with every node served: the nodes left out for lying apart from the source
    int64_t node_count = 0;
    int64_t link_count = 0;
    std::vector<std::string> rate_rules;
    std::vector<std::string> notes;
    uint32_t seed = 0;
    int64_t asked = 0;  // the trials asked for
    bool partial = false;  // Ctrl+C stopped the trials or the exact values, or kept them from beginning
    const ServiceSummary* summary = nullptr;
    const ServiceExact* exact = nullptr;  // with --exact
};

void WriteServiceText(std::ostream& out, const ServiceReport& report);
void WriteServiceJson(std::ostream& out, const ServiceReport& report);

}  // namespace velmira
