/*
 * Runs a service command as a chain of stages that share one StageStops: read the network and save
 * it if asked, build the ServiceRun for the source and consumers, run the trials with a progress
 * bar, then summarise and work out the exact values. Each stage after the read asks MayBegin
 * first, and its Ctrl+C notes and partial mark reach the report. The report is composed in memory
 * before the CSV and standard output are written under an InterruptHold. Exceptions from reading,
 * running and reporting become an error line and ExitCodeFor's code.
 */
#include "cli/service_command.h"

#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "cli/exit_code.h"
#include "cli/interrupt.h"
#include "cli/progress_bar.h"
#include "cli/service_report.h"
#include "cli/stage_progress.h"
#include "cli/stage_stops.h"
#include "core/diagram_stopped.h"
#include "core/exception.h"
#include "core/printable_text.h"
#include "document/network_document.h"
#include "document/service_run.h"
#include "files/general_network_file.h"
#include "files/service_csv.h"

namespace velmira {

namespace {

// The bar is drawn only when not quiet and standard error is a terminal.
bool ShowsProgress(const GeneralOptions& o) { return !o.quiet && ProgressBar::TerminalAttached(); }

void RunWithProgress(ServiceRun& run, uint32_t seed, const GeneralOptions& o, const StageStops& stops)
{
    ProgressBar bar(std::cerr, o.trials, ShowsProgress(o));
    MonteCarloControl control;
    control.threads = o.threads;
    control.stop = stops.Flag();
    // The callback holds the bar by reference; the bar lives until after RunTrials returns and
    // Finish wipes it.
    control.progress = [&bar](int64_t done) { bar.Update(done); };
    run.RunTrials(o.times, seed, {0, o.trials}, control);
    bar.Finish();
}

// Each consumer's exact values, with a note on standard error for those
// refused past the budget; strict, the first refusal ends the run. Ctrl+C
// while they are worked out leaves the trials' values alone, with a note.
std::optional<ServiceExact> ExactBeside(const GeneralOptions& o, const ServiceRun& run, StageStops& stops)
{
    // Without --exact there is no exact stage, and no note either.
    if (!o.common.exact) return std::nullopt;
    // MayBegin refuses once Ctrl+C was pressed and marks the run partial; the note says the
    // trials' values stand alone.
    if (!stops.MayBegin()) {
        stops.Note("Ctrl+C stopped the run before the consumers' exact values were worked out; the trials' values "
                   "stand alone");
        return std::nullopt;
    }
    std::optional<ServiceExact> exact;
    try {
        // The progress line lives only inside the try block, so it is wiped before the catch's
        // note is told.
        StageProgress progress({"the consumers' exact values", ""}, ShowsProgress(o));
        FrontierBudget budget = kFrontierBudget;
        // Sharing the interrupt flag with the budget lets ExactAt stop by throwing DiagramStopped.
        budget.stop = stops.Flag();
        exact = run.ExactAt(o.times, o.reduce, budget);
    } catch (const DiagramStopped&) {
        stops.Note("stopped by Ctrl+C while the consumers' exact values were worked out; the trials' values stand "
                   "alone");
        return std::nullopt;
    }
    if (exact->Refused() == 0) return exact;
    // Finds the first refused consumer. Strict, its refusal ends the run as a Limit error;
    // otherwise one line names the count and that consumer, e.g. 2 of 5 refused with the first at
    // index 1 gives "no exact values for 2 of 5 consumers, the first '<id 1>'".
    for (size_t c = 0; c < exact->refusals.size(); ++c) {
        if (exact->refusals[c].empty()) continue;
        if (o.exact_strict) throw Exception(exact->refusals[c], ErrorCategory::Limit);
        std::cerr << "velmira-cli: no exact values for " << exact->Refused() << " of " << exact->refusals.size()
                  << " consumers, the first '" << run.ConsumerIds()[c] << "': " << exact->refusals[c]
                  << "; the trials' values stand alone\n";
        break;
    }
    return exact;
}

// The report is written whole into memory first, then the file and it
// inside a hold, so that a second Ctrl+C cuts neither.
void Report(const GeneralOptions& o, const GeneralNetwork& network, const std::string& name, const ServiceRun& run,
            StageStops& stops)
{
    const ServiceSummary summary = run.Summary();
    // Must run before notes and partial are read below, since a stopped or refused exact stage
    // adds a note and marks the run partial.
    const std::optional<ServiceExact> exact = ExactBeside(o, run, stops);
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
    report.notes.insert(report.notes.end(), stops.Notes().begin(), stops.Notes().end());
    report.seed = run.Seed();
    report.asked = o.trials;
    report.partial = stops.Partial() || !run.Counts().Complete();
    report.summary = &summary;
    // The report holds pointers to locals of this function and is used only within it.
    report.exact = exact ? &*exact : nullptr;
    std::ostringstream text;  // stays empty where an output on standard output takes the report's place
    // Without a report the text stays empty, and printing it below writes nothing.
    if (o.common.report && o.common.json)
        WriteServiceJson(text, report);
    else if (o.common.report)
        WriteServiceText(text, report);

    // From here on a second Ctrl+C waits until the CSV and the report are both written.
    const InterruptHold hold;
    if (!o.common.csv_file.empty())
        WriteServiceCsv(o.common.csv_file, summary, run.ConsumerIds(),
                        exact ? exact->reliability : std::vector<std::vector<double>>{},
                        exact ? exact->expected_joined : std::vector<double>{});
    std::cout << text.str() << std::flush;
}

}  // namespace

int RunService(const GeneralOptions& o, uint32_t (*seed_source)())
{
    StageStops stops(CatchInterrupt());
    GeneralNetwork network;
    std::optional<ServiceRun> run;
    // The name shown in the report: the source file, or "built-in" when none was given.
    const std::string name = o.source.file.empty() ? "built-in" : o.source.file;
    try {
        network = ReadNetwork(o.source);
        if (!o.common.save_network_file.empty()) {
            // The network is saved before the run is built, so it is written even when the run
            // refuses it.
            const InterruptHold hold;
            WriteGeneralNetworkFile(o.common.save_network_file, network);
        }
        // Building the run may throw an Exception for the given source and consumers; it is caught
        // below with the reading errors.
        run.emplace(network, o.service_source, o.consumers);
        for (const std::string& note : network.notes) Tell(PrintableText(note));
        if (!stops.MayBegin()) {
            Tell("stopped by Ctrl+C while the network was read; nothing to report");
            return kExitInterrupted;
        }
        // A seed given with the options is used as is; otherwise seed_source supplies a fresh one.
        RunWithProgress(*run, o.common.seed ? *o.common.seed : seed_source(), o, stops);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    const ServiceCounts& counts = run->Counts();
    // An incomplete run with no trials counted has nothing to summarise, so it ends with the
    // interrupted code.
    if (!counts.Complete() && counts.range.count == 0) {
        Tell("stopped by Ctrl+C before the first trials were done; nothing to report");
        return kExitInterrupted;
    }
    // Some trials done: e.g. 144 of 2000 gives "stopped by Ctrl+C after 144 of 2000 trials"; the
    // note also marks the run partial.
    if (!counts.Complete())
        stops.Note("stopped by Ctrl+C after " + std::to_string(counts.range.count) + " of " +
                   std::to_string(counts.asked) + " trials; the results are from those");
    try {
        Report(o, network, name, *run, stops);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    // 130 (kExitInterrupted) if Ctrl+C came at any point, else kExitRun.
    return stops.ExitCode();
}

}  // namespace velmira
