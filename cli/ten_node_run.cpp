/*
 * Sets up and runs the ten-node command. AddTenNodeOptions registers its options, StateFor and
 * CheckTenNodeFiles turn the parsed options into the model state and the checked files, and
 * RunTenNode runs the document. The run reads and saves the network, runs the trials, and adds the
 * exact comparison and the importance findings when asked. Its stages do not poll Ctrl+C. The
 * report is written into memory first, then the plot, CSV and network picture are written under an
 * InterruptHold before the report is printed. Each Exception ends the run with its message and
 * ExitCodeFor's code.
 */
#include "cli/ten_node_run.h"

#include <atomic>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "cli/exit_code.h"
#include "cli/interrupt.h"
#include "cli/plot.h"
#include "cli/report.h"
#include "core/exception.h"
#include "document/ten_node_document.h"
#include "files/network_file.h"
#include "files/run_csv.h"
#include "model/chart_series_value.h"
#include "model/comparison.h"
#include "model/importance_findings.h"
#include "text/number_grammar.h"

namespace velmira {

namespace {

constexpr int32_t kDefaultStart = 0;
constexpr int32_t kDefaultEnd = 8;
constexpr int32_t kDefaultTrials = 6000;

// The ten-node run's numbers, as it always read them; a text that is not one is a usage error.
int32_t TenNodeNumber(const std::optional<std::string>& text, const char* name, int32_t fallback)
{
    // Absent options take the fallback; present ones must parse as a 32-bit integer.
    if (!text) return fallback;
    const std::optional<int32_t> value = ParseInt32(*text);
    // A ValidationError is reported by the command-line parser as a usage error rather than a run
    // error.
    if (!value) throw CLI::ValidationError(name, "'" + *text + "' is not a valid integer value");
    return *value;
}


}  // namespace

void AddTenNodeOptions(CLI::App& app, TenNodeOptions& o, OnlyFor& only)
{
    only.ten_node.push_back(AddInteger(app, "--bars", o.bars, "number of chart bars, 1 to 499"));
    // The repair option stays empty unless given, and StateFor switches repair on only then.
    only.ten_node.push_back(
        AddNumber<double>(app, "--repair", ParseRate, "is not a valid floating point value",
                          "switch repair on with this repair rate (kept within 0.0001 to 0.005)",
                          [&o](double rate) { o.repair = rate; })
            ->type_name("RATE"));
    only.ten_node.push_back(app.add_flag("--paths", o.paths, "also list the paths between the two nodes"));
    only.ten_node.push_back(app.add_option_function<std::string>(
           "--chooser",
           [&o](const std::string& name) {
               // Only "list" and "proportional" are accepted; anything else is refused while
               // parsing.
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
    // --importance must already be registered, since --cut-order and --network-picture are given
    // only with it.
    CLI::Option* importance = app.get_option("--importance");
    only.ten_node.push_back(
        AddNumber<int32_t>(app, "--cut-order", ParseInt32, "is not a valid integer value",
                           "with --importance, list the minimal cut sets of up to this many elements, 1 to " +
                               std::to_string(kMaxCutOrder) + " (default " + std::to_string(kDefaultCutOrder) + ")",
                           [&o](int32_t order) {
                               // Orders outside 1 to kMaxCutOrder are refused while parsing, so
                               // cut_order is always in range.
                               if (order < 1 || order > kMaxCutOrder)
                                   throw CLI::ValidationError("--cut-order", std::to_string(order) +
                                                                                 " is not an order; allowed are 1 to " +
                                                                                 std::to_string(kMaxCutOrder));
                               o.cut_order = order;
                           })
            ->type_name("K")
            ->needs(importance));
    only.ten_node.push_back(
        app.add_option("--network-picture", o.network_picture_file,
                       "with --importance, draw the network into this picture file (.png, .pdf or .svg), each "
                       "element coloured by its Birnbaum importance at T, single points of failure outlined; needs "
                       "no display")
            ->type_name("FILE")
            ->needs(importance));
    for (CLI::Option* option : only.ten_node) option->group("The ten-node run");
}

ModelState StateFor(const CommonOptions& common, const TenNodeOptions& o)
{
    ModelState state;
    // Each number falls back to its default: start 0, end 8, 6000 trials.
    state.jstart = TenNodeNumber(common.start, "--start", kDefaultStart);
    state.jend = TenNodeNumber(common.end, "--end", kDefaultEnd);
    state.ntests = TenNodeNumber(common.trials, "--trials", kDefaultTrials);
    state.nbars = o.bars;
    // recovery is 1 only when a repair rate was given.
    state.recovery = o.repair ? 1 : 0;
    if (o.repair) state.repair_speed = *o.repair;
    // The clamp applies to the state's default repair speed as well as to a given rate.
    state.repair_speed = ClampRepairSpeed(state.repair_speed);
    return state;
}

void CheckTenNodeFiles(CommonOptions& common, const TenNodeOptions& o)
{
    RunFiles files = CommonFiles(common);
    // The network picture joins the checked outputs, and --paths counts among the options that
    // need a report.
    files.outputs.push_back({"--network-picture", o.network_picture_file});
    if (o.paths) files.report_options.push_back("--paths");
    // The result decides whether the report is printed at the end.
    common.report = CheckRunFiles(files);
}

int RunTenNode(const CommonOptions& common, const TenNodeOptions& o, const ModelState& state, uint32_t seed)
{
    const std::atomic<bool>& interrupted = CatchInterrupt();
    TenNodeDocument document(seed);
    document.State() = state;
    try {
        // A network file replaces the document's network; otherwise the document keeps its own.
        if (!common.network_file.empty()) document.Network() = ReadNetworkFile(common.network_file);
        // Before the run, so that a network the model refuses can be saved and mended.
        if (!common.save_network_file.empty()) {
            // A second Ctrl+C waits until the saved network file is whole.
            const InterruptHold hold;
            WriteNetworkFile(common.save_network_file, document.Network());
        }
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }

    document.Options().chooser = o.chooser;
    RunSummary summary{};
    const Comparison* comparison = nullptr;
    std::unique_ptr<ImportanceFindings> importance;
    try {
        summary = document.Run();
        if (common.exact) {
            // The comparison stays owned by the document; only a pointer is kept for the report
            // and files.
            comparison = &document.CompareWithExact();
        }
        if (common.importance)
            importance = std::make_unique<ImportanceFindings>(document.Importance(common.importance_time, o.cut_order));
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }

    // Its stages take milliseconds and look at no stop: a Ctrl+C during them
    // leaves the run whole, and the exit code says that it came. The report
    // is written whole into memory first, then the files and it inside a
    // hold, so that a second Ctrl+C cuts none of them.
    const ModelState& ran = document.State();
    const ChartSeriesValue& chart = document.LastSeries();
    // The report holds references into the document and the local summary, all alive until this
    // function returns.
    const RunReport report{ran, chart, seed, summary, o.chooser, comparison, importance.get()};
    std::ostringstream text;  // not printed where an output on standard output takes the report's place
    if (common.json)
        WriteJsonReport(text, report, o.paths);
    else
        WriteTextReport(text, report, o.paths);
    const InterruptHold hold;
    try {
        // Plot, CSV and picture are written in this order; the first failure ends the run before
        // the report is printed.
        if (!common.plot_file.empty()) PlotRun(common.plot_file, common.plot_size, chart, comparison, ran);
        if (!common.csv_file.empty()) WriteRunCsv(common.csv_file, chart, comparison, importance.get());
        // importance is set here, since --network-picture is accepted only with --importance.
        if (!o.network_picture_file.empty())
            PlotNetwork(o.network_picture_file, document.RunNetwork(), document.RunStart(), document.RunEnd(),
                        *importance);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    if (common.report) std::cout << text.str() << std::flush;
    // 130 (kExitInterrupted) when Ctrl+C came at any time, even though the run finished whole.
    return interrupted.load() ? kExitInterrupted : kExitRun;
}

}  // namespace velmira
