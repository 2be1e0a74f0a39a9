// Where a ten-node run lives: the network and the parameters (ModelState), the
// generator and the workspace of the runs, the last run's summary, its chart
// series and the system it ran (network, start and end as they were then), and
// what is known about that system: its exact diagram, built once on first use
// and kept with its refusal when it cannot be built, the comparison with the
// exact values and the importance findings at a time. The front ends set the
// parameters, ask, and show; they build no engine themselves. Not for several
// threads.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "model/chart_series_value.h"
#include "model/comparison.h"
#include "model/exact_reliability.h"
#include "model/importance_findings.h"
#include "model/modeling.h"
#include "model/network.h"
#include "model/random.h"

namespace velmira {

class TenNodeDocument {
public:
    // The model's defaults and the default network; the generator seeded with seed.
    explicit TenNodeDocument(uint32_t seed);

    ModelState& State() { return state_; }
    const ModelState& State() const { return state_; }
    NetworkDescription& Network() { return network_; }  // as last applied; the next run reads it
    const NetworkDescription& Network() const { return network_; }
    Random& Generator() { return random_; }
    const Random& Generator() const { return random_; }
    RunOptions& Options() { return options_; }
    RunWorkspace& Workspace() { return *workspace_; }

    // One run with the parameters and network as they are, drawing its series
    // into sink (every call, in the run's order) and keeping them as
    // LastSeries. Throws as RunModeling does; a refused run leaves the last
    // run's system, its series and what is known of it as they were. The first
    // run reserves the series' room; later ones allocate no more than RunModeling.
    const RunSummary& Run(ChartSink& sink);
    // The same, the series kept only as LastSeries: for a front end that draws later or never.
    const RunSummary& Run();
    bool HasRun() const { return has_run_; }
    const RunSummary& LastSummary() const { return summary_; }
    const ChartSeriesValue& LastSeries() const { return series_; }  // empty before the first run
    // The network, start and end of the last run.
    const NetworkDescription& RunNetwork() const { return run_network_; }
    int32_t RunStart() const { return run_start_; }
    int32_t RunEnd() const { return run_end_; }

    // The exact diagram of the last run's system, built on the first call;
    // throws its refusal (an ExactLimitError past its limits) on this and every
    // later call for the same run. Needs a run.
    const ExactReliability& Exact();
    // The same, for a view that keeps it beyond the next run.
    std::shared_ptr<const ExactReliability> SharedExact();

    // Why the exact engine refused the last run's system; null while it has
    // not, or has not been asked.
    std::exception_ptr ExactRefusal() const { return exact_refusal_; }

    // The last run's trials at the x values of its line (LastSeries), the
    // exact part left out; computed once per run. Needs a run.
    const Comparison& TrialComparison();
    // The same with the exact values beside them; throws as Exact() does.
    const Comparison& CompareWithExact();
    // The importance measures at t (none: the exact MTTF) and the cut sets up to cut_order.
    ImportanceFindings Importance(std::optional<double> t, int32_t cut_order);

private:
    ModelState state_;
    NetworkDescription network_;
    Random random_;
    RunOptions options_;
    std::unique_ptr<RunWorkspace> workspace_;
    RunSummary summary_{};
    bool has_run_ = false;
    ChartSeriesValue series_;
    NetworkDescription run_network_;
    int32_t run_start_ = 0;
    int32_t run_end_ = 0;
    std::shared_ptr<const ExactReliability> exact_;
    std::exception_ptr exact_refusal_;  // thrown again as it was, its type and category kept
    std::unique_ptr<Comparison> comparison_;
};

}  // namespace velmira
