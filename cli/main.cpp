// velmira-cli: one modeling run without a window, printed as text or JSON.
// The exit codes follow the category of what stopped a run (cli/exit_code.h):
// 0 after a run, 1 when the model refuses the run or anything else fails (out
// of memory, say: always with a message), 2 for wrong options, an unusable
// network file, or a file that cannot be written.
#include <cctype>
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

#include "chart/chart_size.h"
#include "cli/exit_code.h"
#include "cli/general_run.h"
#include "cli/last_resort.h"
#include "cli/plot.h"
#include "cli/report.h"
#include "core/exception.h"
#include "document/ten_node_document.h"
#include "files/file_bytes.h"
#include "files/general_network_file.h"
#include "files/network_file.h"
#include "files/run_csv.h"
#include "model/chart_series_value.h"
#include "model/comparison.h"
#include "model/exact_reliability.h"
#include "model/importance_findings.h"
#include "model/modeling.h"
#include "model/random.h"
#include "text/number_grammar.h"
#include "velmira/version.h"

using namespace velmira;

namespace {

struct Options {
    std::optional<std::string> start;  // a ten-node run reads them as numbers, a general one as node ids
    std::optional<std::string> end;
    std::optional<std::string> trials;
    bool general = false;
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
    GeneralOptions general_run;
};

constexpr int32_t kDefaultStart = 0;
constexpr int32_t kDefaultEnd = 8;
constexpr int32_t kDefaultTrials = 6000;

// The options of one kind of run only, to refuse them in the other.
struct OnlyFor {
    std::vector<CLI::Option*> ten_node;
    std::vector<CLI::Option*> general;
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

CLI::Option* AddInteger(CLI::App& app, const char* name, int32_t& value, const std::string& help)
{
    return AddNumber<int32_t>(app, name, ParseInt32, "is not a valid integer value",
                              help + " (default " + std::to_string(value) + ")",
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

// "t1,t2,...": mission times, each as --importance takes one.
std::vector<double> ParseTimes(const std::string& text)
{
    std::vector<double> times;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const std::optional<double> t = ParseDouble(item, ".");
        if (!t || !(*t >= 0.0) || !std::isfinite(*t))
            throw CLI::ValidationError("--times", "'" + item +
                                                      "' is not a valid time; write times of 0 or more separated by "
                                                      "commas, such as 1000,2.5E3");
        times.push_back(*t);
        if (comma == std::string::npos) return times;
        from = comma + 1;
    }
}

// "K/N" with 1 <= K <= N.
void ParsePart(const std::string& text, GeneralOptions& g)
{
    const size_t slash = text.find('/');
    const std::optional<int64_t> part = slash == std::string::npos ? std::nullopt : ParseInt64(text.substr(0, slash));
    const std::optional<int64_t> parts = slash == std::string::npos ? std::nullopt : ParseInt64(text.substr(slash + 1));
    if (!part || !parts || *part < 1 || *part > *parts)
        throw CLI::ValidationError("--part", "'" + text + "' is not a part; write K/N with 1 <= K <= N, such as 2/8");
    g.part = *part;
    g.parts = *parts;
}

double ParseDefaultRate(const std::string& name, const std::string& text)
{
    const std::optional<double> rate = ParseDouble(text, ".");
    if (!rate || !(*rate >= 0.0) || !std::isfinite(*rate))
        throw CLI::ValidationError(name, "'" + text + "' is not a failure rate; allowed are finite numbers of 0 or more");
    return *rate;
}

// The attributes a file's rates come from, and the file's format.
void AddAttributeOptions(CLI::App& app, GeneralOptions& g, OnlyFor& only)
{
    const auto named = [&app, &only](const char* name, std::string& value, bool* given, const std::string& help) {
        CLI::Option* option = app.add_option_function<std::string>(
                                     name,
                                     [&value, given, name](const std::string& text) {
                                         if (text.empty())
                                             throw CLI::ValidationError(name, "needs the name of an attribute");
                                         value = text;
                                         if (given != nullptr) *given = true;
                                     },
                                     help)
                                  ->type_name("NAME");
        only.general.push_back(option);
        return option;
    };
    CLI::Option* node_rate = named("--node-rate-attribute", g.read.node_rate_attribute,
                                   &g.read.node_rate_attribute_given,
                                   "the node attribute holding a node's failure rate (default rate)");
    CLI::Option* link_rate = named("--link-rate-attribute", g.read.link_rate_attribute,
                                   &g.read.link_rate_attribute_given,
                                   "the link attribute holding a link's failure rate (default rate)");
    CLI::Option* node_mtbf = named("--node-mtbf-attribute", g.read.node_mtbf_attribute, nullptr,
                                   "the node attribute holding a node's mean time between failures: rate = 1/MTBF");
    CLI::Option* link_mtbf = named("--link-mtbf-attribute", g.read.link_mtbf_attribute, nullptr,
                                   "the link attribute holding a link's mean time between failures: rate = 1/MTBF");
    CLI::Option* per_length =
        AddNumber<double>(app, "--link-rate-per-length", ParseRate, "is not a valid floating point value",
                          "a link's failure rate is this times its length (from --length-attribute, else from its "
                          "ends' Latitude/Longitude in km, or x/y)",
                          [&g](double rate) {
                              if (!(rate >= 0.0) || !std::isfinite(rate))
                                  throw CLI::ValidationError("--link-rate-per-length",
                                                             FormatRoundTrip(rate) + " is not a rate per length; "
                                                                                     "allowed are finite numbers of 0 or more");
                              g.read.link_rate_per_length = rate;
                          })
            ->type_name("RATE");
    only.general.push_back(per_length);
    only.general.push_back(named("--length-attribute", g.read.length_attribute, nullptr,
                                 "with --link-rate-per-length, the link attribute holding a link's length")
                               ->needs(per_length));
    node_mtbf->excludes(node_rate);
    for (CLI::Option* a : {link_rate, link_mtbf, per_length})
        for (CLI::Option* b : {link_rate, link_mtbf, per_length})
            if (a != b) a->excludes(b);
    only.general.push_back(app.add_option_function<std::string>(
                                  "--format",
                                  [&g](const std::string& text) {
                                      g.format = FormatNamed(text);
                                      if (!g.format)
                                          throw CLI::ValidationError("--format", "'" + text +
                                                                                     "' is not a format; allowed are " +
                                                                                     FormatNames());
                                  },
                                  "read --network in this format whatever its extension: json, graphml, gml, "
                                  "edgelist, csv or pajek")
                               ->type_name("NAME"));
}

void AddGeneralOptions(CLI::App& app, Options& o, OnlyFor& only)
{
    GeneralOptions& g = o.general_run;
    only.general.push_back(app.add_flag("--general", o.general,
                                        "run the analysis of a general network, also on a ten-node file or the "
                                        "built-in network"));
    only.general.push_back(app.add_option_function<std::string>(
                                  "--times", [&g](const std::string& text) { g.times = ParseTimes(text); },
                                  "general network: also give R(t), with its 95 % interval, at these times")
                               ->type_name("T1,T2,..."));
    only.general.push_back(
        AddNumber<int32_t>(app, "--threads", ParseInt32, "is not a valid number of threads",
                           "general network: run on this many threads (default: one per core); the results are "
                           "the same for any number",
                           [&g](int32_t threads) {
                               if (threads < 1 || threads > 1024)
                                   throw CLI::ValidationError("--threads", std::to_string(threads) +
                                                                               " is not a number of threads; allowed "
                                                                               "are 1 to 1024");
                               g.threads = threads;
                           })
            ->type_name("N"));
    CLI::Option* part = app.add_option_function<std::string>(
                               "--part", [&g](const std::string& text) { ParsePart(text, g); },
                               "general network: run only the K-th of N equal blocks of the trials and write its "
                               "times to --part-out, for --merge (needs --seed)")
                            ->type_name("K/N");
    only.general.push_back(part);
    only.general.push_back(app.add_option("--part-out", g.part_file, "with --part, the partial result's file")
                               ->type_name("FILE")
                               ->needs(part));
    part->needs(app.get_option("--part-out"));
    only.general.push_back(app.add_option("--merge", g.merge_files,
                                          "merge the partial results of every part of one run into the result of "
                                          "the whole run, the same bit for bit")
                               ->type_name("FILE...")
                               ->expected(1, -1));
    only.general.push_back(app.add_option_function<std::string>(
                                  "--node-rate",
                                  [&g](const std::string& text) {
                                      g.read.node_rate = ParseDefaultRate("--node-rate", text);
                                      g.read.node_rate_given = true;
                                  },
                                  "general network: the failure rate of a node the file gives none (default 0: it "
                                  "never fails)")
                               ->type_name("RATE"));
    only.general.push_back(app.add_option_function<std::string>(
                                  "--link-rate",
                                  [&g](const std::string& text) {
                                      g.read.link_rate = ParseDefaultRate("--link-rate", text);
                                      g.read.link_rate_given = true;
                                  },
                                  "general network: the failure rate of a link the file gives none (default 0)")
                               ->type_name("RATE"));
    AddAttributeOptions(app, g, only);
    app.add_flag("--quiet", g.quiet, "general network: no progress bar on standard error");
    only.general.push_back(app.add_flag("--no-fallback", g.exact_strict,
                                        "general network, with --exact or --importance: a network past the exact "
                                        "engine's budget ends the run (exit 1) instead of leaving the trials' "
                                        "results alone with a note"));
}

void AddOptions(CLI::App& app, Options& o, OnlyFor& only)
{
    const auto keep = [&app](const char* name, std::optional<std::string>& text, const std::string& help) {
        app.add_option_function<std::string>(name, [&text](const std::string& given) { text = given; }, help)
            ->type_name(name == std::string("--trials") ? "INT" : "ID");
    };
    keep("--start", o.start,
         "start node: 0 to 9 in the ten-node run (default 0), a node's id or unique label in a general network");
    keep("--end", o.end,
         "end node: 0 to 9 in the ten-node run (default 8), a node's id or unique label in a general network");
    keep("--trials", o.trials,
         "number of trials: 1 to 20000 in the ten-node run (default 6000), any number in a general network "
         "(default 10000)");
    only.ten_node.push_back(AddInteger(app, "--bars", o.bars, "number of chart bars, 1 to 499"));
    only.ten_node.push_back(
        AddNumber<double>(app, "--repair", ParseRate, "is not a valid floating point value",
                          "switch repair on with this repair rate (kept within 0.0001 to 0.005)",
                          [&o](double rate) { o.repair = rate; })
            ->type_name("RATE"));
    AddNumber<uint32_t>(app, "--seed", ParseUInt32, "is not a valid seed; allowed are whole numbers 0 to 4294967295",
                        "seed of the random generator, 0 to 4294967295 (default: a new one for each run, printed with the results)",
                        [&o](uint32_t seed) { o.seed = seed; })
        ->type_name("UINT");
    app.add_option("--network", o.network_file,
                   "network file (default: the built-in network): a ten-node JSON file runs the ten-node run; "
                   "any other (JSON version 2 .json, GraphML .graphml/.xml, GML .gml, edge list "
                   ".edges/.edgelist/.el/.txt, CSV .csv/.tsv, Pajek .net/.paj; --format for other endings) runs "
                   "the analysis of a general network")
        ->type_name("FILE");
    app.add_option("--save-network", o.save_network_file,
                   "write the network of this run to this JSON file before the run (then run as usual); a "
                   "general network is written as JSON version 2")
        ->type_name("FILE");
    app.add_flag("--json", o.json, "print one JSON object instead of text");
    only.ten_node.push_back(app.add_flag("--paths", o.paths, "also list the paths between the two nodes"));
    app.add_flag("--exact", o.exact,
                 "also give the exact mean time to failure and R(t) of the network without repair, the 95 % "
                 "interval of Tc and the trials' survival curve (a general network: at --times, else at the "
                 "survival curve's times)");
    only.ten_node.push_back(app.add_option_function<std::string>(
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
        ->type_name("list|proportional"));
    CLI::Option* plot = app.add_option("--plot", o.plot_file,
                                       "draw the run's chart, as the window shows it (with --exact, its comparison "
                                       "too; for a general network its survival curve with its 95 % band), into "
                                       "this picture file: .png, .pdf or .svg; needs no display")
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
                   "write the run's series (line, bars, and with --exact the exact and survival curves; for a "
                   "general network the survival curve and R at --times, with their 95 % bands) to this CSV file")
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
               "probabilities at T, of the network without repair (default T: the exact mean time to failure); a "
               "general network gets the four measures at T from its exact diagram")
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
    only.ten_node.push_back(app.get_option("--cut-order"));
    app.add_option("--network-picture", o.network_picture_file,
                   "with --importance, draw the network into this picture file (.png, .pdf or .svg), each element "
                   "coloured by its Birnbaum importance at T, single points of failure outlined; needs no display")
        ->type_name("FILE")
        ->needs(importance);
    only.ten_node.push_back(app.get_option("--network-picture"));
    AddGeneralOptions(app, o, only);
}

// The ten-node run's numbers, as it always read them; a text that is not one is a usage error.
int32_t TenNodeNumber(const std::optional<std::string>& text, const char* name, int32_t fallback)
{
    if (!text) return fallback;
    const std::optional<int32_t> value = ParseInt32(*text);
    if (!value) throw CLI::ValidationError(name, "'" + *text + "' is not a valid integer value");
    return *value;
}

ModelState StateFor(const Options& o)
{
    ModelState state;
    state.jstart = TenNodeNumber(o.start, "--start", kDefaultStart);
    state.jend = TenNodeNumber(o.end, "--end", kDefaultEnd);
    state.ntests = TenNodeNumber(o.trials, "--trials", kDefaultTrials);
    state.nbars = o.bars;
    state.recovery = o.repair ? 1 : 0;
    if (o.repair) state.repair_speed = *o.repair;
    state.repair_speed = ClampRepairSpeed(state.repair_speed);
    return state;
}

// The x values of the run's line, where the comparison is made.
std::vector<double> LineX(const ChartSeriesValue& chart)
{
    std::vector<double> x;
    for (const ChartPoint& point : chart.line) x.push_back(point.x);
    return x;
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

// Whether the file is a ten-node network file, which keeps its meaning: by
// its contents, unless its extension names a format of general networks.
bool IsTenNodeFile(const std::string& path, std::optional<GeneralFormat> format)
{
    if (format) return *format == GeneralFormat::Json && IsTenNodeNetworkText(ReadFileBytes(path, kMaxGeneralNetworkFileBytes, "network file"));
    const size_t dot = path.find_last_of("./");
    std::string extension = dot == std::string::npos || path[dot] == '/' ? "" : path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".json" && extension != "") {
        try {
            FormatOfPath(path);
            return false;
        } catch (const Exception&) {
            // Not a general format's name: as before, the contents decide.
        }
    }
    return IsTenNodeNetworkText(ReadFileBytes(path, kMaxGeneralNetworkFileBytes, "network file"));
}

// Refuses the options of the other kind of run, by name.
void RefuseOptions(const std::vector<CLI::Option*>& given, const std::string& why)
{
    for (const CLI::Option* option : given)
        if (option->count() > 0) throw CLI::ValidationError(option->get_name(), "applies " + why);
}

// Fills the general run's options from the shared ones.
void PrepareGeneral(Options& o, bool ten_node_file)
{
    GeneralOptions& g = o.general_run;
    g.network_file = o.network_file;
    g.ten_node_file = ten_node_file;
    g.start = o.start.value_or("");
    g.end = o.end.value_or("");
    if (o.trials) {
        const std::optional<int64_t> trials = ParseInt64(*o.trials);
        if (!trials || *trials < 1)
            throw CLI::ValidationError("--trials", "'" + *o.trials + "' is not a number of trials; allowed are whole "
                                                                     "numbers of 1 or more");
        g.trials = *trials;
    }
    if (g.parts > 0 && !o.seed)
        throw CLI::ValidationError("--part", "needs --seed: every part of a run must draw from the same seed");
    g.seed = o.seed;
    g.plot_file = o.plot_file;
    g.plot_size = o.plot_size;
    g.csv_file = o.csv_file;
    g.save_network_file = o.save_network_file;
    g.json = o.json;
    g.exact = o.exact;
    g.importance = o.importance;
    g.importance_at = o.importance_time;
}

int Run(int argc, char** argv)
{
    CLI::App app{"Velmira: estimates how reliably two nodes of a network stay connected, by Monte Carlo simulation."};
    Options options;
    OnlyFor only;
    AddOptions(app, options, only);
    app.set_version_flag("--version", std::string("velmira-cli ") + kVersion);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitRun : kExitUsage;
    }

    bool ten_node_file = false;
    try {
        if (!options.network_file.empty() && options.general_run.merge_files.empty())
            ten_node_file = IsTenNodeFile(options.network_file, options.general_run.format);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    const bool general = options.general || !options.general_run.merge_files.empty() ||
                         (!options.network_file.empty() && !ten_node_file);
    try {
        if (general) {
            RefuseOptions(only.ten_node, "to the ten-node run only, not to a general network");
            PrepareGeneral(options, ten_node_file);
        } else {
            RefuseOptions(only.general, "to a general network only; add --general to run one");
        }
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitRun : kExitUsage;
    }
    if (general) return RunGeneral(options.general_run, FreshSeed);

    const uint32_t seed = options.seed ? *options.seed : FreshSeed();
    TenNodeDocument document(seed);
    try {
        document.State() = StateFor(options);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitRun : kExitUsage;
    }
    try {
        if (!options.network_file.empty()) document.Network() = ReadNetworkFile(options.network_file);
        // Before the run, so that a network the model refuses can be saved and mended.
        if (!options.save_network_file.empty()) WriteNetworkFile(options.save_network_file, document.Network());
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }

    document.Options().chooser = options.chooser;
    RunSummary summary{};
    const Comparison* comparison = nullptr;
    std::unique_ptr<ImportanceFindings> importance;
    try {
        summary = document.Run();
        if (options.exact) {
            const std::vector<double> x = LineX(document.LastSeries());
            comparison = &document.CompareWithExact(x.data(), static_cast<int32_t>(x.size()));
        }
        if (options.importance)
            importance = std::make_unique<ImportanceFindings>(document.Importance(options.importance_time, options.cut_order));
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }

    const ModelState& state = document.State();
    const ChartSeriesValue& chart = document.LastSeries();
    try {
        if (!options.plot_file.empty()) PlotRun(options.plot_file, options.plot_size, chart, comparison, state);
        if (!options.csv_file.empty()) WriteRunCsv(options.csv_file, chart, comparison, importance.get());
        if (!options.network_picture_file.empty())
            PlotNetwork(options.network_picture_file, document.RunNetwork(), document.RunStart(), document.RunEnd(),
                        *importance);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }

    const RunReport report{state, chart, seed, summary, options.chooser, comparison, importance.get()};
    if (options.json)
        WriteJsonReport(std::cout, report, options.paths);
    else
        WriteTextReport(std::cout, report, options.paths);
    return kExitRun;
}

}  // namespace

int main(int argc, char** argv)
{
    return ExitCodeOf([argc, argv] { return Run(argc, argv); }, std::cerr);
}
