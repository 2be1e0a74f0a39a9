// velmira-cli: one modeling run without a window, printed as text or JSON.
// Exit codes: 0 after a run, 1 when the model refuses the run or anything else
// fails (out of memory, say: always with a message), 2 for wrong options, an
// unusable network file, or a file that cannot be written.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <vector>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "files/network_file.h"
#include "model/comparison.h"
#include "model/exact_reliability.h"
#include "model/exception.h"
#include "model/importance_findings.h"
#include "model/modeling.h"
#include "model/random.h"
#include "model/recording_chart_sink.h"
#include "chart/chart_size.h"
#include "cli/last_resort.h"
#include "cli/plot.h"
#include "cli/report.h"
#include "files/run_csv.h"
#include "text/number_grammar.h"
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
    std::string save_network_file;
    bool json = false;
    bool paths = false;
    bool exact = false;
    ElementChooser chooser = ElementChooser::ListOrder;
    std::string plot_file;
    PlotSize plot_size{kWindowChartWidth, kWindowChartHeight};
    std::string csv_file;
    std::string network_picture_file;
    bool importance = false;
    std::optional<double> importance_time;  // none: the exact MTTF
    int32_t cut_order = kDefaultCutOrder;
};

constexpr int32_t kMaxPlotSide = 10000;

// "WxH", each side a whole number 1 to kMaxPlotSide.
std::optional<PlotSize> ParsePlotSize(std::string_view text)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<int32_t> width = ParseInt32(text.substr(0, x));
    const std::optional<int32_t> height = ParseInt32(text.substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1 || *width > kMaxPlotSide || *height > kMaxPlotSide)
        return std::nullopt;
    return PlotSize{*width, *height};
}

// A number option read like the window's fields, with "." as the decimal
// separator; a text that is not one is a usage error.
template <typename Number, typename Parse>
CLI::Option* AddNumber(CLI::App& app, const char* name, Parse parse, const char* refusal, const std::string& help,
                       std::function<void(Number)> store)
{
    return app.add_option_function<std::string>(
        name,
        [name, parse, refusal, store](const std::string& text) {
            const std::optional<Number> parsed = parse(text);
            if (!parsed) throw CLI::ValidationError(name, "'" + text + "' " + refusal);
            store(*parsed);
        },
        help);
}

void AddInteger(CLI::App& app, const char* name, int32_t& value, const std::string& help)
{
    AddNumber<int32_t>(app, name, ParseInt32, "is not a valid integer value", help + " (default " + std::to_string(value) + ")",
                       [&value](int32_t parsed) { value = parsed; })
        ->type_name("INT");
}

std::optional<double> ParseRate(std::string_view text) { return ParseDouble(text, "."); }

// A mission time: a number in the window's grammar, positive and finite.
std::optional<double> ParseMissionTime(std::string_view text)
{
    const std::optional<double> t = ParseDouble(text, ".");
    if (!t || !(*t > 0.0) || !std::isfinite(*t)) return std::nullopt;
    return t;
}

void AddOptions(CLI::App& app, Options& o)
{
    AddInteger(app, "--start", o.start, "start node, 0 to 9");
    AddInteger(app, "--end", o.end, "end node, 0 to 9");
    AddInteger(app, "--trials", o.trials, "number of trials, 1 to 20000");
    AddInteger(app, "--bars", o.bars, "number of chart bars, 1 to 499");
    AddNumber<double>(app, "--repair", ParseRate, "is not a valid floating point value",
                      "switch repair on with this repair rate (kept within 0.0001 to 0.005)",
                      [&o](double rate) { o.repair = rate; })
        ->type_name("RATE");
    AddNumber<uint32_t>(app, "--seed", ParseUInt32, "is not a valid seed; allowed are whole numbers 0 to 4294967295",
                        "seed of the random generator, 0 to 4294967295 (default: a new one for each run, printed with the results)",
                        [&o](uint32_t seed) { o.seed = seed; })
        ->type_name("UINT");
    app.add_option("--network", o.network_file, "JSON network file (default: the built-in network)")
        ->type_name("FILE");
    app.add_option("--save-network", o.save_network_file,
                   "write the network of this run to this JSON file before the run (then run as usual)")
        ->type_name("FILE");
    app.add_flag("--json", o.json, "print one JSON object instead of text");
    app.add_flag("--paths", o.paths, "also list the paths between the two nodes");
    app.add_flag("--exact", o.exact,
                 "also give the exact mean time to failure and R(t) of the network without repair, the 95 % "
                 "interval of Tc and the trials' survival curve");
    app.add_option_function<std::string>(
           "--chooser",
           [&o](const std::string& name) {
               if (name == "list")
                   o.chooser = ElementChooser::ListOrder;
               else if (name == "proportional")
                   o.chooser = ElementChooser::Proportional;
               else
                   throw CLI::ValidationError("--chooser", "'" + name + "' is not a chooser; allowed are list and proportional");
           },
           "how a failing element is chosen: list (in list order, each against a fresh draw) or "
           "proportional (each working element with probability rate / total) (default list)")
        ->type_name("list|proportional");
    CLI::Option* plot = app.add_option("--plot", o.plot_file,
                                       "draw the run's chart, as the window shows it (with --exact, its comparison "
                                       "too), into this picture file: .png, .pdf or .svg; needs no display")
                            ->type_name("FILE");
    AddNumber<PlotSize>(app, "--plot-size", ParsePlotSize,
                        "is not a valid picture size; write WIDTHxHEIGHT, each 1 to 10000",
                        "with --plot, the chart's size in pixels on screen (default " +
                            std::to_string(kWindowChartWidth) + "x" + std::to_string(kWindowChartHeight) +
                            ", the chart in the window); a PNG has twice as many pixels each way, as the "
                            "window's export",
                        [&o](PlotSize size) { o.plot_size = size; })
        ->type_name("WxH")
        ->needs(plot);
    app.add_option("--csv", o.csv_file,
                   "write the run's series (line, bars, and with --exact the exact and survival curves) to this "
                   "CSV file")
        ->type_name("FILE");
    CLI::Option* importance =
        app.add_option_function<std::string>(
               "--importance",
               [&o](const std::string& text) {
                   o.importance = true;
                   if (text.empty()) return;
                   const std::optional<double> t = ParseMissionTime(text);
                   if (!t)
                       throw CLI::ValidationError("--importance", "'" + text +
                                                                      "' is not a valid mission time; allowed are "
                                                                      "finite numbers above 0, such as 5000 or 2.5E3");
                   o.importance_time = t;
               },
               "also give each element's importance at mission time T (Birnbaum, criticality, RAW, RRW, the MTTF "
               "were it never to fail and the MTTF's slope in its rate) and the minimal cut sets with their "
               "probabilities at T, of the network without repair (default T: the exact mean time to failure)")
            ->expected(0, 1)
            ->type_name("[T]");
    AddNumber<int32_t>(app, "--cut-order", ParseInt32, "is not a valid integer value",
                       "with --importance, list the minimal cut sets of up to this many elements, 1 to " +
                           std::to_string(kMaxCutOrder) + " (default " + std::to_string(kDefaultCutOrder) + ")",
                       [&o](int32_t order) {
                           if (order < 1 || order > kMaxCutOrder)
                               throw CLI::ValidationError("--cut-order", std::to_string(order) +
                                                                             " is not an order; allowed are 1 to " +
                                                                             std::to_string(kMaxCutOrder));
                           o.cut_order = order;
                       })
        ->type_name("K")
        ->needs(importance);
    app.add_option("--network-picture", o.network_picture_file,
                   "with --importance, draw the network into this picture file (.png, .pdf or .svg), each element "
                   "coloured by its Birnbaum importance at T, single points of failure outlined; needs no display")
        ->type_name("FILE")
        ->needs(importance);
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

std::unique_ptr<Comparison> CompareWithExact(const ModelState& state, const NetworkDescription& network,
                                             const RecordingChartSink& chart, RunWorkspace& workspace)
{
    const ExactReliability exact(network, state.jstart, state.jend);
    std::vector<double> x;
    for (const auto& point : chart.Points(Series::Line)) x.push_back(point.x);
    auto comparison = std::make_unique<Comparison>();
    Compare(exact, state, workspace.trials, x.data(), static_cast<int32_t>(x.size()), *comparison);
    return comparison;
}

// A seed of its own for every run, even for runs started in the same second.
uint32_t FreshSeed()
{
    try {
        return std::random_device{}();
    } catch (const std::exception&) {
        // No source of entropy: the clock's nanoseconds differ from run to run all the same.
        return static_cast<uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
}

int Run(int argc, char** argv)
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
        // Before the run, so that a network the model refuses can be saved and mended.
        if (!options.save_network_file.empty()) WriteNetworkFile(options.save_network_file, network);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }

    ModelState state = StateFor(options);
    const uint32_t seed = options.seed ? *options.seed : FreshSeed();
    RecordingChartSink chart;
    Random random(seed);
    const auto workspace = std::make_unique<RunWorkspace>();
    RunSummary summary{};
    std::unique_ptr<Comparison> comparison;
    std::unique_ptr<ImportanceFindings> importance;
    try {
        summary = RunModeling(state, network, random, *workspace, chart, {PathCheck::Reachability, options.chooser});
        if (options.exact) comparison = CompareWithExact(state, network, chart, *workspace);
        if (options.importance) {
            const ExactReliability exact(network, state.jstart, state.jend);
            importance = std::make_unique<ImportanceFindings>(
                FindImportance(exact, options.importance_time.value_or(exact.Mttf()), options.cut_order));
        }
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }

    try {
        if (!options.plot_file.empty()) PlotRun(options.plot_file, options.plot_size, chart, comparison.get(), state);
        if (!options.csv_file.empty()) WriteRunCsv(options.csv_file, chart, comparison.get(), importance.get());
        if (!options.network_picture_file.empty())
            PlotNetwork(options.network_picture_file, network, state.jstart, state.jend, *importance);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }

    const RunReport report{state, chart, seed, summary, options.chooser, comparison.get(), importance.get()};
    if (options.json)
        WriteJsonReport(std::cout, report, options.paths);
    else
        WriteTextReport(std::cout, report, options.paths);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return ExitCodeOf([argc, argv] { return Run(argc, argv); }, std::cerr);
}
