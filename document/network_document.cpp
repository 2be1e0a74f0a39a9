/*
 * Holds one network with a chosen start and end, or three or more terminals, together with the
 * results worked out on it: trials, rare-event and repair samples, and exact diagrams with their
 * MTTF, which const methods build lazily into mutable caches. Changing the pair, the terminals or
 * the reduction goes through ForgetRun, so no result outlives the nodes it was run for. BuiltOnce
 * caches diagrams and their refusals. A reduction, when on, serves a two-node pair's curve and
 * trials, while findings and availability use the full diagram.
 */
#include "document/network_document.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "document/ten_node_as_general.h"
#include "files/network_file.h"
#include "graph/graph_index.h"
#include "graph/least_rate_path.h"
#include "graph/reduced_diagram.h"
#include "graph/reduced_trials.h"
#include "graph/terminal_trials.h"

namespace velmira {

namespace {

const std::string kNoLabel;

// Ten-node networks keep the ten-node run's default nodes.
std::string NodeOr(const std::string& id, const GeneralNetwork& network, const char* ten_node_default)
{
    if (!id.empty()) return id;
    // An empty id takes the default only where the network has kNodeCount nodes and id "9" is
    // found at index 9, the layout of a converted ten-node network; any other network passes the
    // empty id on to RequireNode.
    return network.nodes.size() == size_t(kNodeCount) && network.FindNode("9") == 9 ? ten_node_default : "";
}

// The diagram built, made by build the first time. A refusal is kept and
// thrown again as it was, its type and category kept; a stop is not: the
// next call builds anew.
template <typename Build>
const FrontierDiagram& BuiltOnce(std::unique_ptr<const FrontierDiagram>& built, std::exception_ptr& refusal,
                                 Build build)
{
    // A kept refusal is thrown before any build, so a refused diagram is not tried again until
    // ForgetRun clears the pointer.
    if (refusal) std::rethrow_exception(refusal);
    if (!built) {
        try {
            built = build();
        } catch (const DiagramStopped&) {
            throw;
        } catch (const Exception&) {
            // Only an Exception is kept; any other throw passes through with built and refusal
            // both left empty.
            refusal = std::current_exception();
            throw;
        }
    }
    return *built;
}

}  // namespace

GeneralNetwork ReadNetwork(const NetworkSource& source)
{
    // Every ten-node source, the default included, is converted, so the document holds a
    // GeneralNetwork whatever was read.
    if (source.file.empty()) return FromTenNodeNetwork(DefaultNetwork());
    if (source.ten_node_file) return FromTenNodeNetwork(ReadNetworkFile(source.file));
    if (source.format) return ReadGeneralNetworkFileAs(source.file, *source.format, source.read);
    return ReadGeneralNetworkFile(source.file, source.read);
}

NetworkDocument::NetworkDocument(GeneralNetwork network, std::string name)
    : network_(std::move(network)), has_network_(true), name_(std::move(name))
{
}

// has_network_ stays false here: Reduction then returns null, ExactDiagram refuses, and TakeMerged
// stores a part's ids as text without matching them to nodes.
NetworkDocument::NetworkDocument(std::string name) : name_(std::move(name)) {}

void NetworkDocument::SetPair(const std::string& start, const std::string& end)
{
    // Both ids are resolved before ForgetRun, so should RequireNode throw, the pair and the
    // results are not yet touched.
    const int32_t s = RequireNode(network_, NodeOr(start, network_, "0"), "start");
    const int32_t e = RequireNode(network_, NodeOr(end, network_, "8"), "end");
    ForgetRun();
    terminals_.clear();
    terminal_ids_.clear();
    start_ = s;
    end_ = e;
    // A label names the node here; the parts of a run and the reports keep its id.
    start_id_ = network_.nodes[size_t(s)].id;
    end_id_ = network_.nodes[size_t(e)].id;
}

void NetworkDocument::SetTerminals(const std::vector<std::string>& terminals)
{
    std::vector<int32_t> nodes;
    for (const std::string& id : terminals) nodes.push_back(RequireNode(network_, id, "terminal"));
    if (terminals.empty())
        for (int32_t v = 0; v < static_cast<int32_t>(network_.nodes.size()); ++v) nodes.push_back(v);
    CheckTerminals(network_, GraphIndex::Of(network_), nodes);
    // The first two terminals also become the start and end. With exactly two, terminals_ stays
    // empty and the run is a plain pair run, so {"a","b"} gives the same document as
    // SetPair("a","b").
    SetPair(network_.nodes[size_t(nodes[0])].id, network_.nodes[size_t(nodes[1])].id);
    if (nodes.size() <= 2) return;
    for (int32_t v : nodes) terminal_ids_.push_back(network_.nodes[size_t(v)].id);
    terminals_ = std::move(nodes);
}

void NetworkDocument::RequireTwoTerminals(const char* what) const
{
    if (terminal_ids_.empty()) return;
    throw Exception(std::string(what) + " take two terminals, a start and an end; this run joins " +
                        std::to_string(terminal_ids_.size()) + ", for which the trials give the values",
                    ErrorCategory::Usage);
}

JoinedShares NetworkDocument::JoinedAt(double t, int64_t most_trials, const MonteCarloControl& control) const
{
    // A pair is treated as a terminal set of two, and at most most_trials of the kept trials, from
    // the first one, are used with seed_.
    const std::vector<int32_t> terminals = terminals_.empty() ? std::vector<int32_t>{start_, end_} : terminals_;
    const TrialRange range{trials_.range.first, std::min(trials_.range.count, most_trials)};
    return TerminalsJoinedAt(GraphIndex::Of(network_), terminals, seed_, range, t, control);
}

const std::string& NetworkDocument::StartLabel() const
{
    return start_ >= 0 ? network_.nodes[size_t(start_)].label : kNoLabel;
}

const std::string& NetworkDocument::EndLabel() const
{
    return end_ >= 0 ? network_.nodes[size_t(end_)].label : kNoLabel;
}

void NetworkDocument::ForgetRun()
{
    trials_ = TrialTimes{};
    rare_ = RareEventSamples{};
    repair_ = RepairSamples{};
    // The exact caches and their refusals go too, so the next exact request builds for the new
    // pair.
    exact_.reset();
    exact_refusal_ = nullptr;
    exact_mttf_.reset();
    reduction_.reset();
    reduced_exact_.reset();
    reduced_refusal_ = nullptr;
}

void NetworkDocument::SetReduction(bool on)
{
    ForgetRun();
    reduce_ = on;
}

const NetworkReduction* NetworkDocument::Reduction() const
{
    // The reduction keeps what the paths between two nodes cross; more terminals need more.
    if (!reduce_ || !has_network_ || start_ < 0 || !terminals_.empty()) return nullptr;
    if (!reduction_) {
        // Worked out once per pair and kept even when not used, so the least-rate path below is
        // found only once.
        reduction_ = ReduceNetwork(network_, start_, end_);
        // A pair that never fails, or past the largest rate, is refused on the network as read.
        if (reduction_->reduced) {
            const double rate = FindLeastRatePath(network_, start_, end_).rate;
            if (rate == 0.0 || !std::isfinite(rate)) reduction_->reduced = false;
        }
    }
    return reduction_->reduced ? &*reduction_ : nullptr;
}

const FrontierDiagram& NetworkDocument::CurveDiagram(const FrontierBudget& budget) const
{
    const NetworkReduction* reduction = Reduction();
    if (!reduction) return ExactDiagram(budget);
    // The reduced diagram has its own cache and refusal, apart from exact_, which ExactDiagram
    // keeps for the full network.
    return BuiltOnce(reduced_exact_, reduced_refusal_, [&] { return BuildReducedDiagram(*reduction, budget); });
}

const TrialTimes& NetworkDocument::RunMonteCarlo(uint32_t seed, TrialRange range, const MonteCarloControl& control)
{
    const GraphIndex index = GraphIndex::Of(network_);
    // seed_ is kept so that the rare-event, repair and joined-share runs replay these same trials.
    seed_ = seed;
    repair_ = RepairSamples{};  // of other trials
    if (!terminals_.empty()) {
        CheckTerminals(network_, index, terminals_);
        trials_ = RunTerminalTrials(index, terminals_, seed, range, control);
        return trials_;
    }
    CheckRunnable(network_, index, start_, end_);
    if (const NetworkReduction* reduction = Reduction())
        trials_ = RunReducedTrials(*reduction, seed, range, control);
    else
        trials_ = RunTrials(index, start_, end_, seed, range, control);
    return trials_;
}

const RareEventSamples& NetworkDocument::RunRareEvents(const std::vector<double>& times,
                                                      const MonteCarloControl& control,
                                                      const RareEventOptions& options)
{
    const GraphIndex index = GraphIndex::Of(network_);
    if (!terminals_.empty())
        CheckTerminals(network_, index, terminals_);
    else
        CheckRunnable(network_, index, start_, end_);
    // With the reduction on, parallel links are merged for a pair or for
    // terminals alike; what lies on no path between a start and an end goes.
    RareEventOptions asked = options;
    ParallelLinks parallel;
    // Where the options already carry parallel links, they are used as given. For a pair, the
    // merge is limited to the links ReducedLinksOnPaths returns; for terminals, an empty list is
    // passed.
    if (reduce_ && !asked.parallel) {
        parallel = MergeParallelLinks(network_, terminals_.empty() ? ReducedLinksOnPaths(network_, start_, end_)
                                                                   : std::vector<char>{});
        if (parallel.merged) asked.parallel = &parallel;
    }
    // The samples follow the trials of the last RunMonteCarlo or TakeMerged, through seed_ and
    // trials_.range.
    rare_ = terminals_.empty()
                ? velmira::RunRareEvents(index, start_, end_, seed_, trials_.range, times, control, asked)
                : velmira::RunRareEvents(index, terminals_, seed_, trials_.range, times, control, asked);
    return rare_;
}

const RepairSamples& NetworkDocument::RunRepairTrials(double horizon, const MonteCarloControl& control)
{
    // Three or more terminals are refused before any work, and the options are checked before the
    // long run.
    RequireTwoTerminals("The trials with repair");
    const GraphIndex index = GraphIndex::Of(network_);
    CheckRunnable(network_, index, start_, end_);
    RepairOptions options;
    options.horizon = horizon;
    CheckRepairOptions(options);
    repair_ = velmira::RunRepairTrials(network_, index, start_, end_, seed_, trials_.range, options, control);
    return repair_;
}

RareEventSummary NetworkDocument::RareSummary(Estimator estimator) const
{
    return SummarizeRareEvents(trials_.times, rare_, estimator);
}

void NetworkDocument::TakeMerged(const PartialRun& whole)
{
    rare_ = RareEventSamples{};
    repair_ = RepairSamples{};
    if (has_network_) {
        // The part must carry the fingerprint of the network held; SetPair or SetTerminals then
        // resolve its ids and clear the older results.
        if (Fingerprint(network_) != whole.network)
            throw PartialRunError("The partial results were not run on the network '" + name_ + "'");
        if (whole.terminals.empty())
            SetPair(whole.start, whole.end);
        else
            SetTerminals(whole.terminals);
    } else {
        // With no network, the ids are kept as text, unresolved, after the results are cleared.
        ForgetRun();
        start_id_ = whole.start;
        end_id_ = whole.end;
        terminal_ids_ = whole.terminals;
    }
    seed_ = whole.seed;
    // The merged trials count as one run from trial 0, with as many asked for as are held.
    trials_.range = {0, whole.trials};
    trials_.asked = whole.trials;
    trials_.times = whole.times;
    // Rare and repair samples are taken only where the part has them; otherwise they stay cleared
    // from the top of this method.
    if (!whole.rare.times.empty()) rare_ = whole.rare;
    if (whole.repair.range.count > 0) repair_ = whole.repair;
}

PartialRun NetworkDocument::AsPart(int64_t total, int64_t part, int64_t parts) const
{
    PartialRun run{Fingerprint(network_), start_id_,           end_id_,       terminal_ids_,      seed_,
                   total,                 part,                parts,         trials_.range.first, trials_.Complete(),
                   trials_.times,         RareEventSamples{}, RepairSamples{}};
    // The samples go with the part only where they cover all its trials.
    if (!rare_.times.empty() && rare_.range.count == trials_.range.count) run.rare = rare_;
    // A part is complete only if its trials are complete and so are any samples it holds; trials
    // whole but repair half done give false.
    run.complete = run.complete && (rare_.times.empty() || rare_.Complete());
    const bool repaired = repair_.asked > 0;
    if (repaired && repair_.Complete()) run.repair = repair_;
    run.complete = run.complete && (!repaired || repair_.Complete());
    return run;
}

TrialSummary NetworkDocument::Summary(const std::vector<double>& times) const { return Summarize(trials_.times, times); }

const FrontierDiagram& NetworkDocument::ExactDiagram(const FrontierBudget& budget) const
{
    // Asked for too early is not a refusal of the network: it is not kept.
    if (!exact_ && !exact_refusal_ && (!has_network_ || start_ < 0))
        throw Exception("The exact analysis needs the network and its two nodes", ErrorCategory::Usage);
    return BuiltOnce(exact_, exact_refusal_,
                     [&] {
        // With terminals set, the diagram joins all of them; otherwise it joins only start_ and
        // end_.
        if (!terminals_.empty()) return std::make_unique<const FrontierDiagram>(network_, terminals_, budget);
        return std::make_unique<const FrontierDiagram>(network_, start_, end_, budget);
    });
}

namespace {

bool PastBudget(const ExactLimitError& e)
{
    using Limit = ExactLimitError::Limit;
    // Only these three limits count as past budget; any other Limit, Accuracy among them, is
    // thrown by SweptAt as it is.
    return e.Which() == Limit::Decisions || e.Which() == Limit::Bytes || e.Which() == Limit::Seconds;
}

}  // namespace

// The stored diagram where it fits budget, built now or before; the sweep
// where it was refused past budget. Any other refusal (no path, a frontier
// too wide) the sweep would share: it is thrown as it is.
std::optional<NetworkExact> NetworkDocument::SweptAt(const std::vector<double>& x, const FrontierBudget& budget) const
{
    try {
        // Called only for what it throws: where the diagram is kept or fits the budget, the caller
        // uses it.
        CurveDiagram(budget);
        return std::nullopt;
    } catch (const ExactLimitError& e) {
        if (!PastBudget(e)) throw;
    }
    // The sweep runs under kSweepBudget but keeps the caller's stop and progress, so Stop and
    // Nodes still reach it.
    FrontierBudget sweeping = kSweepBudget;
    sweeping.stop = budget.stop;
    sweeping.progress_nodes = budget.progress_nodes;
    if (!terminals_.empty()) {
        ForwardSweep sweep(network_, terminals_, sweeping);
        return SweptExactOf(sweep, x);
    }
    ForwardSweep sweep(network_, start_, end_, sweeping);
    return SweptExactOf(sweep, x);
}

NetworkExact NetworkDocument::ExactAt(const std::vector<double>& x, bool with_importance,
                                      std::optional<double> importance_at, const FrontierBudget& budget) const
{
    // The sweep gives no importance, so with importance the diagram is required, and a refusal
    // past budget is thrown to the caller.
    if (!with_importance)
        if (std::optional<NetworkExact> swept = SweptAt(x, budget)) {
            // The swept MTTF is kept, so a later ExactMttf need not build the diagram.
            exact_mttf_ = swept->mttf;
            return *std::move(swept);
        }
    const FrontierDiagram& diagram = CurveDiagram(budget);
    const NetworkReduction* reduction = Reduction();
    // The MTTF known so far goes in, and the result's MTTF replaces it.
    NetworkExact exact = reduction ? ReducedExactOf(diagram, *reduction, network_, x, with_importance, importance_at,
                                                    budget.stop, exact_mttf_)
                                   : ExactOf(diagram, network_, x, with_importance, importance_at, budget.stop,
                                             exact_mttf_);
    exact_mttf_ = exact.mttf;
    return exact;
}

double NetworkDocument::ExactMttf(const FrontierBudget& budget) const
{
    // Taken from the curve diagram, the reduced one when the reduction is on, and kept until
    // ForgetRun.
    if (!exact_mttf_) exact_mttf_ = CurveDiagram(budget).Mttf(budget.stop);
    return *exact_mttf_;
}

NetworkFindings NetworkDocument::FindingsAt(double t, int32_t cut_order, const FrontierBudget& budget) const
{
    // Findings use the full diagram, while ExactMttf may use the reduced one, so with the
    // reduction on both diagrams may be built.
    const FrontierDiagram& diagram = ExactDiagram(budget);
    const std::vector<int32_t> terminals = terminals_.empty() ? std::vector<int32_t>{start_, end_} : terminals_;
    return FindNetworkImportance(diagram, network_, terminals, ExactMttf(budget), t, cut_order, budget.stop);
}

bool NetworkDocument::HasRepair() const
{
    const auto repaired = [](const auto& element) { return element.repair_rate > 0.0; };
    return std::any_of(network_.nodes.begin(), network_.nodes.end(), repaired) ||
           std::any_of(network_.links.begin(), network_.links.end(), repaired);
}

NetworkAvailability NetworkDocument::AvailabilityAt(const std::vector<double>& times,
                                                    const FrontierBudget& budget) const
{
    return AvailabilityOf(network_, ExactDiagram(budget), times, budget.stop);
}

}  // namespace velmira
