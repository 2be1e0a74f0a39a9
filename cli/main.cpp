// velmira-cli: one modeling run without a window, printed as text or JSON.
// Exit codes: 0 after a run, 1 when the model refuses the run, 2 for wrong
// options or an unusable network file.
#include <cstdint>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "model/exception.h"
#include "model/modeling.h"
#include "cli/network_file.h"
#include "cli/number_option.h"
#include "model/random.h"
#include "model/recording_chart_sink.h"
#include "cli/report.h"
#include "velmira/version.h"

using namespace velmira;

namespace {

struct Options {
    int32_t start = 0;
    int32_t end = 8;
    int32_t trials = 6000;
    int32_t bars = 20;
    std::optional<double> repair;
    std::optional<uint32_t> seed;
    std::string network_file;
    bool json = false;
    bool paths = false;
};

// An integer option read like the window's fields; a text that is not one is a usage error.
void AddInteger(CLI::App& app, const char* name, int32_t& value, const std::string& help)
{
    app.add_option_function<std::string>(
           name,
           [name, &value](const std::string& text) {
               const std::optional<int32_t> parsed = ParseIntegerText(text);
               if (!parsed) throw CLI::ValidationError(name, "'" + text + "' is not a valid integer value");
               value = *parsed;
           },
           help + " (default " + std::to_string(value) + ")")
        ->type_name("INT");
}

void AddOptions(CLI::App& app, Options& o)
{
    AddInteger(app, "--start", o.start, "start node, 0 to 9");
    AddInteger(app, "--end", o.end, "end node, 0 to 9");
    AddInteger(app, "--trials", o.trials, "number of trials, 1 to 20000");
    AddInteger(app, "--bars", o.bars, "number of chart bars, 1 to 499");
    app.add_option_function<std::string>(
           "--repair",
           [&o](const std::string& text) {
               o.repair = ParseRateText(text);
               if (!o.repair) throw CLI::ValidationError("--repair", "'" + text + "' is not a valid floating point value");
           },
           "switch repair on with this repair rate (kept within 0.0001 to 0.005)")
        ->type_name("RATE");
    app.add_option("--seed", o.seed, "seed of the random generator (default: from the clock)");
    app.add_option("--network", o.network_file, "JSON network file (default: the built-in network)");
    app.add_flag("--json", o.json, "print one JSON object instead of text");
    app.add_flag("--paths", o.paths, "with --json, also list the paths between the two nodes");
}

ModelState StateFor(const Options& o)
{
    ModelState state;
    state.jstart = o.start;
    state.jend = o.end;
    state.ntests = o.trials;
    state.nbars = o.bars;
    state.recovery = o.repair ? 1 : 0;
    if (o.repair) state.repair_speed = *o.repair;
    state.repair_speed = ClampRepairSpeed(state.repair_speed);
    return state;
}

int32_t Sum(const int32_t* flags, int32_t count)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += flags[i];
    return sum;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Velmira: estimates how reliably two nodes of a network stay connected, by Monte Carlo simulation."};
    Options options;
    AddOptions(app, options);
    app.set_version_flag("--version", std::string("velmira-cli ") + kVersion);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }

    NetworkDescription network = DefaultNetwork();
    try {
        if (!options.network_file.empty()) network = ReadNetworkFile(options.network_file);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }

    ModelState state = StateFor(options);
    const uint32_t seed = options.seed.value_or(static_cast<uint32_t>(std::time(nullptr)));
    RecordingChartSink chart;
    try {
        SeedRandom(seed);
        RunModeling(state, network, chart);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }

    const int32_t links = Sum(&state.link_taken[0][0], kNodeCount * kNodeCount);
    const RunReport report{state, chart, seed, Sum(state.node_used, kNodeCount) + links, links};
    if (options.json)
        WriteJsonReport(std::cout, report, options.paths);
    else
        WriteTextReport(std::cout, report);
    return 0;
}
