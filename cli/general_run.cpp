#include "cli/general_run.h"

#include <iostream>

#include "cli/general_exact.h"
#include "cli/exit_code.h"
#include "cli/general_report.h"
#include "cli/interrupt.h"
#include "cli/progress_bar.h"
#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "document/ten_node_as_general.h"
#include "files/network_file.h"
#include "files/partial_run.h"
#include "files/survival_csv.h"
#include "graph/general_monte_carlo.h"
#include "graph/general_network.h"
#include "graph/trial_summary.h"

namespace velmira {

namespace {

// The network and its name for the report; a usage or file error is an Exception.
GeneralNetwork ReadNetwork(const GeneralOptions& o)
{
    if (o.network_file.empty()) return FromTenNodeNetwork(DefaultNetwork());
    if (o.ten_node_file) return FromTenNodeNetwork(ReadNetworkFile(o.network_file));
    if (o.format) return ReadGeneralNetworkFileAs(o.network_file, *o.format, o.read);
    return ReadGeneralNetworkFile(o.network_file, o.read);
}

// Ten-node networks keep the ten-node run's default nodes.
std::string NodeOr(const std::string& id, const GeneralNetwork& network, const char* ten_node_default)
{
    if (!id.empty()) return id;
    return network.nodes.size() == size_t(kNodeCount) && network.FindNode("9") == 9 ? ten_node_default : "";
}

struct Outcome {
    TrialTimes trials;
    std::string start;  // ids
    std::string end;
    std::string start_label;  // "" where a node has none, or no network is known
    std::string end_label;
    std::vector<std::string> rate_rules;
    uint32_t seed = 0;
    int64_t asked = 0;
    int64_t node_count = -1;
    int64_t link_count = -1;
    std::vector<std::string> notes;
};

TrialTimes RunWithProgress(const GraphIndex& index, int32_t start, int32_t end, uint32_t seed, TrialRange range,
                           const GeneralOptions& o)
{
    ProgressBar bar(std::cerr, range.count, !o.quiet && ProgressBar::TerminalAttached());
    MonteCarloControl control;
    control.threads = o.threads;
    control.stop = &CatchInterrupt();
    control.progress = [&bar](int64_t done) { bar.Update(done); };
    TrialTimes times = RunTrials(index, start, end, seed, range, control);
    ReleaseInterrupt();
    bar.Finish();
    return times;
}

// The exact values beside the trials, or why there are none: a diagram past
// its budget leaves the trials' results to stand alone, unless strict.
std::optional<GeneralExact> ExactBeside(const GeneralOptions& o, const GeneralNetwork* network, int32_t start,
                                        int32_t end, const TrialSummary& summary, std::string& note)
{
    if (!(o.exact || o.importance) || !network) return std::nullopt;
    std::vector<double> x = o.times;
    if (x.empty())
        for (const SurvivalPoint& p : summary.survival) x.push_back(p.x);
    try {
        return ExactOf(*network, start, end, x, o.importance, o.importance_at);
    } catch (const ExactLimitError& e) {
        if (o.exact_strict) throw;
        note = std::string(e.what()) + "; the trials' results stand alone";
        std::cerr << "velmira-cli: no exact values: " << note << "\n";
        return std::nullopt;
    }
}

void Report(const GeneralOptions& o, const Outcome& outcome, const std::string& network_name,
            const GeneralNetwork* network = nullptr, int32_t start = -1, int32_t end = -1)
{
    const TrialSummary summary = Summarize(outcome.trials.times, o.times);
    std::string exact_note;
    const std::optional<GeneralExact> exact = ExactBeside(o, network, start, end, summary, exact_note);
    if (!o.csv_file.empty()) WriteSurvivalCsv(o.csv_file, summary);
    if (!o.plot_file.empty())
        PlotSurvival(o.plot_file, o.plot_size, summary,
                     DisplayName(outcome.start, outcome.start_label) + " - " + DisplayName(outcome.end, outcome.end_label) + ", " +
                         std::to_string(summary.trials) + " trials");
    GeneralReport report;
    report.network = network_name;
    report.start = outcome.start;
    report.end = outcome.end;
    report.start_label = outcome.start_label;
    report.end_label = outcome.end_label;
    report.rate_rules = outcome.rate_rules;
    report.node_count = outcome.node_count;
    report.link_count = outcome.link_count;
    report.seed = outcome.seed;
    report.asked = outcome.asked;
    report.times = o.times;
    report.summary = &summary;
    report.partial = !outcome.trials.Complete();
    report.notes = outcome.notes;
    report.exact = exact ? &*exact : nullptr;
    report.exact_note = exact_note;
    if (o.json)
        WriteGeneralJson(std::cout, report);
    else
        WriteGeneralText(std::cout, report);
}

int Merge(const GeneralOptions& o)
{
    if ((o.exact || o.importance) && o.network_file.empty())
        throw Exception("--exact and --importance with --merge need the network: give it with --network",
                        ErrorCategory::Usage);
    std::vector<PartialRun> parts;
    for (const std::string& path : o.merge_files) parts.push_back(ReadPartialRun(path));
    const PartialRun whole = MergePartialRuns(parts, o.merge_files);
    Outcome outcome;
    GeneralNetwork network;
    int32_t start = -1, end = -1;
    if (!o.network_file.empty()) {
        network = ReadNetwork(o);
        if (Fingerprint(network) != whole.network)
            throw PartialRunError("The partial results were not run on the network '" + o.network_file + "'");
        outcome.node_count = static_cast<int64_t>(network.nodes.size());
        outcome.link_count = static_cast<int64_t>(network.links.size());
        start = RequireNode(network, whole.start, "start");
        end = RequireNode(network, whole.end, "end");
        outcome.start_label = network.nodes[size_t(start)].label;
        outcome.end_label = network.nodes[size_t(end)].label;
        outcome.rate_rules = network.rate_rules;
    }
    outcome.trials.range = {0, whole.trials};
    outcome.trials.asked = whole.trials;
    outcome.trials.times = whole.times;
    outcome.start = whole.start;
    outcome.end = whole.end;
    outcome.seed = whole.seed;
    outcome.asked = whole.trials;
    Report(o, outcome, o.network_file.empty() ? "merged from " + std::to_string(parts.size()) + " parts" : o.network_file,
           o.network_file.empty() ? nullptr : &network, start, end);
    return kExitRun;
}

}  // namespace

int RunGeneral(const GeneralOptions& o, uint32_t (*seed_source)())
{
    GeneralNetwork network;
    std::string start_id, end_id;
    int32_t start = -1, end = -1;
    try {
        if (!o.merge_files.empty()) return Merge(o);
        network = ReadNetwork(o);
        if (!o.save_network_file.empty()) WriteGeneralNetworkFile(o.save_network_file, network);
        start_id = NodeOr(o.start, network, "0");
        end_id = NodeOr(o.end, network, "8");
        start = RequireNode(network, start_id, "start");
        end = RequireNode(network, end_id, "end");
        // A label names the node here; the parts of a run and the report keep its id.
        start_id = network.nodes[size_t(start)].id;
        end_id = network.nodes[size_t(end)].id;
        for (const std::string& note : network.notes) std::cerr << "velmira-cli: " << note << "\n";
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }

    Outcome outcome;
    outcome.start = start_id;
    outcome.end = end_id;
    outcome.seed = o.seed ? *o.seed : seed_source();
    outcome.node_count = static_cast<int64_t>(network.nodes.size());
    outcome.link_count = static_cast<int64_t>(network.links.size());
    outcome.notes = network.notes;
    outcome.start_label = network.nodes[size_t(start)].label;
    outcome.end_label = network.nodes[size_t(end)].label;
    outcome.rate_rules = network.rate_rules;
    TrialRange range{0, o.trials};
    try {
        if (o.parts > 0) range = PartOf(o.trials, o.part, o.parts);
        const GraphIndex index = GraphIndex::Of(network);
        CheckRunnable(network, index, start, end);
        outcome.asked = range.count;
        outcome.trials = RunWithProgress(index, start, end, outcome.seed, range, o);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    const bool stopped = !outcome.trials.Complete();
    if (stopped && outcome.trials.range.count == 0)
        std::cerr << "velmira-cli: stopped by Ctrl+C before the first trials were done; nothing to report\n";
    else if (stopped)
        std::cerr << "velmira-cli: stopped by Ctrl+C after " << outcome.trials.range.count << " of " << range.count
                  << " trials; what follows is partial\n";
    try {
        if (o.parts > 0) {
            PartialRun part{Fingerprint(network), start_id, end_id, outcome.seed, o.trials, o.part, o.parts,
                            range.first, !stopped, outcome.trials.times};
            WritePartialRun(o.part_file, part);
            std::cerr << "velmira-cli: wrote part " << o.part << "/" << o.parts << " (" << outcome.trials.range.count
                      << " trials) to " << o.part_file << "\n";
            return stopped ? kExitInterrupted : 0;
        }
        if (outcome.trials.times.empty()) return kExitInterrupted;
        Report(o, outcome, o.network_file.empty() ? "built-in" : o.network_file, &network, start, end);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    return stopped ? kExitInterrupted : kExitRun;
}

}  // namespace velmira
