// Where a run on a general network lives: the network read and where from,
// the two nodes the run joins, its trials (run whole or as one part, or merged
// from parts), their summary, and what is known exactly: the frontier diagram,
// built once on first use and kept with its refusal when past its budget. The
// front ends set the run up, ask and show; they build no engine themselves.
// It prints nothing. Not for several threads at once.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/network_exact.h"
#include "document/network_findings.h"
#include "files/general_network_file.h"
#include "files/partial_run.h"
#include "graph/frontier_diagram.h"
#include "graph/general_monte_carlo.h"
#include "graph/joined_terminals.h"
#include "graph/rare_event_run.h"
#include "graph/unreliability_estimate.h"
#include "graph/general_network.h"
#include "graph/network_availability.h"
#include "graph/repair_summary.h"
#include "graph/repair_trials.h"
#include "graph/network_reduction.h"
#include "graph/trial_summary.h"

namespace velmira {

// Where a network comes from: a file in one of the formats of
// files/general_network_file.h, a ten-node file taken as a general network,
// or ("" as the file) the built-in ten-node network.
struct NetworkSource {
    std::string file;
    bool ten_node_file = false;
    std::optional<GeneralFormat> format;  // none: the file's extension names it
    GeneralReadOptions read;
};

// Throws the readers' errors, naming the file.
GeneralNetwork ReadNetwork(const NetworkSource& source);

class NetworkDocument {
public:
    // A network and the name a report gives it (its file, or "built-in").
    NetworkDocument(GeneralNetwork network, std::string name);
    // Results merged from parts given without their network: only the
    // trials and the ids of their nodes are known.
    explicit NetworkDocument(std::string name);

    bool HasNetwork() const { return has_network_; }
    const GeneralNetwork& Network() const { return network_; }
    const std::string& Name() const { return name_; }

    // The nodes the run joins, each an id or a label exactly one node has;
    // "" takes the ten-node run's own (0, 8) on a ten-node network. Throws as
    // RequireNode does. Forgets the trials and what is known exactly.
    void SetPair(const std::string& start, const std::string& end);
    // More than two terminals (each an id or a unique label; empty: every
    // node): the connection works while all are joined. The trials, a part
    // of a split run, the rare-event estimators, the exact diagram (unreduced)
    // or its sweep, the availability and the vulnerability analysis join them
    // all; the trials with repair, which take a start and an end, refuse a
    // run of more. Throws as RequireNode and CheckTerminals do. Forgets the
    // trials and what is known exactly.
    void SetTerminals(const std::vector<std::string>& terminals);
    const std::vector<int32_t>& Terminals() const { return terminals_; }  // empty: the pair's run
    const std::vector<std::string>& TerminalIds() const { return terminal_ids_; }  // also of merged parts
    int32_t Start() const { return start_; }  // -1 until set, and without the network
    int32_t End() const { return end_; }
    const std::string& StartId() const { return start_id_; }
    const std::string& EndId() const { return end_id_; }
    const std::string& StartLabel() const;  // "" where the node has none or no network is known
    const std::string& EndLabel() const;

    // Whether the trials and the exact values (ExactAt, ExactMttf) are worked
    // out on the pair's reduction (graph/network_reduction.h): the trials'
    // times are the same bit for bit, the exact values to their last digits.
    // Off until set. The findings (FindingsAt: importance, MTTF effects, cut
    // sets) are read from the whole network's diagram either way. Forgets
    // the trials and what is known exactly.
    void SetReduction(bool on);
    // The pair's reduction when on and the network reduces, else null (also
    // for a pair the engines refuse, so that they name the network as read).
    const NetworkReduction* Reduction() const;
    // The diagram ExactAt reads: the reduced network's where Reduction()
    // gives one (its compounds' survivals set), else ExactDiagram(budget).
    const FrontierDiagram& CurveDiagram(const FrontierBudget& budget = kFrontierBudget) const;

    // The trials of range of the run seeded seed, after checking that the
    // pair can be run (throws as CheckRunnable does). A run control stopped
    // keeps the trials done, an unbroken prefix.
    const TrialTimes& RunMonteCarlo(uint32_t seed, TrialRange range, const MonteCarloControl& control);
    // The trials of a whole run merged from its parts (MergePartialRuns).
    // With the network, the parts must have been run on it and on its nodes;
    // throws PartialRunError otherwise, and as RequireNode for a node it lacks.
    void TakeMerged(const PartialRun& whole);
    // The last trials as the part part of parts of a run of total trials.
    PartialRun AsPart(int64_t total, int64_t part, int64_t parts) const;
    const TrialTimes& Trials() const { return trials_; }
    uint32_t Seed() const { return seed_; }
    // Per terminal of the run (the start and the end, or Terminals()), the
    // share of the last trials, the first most_trials of them, in which it is
    // still joined to the first terminal at t; throws as TerminalsJoinedAt does.
    JoinedShares JoinedAt(double t, int64_t most_trials, const MonteCarloControl& control = {}) const;

    // The rare-event estimators' samples for the last trials' range and seed at
    // the mission times (each 0 or more), for the pair or the terminals, of
    // the estimators options asks for. With the reduction on they run on the
    // network's parallel links merged and, for a pair, without what lies on
    // no path between its nodes, where that changes anything
    // (RareEventOptions::parallel). A stopped run keeps a prefix, which the
    // summary pairs with as many of the trials.
    const RareEventSamples& RunRareEvents(const std::vector<double>& times, const MonteCarloControl& control,
                                          const RareEventOptions& options = {});
    bool HasRareEvents() const { return !rare_.times.empty(); }
    // U(t) at those times from estimator (Best: the smallest error for the
    // work) and the MTTF from the orders; throws as SummarizeRareEvents.
    RareEventSummary RareSummary(Estimator estimator) const;

    // The trials with repair for the last trials' range and seed, over [0,
    // horizon], on the whole network (a reduced link stands for elements
    // repaired apart); a stopped run keeps a prefix. Throws as CheckRunnable,
    // CheckRepairOptions and RunRepairTrials do.
    const RepairSamples& RunRepairTrials(double horizon, const MonteCarloControl& control);
    bool HasRepairTrials() const { return repair_.range.count > 0; }
    const RepairSamples& RepairTrials() const { return repair_; }
    // What they say; throws as SummarizeRepair.
    RepairSummary RepairTrialSummary() const { return SummarizeRepair(repair_); }

    // The trials' statistics, R(t) at times among them.
    TrialSummary Summary(const std::vector<double>& times) const;

    // The frontier diagram of the pair, built on the first call; throws its
    // refusal (an ExactLimitError past the budget) on this and every later
    // call for the same pair. Needs the network and the pair.
    const FrontierDiagram& ExactDiagram() const { return ExactDiagram(kFrontierBudget); }
    // The same within budget; a build its stop flag ended (DiagramStopped) is
    // no refusal: the next call builds again.
    const FrontierDiagram& ExactDiagram(const FrontierBudget& budget) const;
    // The exact values at x, with importance at importance_at (none: the MTTF)
    // when with_importance. Throws as ExactDiagram and ExactOf do. Without
    // importance, a network whose diagram is refused past budget is swept
    // instead (ForwardSweep within kSweepBudget, budget's stop and progress
    // kept); where the diagram fits it is the faster (docs/performance.md).
    // An MTTF ExactMttf gave before is not integrated again.
    NetworkExact ExactAt(const std::vector<double>& x, bool with_importance, std::optional<double> importance_at,
                         const FrontierBudget& budget = kFrontierBudget) const;

    // Whether any node or link of the network is repaired (a repair rate above 0).
    bool HasRepair() const;
    // The connection's availability with its elements repaired: the steady
    // state and A(t), U(t), w(t) at times, from ExactDiagram(budget), the
    // whole network's (a reduced link stands for elements whose repairs do
    // not combine into one). Throws as ExactDiagram and AvailabilityOf (with
    // budget's stop) do.
    NetworkAvailability AvailabilityAt(const std::vector<double>& times,
                                       const FrontierBudget& budget = kFrontierBudget) const;

    // The exact MTTF of the pair, integrated on the first call and kept; throws
    // as ExactDiagram and FrontierDiagram::Mttf do (a stopped integration is
    // done again on the next call).
    double ExactMttf(const FrontierBudget& budget = kFrontierBudget) const;
    // What the importance analysis finds at t >= 0, with the minimal cut sets
    // up to cut_order; budget.stop ends it with DiagramStopped. Throws as
    // ExactDiagram, ExactMttf and FindNetworkImportance do.
    NetworkFindings FindingsAt(double t, int32_t cut_order, const FrontierBudget& budget = kFrontierBudget) const;

private:
    void ForgetRun();
    std::optional<NetworkExact> SweptAt(const std::vector<double>& x, const FrontierBudget& budget) const;

    GeneralNetwork network_;
    bool has_network_ = false;
    std::string name_;
    int32_t start_ = -1;
    int32_t end_ = -1;
    std::vector<int32_t> terminals_;  // more than two, or none
    std::vector<std::string> terminal_ids_;  // theirs, kept without the network too
    // Throws Exception naming what (a plural: "The trials with repair"), where
    // the run has more than two terminals.
    void RequireTwoTerminals(const char* what) const;
    std::string start_id_;
    std::string end_id_;
    uint32_t seed_ = 0;
    TrialTimes trials_;
    RareEventSamples rare_;
    RepairSamples repair_;
    mutable std::unique_ptr<const FrontierDiagram> exact_;
    mutable std::exception_ptr exact_refusal_;  // thrown again as it was, its type and category kept
    mutable std::optional<double> exact_mttf_;
    bool reduce_ = false;
    mutable std::optional<NetworkReduction> reduction_;
    mutable std::unique_ptr<const FrontierDiagram> reduced_exact_;
    mutable std::exception_ptr reduced_refusal_;
};

}  // namespace velmira
