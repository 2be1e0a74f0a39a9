// The options both kinds of velmira-cli's run take, as given: the nodes and
// the trials as text (the ten-node run reads them as its numbers, a general
// run as node ids and a count), the seed, the files, the outputs asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "chart/chart_size.h"
#include "cli/output_paths.h"
#include "cli/plot.h"

namespace velmira {

struct CommonOptions {
    std::optional<std::string> start;
    std::optional<std::string> end;
    std::optional<std::string> trials;
    std::optional<uint32_t> seed;  // none: a new one for each run
    std::string network_file;      // "" for the built-in network
    std::string save_network_file;
    bool json = false;
    bool exact = false;
    std::string plot_file;
    PlotSize plot_size{kWindowChartWidth, kWindowChartHeight};
    std::string csv_file;
    bool importance = false;
    std::optional<double> importance_time;  // none: the exact MTTF
    bool report = true;  // false: an output takes standard output, and the report is left out
};

// Registers the options into app; --plot-size needs --plot.
void AddCommonOptions(CLI::App& app, CommonOptions& o);

// The files these options read and write, and --json where it is given.
RunFiles CommonFiles(const CommonOptions& o);

}  // namespace velmira
