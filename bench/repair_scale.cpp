// velmira-repair-scale: what the trials with repair cost per event on a
// square grid corner to corner, every node and link failing and repaired, as
// a Markdown table for docs/performance.md: for each horizon the events and
// the searches for a path per trial, the time per trial and per event on one
// thread and on --threads, and the estimates themselves.
// --horizon T gives the row of that horizon alone, run to the first failure.
//   velmira-repair-scale [--side N] [--trials N] [--threads N] [--rate L] [--repair M] [--horizon T]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graph/general_monte_carlo.h"
#include "graph/repair_summary.h"
#include "graph/repair_trials.h"
#include "tests/graph/frontier_fixtures.h"

using namespace velmira;

namespace {

struct Timed {
    double seconds;
    RepairSamples samples;
};

Timed Time(const GeneralNetwork& network, const GraphIndex& index, int64_t trials, double horizon, bool first_failure,
           int32_t threads)
{
    RepairOptions options;
    options.horizon = horizon;
    options.first_failure = first_failure;
    MonteCarloControl control;
    control.threads = threads;
    const auto t0 = std::chrono::steady_clock::now();
    RepairSamples samples = RunRepairTrials(network, index, 0, index.node_count - 1, 1, {0, trials}, options, control);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), std::move(samples)};
}

}  // namespace

int main(int argc, char** argv)
{
    int32_t side = 20, threads = 0;
    int64_t trials = 20000;
    double rate = 1e-3, repair = 0.1, only = 0.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--side")) side = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--trials")) trials = std::atoll(argv[i + 1]);
        if (!std::strcmp(argv[i], "--threads")) threads = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--rate")) rate = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--repair")) repair = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--horizon")) only = std::atof(argv[i + 1]);
    }
    GeneralNetwork grid = Grid(side, side, rate, rate);
    for (GeneralNode& node : grid.nodes) node.repair_rate = repair;
    for (GeneralLink& link : grid.links) link.repair_rate = repair;
    const GraphIndex index = GraphIndex::Of(grid);
    CheckRunnable(grid, index, 0, index.node_count - 1);
    std::printf("%d x %d grid, %d nodes, %d links, failure rate %g, repair rate %g, %lld trials\n\n", side, side,
                index.node_count, index.link_count, rate, repair, static_cast<long long>(trials));
    std::printf("| horizon | first failure | events/trial | searches/event | 1 thread, us/trial | ns/event | %d threads, "
                "us/trial | ns/event | MTTFF | interval availability | A(horizon) |\n",
                ThreadCount(threads));
    std::printf("|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    const std::vector<double> horizons = only > 0.0 ? std::vector<double>{only} : std::vector<double>{100, 1000, 10000};
    const std::vector<bool> modes = only > 0.0 ? std::vector<bool>{true} : std::vector<bool>{false, true};
    for (double horizon : horizons)
        for (bool first_failure : modes) {
            const Timed one = Time(grid, index, trials, horizon, first_failure, 1);
            const Timed all = Time(grid, index, trials, horizon, first_failure, threads);
            if (all.samples.up_share != one.samples.up_share)
                std::fprintf(stderr, "the thread count changed the samples\n");
            const RepairSummary s = SummarizeRepair(all.samples);
            const double events = static_cast<double>(one.samples.events);
            char mttff[32] = "-";
            if (s.has_first_failure) std::snprintf(mttff, sizeof mttff, "%.1f", s.mean_first_failure);
            std::printf("| %g | %s | %.0f | %.4f | %.1f | %.1f | %.1f | %.1f | %s | %.5f | %.4f |\n", horizon,
                        first_failure ? "run to it" : "stop at the horizon", events / double(trials),
                        double(one.samples.searches - trials) / events, one.seconds / double(trials) * 1e6,
                        one.seconds / events * 1e9, all.seconds / double(trials) * 1e6, all.seconds / events * 1e9,
                        mttff, s.interval_availability, s.point_availability);
        }
    return 0;
}
