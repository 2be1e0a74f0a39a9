// velmira-cli's analysis of a general network: reads the network (any of the
// formats of files/general_network_file.h, or a ten-node file taken as a
// general one), runs the Monte Carlo of graph/ on every core, or one part of
// it, or merges parts, and reports, with the exact engine of graph/ beside
// the trials when asked. The tool's exit codes: 0 after a run, 1
// when the analysis refuses the network, 2 for wrong options or files, 130
// after Ctrl+C (after the report of what was done: cli/stage_stops.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/common_options.h"
#include "document/network_document.h"
#include "graph/unreliability_estimate.h"

namespace velmira {

struct GeneralOptions {
    CommonOptions common;  // the outputs asked for, the seed, the files
    NetworkSource source;
    std::string start;  // node ids or unique labels; "" for the ten-node defaults
    std::string end;
    // More than two nodes the run joins, ids or unique labels (--terminals),
    // or every node (--all-terminal); in place of start and end.
    std::vector<std::string> terminals;
    bool all_terminal = false;
    // The service measure: the node that serves the consumers (an id or a
    // unique label, "" for none) and the consumers (none: every other node
    // joined to it).
    std::string service_source;
    std::vector<std::string> consumers;
    int64_t trials = 10000;
    std::vector<double> times;
    int32_t threads = 0;
    int64_t part = 0;  // with parts > 0: run part part of parts
    int64_t parts = 0;
    std::string part_file;
    std::vector<std::string> merge_files;
    bool quiet = false;
    Estimator estimator = Estimator::Best;  // which estimator gives U(t) at the times
    bool reduce = true;  // trials and exact values on the pair's reduction (graph/network_reduction.h)
    bool exact_strict = false;  // a diagram past its budget ends the run (exit 1) instead of a note
    bool availability = false;  // the connection's availability with the elements' repairs, exactly
};

// seed_source gives a fresh seed when none is set.
int RunGeneral(const GeneralOptions& options, uint32_t (*seed_source)());

}  // namespace velmira
