#include "cli/general_run.h"

#include <algorithm>
#include <iostream>
#include <sstream>

#include "cli/exit_code.h"
#include "cli/general_report.h"
#include "cli/interrupt.h"
#include "cli/progress_bar.h"
#include "cli/service_command.h"
#include "cli/stage_progress.h"
#include "cli/stage_stops.h"
#include "core/diagram_stopped.h"
#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "core/printable_text.h"
#include "document/network_document.h"
#include "document/network_exact.h"
#include "files/partial_run.h"
#include "files/survival_csv.h"

namespace velmira {

namespace {

bool ShowsProgress(const GeneralOptions& o) { return !o.quiet && ProgressBar::TerminalAttached(); }

// A run on the options' threads, its progress on bar, Ctrl+C its stop.
MonteCarloControl ControlWith(ProgressBar& bar, const GeneralOptions& o, const StageStops& stops)
{
    MonteCarloControl control;
    control.threads = o.threads;
    control.stop = stops.Flag();
    control.progress = [&bar](int64_t done) { bar.Update(done); };
    return control;
}

TrialTimes RunWithProgress(NetworkDocument& document, uint32_t seed, TrialRange range, const GeneralOptions& o,
                           const StageStops& stops)
{
    ProgressBar bar(std::cerr, range.count, ShowsProgress(o));
    TrialTimes times = document.RunMonteCarlo(seed, range, ControlWith(bar, o, stops));
    bar.Finish();
    return times;
}

// The rare-event estimators at the times, seeded as the trials and on as
// many threads; Ctrl+C keeps the samples of an unbroken prefix. Whether
// they give U(t): not where Ctrl+C came before their first samples.
bool RareEventsWithProgress(NetworkDocument& document, const GeneralOptions& o, StageStops& stops)
{
    if (!stops.MayBegin()) {
        stops.Note("Ctrl+C stopped the run before the rare-event estimators began; U(t) is not given");
        return false;
    }
    const int64_t count = document.Trials().range.count;
    ProgressBar bar(std::cerr, count, ShowsProgress(o), "rare-event samples");
    // Only the estimators asked for run; a part runs them all, for the merge to choose.
    RareEventOptions options;
    if (o.parts == 0) {
        options.permutation = o.estimator == Estimator::Best || o.estimator == Estimator::Permutation;
        options.turnip = o.estimator == Estimator::Best || o.estimator == Estimator::Turnip;
    }
    const RareEventSamples& samples = document.RunRareEvents(o.times, ControlWith(bar, o, stops), options);
    bar.Finish();
    if (samples.Complete()) return true;
    if (samples.range.count == 0) {
        stops.Note("stopped by Ctrl+C before the first rare-event samples were done; U(t) is not given");
        return false;
    }
    stops.Note("stopped by Ctrl+C after " + std::to_string(samples.range.count) + " of " + std::to_string(count) +
               " rare-event samples; U(t) is from those");
    return true;
}

// The trials with repair to the last of the times, seeded as the trials and
// on as many threads; Ctrl+C keeps an unbroken prefix. Returns why there are
// none, "" where there are: a network whose first failure lies too far out
// for trials, and the exact values stand alone; so does a run of more than
// two terminals, which they do not take, and one Ctrl+C stopped before them.
std::string RepairTrialsWithProgress(NetworkDocument& document, const GeneralOptions& o, StageStops& stops)
{
    if (!document.Terminals().empty()) {
        const std::string note = "the trials with repair take two terminals, a start and an end, and this run joins " +
                                 std::to_string(document.Terminals().size()) + "; the exact availability stands alone";
        Tell("no trials with repair: " + note);
        return note;
    }
    if (!stops.MayBegin()) return "Ctrl+C stopped the run before the trials with repair began";
    const int64_t count = document.Trials().range.count;
    ProgressBar bar(std::cerr, count, ShowsProgress(o), "trials with repair");
    const double horizon = *std::max_element(o.times.begin(), o.times.end());
    bool complete = true;
    try {
        complete = document.RunRepairTrials(horizon, ControlWith(bar, o, stops)).Complete();
    } catch (const Exception& e) {
        bar.Finish();
        if (e.Category() != ErrorCategory::Limit) throw;
        const std::string note = std::string(e.what()) + "; the exact availability stands alone";
        Tell("no trials with repair: " + note);
        return note;
    }
    bar.Finish();
    if (complete) return "";
    const int64_t done = document.RepairTrials().range.count;
    if (done == 0) {
        stops.Note("stopped by Ctrl+C before the first trials with repair were done");
        return "stopped by Ctrl+C before the first of them were done";
    }
    stops.Note("stopped by Ctrl+C after " + std::to_string(done) + " of " + std::to_string(count) +
               " trials with repair; their availability is from those");
    return "";
}

// Whether the run takes the trials with repair: with --availability and
// --times, on a network with a repair rate.
bool WantsRepairTrials(const GeneralOptions& o, const NetworkDocument& document)
{
    return o.availability && !o.times.empty() && document.HasNetwork() && document.HasRepair();
}

// One stage of the exact engines, work(budget): the default budget with the
// run's stop, its progress line on a terminal counting what the engine
// publishes. Returns false where Ctrl+C stopped it; note then says "stopped
// by Ctrl+C " during and what stands, also among the run's notes.
template <typename Work>
bool ExactStage(const GeneralOptions& o, StageStops& stops, OpenStage shown, const std::string& during,
                const std::string& stands, std::string& note, Work work)
{
    try {
        StageProgress progress(std::move(shown), ShowsProgress(o));
        FrontierBudget budget = kFrontierBudget;
        budget.stop = stops.Flag();
        budget.progress_nodes = progress.Count();
        work(budget);
        return true;
    } catch (const DiagramStopped&) {
        note = "stopped by Ctrl+C " + during + stands;
        stops.Note(note);
        return false;
    }
}

const char kTrialsStand[] = "; the trials' results stand alone";

// The stages of the exact values at x: the diagram's build, then the
// forward sweep where its budget refused the diagram, or else the MTTF's
// integral and R(t), U(t) (and the importance) at x. None where Ctrl+C
// stopped one of them, note saying which; throws the engines' refusals.
std::optional<NetworkExact> ExactStages(const GeneralOptions& o, const NetworkDocument& document,
                                        const std::vector<double>& x, StageStops& stops, std::string& note)
{
    const bool importance = o.common.importance;
    bool refused = false;
    const auto build = [&](const FrontierBudget& budget) {
        try {
            document.CurveDiagram(budget);
        } catch (const ExactLimitError&) {
            if (importance) throw;
            refused = true;  // ExactAt sweeps where the budget refused it, and throws any other refusal again
        }
    };
    if (!ExactStage(o, stops, {"building the exact diagram", "nodes"}, "during the exact diagram's build",
                    kTrialsStand, note, build))
        return std::nullopt;
    std::optional<NetworkExact> exact;
    if (refused) {
        const auto sweep = [&](const FrontierBudget& budget) { exact = document.ExactAt(x, false, {}, budget); };
        if (ExactStage(o, stops, {"the forward sweep", "states"}, "during the forward sweep", kTrialsStand, note, sweep))
            return exact;
        return std::nullopt;
    }
    const auto mttf = [&](const FrontierBudget& budget) { document.ExactMttf(budget); };
    const auto values = [&](const FrontierBudget& budget) {
        exact = document.ExactAt(x, importance, o.common.importance_time, budget);
        AddUnreliability(document.CurveDiagram(), *exact, budget.stop);
    };
    const std::string shown = importance ? "the exact R(t), U(t) and importance" : "the exact R(t) and U(t)";
    if (ExactStage(o, stops, {"integrating the exact MTTF", ""}, "while the exact MTTF was integrated", kTrialsStand,
                   note, mttf) &&
        ExactStage(o, stops, {shown, ""}, "while " + shown + " were worked out", kTrialsStand, note, values))
        return exact;
    return std::nullopt;
}

// The exact values beside the trials, 1 - R with them, or why there are none:
// a diagram past its budget leaves the trials' results to stand alone, unless
// strict; so does Ctrl+C in any of the stages, or before them.
std::optional<NetworkExact> ExactBeside(const GeneralOptions& o, const NetworkDocument& document,
                                        const TrialSummary& summary, StageStops& stops, std::string& note)
{
    if (!(o.common.exact || o.common.importance) || !document.HasNetwork()) return std::nullopt;
    if (!stops.MayBegin()) {
        note = "Ctrl+C stopped the run before the exact values were worked out";
        return std::nullopt;
    }
    std::vector<double> x = o.times;
    if (x.empty())
        for (const SurvivalPoint& p : summary.survival) x.push_back(p.x);
    try {
        return ExactStages(o, document, x, stops, note);
    } catch (const ExactLimitError& e) {
        if (o.exact_strict) throw;
        note = std::string(e.what()) + kTrialsStand;
        Tell("no exact values: " + note);
        return std::nullopt;
    }
}

// The connection's availability with its elements' repairs, or why there is
// none: a network without repair rates, or a diagram past its budget (which
// leaves the trials' results alone, unless strict), or Ctrl+C in the build
// of the whole network's diagram or in the availability's passes over it.
std::optional<NetworkAvailability> AvailabilityBeside(const GeneralOptions& o, const NetworkDocument& document,
                                                      StageStops& stops, std::string& note)
{
    if (!o.availability || !document.HasNetwork()) return std::nullopt;
    if (!document.HasRepair()) {
        note = "no node or link of the network has a repair rate: give them in the file (repair_rate, or an MTTR "
               "attribute) or with --node-repair-rate and --link-repair-rate";
        Tell("no availability: " + note);
        return std::nullopt;
    }
    if (!stops.MayBegin()) {
        note = "Ctrl+C stopped the run before the availability was worked out";
        return std::nullopt;
    }
    const char stand[] = "; the other results stand";
    std::optional<NetworkAvailability> availability;
    try {
        if (ExactStage(o, stops, {"building the exact diagram", "nodes"},
                       "during the build of the exact diagram for the availability", stand, note,
                       [&](const FrontierBudget& budget) { document.ExactDiagram(budget); }) &&
            ExactStage(o, stops, {"the exact availability", ""}, "while the availability was worked out", stand, note,
                       [&](const FrontierBudget& budget) { availability = document.AvailabilityAt(o.times, budget); }))
            return availability;
        return std::nullopt;
    } catch (const ExactLimitError& e) {
        if (o.exact_strict) throw;
        note = std::string(e.what()) + kTrialsStand;
        Tell("no availability: " + note);
        return std::nullopt;
    }
}

// A merged run's report lists no notes of the reading: the parts' runs showed
// them. The report is written whole into memory first, then the files and it
// inside a hold, so that a second Ctrl+C cuts none of them.
void Report(const GeneralOptions& o, const NetworkDocument& document, int64_t asked, bool with_notes,
            StageStops& stops, bool with_rare, const std::string& repair_note = std::string())
{
    const TrialSummary summary = document.Summary(o.times);
    std::optional<RareEventSummary> rare;
    if (with_rare) rare = document.RareSummary(o.estimator);
    std::string exact_note;
    const std::optional<NetworkExact> exact = ExactBeside(o, document, summary, stops, exact_note);
    std::string availability_note;
    const std::optional<NetworkAvailability> availability = AvailabilityBeside(o, document, stops, availability_note);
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
    report.notes.insert(report.notes.end(), stops.Notes().begin(), stops.Notes().end());
    report.seed = document.Seed();
    report.asked = asked;
    report.times = o.times;
    report.summary = &summary;
    report.partial = stops.Partial() || !document.Trials().Complete();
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
    std::ostringstream text;  // stays empty where an output on standard output takes the report's place
    if (o.common.report && o.common.json)
        WriteGeneralJson(text, report);
    else if (o.common.report)
        WriteGeneralText(text, report);

    const InterruptHold hold;
    if (!o.common.csv_file.empty())
        WriteSurvivalCsv(o.common.csv_file, summary, rare ? &*rare : nullptr, availability ? &*availability : nullptr);
    if (!o.common.plot_file.empty())
        PlotSurvival(o.common.plot_file, o.common.plot_size, summary,
                     (document.TerminalIds().empty()
                          ? DisplayName(document.StartId(), document.StartLabel()) + " - " +
                                DisplayName(document.EndId(), document.EndLabel())
                          : std::to_string(document.TerminalIds().size()) + " terminals") +
                         ", " + std::to_string(summary.trials) + " trials");
    std::cout << text.str() << std::flush;
}

int Merge(const GeneralOptions& o, StageStops& stops)
{
    if ((o.common.exact || o.common.importance || o.availability) && o.source.file.empty())
        throw Exception("--exact, --importance and --availability with --merge need the network: give it with --network",
                        ErrorCategory::Usage);
    std::vector<PartialRun> parts;
    for (const std::string& path : o.merge_files) {
        parts.push_back(ReadPartialRun(path));
        if (!parts.back().checked)
            std::cerr << "velmira-cli: '" << path << "' is a partial result of version 1, which has no checksum; "
                      << "its values are merged unchecked\n";
    }
    const PartialRun whole = MergePartialRuns(parts, o.merge_files);
    NetworkDocument document = o.source.file.empty()
                                   ? NetworkDocument("merged from " + std::to_string(parts.size()) + " parts")
                                   : NetworkDocument(ReadNetwork(o.source), o.source.file);
    document.SetReduction(o.reduce);
    document.TakeMerged(whole);
    if (!stops.MayBegin()) {
        Tell("stopped by Ctrl+C while the parts were read; nothing to report");
        return kExitInterrupted;
    }
    Report(o, document, whole.trials, false, stops, document.HasRareEvents());
    return stops.ExitCode();
}

// One part of a split run: its trials, then the rare-event samples and the
// trials with repair, written to the part's file; a part that Ctrl+C stopped
// or cut short says so in it ("complete": false), and the merge refuses it.
int RunPart(const GeneralOptions& o, NetworkDocument& document, StageStops& stops)
{
    if (!o.times.empty()) RareEventsWithProgress(document, o, stops);
    // A part reports nothing: the merge gives the note.
    if (WantsRepairTrials(o, document)) RepairTrialsWithProgress(document, o, stops);
    PartialRun part = document.AsPart(o.trials, o.part, o.parts);
    part.complete = part.complete && !stops.Partial();
    const InterruptHold hold;
    WritePartialRun(o.part_file, part);
    Tell("wrote part " + std::to_string(o.part) + "/" + std::to_string(o.parts) + " (" +
         std::to_string(document.Trials().range.count) + " trials) to " + o.part_file);
    return stops.ExitCode();
}

}  // namespace

int RunGeneral(const GeneralOptions& o, uint32_t (*seed_source)())
{
    StageStops stops(CatchInterrupt());
    std::optional<NetworkDocument> document;
    try {
        if (!o.merge_files.empty()) return Merge(o, stops);
        if (!o.service_source.empty()) return RunService(o, seed_source);
        document.emplace(ReadNetwork(o.source), o.source.file.empty() ? "built-in" : o.source.file);
        if (!o.common.save_network_file.empty()) {
            const InterruptHold hold;
            WriteGeneralNetworkFile(o.common.save_network_file, document->Network());
        }
        if (o.all_terminal || !o.terminals.empty())
            document->SetTerminals(o.terminals);  // none: every node
        else
            document->SetPair(o.start, o.end);
        document->SetReduction(o.reduce);
        for (const std::string& note : document->Network().notes) Tell(PrintableText(note));
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    if (!stops.MayBegin()) {
        Tell("stopped by Ctrl+C while the network was read; nothing to report");
        return kExitInterrupted;
    }

    const uint32_t seed = o.common.seed ? *o.common.seed : seed_source();
    TrialRange range{0, o.trials};
    TrialTimes trials;
    try {
        if (o.parts > 0) range = PartOf(o.trials, o.part, o.parts);
        trials = RunWithProgress(*document, seed, range, o, stops);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    if (!trials.Complete() && trials.range.count == 0)
        Tell("stopped by Ctrl+C before the first trials were done; nothing to report");
    else if (!trials.Complete())
        stops.Note("stopped by Ctrl+C after " + std::to_string(trials.range.count) + " of " +
                   std::to_string(range.count) + " trials; the results are from those");
    try {
        if (o.parts > 0) return RunPart(o, *document, stops);
        if (trials.times.empty()) return kExitInterrupted;
        const bool rare = !o.times.empty() && RareEventsWithProgress(*document, o, stops);
        const std::string repair_note = WantsRepairTrials(o, *document) ? RepairTrialsWithProgress(*document, o, stops) : "";
        Report(o, *document, range.count, true, stops, rare, repair_note);
    } catch (const Exception& e) {
        std::cerr << e.what() << "\n";
        return ExitCodeFor(e);
    }
    return stops.ExitCode();
}

}  // namespace velmira
