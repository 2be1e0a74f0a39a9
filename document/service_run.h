// Where a run of the service measure lives: a source node, the consumers it
// serves (ids or unique labels; none given: every other node the intact
// network joins to it), their trials
// counted at mission times, and each consumer's exact R_sc(t) from the
// two-terminal diagram of its pair where that fits the budget. The front
// ends set it up, ask and show; it prints nothing. The network must outlive it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph/frontier_budget.h"
#include "graph/general_monte_carlo.h"
#include "graph/general_network.h"
#include "graph/graph_index.h"
#include "graph/service_summary.h"
#include "graph/service_trials.h"

namespace velmira {

// The exact values of the consumers at the mission times.
struct ServiceExact {
    std::vector<double> times;
    // Per consumer, R_sc at the times; empty where the pair's diagram was refused.
    std::vector<std::vector<double>> reliability;
    std::vector<std::string> refusals;  // per consumer, why it has no exact values; "" where it has
    // Per time, the sum of the consumers' R_sc: E[N(t)]; empty unless every consumer has its values.
    std::vector<double> expected_joined;
    int64_t Refused() const;  // how many consumers have none
};

class ServiceRun {
public:
    // Throws as RequireNode (roles "source" and "consumer") and CheckService do.
    ServiceRun(const GeneralNetwork& network, const std::string& source, const std::vector<std::string>& consumers);

    int32_t Source() const { return source_; }
    const std::vector<int32_t>& Consumers() const { return consumers_; }
    // Where no consumers were named, the nodes left out for lying apart from the source; else 0.
    int64_t Apart() const { return apart_; }
    const std::string& SourceId() const;
    std::vector<std::string> ConsumerIds() const;

    // The trials of range seeded seed, counted at times (throws as
    // RunServiceTrials). A run control stopped keeps an unbroken prefix.
    const ServiceCounts& RunTrials(const std::vector<double>& times, uint32_t seed, TrialRange range,
                                   const MonteCarloControl& control);
    const ServiceCounts& Counts() const { return counts_; }
    uint32_t Seed() const { return seed_; }
    // What the last trials say; throws as SummarizeService.
    ServiceSummary Summary() const { return SummarizeService(counts_); }

    // Each consumer's R_sc(t) at times from its pair's frontier diagram (1
    // where elements that never fail join it), built on the pair's reduction
    // when reduce (graph/network_reduction.h: the same values to their last
    // digits) and the pair reduces. The pairs share budget's
    // seconds, in the consumers' order; a pair refused past the budget keeps
    // the refusal's message, and once the seconds are spent the rest are
    // refused unbuilt. Throws DiagramStopped when budget.stop is set.
    ServiceExact ExactAt(const std::vector<double>& times, bool reduce = true,
                         const FrontierBudget& budget = kFrontierBudget) const;

private:
    const GeneralNetwork& network_;
    GraphIndex index_;
    int32_t source_ = -1;
    std::vector<int32_t> consumers_;
    int64_t apart_ = 0;
    uint32_t seed_ = 0;
    ServiceCounts counts_;
};

}  // namespace velmira
