// The options only a general network's run takes (its times, threads, parts
// and merges, the attributes and format of its file, the exact engine's
// fallback), registered into velmira-cli's parser, and the general run's
// options completed from those both kinds share.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/common_options.h"
#include "cli/general_run.h"
#include "cli/option_parsing.h"

namespace velmira {

// general is set by --general. Every option but --quiet goes to only.general.
void AddGeneralOptions(CLI::App& app, GeneralOptions& g, bool& general, OnlyFor& only);

// Takes the shared options into g: the network (ten_node_file: it is a
// ten-node file, run as a general network), the nodes, the number of trials.
// Throws CLI::ValidationError for trials that are not a count, for --part
// without --seed, and for an output onto an input or another output
// (cli/output_paths.h).
void PrepareGeneral(GeneralOptions& g, const CommonOptions& common, bool ten_node_file);

}  // namespace velmira
