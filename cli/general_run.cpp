#include "cli/general_run.h"

#include <algorithm>
#include <iostream>

#include "cli/exit_code.h"
#include "cli/general_report.h"
#include "cli/interrupt.h"
#include "cli/progress_bar.h"
#include "cli/service_command.h"
#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "document/network_document.h"
#include "document/network_exact.h"
#include "files/partial_run.h"
#include "files/survival_csv.h"

namespace velmira {

namespace {

// A run on the options' threads, its progress on bar, Ctrl+C its stop.
MonteCarloControl ControlWith(ProgressBar& bar, const GeneralOptions& o)
{
    MonteCarloControl control;
    control.threads = o.threads;
    control.stop = &CatchInterrupt();
    control.progress = [&bar](int64_t done) { bar.Update(done); };
    return control;
}

TrialTimes RunWithProgress(NetworkDocument& document, uint32_t seed, TrialRange range, const GeneralOptions& o)
{
    ProgressBar bar(std::cerr, range.count, !o.quiet && ProgressBar::TerminalAttached());
    const MonteCarloControl control = ControlWith(bar, o);
    TrialTimes times = document.RunMonteCarlo(seed, range, control);
    ReleaseInterrupt();
    bar.Finish();
    return times;
}

// The rare-event estimators at the times, seeded as the trials and on as
// many threads; Ctrl+C keeps the samples of an unbroken prefix.
bool RareEventsWithProgress(NetworkDocument& document, const GeneralOptions& o)
{
    const int64_t count = document.Trials().range.count;
    ProgressBar bar(std::cerr, count, !o.quiet && ProgressBar::TerminalAttached());
    const MonteCarloControl control = ControlWith(bar, o);
    // Only the estimators asked for run; a part runs them all, for the merge to choose.
    RareEventOptions options;
    if (o.parts == 0) {
        options.permutation = o.estimator == Estimator::Best || o.estimator == Estimator::Permutation;
        options.turnip = o.estimator == Estimator::Best || o.estimator == Estimator::Turnip;
    }
    const RareEventSamples& samples = document.RunRareEvents(o.times, control, options);
    ReleaseInterrupt();
    bar.Finish();
    if (!samples.Complete())
        std::cerr << "velmira-cli: stopped by Ctrl+C after " << samples.range.count << " of " << count
                  << " rare-event samples; U(t) is from those\n";
    return samples.Complete();
}

// The trials with repair to the last of the times, seeded as the trials and on
// as many threads; Ctrl+C keeps an unbroken prefix. A network whose first
// failure lies too far out for trials gets note, and the exact values stand
// alone; so does a run of more than two terminals, which they do not take.
bool RepairTrialsWithProgress(NetworkDocument& document, const GeneralOptions& o, std::string& note)
{
    if (!document.Terminals().empty()) {
        note = "the trials with repair take two terminals, a start and an end, and this run joins " +
               std::to_string(document.Terminals().size()) + "; the exact availability stands alone";
        std::cerr << "velmira-cli: no trials with repair: " << note << "\n";
        return true;
    }
    const int64_t count = document.Trials().range.count;
    ProgressBar bar(std::cerr, count, !o.quiet && ProgressBar::TerminalAttached());
    const MonteCarloControl control = ControlWith(bar, o);
    const double horizon = *std::max_element(o.times.begin(), o.times.end());
    bool complete = true;
    try {
        complete = document.RunRepairTrials(horizon, control).Complete();
    } catch (const Exception& e) {
        ReleaseInterrupt();
        bar.Finish();
        if (e.Category() != ErrorCategory::Limit) throw;
        note = std::string(e.what()) + "; the exact availability stands alone";
        std::cerr << "velmira-cli: no trials with repair: " << note << "\n";
        return true;
    }
    ReleaseInterrupt();
    bar.Finish();
    if (!complete)
        std::cerr << "velmira-cli: stopped by Ctrl+C after " << document.RepairTrials().range.count << " of " << count
                  << " trials with repair; their availability is from those\n";
    return complete;
}

// Whether the run takes the trials with repair: with --availability and
// --times, on a network with a repair rate.
bool WantsRepairTrials(const GeneralOptions& o, const NetworkDocument& document)
{
    return o.availability && !o.times.empty() && document.HasNetwork() && document.HasRepair();
}

// The exact values beside the trials, 1 - R with them, or why there are none:
// a diagram past its budget leaves the trials' results to stand alone, unless
// strict.
std::optional<NetworkExact> ExactBeside(const GeneralOptions& o, const NetworkDocument& document,
                                        const TrialSummary& summary, std::string& note)
{
    if (!(o.common.exact || o.common.importance) || !document.HasNetwork()) return std::nullopt;
    std::vector<double> x = o.times;
    if (x.empty())
        for (const SurvivalPoint& p : summary.survival) x.push_back(p.x);
    try {
        NetworkExact exact = document.ExactAt(x, o.common.importance, o.common.importance_time);
        if (exact.engine == NetworkExact::Engine::Diagram) AddUnreliability(document.CurveDiagram(), exact);
        return exact;
    } catch (const ExactLimitError& e) {
        if (o.exact_strict) throw;
        note = std::string(e.what()) + "; the trials' results stand alone";
        std::cerr << "velmira-cli: no exact values: " << note << "\n";
        return std::nullopt;
    }
}

// The connection's availability with its elements' repairs, or why there is
// none: a network without repair rates, or a diagram past its budget (which
// leaves the trials' results alone, unless strict).
std::optional<NetworkAvailability> AvailabilityBeside(const GeneralOptions& o, const NetworkDocument& document,
                                                      std::string& note)
{
    if (!o.availability || !document.HasNetwork()) return std::nullopt;
    if (!document.HasRepair()) {
        note = "no node or link of the network has a repair rate: give them in the file (repair_rate, or an MTTR "
               "attribute) or with --node-repair-rate and --link-repair-rate";
        std::cerr << "velmira-cli: no availability: " << note << "\n";
        return std::nullopt;
    }
    try {
        return document.AvailabilityAt(o.times);
    } catch (const ExactLimitError& e) {
        if (o.exact_strict) throw;
        note = std::string(e.what()) + "; the trials' results stand alone";
        std::cerr << "velmira-cli: no availability: " << note << "\n";
        return std::nullopt;
    }
}

// A merged run's report lists no notes of the reading: the parts' runs showed them.
void Report(const GeneralOptions& o, const NetworkDocument& document, int64_t asked, bool with_notes,
            const std::string& repair_note = std::string())
{
    const TrialSummary summary = document.Summary(o.times);
    std::optional<RareEventSummary> rare;
    if (document.HasRareEvents()) rare = document.RareSummary(o.estimator);
    std::string exact_note;
    const std::optional<NetworkExact> exact = ExactBeside(o, document, summary, exact_note);
    std::string availability_note;
    const std::optional<NetworkAvailability> availability = AvailabilityBeside(o, document, availability_note);
    if (!o.common.csv_file.empty())
        WriteSurvivalCsv(o.common.csv_file, summary, rare ? &*rare : nullptr, availability ? &*availability : nullptr);
    if (!o.common.plot_file.empty())
        PlotSurvival(o.common.plot_file, o.common.plot_size, summary,
                     (document.TerminalIds().empty()
                          ? DisplayName(document.StartId(), document.StartLabel()) + " - " +
                                DisplayName(document.EndId(), document.EndLabel())
                          : std::to_string(document.TerminalIds().size()) + " terminals") +
                         ", " + std::to_string(summary.trials) + " trials");
    const GeneralNetwork& network = document.Network();
    GeneralReport report;
    report.network = document.Name();
    report.start = document.StartId();
    report.end = document.EndId();
    report.terminals = document.TerminalIds();
    report.start_label = document.StartLabel();
    report.end_label = document.EndLabel();
    if (document.HasNetwork()) {
        report.rate_rules = network.rate_rules;
        report.node_count = static_cast<int64_t>(network.nodes.size());
        report.link_count = static_cast<int64_t>(network.links.size());
        if (with_notes) report.notes = network.notes;
    }
    report.seed = document.Seed();
    report.asked = asked;
    report.times = o.times;
    report.summary = &summary;
    report.partial = !document.Trials().Complete();
    report.rare = rare ? &*rare : nullptr;
    report.exact = exact ? &*exact : nullptr;
    report.exact_note = exact_note;
    report.availability = availability ? &*availability : nullptr;
    report.elements_of = &network;
    report.availability_elements = o.common.importance;
    report.availability_note = availability_note;
    std::optional<RepairSummary> repair;
    if (document.HasRepairTrials()) repair = document.RepairTrialSummary();
    report.repair = repair ? &*repair : nullptr;
    report.repair_note = repair_note;
    // The reduction is reported beside the exact values, whose last digits it
    // changes; the trials' times it leaves as they were, bit for bit. The
    // forward sweep runs on the whole network.
    if (exact && exact->engine == NetworkExact::Engine::Diagram && document.Reduction()) report.reduction = &document.Reduction()->counts;
    if (o.common.json)
        WriteGeneralJson(std::cout, report);
    else
        WriteGeneralText(std::cout, report);
}

int Merge(const GeneralOptions& o)
{
    if ((o.common.exact || o.common.importance || o.availability) && o.source.file.empty())
        throw Exception("--exact, --importance and --availability with --merge need the network: give it with --network",
                        ErrorCategory::Usage);
    std::vector<PartialRun> parts;
    for (const std::string& path : o.merge_files) parts.push_back(ReadPartialRun(path));
    const PartialRun whole = MergePartialRuns(parts, o.merge_files);
    NetworkDocument document = o.source.file.empty()
                                   ? NetworkDocument("merged from " + std::to_string(parts.size()) + " parts")
                                   : NetworkDocument(ReadNetwork(o.source), o.source.file);
    document.SetReduction(o.reduce);
    document.TakeMerged(whole);
    Report(o, document, whole.trials, false);
    return kExitRun;
}

}  // namespace

int RunGeneral(const GeneralOptions& o, uint32_t (*seed_source)())
{
    std::optional<NetworkDocument> document;
    try {
        if (!o.merge_files.empty()) return Merge(o);
        if (!o.service_source.empty()) return RunService(o, seed_source);
        document.emplace(ReadNetwork(o.source), o.source.file.empty() ? "built-in" : o.source.file);
        if (!o.common.save_network_file.empty()) WriteGeneralNetworkFile(o.common.save_network_file, document->Network());
        if (o.all_terminal || !o.terminals.empty())
            document->SetTerminals(o.terminals);  // none: every node
        else
            document->SetPair(o.start, o.end);
        document->SetReduction(o.reduce);
        for (const std::string& note : document->Network().notes) std::cerr << "velmira-cli: " << note << "\n";
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }

    const uint32_t seed = o.common.seed ? *o.common.seed : seed_source();
    TrialRange range{0, o.trials};
    TrialTimes trials;
    try {
        if (o.parts > 0) range = PartOf(o.trials, o.part, o.parts);
        trials = RunWithProgress(*document, seed, range, o);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    bool stopped = !trials.Complete();
    if (stopped && trials.range.count == 0)
        std::cerr << "velmira-cli: stopped by Ctrl+C before the first trials were done; nothing to report\n";
    else if (stopped)
        std::cerr << "velmira-cli: stopped by Ctrl+C after " << trials.range.count << " of " << range.count
                  << " trials; what follows is partial\n";
    try {
        if (o.parts > 0) {
            if (!o.times.empty() && !stopped) stopped = !RareEventsWithProgress(*document, o);
            std::string repair_note;  // a part reports nothing: the merge gives the note
            if (!stopped && WantsRepairTrials(o, *document)) stopped = !RepairTrialsWithProgress(*document, o, repair_note);
            WritePartialRun(o.part_file, document->AsPart(o.trials, o.part, o.parts));
            std::cerr << "velmira-cli: wrote part " << o.part << "/" << o.parts << " (" << trials.range.count
                      << " trials) to " << o.part_file << "\n";
            return stopped ? kExitInterrupted : 0;
        }
        if (trials.times.empty()) return kExitInterrupted;
        const bool rare_complete = o.times.empty() || stopped || RareEventsWithProgress(*document, o);
        std::string repair_note;
        const bool repair_complete = !rare_complete || stopped || !WantsRepairTrials(o, *document) ||
                                     RepairTrialsWithProgress(*document, o, repair_note);
        Report(o, *document, range.count, true, repair_note);
        if (!rare_complete || !repair_complete) return kExitInterrupted;
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    return stopped ? kExitInterrupted : kExitRun;
}

}  // namespace velmira
