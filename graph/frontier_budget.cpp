/*
 * Holds one construction to a FrontierBudget. AddNode counts nodes, and Hold and Release count
 * bytes while keeping the peak. Every 4096 calls to Tick, CheckClock publishes progress, honours
 * the stop flag and compares the time elapsed since the meter was made with the budget. A node or
 * byte limit, or the time limit, is refused through Refuse with an ExactLimitError, whose message
 * is subject, between, the breach and the Monte Carlo advice. A set stop flag throws
 * DiagramStopped.
 */
#include "graph/frontier_budget.h"

#include <algorithm>
#include <utility>

#include "text/number_grammar.h"

namespace velmira {

namespace {

// The clock is read once in this many steps: a read costs some 20 ns, a step
// at least 100, and 4096 steps take well under a millisecond.
constexpr int64_t kStepsPerClockRead = 4096;

}  // namespace

BudgetMeter::BudgetMeter(const FrontierBudget& budget, std::string between, int64_t most_nodes,
                         std::string subject)
    : budget_(Clamped(budget, most_nodes)), between_(std::move(between)), subject_(std::move(subject)),
      began_(std::chrono::steady_clock::now())
{
}

FrontierBudget BudgetMeter::Clamped(FrontierBudget budget, int64_t most_nodes)
{
    // The node cap never exceeds most_nodes: a 150'000'000 budget under the default kDiagramNames
    // stays 150'000'000, while a larger budget is cut to the cap.
    budget.nodes = std::min(budget.nodes, most_nodes);
    return budget;
}

void BudgetMeter::AddNode()
{
    // The count is raised before the test, so a diagram of exactly budget_.nodes nodes passes and
    // node budget+1 is refused; nodes_ keeps the raised count when it throws.
    if (++nodes_ > budget_.nodes)
        Refuse(ExactLimitError::Limit::Decisions, static_cast<double>(budget_.nodes),
               "grew past " + std::to_string(budget_.nodes) + " nodes while it was built; the exact analysis builds "
               "diagrams of at most " + std::to_string(budget_.nodes) + " nodes");
    // Every node is also a tick, so a build that only adds nodes still reaches the clock.
    Tick();
}

void BudgetMeter::Tick()
{
    // The clock is read at ticks 4096, 8192 and so on, so a build of fewer than 4096 steps never
    // checks its time or its stop flag.
    if (++ticks_ % kStepsPerClockRead == 0) CheckClock();
}

void BudgetMeter::CheckClock()
{
    // Progress is published before any refusal below, so a display sees the count the build
    // reached.
    if (budget_.progress_nodes) budget_.progress_nodes->store(nodes_, std::memory_order_relaxed);
    // The stop flag is tested before the time, so a stopped build throws DiagramStopped even when
    // it is also over time.
    if (budget_.stop && budget_.stop->load(std::memory_order_relaxed))
        throw DiagramStopped(subject_ + " " + between_ + " was stopped while it was built");
    if (Seconds() > budget_.seconds)
        Refuse(ExactLimitError::Limit::Seconds, budget_.seconds,
               "took longer than " + FormatPrintfG(budget_.seconds, 6) + " s to build; the exact analysis spends at "
               "most " + FormatPrintfG(budget_.seconds, 6) + " s on one");
}

void BudgetMeter::Hold(int64_t bytes)
{
    // The test comes before held_ grows, so a refused request leaves held_ unchanged; holding
    // exactly budget_.bytes is allowed.
    if (held_ + bytes > budget_.bytes)
        Refuse(ExactLimitError::Limit::Bytes, static_cast<double>(budget_.bytes),
               "grew past " + std::to_string(budget_.bytes) + " bytes while it was built; the exact analysis builds "
               "diagrams of at most " + std::to_string(budget_.bytes) + " bytes");
    held_ += bytes;
    // peak_ only ever rises, so PeakBytes reports the largest total held even after Release lowers
    // held_.
    if (held_ > peak_) peak_ = held_;
}

double BudgetMeter::Seconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
}

void BudgetMeter::Refuse(ExactLimitError::Limit limit, double allowed, const std::string& what) const
{
    // This always throws and never returns.
    throw ExactLimitError(limit, allowed,
                          subject_ + " " + between_ + " " + what +
                              ": use the Monte Carlo analysis (--trials) for this network instead");
}

}  // namespace velmira
