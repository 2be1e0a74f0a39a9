// The exact R(t), U(t) = 1 - R(t) and MTTF of any network by a forward
// sweep: the frontier states of the stored diagram's downward pass, each
// carrying its probability at a block of times, summed into R where a state
// works and into U where it fails. Only the levels in reach are held, so it
// serves networks whose stored diagram is past any budget; what needs both
// passes (importance, cut sets) still needs the stored diagram (graph/frontier_diagram.h).
// It sweeps two terminals or a set of them, as the stored diagram does.
// Its values do not depend on the thread count, to the last bit.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/frontier_budget.h"
#include "graph/frontier_order.h"
#include "graph/frontier_plan.h"
#include "graph/general_network.h"

namespace velmira {

// A sweep holds two levels' states where the stored diagram holds them
// all: its own budget allows more states and more time (ten minutes; Stop
// ends it sooner), and the same 4 GiB.
constexpr FrontierBudget kSweepBudget = {int64_t{1} << 40, int64_t{4} << 30, 600.0};

// The times the first sweep carries at most, and any sweep: more take more
// sweeps, each a downward pass. After the first, a sweep carries as many
// times as the budget's bytes hold rows of (the first told how many rows it
// held): fewer sweeps, since the sums cost less than the states' expansion
// (docs/performance.md, "The forward sweep").
constexpr int32_t kSweepBlock = 64;
constexpr int32_t kMostSweepBlock = 512;

struct SweepOptions {
    // 0: every core OpenMP is given. One by default: on a machine whose
    // cores are busy with other work, a second thread waiting for the
    // slower one made the sweep slower, not faster (docs/performance.md).
    int32_t threads = 1;
    int32_t block = 0;    // the times of every sweep; 0: as the bytes allow
    FrontierOrder order = FrontierOrder::Narrowest;
    // A stretch that repeats (a long grid's rows) is expanded for a period
    // or two and then replayed from its record: the same bits, a fraction
    // of the time. Off only to compare.
    bool replay = true;
};

struct SweptExact {
    std::vector<double> reliability, unreliability;  // at the times asked for
    double mttf = 0.0;                               // when asked for
};

class ForwardSweep {
public:
    // Plans the sweep of the system between the nodes of index start and
    // end; throws as PlanFrontier does.
    ForwardSweep(const GeneralNetwork& network, int32_t start, int32_t end, const FrontierBudget& budget = kSweepBudget,
                 SweepOptions options = {});
    // The sweep of K-terminal reliability, on the stored K-terminal
    // diagram's plan and states: two terminals sweep as the pair above, bit
    // for bit. Throws as PlanTerminalFrontier does.
    ForwardSweep(const GeneralNetwork& network, const std::vector<int32_t>& terminals,
                 const FrontierBudget& budget = kSweepBudget, SweepOptions options = {});

    // R and U at times (each finite and 0 or more), and with with_mttf the
    // integral of R over [0, inf) within kMttfTolerance, all within one
    // budget. The MTTF takes a sweep that finds the median's time scale (the
    // times ride along in it), then sweeps of the exp-sinh rule's points a
    // level or more at a time until the rule's estimate is below the
    // tolerance. Throws ExactLimitError past the budget or when the MTTF
    // cannot be given within its tolerance, DiagramStopped once the budget's
    // stop is set, Exception for a time negative or not finite.
    SweptExact Evaluate(const std::vector<double>& times, bool with_mttf);

    // Measurements of the last Evaluate.
    int64_t States() const { return states_; }  // of all its sweeps
    int32_t Sweeps() const { return sweeps_; }
    // Of all its sweeps, the levels taken from a repeating stretch's record
    // rather than expanded (graph/sweep_replay.h).
    int64_t ReplayedLevels() const { return replayed_levels_; }
    int64_t Times() const { return times_; }  // swept, all sweeps'; padding not counted
    int64_t PeakBytes() const { return peak_bytes_; }
    double Seconds() const { return seconds_; }
    int32_t FrontierWidth() const { return plan_.sweep.width; }

private:
    class Run;

    FrontierPlan plan_;
    FrontierBudget budget_;
    SweepOptions options_;
    int64_t states_ = 0;
    int32_t sweeps_ = 0;
    int64_t replayed_levels_ = 0;
    int64_t times_ = 0;
    int64_t peak_bytes_ = 0;
    double seconds_ = 0.0;
};

}  // namespace velmira
