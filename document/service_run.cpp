/*
 * Holds one service measure from a source to its consumers. The constructor turns the source and
 * consumer ids into node indices; when no consumers are named, it takes every node the intact
 * network joins to the source. It then checks the pairing. RunTrials replaces the stored Monte
 * Carlo counts and seed on each call. ExactAt works on the network and index alone, independent of
 * any trials. It builds each consumer's two-terminal frontier diagram in consumer order, under one
 * time budget that all pairs share. PairReliability chooses between the reduced and the full
 * network for a single pair.
 */
#include "document/service_run.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/diagram_stopped.h"
#include "core/exact_limit_error.h"
#include "core/exception.h"
#include "graph/frontier_diagram.h"
#include "graph/general_network.h"
#include "graph/network_reduction.h"
#include "graph/reduced_diagram.h"

namespace velmira {

namespace {

// R at times from the pair's diagram, within budget; on the pair's reduction
// where it reduces, so that what lies off every path between them (the rest
// of the network, for a consumer at the end of a line) costs nothing.
std::vector<double> PairReliability(const GeneralNetwork& network, int32_t source, int32_t consumer,
                                    const std::vector<double>& times, const FrontierBudget& budget, bool reduce)
{
    // Stays null when reduction is off or the pair does not reduce, so the diagram of the full
    // network is built below instead.
    std::unique_ptr<FrontierDiagram> diagram;
    if (reduce) {
        const NetworkReduction reduction = ReduceNetwork(network, source, consumer);
        if (reduction.reduced) diagram = BuildReducedDiagram(reduction, budget);
    }
    if (!diagram) diagram = std::make_unique<FrontierDiagram>(network, source, consumer, budget);
    std::vector<double> values;
    std::vector<double> at;
    // One scratch vector serves every time, and each result is appended in the order of times, so
    // at[i] belongs to times[i].
    for (const double t : times) at.push_back(diagram->Reliability(t, values, budget.stop));
    return at;
}

}  // namespace

int64_t ServiceExact::Refused() const
{
    // Counts non-empty messages; an empty string marks a consumer whose values were computed.
    return std::count_if(refusals.begin(), refusals.end(), [](const std::string& r) { return !r.empty(); });
}

ServiceRun::ServiceRun(const GeneralNetwork& network, const std::string& source,
                       const std::vector<std::string>& consumers)
    : network_(network), index_(GraphIndex::Of(network)), source_(RequireNode(network, source, "source"))
{
    // Named consumers are resolved one by one, each with the role "consumer", so an unknown id
    // fails with that role in its message.
    for (const std::string& id : consumers) consumers_.push_back(RequireNode(network, id, "consumer"));
    // A node of another part is never served: where none are named, it is no consumer.
    if (consumers.empty()) {
        consumers_ = NodesServedBy(index_, source_);
        // Counts every node other than the source that the source does not reach: 10 nodes with 6
        // reached leaves 10 - 1 - 6 = 3 apart.
        apart_ = static_cast<int64_t>(network.nodes.size()) - 1 - static_cast<int64_t>(consumers_.size());
        if (consumers_.empty())
            throw Exception("No node is joined to the source " + RefusalName(network, source_) +
                            " in the intact network, so it serves none; choose a source that links reach");
    }
    // Runs for named consumers as well as for the derived ones.
    CheckService(network_, index_, source_, consumers_);
}

const std::string& ServiceRun::SourceId() const { return network_.nodes[size_t(source_)].id; }

std::vector<std::string> ServiceRun::ConsumerIds() const
{
    std::vector<std::string> ids;
    for (const int32_t v : consumers_) ids.push_back(network_.nodes[size_t(v)].id);
    return ids;
}

const ServiceCounts& ServiceRun::RunTrials(const std::vector<double>& times, uint32_t seed, TrialRange range,
                                           const MonteCarloControl& control)
{
    // Each call overwrites the previous counts and seed, so Counts, Seed and Summary always
    // describe the latest trials.
    counts_ = RunServiceTrials(index_, source_, consumers_, times, seed, range, control);
    seed_ = seed;
    return counts_;
}

ServiceExact ServiceRun::ExactAt(const std::vector<double>& times, bool reduce, const FrontierBudget& budget) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    ServiceExact exact;
    exact.times = times;
    // A link whose rate is 0 never fails; if such links alone join the pair, R is 1 at every time.
    const auto perfect = [this](int64_t e) { return index_.rates[size_t(e)] == 0.0; };
    for (const int32_t consumer : consumers_) {
        ThrowIfStopped(budget.stop, "the exact values of the consumers");
        FrontierBudget left = budget;
        // Each pair gets only what the earlier pairs left: with 60 seconds and 45 already spent,
        // this pair is built under 15.
        left.seconds = budget.seconds - std::chrono::duration<double>(Clock::now() - began).count();
        std::vector<double> values;
        std::string refusal;
        if (Joined(index_, source_, consumer, perfect)) {
            values.assign(times.size(), 1.0);  // the diagram refuses a system that never fails
        } else if (left.seconds <= 0.0) {
            // Once the shared seconds are gone, each remaining pair is refused without being
            // built, and the message names the whole budget.
            refusal = "the exact engine's " + std::to_string(static_cast<int64_t>(budget.seconds)) +
                      " seconds were spent on the consumers before it";
        } else {
            try {
                // Only ExactLimitError becomes a refusal; a stop or any other exception leaves
                // ExactAt.
                values = PairReliability(network_, source_, consumer, times, left, reduce);
            } catch (const ExactLimitError& e) {
                refusal = e.what();
            }
        }
        // Both lists grow once per consumer, so index i of each matches consumers_[i], with values
        // left empty where refused.
        exact.reliability.push_back(std::move(values));
        exact.refusals.push_back(std::move(refusal));
    }
    // A single refusal leaves expected_joined empty, since a sum missing one consumer would
    // understate it.
    if (exact.Refused() > 0) return exact;
    // By linearity of expectation the consumers' R_sc add up to E[N(t)]: two consumers at 0.9 and
    // 0.8 give 1.7.
    exact.expected_joined.assign(times.size(), 0.0);
    for (const std::vector<double>& r : exact.reliability)
        for (size_t i = 0; i < times.size(); ++i) exact.expected_joined[i] += r[i];
    return exact;
}

}  // namespace velmira
