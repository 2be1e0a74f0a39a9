// What building one frontier diagram may take, and the meter that holds a
// construction to it: every node and every table is counted as it comes, so
// that a diagram past its budget is refused while it grows, never by a hang
// or by the machine running out of memory.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "core/diagram_stopped.h"
#include "core/exact_limit_error.h"
#include "core/exception.h"

namespace velmira {

// The nodes are those of the diagram before it is reduced (the states of the
// sweep: the reduced diagram has at most as many); the bytes count every
// table the construction holds, at their peak; the seconds are read from a
// steady clock every few thousand nodes.
struct FrontierBudget {
    int64_t nodes;
    int64_t bytes;
    double seconds;
    // For a build on a worker thread: set, it ends the build with
    // DiagramStopped within a millisecond or so; the nodes built so far are
    // published for a progress display.
    const std::atomic<bool>* stop = nullptr;
    std::atomic<int64_t>* progress_nodes = nullptr;
};

// The default keeps one construction well inside a desktop: at most a minute
// and 4 GiB, so that a 24 GiB machine keeps room for the window, its charts
// and a second analysis. The node count binds near the byte cap on grids and
// the byte cap on graphs whose states are longer; on a slow machine the
// minute binds first. What a node costs, and which limit binds on which
// network: docs/exact-diagram.md and docs/performance.md.
constexpr FrontierBudget kFrontierBudget = {150'000'000, int64_t{4} << 30, 60.0};

class BudgetMeter {
public:
    // A diagram names its nodes with 32-bit integers, two names going to the
    // constants: no budget lets it grow past them.
    static constexpr int64_t kDiagramNames = (int64_t{1} << 31) - 3;

    // between names the system in a refusal: "between node 'a' and node 'b'".
    // The budget's nodes are capped at most_nodes: the forward sweep, which
    // names no node for long, counts past the diagram's names. subject
    // names what is built in the messages: "The diagram between ...".
    BudgetMeter(const FrontierBudget& budget, std::string between, int64_t most_nodes = kDiagramNames,
                std::string subject = "The diagram");

    void AddNode();  // one more node of the sweep
    void Tick();     // a step of work that adds no node: reads the clock now and then
    // Bytes about to be allocated; refused before they are, past the budget.
    void Hold(int64_t bytes);
    void Release(int64_t bytes) { held_ -= bytes; }

    int64_t Nodes() const { return nodes_; }
    int64_t PeakBytes() const { return peak_; }
    double Seconds() const;

private:
    static FrontierBudget Clamped(FrontierBudget budget, int64_t most_nodes);
    void CheckClock();
    [[noreturn]] void Refuse(ExactLimitError::Limit limit, double allowed, const std::string& what) const;

    const FrontierBudget budget_;
    const std::string between_;
    const std::string subject_;
    const std::chrono::steady_clock::time_point began_;
    int64_t nodes_ = 0;
    int64_t ticks_ = 0;
    int64_t held_ = 0;
    int64_t peak_ = 0;
};

}  // namespace velmira
