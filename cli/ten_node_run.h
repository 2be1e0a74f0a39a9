// velmira-cli's ten-node run: its own options (bars, repair, the chooser,
// paths, cut sets, the network picture), registered into the parser, and the
// run on the ten-node document with its reports, charts and files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/common_options.h"
#include "cli/option_parsing.h"
#include "model/cut_sets.h"
#include "model/model_state.h"
#include "model/simulation.h"

namespace velmira {

// The options of the ten-node run alone.
struct TenNodeOptions {
    int32_t bars = 20;
    std::optional<double> repair;
    bool paths = false;
    ElementChooser chooser = ElementChooser::ListOrder;
    std::string network_picture_file;
    int32_t cut_order = kDefaultCutOrder;
};

// Every option goes to only.ten_node; --cut-order and --network-picture need
// --importance, which must be registered before.
void AddTenNodeOptions(CLI::App& app, TenNodeOptions& o, OnlyFor& only);

// The run's parameters from the options; throws CLI::ValidationError for a
// node or a number of trials that is not a whole number.
ModelState StateFor(const CommonOptions& common, const TenNodeOptions& o);

// Checks the files the run reads and writes against each other
// (cli/output_paths.h) and sets common.report; throws CLI::ValidationError.
void CheckTenNodeFiles(CommonOptions& common, const TenNodeOptions& o);

// Reads the network file (if any), runs, writes the files asked for and
// prints the report; returns the exit code. seed: the generator's.
int RunTenNode(const CommonOptions& common, const TenNodeOptions& o, const ModelState& state, uint32_t seed);

}  // namespace velmira
