#include "cli/service_command.h"

#include <iostream>
#include <optional>
#include <string>

#include "cli/exit_code.h"
#include "cli/interrupt.h"
#include "cli/progress_bar.h"
#include "cli/service_report.h"
#include "core/exception.h"
#include "core/printable_text.h"
#include "document/network_document.h"
#include "document/service_run.h"
#include "files/general_network_file.h"
#include "files/service_csv.h"

namespace velmira {

namespace {

void RunWithProgress(ServiceRun& run, uint32_t seed, const GeneralOptions& o)
{
    ProgressBar bar(std::cerr, o.trials, !o.quiet && ProgressBar::TerminalAttached());
    MonteCarloControl control;
    control.threads = o.threads;
    control.stop = &CatchInterrupt();
    control.progress = [&bar](int64_t done) { bar.Update(done); };
    try {
        run.RunTrials(o.times, seed, {0, o.trials}, control);
    } catch (...) {
        ReleaseInterrupt();
        throw;
    }
    ReleaseInterrupt();
    bar.Finish();
}

// Each consumer's exact values, with a note on standard error for those
// refused past the budget; strict, the first refusal ends the run.
std::optional<ServiceExact> ExactBeside(const GeneralOptions& o, const ServiceRun& run)
{
    if (!o.common.exact) return std::nullopt;
    ServiceExact exact = run.ExactAt(o.times, o.reduce);
    if (exact.Refused() == 0) return exact;
    for (size_t c = 0; c < exact.refusals.size(); ++c) {
        if (exact.refusals[c].empty()) continue;
        if (o.exact_strict) throw Exception(exact.refusals[c], ErrorCategory::Limit);
        std::cerr << "velmira-cli: no exact values for " << exact.Refused() << " of " << exact.refusals.size()
                  << " consumers, the first '" << run.ConsumerIds()[c] << "': " << exact.refusals[c]
                  << "; the trials' values stand alone\n";
        break;
    }
    return exact;
}

void Report(const GeneralOptions& o, const GeneralNetwork& network, const std::string& name, const ServiceRun& run)
{
    const ServiceSummary summary = run.Summary();
    const std::optional<ServiceExact> exact = ExactBeside(o, run);
    if (!o.common.csv_file.empty())
        WriteServiceCsv(o.common.csv_file, summary, run.ConsumerIds(),
                        exact ? exact->reliability : std::vector<std::vector<double>>{},
                        exact ? exact->expected_joined : std::vector<double>{});
    ServiceReport report;
    report.network = name;
    report.source = run.SourceId();
    report.source_label = network.nodes[size_t(run.Source())].label;
    report.consumers = run.ConsumerIds();
    report.apart = run.Apart();
    report.node_count = static_cast<int64_t>(network.nodes.size());
    report.link_count = static_cast<int64_t>(network.links.size());
    report.rate_rules = network.rate_rules;
    report.notes = network.notes;
    report.seed = run.Seed();
    report.asked = o.trials;
    report.partial = !run.Counts().Complete();
    report.summary = &summary;
    report.exact = exact ? &*exact : nullptr;
    if (!o.common.report) return;
    if (o.common.json)
        WriteServiceJson(std::cout, report);
    else
        WriteServiceText(std::cout, report);
}

}  // namespace

int RunService(const GeneralOptions& o, uint32_t (*seed_source)())
{
    GeneralNetwork network;
    std::optional<ServiceRun> run;
    const std::string name = o.source.file.empty() ? "built-in" : o.source.file;
    try {
        network = ReadNetwork(o.source);
        if (!o.common.save_network_file.empty()) WriteGeneralNetworkFile(o.common.save_network_file, network);
        run.emplace(network, o.service_source, o.consumers);
        for (const std::string& note : network.notes) std::cerr << "velmira-cli: " << PrintableText(note) << "\n";
        RunWithProgress(*run, o.common.seed ? *o.common.seed : seed_source(), o);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    const ServiceCounts& counts = run->Counts();
    const bool stopped = !counts.Complete();
    if (stopped && counts.range.count == 0) {
        std::cerr << "velmira-cli: stopped by Ctrl+C before the first trials were done; nothing to report\n";
        return kExitInterrupted;
    }
    if (stopped)
        std::cerr << "velmira-cli: stopped by Ctrl+C after " << counts.range.count << " of " << counts.asked
                  << " trials; what follows is partial\n";
    try {
        Report(o, network, name, *run);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    return stopped ? kExitInterrupted : kExitRun;
}

}  // namespace velmira
